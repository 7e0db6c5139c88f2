// Handles of the Java interface. Java holds an int for each native object;
// the handle is a key into one locked table of (class, object), never the
// object's address. Handles are non-zero and are not reused while the process
// lives (the 31-bit counter skips handles still open when it wraps). A call
// holds its object for its whole length, so a close from another thread takes
// effect when the call ends.
#pragma once

#include <cstdint>
#include <memory>

enum class HandleClass { kChecksum, kCypher, kProcessMgt, kRandNum };

namespace krn {

// A new handle for the object.
int32_t openHandle(HandleClass cls, std::shared_ptr<void> object);
// The object of a live handle of that class; null after the report
// "Invalid handle." for an unknown, closed or other-class handle.
std::shared_ptr<void> holdHandle(int32_t handle, HandleClass cls);
template <class T>
std::shared_ptr<T> hold(int32_t handle, HandleClass cls) {
  return std::static_pointer_cast<T>(holdHandle(handle, cls));
}
// Closes a live handle of that class. 0, an unknown and a closed handle do
// nothing; a handle of another class is reported and stays open.
void closeHandle(int32_t handle, HandleClass cls);

namespace test {
// The next handle the counter gives (to test its wrap).
void setNextHandle(int32_t next);
}  // namespace test

}  // namespace krn
