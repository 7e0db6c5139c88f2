/*
 * Keeps two process-wide tables: classes by name, and who depends on whom. The class table serves
 * creation by name and ancestry tests by parent name. The dependency table is held in both
 * directions, and adding, removing and destroying an object must update both sides together.
 * Changed walks one notifier's list and calls DoUpdate on its dependents.
 */
#include "platform/classlib/base/TObject.h"

#include "platform/classlib/base/Failure.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

namespace {

// A function-local static is built on first use, so classes can be registered from static
// initializers in other files.
std::map<std::string, ClassInfo, std::less<>>& Registry() {
  static std::map<std::string, ClassInfo, std::less<>> registry;
  return registry;
}

// The dependency space: each notifier's dependents in the order they were
// added, and each dependent's notifiers so that a destroyed dependent
// leaves every list it is in.
struct Dependencies {
  std::unordered_map<const TObject*, std::vector<TObject*>> dependents;
  std::unordered_map<const TObject*, std::vector<const TObject*>> notifiers;
};

Dependencies& Space() {
  static Dependencies space;
  return space;
}

void Erase(std::vector<TObject*>& v, const TObject* x) { std::erase(v, x); }
void Erase(std::vector<const TObject*>& v, const TObject* x) { std::erase(v, x); }

}  // namespace

void RegisterClass(const ClassInfo& info) {
  CL_ASSERT(!info.name.empty());
  Registry()[info.name] = info;
}

const ClassInfo* FindClassInfo(std::string_view name) {
  auto& registry = Registry();
  auto it = registry.find(name);
  // The pointer goes into a map node, so it stays valid when other classes are registered;
  // registering the same name again changes the entry it points to.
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
  // Names are compared before they are looked up, so an unregistered parent can still match. With
  // only A registered, under parent B, the limit is 2 steps: A, then B.
  std::string_view name = className;
  while (!name.empty() && steps-- > 0) {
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

// The first half takes this object out of its dependents' notifier lists, the second out of its
// notifiers' dependent lists. Skipping either would leave a dangling pointer in the tables.
void TObject::LeaveDependencies() {
  Dependencies& space = Space();
  if (auto it = space.dependents.find(this); it != space.dependents.end()) {
    for (TObject* dependent : it->second) {
      auto n = space.notifiers.find(dependent);
      if (n == space.notifiers.end()) continue;
      Erase(n->second, this);
      if (n->second.empty()) space.notifiers.erase(n);
    }
    space.dependents.erase(it);
  }
  if (auto it = space.notifiers.find(this); it != space.notifiers.end()) {
    for (const TObject* notifier : it->second) {
      auto d = space.dependents.find(notifier);
      if (d == space.dependents.end()) continue;
      Erase(d->second, this);
      if (d->second.empty()) space.dependents.erase(d);
    }
    space.notifiers.erase(it);
  }
  // Emptied lists are erased from the map, so an empty map means that no object has a dependent
  // and destructors can skip this work.
  sAnyDependency = !space.dependents.empty();
}

void TObject::AddDependent(TObject* dependent) {
  FailNIL(dependent);
  Dependencies& space = Space();
  auto& list = space.dependents[this];
  if (std::find(list.begin(), list.end(), dependent) != list.end()) return;
  list.push_back(dependent);
  space.notifiers[dependent].push_back(this);
  sAnyDependency = true;
}

void TObject::RemoveDependent(TObject* dependent) {
  Dependencies& space = Space();
  auto d = space.dependents.find(this);
  if (d == space.dependents.end()) return;
  Erase(d->second, dependent);
  if (d->second.empty()) space.dependents.erase(d);
  sAnyDependency = !space.dependents.empty();
  auto n = space.notifiers.find(dependent);
  if (n == space.notifiers.end()) return;
  Erase(n->second, this);
  if (n->second.empty()) space.notifiers.erase(n);
}

int32_t TObject::CountDependents() const {
  auto& dependents = Space().dependents;
  auto it = dependents.find(this);
  return it == dependents.end() ? 0 : int32_t(it->second.size());
}

void TObject::Changed(ChangeID change, TObject* changedBy) {
  auto& dependents = Space().dependents;
  auto it = dependents.find(this);
  if (it == dependents.end()) return;
  // A copy, so that dependents may come and go while they are told; one
  // that left before its turn is not told.
  std::vector<TObject*> told = it->second;
  for (TObject* dependent : told) {
    // Looked up again on each turn, because a DoUpdate may add or remove entries and invalidate an
    // iterator, or may drop this object's whole list. A dependent added during the round waits for
    // the next change.
    auto now = dependents.find(this);
    if (now == dependents.end()) break;
    if (std::find(now->second.begin(), now->second.end(), dependent) == now->second.end()) continue;
    dependent->DoUpdate(change, this, changedBy);
  }
}

void TObject::DoUpdate(ChangeID, TObject*, TObject*) {}
