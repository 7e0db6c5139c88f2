#include "core/krnLib/MutexMgt.h"

#include "core/krnLib/KrnTerminate.h"

void MutexMgt::lock() {
  if (!fValid) KRN_REPORT("Attempt to lock invalid mutex.");
  fMutex.lock();
  ++fCount;
  fOwner.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

void MutexMgt::unlock() {
  if (!fValid) KRN_REPORT("Attempt to unlock invalid mutex.");
  if (count() < 1) {
    KRN_REPORT("Attempt to unlock mutex with ZERO lock count.");
    return;
  }
  if (--fCount == 0) fOwner.store(std::thread::id(), std::memory_order_relaxed);
  fMutex.unlock();
}

int32_t MutexMgt::count() const {
  // Only the owner reads the count: it is changed while the mutex is held.
  return fOwner.load(std::memory_order_relaxed) == std::this_thread::get_id() ? fCount : 0;
}
