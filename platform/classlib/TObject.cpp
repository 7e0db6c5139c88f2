/*
 * Keeps one table of class descriptions keyed by class name, and uses it to make objects by name
 * and to follow parent names upwards. Classes must be registered before they are looked up;
 * finding or making an unknown name gives null.
 */
#include "platform/classlib/TObject.h"

#include "platform/classlib/Failure.h"

#include <map>

namespace {

// Built on first use, so static initializers elsewhere can register classes in any order.
std::map<std::string, ClassInfo, std::less<>>& Registry() {
  static std::map<std::string, ClassInfo, std::less<>> registry;
  return registry;
}

}  // namespace

void RegisterClass(const ClassInfo& info) {
  CL_ASSERT(!info.name.empty());
  Registry()[info.name] = info;
}

const ClassInfo* FindClassInfo(std::string_view name) {
  auto& registry = Registry();
  auto it = registry.find(name);
  return it == registry.end() ? nullptr : &it->second;
}

TObject* NewObjectByClassName(std::string_view name) {
  const ClassInfo* info = FindClassInfo(name);
  return info && info->factory ? info->factory() : nullptr;
}

bool IsClassMemberOf(std::string_view className, std::string_view ancestorName) {
  // The walk is bounded by the number of classes, so a parent cycle made by
  // careless registration cannot loop.
  size_t steps = Registry().size() + 1;
  std::string_view name = className;
  while (!name.empty() && steps-- > 0) {
    // Compared before the lookup, so a class counts as a member of itself, even an unregistered
    // one.
    if (name == ancestorName) return true;
    const ClassInfo* info = FindClassInfo(name);
    if (!info) return false;
    name = info->parentName;
  }
  return false;
}

void RaiseCannotClone() { RaiseFailure(kAssertionFailed); }

TObject* TObject::ShallowClone() const { return new TObject(*this); }

void TObject::ReadFromStream(TStream&) {}

void TObject::WriteToStream(TStream&) const {}
