// Class metadata: one meta class per persistent class ID (1 to 100) with the
// class's name, superclass, factory, key manager and index descriptions, in
// the process-wide table FMetaClass. Also the two class IDs that the engine
// keeps as context while it walks its trees.
#pragma once

#include "converter/objectdb/NeoString.h"
#include "converter/objectdb/NeoTypes.h"

#include <cstdint>

class CNeoPersist;

constexpr int32_t kNeoClasses = 100;
constexpr int32_t kNeoMaxSuper = 1;
constexpr int32_t kNeoMaxIndice = 8;
constexpr int32_t kNeoPrimaryIndex = 0;

// Makes an empty instance of a class (used when an object is read).
using NeoGetOneProc = CNeoPersist* (*)();
// Answers the engine's key messages for the indexes of a class: 'ncsp'
// (argument: the select; answers 1 when an index of the class can serve it),
// 'ngky' (argument: the object; answers a new select, owned by the caller,
// that finds the object's entry) and, where a class answers it, 'nfpl'
// (argument: a CNeoFindPlace, NeoNode.h; answers 1 when it has found where
// the object's entry goes, as the search with the 'ngky' select would, and
// 0 to leave that search to the engine). Unknown messages answer 0.
using NeoKeyManager = intptr_t (*)(NeoTag message, void* argument, bool relaxed);

constexpr NeoTag kNeoCanServeSelect = FourCharCode("ncsp");
constexpr NeoTag kNeoGetKey = FourCharCode("ngky");
constexpr NeoTag kNeoFindPlace = FourCharCode("nfpl");

struct CNeoIndexDesc {
  NeoID fClassID = 0;  // class ID of the index's node class
  NeoID fOwnerID = 0;  // the class whose index it is, or kNeoNullClassID
  int16_t fUseCnt = 0; // on the owner's own description: classes using it
};

class CNeoMetaClass;

class CNeoMetaBase {
 public:
  CNeoMetaBase(NeoID aID, NeoID aSuper, ConstStr255Param name, NeoGetOneProc getOne);
  virtual ~CNeoMetaBase() = default;
  CNeoMetaBase(const CNeoMetaBase&) = delete;
  CNeoMetaBase& operator=(const CNeoMetaBase&) = delete;

  virtual CNeoMetaClass* getClassMeta(NeoID classID) const = 0;
  virtual CNeoMetaClass* getSuperClass(int32_t offset) const = 0;
  virtual void verify(bool deep) const;

  NeoGetOneProc getOne;
  int16_t fSuperCount = 0;
  NeoID fID;
  NeoID fSuperID[kNeoMaxSuper] = {};
  CNeoString fName;
};

class CNeoMetaClass : public CNeoMetaBase {
 public:
  // Registers itself as it is made.
  CNeoMetaClass(NeoID aID, NeoID aSuper, ConstStr255Param name, NeoGetOneProc getOne, NeoKeyManager keyManager);
  CNeoMetaClass(NeoID aID, NeoID aSuper, const char* name, NeoGetOneProc getOne, NeoKeyManager keyManager);
  // Clears its FMetaClass slot when that slot holds it.
  ~CNeoMetaClass() override;

  CNeoMetaClass* getClassMeta(NeoID classID) const override { return getMetaClass(classID); }
  CNeoMetaClass* getSuperClass(int32_t offset) const override;
  void verify(bool deep) const override;

  static void registerClass(CNeoMetaClass* aMetaClass);
  static bool IsValidID(NeoID classID);
  static CNeoMetaClass* getMetaClass(NeoID aClassID);
  static CNeoMetaClass* findByName(ConstStr255Param name);
  static void verifyAll(bool deep);
  static void changeIndexUse(NeoID classID, NeoID indexClassID, bool add);
  // Deletes every registered meta class (at the end of the application).
  static void releaseAll();

  const char* getName() const { return fName.getCString(); }
  NeoID getSuperID(int32_t offset) const;
  void addSuperID(NeoID classID);
  NeoID getID() const { return fID; }
  int16_t getSuperCount() const { return fSuperCount; }
  int16_t getIndexCount() const { return fIndexCount; }
  NeoID getIndexClass(int32_t offset) const { return fIndexes[offset].fClassID; }
  NeoID getIndexOwner(int32_t offset) const { return fIndexes[offset].fOwnerID; }
  // The index class of every description in use, in order; answers the count.
  int16_t getIndexClasses(NeoID classes[kNeoMaxIndice]) const;
  int32_t findIndex(NeoID indexClassID) const;
  bool isA(NeoID classID) const;
  void inheritKeyManager(NeoKeyManager keyManager);
  void addIndex(NeoID indexClassID, NeoID ownerID);
  void setIndex(int32_t aOffset, NeoID indexClassID, NeoID ownerID);
  void setIndexCount(int16_t aCount);
  void removeIndex(NeoID indexClassID);
  void removeIndexAt(int32_t aOffset);
  void deleteIndexAt(int32_t aOffset);

  NeoKeyManager keyManager = nullptr;
  int16_t fIndexCount = 0;
  CNeoIndexDesc fIndexes[kNeoMaxIndice];

  static CNeoMetaClass* FMetaClass[kNeoClasses];
  static NeoID FSysClassID;
  static NeoID FObjClassID;

 private:
  void init(NeoKeyManager keyManager);
};

// Sets a class-wide class ID for one scope and restores the previous value,
// also when a failure passes through.
class CNeoSysClassScope {
 public:
  explicit CNeoSysClassScope(NeoID id) : fSaved(CNeoMetaClass::FSysClassID) { CNeoMetaClass::FSysClassID = id; }
  ~CNeoSysClassScope() { CNeoMetaClass::FSysClassID = fSaved; }
  CNeoSysClassScope(const CNeoSysClassScope&) = delete;
  CNeoSysClassScope& operator=(const CNeoSysClassScope&) = delete;

 private:
  NeoID fSaved;
};

// The same for the class of the objects an index refers to.
class CNeoObjClassScope {
 public:
  explicit CNeoObjClassScope(NeoID id) : fSaved(CNeoMetaClass::FObjClassID) { CNeoMetaClass::FObjClassID = id; }
  ~CNeoObjClassScope() { CNeoMetaClass::FObjClassID = fSaved; }
  CNeoObjClassScope(const CNeoObjClassScope&) = delete;
  CNeoObjClassScope& operator=(const CNeoObjClassScope&) = delete;

 private:
  NeoID fSaved;
};
