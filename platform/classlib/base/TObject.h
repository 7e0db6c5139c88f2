// TObject: the base of class-library objects, and the registry of classes
// by name through which objects are made from a class name (view
// resources, stored documents) and asked for their class membership.
//
// A class takes part by naming itself and its parent in its body:
//
//   class TFeatureList : public TSortedList {
//     CL_DECLARE_CLASS(TFeatureList, TSortedList)
//    public:
//     ...
//   };
//
// and is entered into the registry once, before it is made by name:
//
//   RegisterClass<TFeatureList>();              // factory: new TFeatureList
//   RegisterClass<TAmpliconRequest>(&MakeEmptyRequest);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

class TObject;
class TStream;

// The number of a change that an object announces to its dependents.
using ChangeID = int32_t;

using ObjectFactory = TObject* (*)();

// One entry of the class registry.
struct ClassInfo {
  std::string name;
  int32_t instanceSize = 0;
  ObjectFactory factory = nullptr;  // may be null: the class cannot be made by name
  std::string parentName;           // empty for TObject
};

// Enters a class; an entry of the same name is replaced.
void RegisterClass(const ClassInfo& info);
// The entry of a class, or null when no class of that name is registered.
const ClassInfo* FindClassInfo(std::string_view name);
// A new object of the named class through its factory; null when the class
// is unknown or has no factory.
TObject* NewObjectByClassName(std::string_view name);
// Whether the class `className` is `ancestorName` or descends from it,
// walking the registered parent names.
bool IsClassMemberOf(std::string_view className, std::string_view ancestorName);

// Declares the class-library identity of a class: its name, its parent and
// the shallow clone (a copy through the copy constructor; classes that
// cannot be copied raise when cloned).
#define CL_DECLARE_CLASS(Class, Parent)                                                       \
 public:                                                                                       \
  using Inherited = Parent;                                                                    \
  static constexpr const char* kClassName = #Class;                                            \
  const char* GetClassName() const override { return kClassName; }                           \
  bool IsMemberClass(std::string_view name) const override {                                  \
    return name == kClassName || Inherited::IsMemberClass(name);                               \
  }                                                                                            \
  TObject* ShallowClone() const override { return ::TObject::CopyOf<Class>(this); }          \
                                                                                               \
 private:

class TObject {
 public:
  static constexpr const char* kClassName = "TObject";

  TObject() = default;
  TObject(const TObject&) = default;
  TObject& operator=(const TObject&) = default;
  // Leaves every dependency it takes part in, on either side (a look at
  // one flag while no object has a dependent).
  virtual ~TObject() {
    if (sAnyDependency) LeaveDependencies();
  }

  virtual const char* GetClassName() const { return kClassName; }
  // True when this object's class is `name` or descends from it.
  virtual bool IsMemberClass(std::string_view name) const { return name == kClassName; }
  // A copy of the object; by default its shallow clone.
  virtual TObject* Clone() const { return ShallowClone(); }
  // A member-by-member copy of the object.
  virtual TObject* ShallowClone() const;
  // Frees the object (and whatever it owns).
  virtual void Free() { delete this; }
  // The object's stream form; by default nothing is read or written.
  virtual void ReadFromStream(TStream& stream);
  virtual void WriteToStream(TStream& stream) const;

  // Dependents: objects told of this object's changes. A dependent is
  // entered once; dependents are told in the order they were added, and a
  // dependency ends when either object is destroyed.
  void AddDependent(TObject* dependent);
  void RemoveDependent(TObject* dependent);
  int32_t CountDependents() const;
  // Tells every dependent through its DoUpdate (a dependent may remove
  // itself or others while being told); changedBy is the object that made
  // the change, when one is named.
  virtual void Changed(ChangeID change, TObject* changedBy = nullptr);
  // Told of a change of an object this one depends on; ignored by default.
  virtual void DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy);

  // The registry entry of the object's class, or null when unregistered.
  const ClassInfo* GetClassInfo() const { return FindClassInfo(GetClassName()); }

 protected:
  template <class T>
  static TObject* CopyOf(const T* self);

 private:
  void LeaveDependencies();
  // True while some object has a dependent.
  static inline bool sAnyDependency = false;
};

// Frees `object` when there is one and answers null, for `p = FreeIfObject(p)`.
inline TObject* FreeIfObject(TObject* object) {
  if (object) object->Free();
  return nullptr;
}

[[noreturn]] void RaiseCannotClone();

template <class T>
TObject* TObject::CopyOf(const T* self) {
  if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T>) {
    return new T(*self);
  } else {
    RaiseCannotClone();
  }
}

// Registers T (and, first, each of its ancestors that is not registered
// yet) under T::kClassName with sizeof(T). Without a factory, a class that
// can be default-constructed is made with `new T`.
template <class T>
void RegisterClass(ObjectFactory factory = nullptr) {
  ClassInfo info;
  info.name = T::kClassName;
  info.instanceSize = int32_t(sizeof(T));
  if constexpr (!std::is_same_v<T, TObject>) {
    using Parent = typename T::Inherited;
    if (!FindClassInfo(Parent::kClassName)) RegisterClass<Parent>();
    info.parentName = Parent::kClassName;
  }
  if (!factory) {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      factory = [] { return static_cast<TObject*>(new T); };
    }
  }
  info.factory = factory;
  RegisterClass(info);
}
