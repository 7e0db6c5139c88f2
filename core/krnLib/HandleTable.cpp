/*
 * Keeps objects alive in a process-wide map from number to class, object and mutex. holdHandle
 * copies the shared pointers out, so an object in use survives a closeHandle that erases its entry
 * meanwhile. The table's lock covers the map alone; work on an object is serialised by the entry's
 * own mutex.
 */
#include "core/krnLib/HandleTable.h"

#include <mutex>
#include <unordered_map>
#include <utility>

#include "core/krnLib/KrnTerminate.h"

namespace krn {
namespace {

struct Table {
  std::mutex lock;
  std::unordered_map<int32_t, std::pair<HandleClass, HandleEntry>> live;
  int32_t next = 1;
};

Table& table() {
  static Table* t = new Table;  // lives as long as the process
  return *t;
}

}  // namespace

int32_t openHandle(HandleClass cls, std::shared_ptr<void> object) {
  if (!object) return 0;
  Table& t = table();
  std::lock_guard<std::mutex> hold(t.lock);
  // After INT32_MAX the search goes on at 1 and not at 0, since 0 means that no handle was made.
  int32_t handle = t.next;
  while (t.live.count(handle)) handle = handle == INT32_MAX ? 1 : handle + 1;
  t.next = handle == INT32_MAX ? 1 : handle + 1;
  t.live.emplace(handle, std::make_pair(cls, HandleEntry{std::move(object), std::make_shared<std::mutex>()}));
  return handle;
}

HandleEntry holdHandle(int32_t handle, HandleClass cls) {
  Table& t = table();
  {
    std::lock_guard<std::mutex> hold(t.lock);
    auto it = t.live.find(handle);
    // The object is stored as a void pointer and Held casts it unchecked, so this comparison is
    // what keeps the type right.
    if (it != t.live.end() && it->second.first == cls) return it->second.second;
  }
  KRN_REPORT("Invalid handle.");
  return HandleEntry{};
}

void closeHandle(int32_t handle, HandleClass cls) {
  HandleEntry closing;  // destroyed outside the lock
  Table& t = table();
  {
    std::lock_guard<std::mutex> hold(t.lock);
    auto it = t.live.find(handle);
    if (it == t.live.end()) return;
    if (it->second.first == cls) {
      closing = std::move(it->second.second);
      t.live.erase(it);
      return;  // the lock is released before the object is destroyed
    }
  }
  KRN_REPORT("Invalid handle.");
}

namespace test {
void setNextHandle(int32_t next) {
  Table& t = table();
  std::lock_guard<std::mutex> hold(t.lock);
  t.next = next;
}
}  // namespace test

}  // namespace krn
