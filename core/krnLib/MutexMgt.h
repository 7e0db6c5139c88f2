// MutexMgt: a counted, recursive lock. The thread that holds it may lock it
// again; each lock needs its own unlock. The lock knows its owner, so an
// unlock by a thread that holds nothing is reported (as a zero lock count)
// and changes nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

class MutexMgt {
 public:
  MutexMgt() = default;
  MutexMgt(const MutexMgt&) = delete;
  MutexMgt& operator=(const MutexMgt&) = delete;
  virtual ~MutexMgt() = default;

  void lock();
  void unlock();
  bool isValid() const { return fValid; }
  // The lock count of the calling thread (0 when another thread holds it).
  int32_t count() const;

 private:
  std::recursive_mutex fMutex;
  std::atomic<std::thread::id> fOwner{};
  int32_t fCount = 0;  // changed only while the mutex is held
  bool fValid = true;
};

// Holds a MutexMgt for a scope.
class MutexHold {
 public:
  explicit MutexHold(MutexMgt& lock) : fLock(lock) { fLock.lock(); }
  MutexHold(const MutexHold&) = delete;
  MutexHold& operator=(const MutexHold&) = delete;
  ~MutexHold() { fLock.unlock(); }

 private:
  MutexMgt& fLock;
};
