/*
 * Parks compute threads at a process-wide hold and counts them, with one mutex guarding both the
 * count and changes of the flag.
 */
#include "converter/model/search/HelperTeam.h"

#include "platform/toolbox/Seams.h"

namespace {

struct Hold {
  std::mutex mutex;
  std::condition_variable letGo;
  int stopped = 0;  // helpers waiting at the hold
};

Hold& TheHold() {
  static Hold hold;
  return hold;
}

const SeamReset kHoldSeam(kModelSeams, [] { CHelperTeam::HoldHelpers(false); });

}  // namespace

std::atomic<bool> CHelperTeam::sHeld{false};

void CHelperTeam::HoldHelpers(bool held) {
  Hold& hold = TheHold();
  {
    // Storing under the mutex keeps a helper that has just tested the flag from missing the
    // wake-up and sleeping on.
    std::lock_guard lock(hold.mutex);
    sHeld.store(held, std::memory_order_release);
  }
  if (!held) hold.letGo.notify_all();
}

void CHelperTeam::WaitWhileHeld() {
  if (!IsComputeThread()) return;
  Hold& hold = TheHold();
  std::unique_lock lock(hold.mutex);
  ++hold.stopped;
  // Waiting releases the mutex, so HeldCount can read the count meanwhile.
  hold.letGo.wait(lock, [] { return !sHeld.load(std::memory_order_acquire); });
  --hold.stopped;
}

int CHelperTeam::HeldCount() {
  Hold& hold = TheHold();
  std::lock_guard lock(hold.mutex);
  return hold.stopped;
}
