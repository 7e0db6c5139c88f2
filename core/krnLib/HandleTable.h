// Handles of the Java interface. Java holds an int for each native object;
// the handle is a key into one locked table of (class, object), never the
// object's address. Handles are non-zero and are not reused while the process
// lives (the 31-bit counter skips handles still open when it wraps). A call
// holds its object and the handle's own lock for its whole length: calls on
// one handle from several threads run one after the other (the native
// objects keep state between calls), calls on different handles run at once,
// and a close from another thread takes effect when the call ends.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

enum class HandleClass { kChecksum, kCypher, kProcessMgt, kRandNum };

namespace krn {

// A handle's object and its lock.
struct HandleEntry {
  std::shared_ptr<void> object;
  std::shared_ptr<std::mutex> lock;
};

// The object of a live handle, held with the handle's lock for the scope;
// empty (false) when there is none.
template <class T>
class Held {
 public:
  explicit Held(HandleEntry entry)
      : fObject(std::static_pointer_cast<T>(std::move(entry.object))), fLock(std::move(entry.lock)) {
    if (fLock) fGuard = std::unique_lock<std::mutex>(*fLock);
  }
  explicit operator bool() const { return fObject != nullptr; }
  T* operator->() const { return fObject.get(); }
  T& operator*() const { return *fObject; }

 private:
  std::shared_ptr<T> fObject;
  std::shared_ptr<std::mutex> fLock;
  std::unique_lock<std::mutex> fGuard;  // released before the lock and object go
};

// A new handle for the object.
int32_t openHandle(HandleClass cls, std::shared_ptr<void> object);
// The entry of a live handle of that class; empty after the report
// "Invalid handle." for an unknown, closed or other-class handle.
HandleEntry holdHandle(int32_t handle, HandleClass cls);
template <class T>
Held<T> hold(int32_t handle, HandleClass cls) {
  return Held<T>(holdHandle(handle, cls));
}
// Closes a live handle of that class. 0, an unknown and a closed handle do
// nothing; a handle of another class is reported and stays open.
void closeHandle(int32_t handle, HandleClass cls);

namespace test {
// The next handle the counter gives (to test its wrap).
void setNextHandle(int32_t next);
}  // namespace test

}  // namespace krn
