// A team of helper threads kept for the life of its owner: Run hands one
// job to every helper, does the caller's own share and returns when all
// shares are done. Starting threads for every parallel step cost more than
// many steps' work; the team's threads wait between steps instead.
//
// The helpers are compute threads (MarkComputeThread, named "compare"):
// they run only the jobs handed to them, which read what the caller lets
// them read and write only their own records. A job that fails on a helper
// (an allocation refused, for one) ends that helper's share; the first
// failure of a step is raised on the caller's thread once every share is
// done, as is a failure of the caller's own share. A team whose threads
// cannot all be started works with those that could (Size), the caller's
// thread taking what they leave.
//
// The caller is a search's cooperative thread, which holds the program's
// turn while it runs: it never waits for the helpers longer than a piece
// of kWaitPiece without running its `between` (the search's time-slice
// check, which gives the program its turn when the slice is over), so that
// helpers a loaded machine has descheduled never hold the screen.
#pragma once

#include "platform/toolbox/Threads.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>
#include <vector>

class CHelperTeam {
 public:
  // The helpers' name, as the system shows it.
  static constexpr const char* kThreadName = "compare";

  explicit CHelperTeam(size_t helpers) : fAsked(helpers) {
    fThreads.reserve(helpers);
    for (size_t h = 0; h < helpers; ++h) {
      try {
        fThreads.emplace_back([this, h](std::stop_token stop) { Serve(stop, h); });
      } catch (const std::system_error&) {
        break;  // no more threads to be had: the team works with fewer
      }
    }
  }
  ~CHelperTeam() {
    for (std::jthread& thread : fThreads) thread.request_stop();
    {
      std::lock_guard lock(fMutex);
      ++fRound;  // wakes the helpers to see the stop
    }
    fWake.notify_all();
  }
  CHelperTeam(const CHelperTeam&) = delete;
  CHelperTeam& operator=(const CHelperTeam&) = delete;

  // The helpers running, and the number the team was made for.
  size_t Size() const { return fThreads.size(); }
  size_t Asked() const { return fAsked; }

  // The longest the caller waits for the helpers before it runs its
  // `between` again.
  static constexpr std::chrono::milliseconds kWaitPiece{4};

  // Runs job(h) on helpers 0 .. helpers - 1 (at most Size()) and own() on
  // the calling thread; returns when every one has returned (see Finish).
  void Run(size_t helpers, const std::function<void(size_t)>& job, const std::function<void()>& own,
           const std::function<void()>& between = nullptr, const std::function<void()>& end = nullptr) {
    Start(helpers, job);
    Finish(own, between, end);
  }

  // Hands job(h) to helpers 0 .. helpers - 1 and returns at once, so that
  // the caller can go on with other work while they run; Finish(own) then
  // does the caller's share and waits for theirs. The job must stay alive
  // until Finish returns, and every Start is followed by one Finish.
  void Start(size_t helpers, const std::function<void(size_t)>& job) {
    {
      std::lock_guard lock(fMutex);
      fJob = &job;
      fActive = helpers < fThreads.size() ? helpers : fThreads.size();
      fPending = fActive;
      fFailure = nullptr;
      ++fRound;
    }
    fWake.notify_all();
  }
  // Does the caller's share, then waits for the helpers' (Wait with
  // between and end). A failure of the caller's share is raised first,
  // then one of between, then the helpers' first.
  void Finish(const std::function<void()>& own, const std::function<void()>& between = nullptr,
              const std::function<void()>& end = nullptr) {
    std::exception_ptr ownFailure;
    try {
      own();
    } catch (...) {
      ownFailure = std::current_exception();
    }
    const std::exception_ptr failure = ownFailure ? Wait() : Wait(between, end);
    if (ownFailure) std::rethrow_exception(ownFailure);
    if (failure) std::rethrow_exception(failure);
  }
  // Waits for the helpers' shares of the step (at once when none is under
  // way) and answers the first failure among them, taken from the team
  // (null when none failed). With between, the wait goes in pieces of
  // kWaitPiece and between() runs after each piece the helpers have not
  // finished in. When between() fails (the search's thread is stopped or
  // disposed of at its yield), end() tells the jobs to take no more work,
  // the shares under way are waited for, and between's failure is raised.
  std::exception_ptr Wait(const std::function<void()>& between = nullptr,
                          const std::function<void()>& end = nullptr) {
    for (;;) {
      {
        std::unique_lock lock(fMutex);
        const auto done = [this] { return fPending == 0; };
        if (!between) {
          fDone.wait(lock, done);
        } else if (!fDone.wait_for(lock, kWaitPiece, done)) {
          lock.unlock();
          try {
            between();
          } catch (...) {
            if (end) end();
            (void)Wait();
            throw;
          }
          continue;
        }
        fJob = nullptr;
        std::exception_ptr failure = fFailure;
        fFailure = nullptr;
        return failure;
      }
    }
  }

  // A hold on every team's helpers, for tests: while held, a helper stops
  // at its next HoldPoint until the hold is let go (the caller's thread,
  // which is no compute thread, never stops there). Jobs call HoldPoint
  // between their units of work. Let go at every seam reset.
  static void HoldHelpers(bool held);
  // The helpers stopped at the hold now.
  static int HeldCount();
  static void HoldPoint() {
    if (sHeld.load(std::memory_order_acquire)) WaitWhileHeld();
  }

 private:
  void Serve(std::stop_token stop, size_t h) {
    MarkComputeThread(kThreadName);
    size_t seen = 0;
    for (;;) {
      const std::function<void(size_t)>* job = nullptr;
      {
        std::unique_lock lock(fMutex);
        fWake.wait(lock, [&] { return fRound != seen || stop.stop_requested(); });
        if (stop.stop_requested()) return;
        seen = fRound;
        if (h >= fActive) continue;  // not needed this round
        job = fJob;
      }
      std::exception_ptr failure;
      try {
        (*job)(h);
      } catch (...) {
        failure = std::current_exception();
      }
      std::lock_guard lock(fMutex);
      if (failure && !fFailure) fFailure = failure;
      if (--fPending == 0) fDone.notify_one();
    }
  }

  std::mutex fMutex;
  std::condition_variable fWake;
  std::condition_variable fDone;
  const std::function<void(size_t)>* fJob = nullptr;
  size_t fActive = 0;
  size_t fPending = 0;
  size_t fRound = 0;
  std::exception_ptr fFailure;  // the step's first failure on a helper
  size_t fAsked = 0;
  std::vector<std::jthread> fThreads;  // last: joined before the rest goes

  static void WaitWhileHeld();
  static std::atomic<bool> sHeld;
};
