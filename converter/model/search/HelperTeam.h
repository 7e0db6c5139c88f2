// A team of helper threads kept for the life of its owner: Run hands one
// job to every helper, does the caller's own share and returns when all
// shares are done. Starting threads for every parallel step cost more than
// many steps' work; the team's threads wait between steps instead.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

class CHelperTeam {
 public:
  explicit CHelperTeam(size_t helpers) {
    fThreads.reserve(helpers);
    for (size_t h = 0; h < helpers; ++h) {
      fThreads.emplace_back([this, h](std::stop_token stop) { Serve(stop, h); });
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

  size_t Size() const { return fThreads.size(); }

  // Runs job(h) on helpers 0 .. helpers - 1 (at most Size()) and own() on
  // the calling thread; returns when every one has returned.
  void Run(size_t helpers, const std::function<void(size_t)>& job, const std::function<void()>& own) {
    Start(helpers, job);
    Finish(own);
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
      ++fRound;
    }
    fWake.notify_all();
  }
  void Finish(const std::function<void()>& own) {
    own();
    std::unique_lock lock(fMutex);
    fDone.wait(lock, [this] { return fPending == 0; });
    fJob = nullptr;
  }

 private:
  void Serve(std::stop_token stop, size_t h) {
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
      (*job)(h);
      std::lock_guard lock(fMutex);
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
  std::vector<std::jthread> fThreads;  // last: joined before the rest goes
};
