#include "platform/toolbox/Threads.h"

#include "platform/toolbox/Seams.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Thrown inside a thread that is being disposed of, at its yield, so that
// its stack unwinds; caught by the thread's outermost frame. It derives from
// nothing so that handlers of ordinary failures let it pass.
struct ThreadUnwind {};

struct Thread {
  ThreadID id = kNoThreadID;
  ThreadState state = kReadyThreadState;
  ThreadEntryProcPtr entry = nullptr;
  void* param = nullptr;
  bool finished = false;
  bool kill = false;
  ThreadID disposer = kNoThreadID;  // who gets the baton back after the unwind
  std::thread os;
};

constexpr int32_t kDefaultThreadLimit = 256;

struct Scheduler {
  std::mutex mu;
  std::condition_variable cv;
  ThreadID running = kApplicationThreadID;
  ThreadID nextID = kApplicationThreadID;
  std::vector<std::unique_ptr<Thread>> threads;  // in creation order
  int32_t limit = kDefaultThreadLimit;
  std::function<void()> hook;
  // Failures thread entries let escape, for the application thread.
  std::vector<std::exception_ptr> escaped;

  ~Scheduler();
};

Scheduler& S() {
  static Scheduler s;
  return s;
}

thread_local ThreadID tCurrent = kApplicationThreadID;
thread_local bool tComputeThread = false;

Thread* Find(ThreadID id) {
  for (auto& t : S().threads)
    if (t->id == id) return t.get();
  return nullptr;
}

bool Runnable(ThreadID id) {
  if (id == kApplicationThreadID) return true;
  Thread* t = Find(id);
  return t && !t->finished && t->state == kReadyThreadState;
}

// The next thread after `from` in the ring (main, then threads in creation
// order) that can run; `from` itself when no other can. The walk allocates
// nothing, so that a yield still hands the processor on when the process
// has no memory left (a thread that holds memory can then finish and give
// it back).
ThreadID NextAfter(ThreadID from) {
  const auto& threads = S().threads;
  const size_t count = threads.size() + 1;  // the application thread is place 0
  auto idAt = [&threads](size_t place) { return place == 0 ? kApplicationThreadID : threads[place - 1]->id; };
  size_t start = 0;
  for (size_t place = 0; place < count; ++place)
    if (idAt(place) == from) {
      start = place;
      break;
    }
  for (size_t k = 1; k <= count; ++k) {
    const ThreadID id = idAt((start + k) % count);
    if (id != from && Runnable(id)) return id;
  }
  return from;
}

// Hands the baton to `to` and waits until it comes back; a thread marked
// for disposal unwinds when it gets the baton, and the application thread
// raises the first failure a thread's entry let escape.
void SwitchTo(std::unique_lock<std::mutex>& lock, ThreadID to) {
  const ThreadID me = tCurrent;
  if (to != me) {
    S().running = to;
    S().cv.notify_all();
    S().cv.wait(lock, [me] { return S().running == me; });
  }
  if (Thread* t = Find(me); t && t->kill) throw ThreadUnwind{};
  if (me == kApplicationThreadID && !S().escaped.empty()) {
    const std::exception_ptr failure = S().escaped.front();
    S().escaped.erase(S().escaped.begin());
    std::rethrow_exception(failure);
  }
}

void ThreadMain(Thread* t) {
  tCurrent = t->id;
  {
    std::unique_lock<std::mutex> lock(S().mu);
    S().cv.wait(lock, [t] { return S().running == t->id; });
  }
  std::exception_ptr escaped;
  if (!t->kill) {
    try {
      t->entry(t->param);
    } catch (const ThreadUnwind&) {
      // Disposed of: the stack has unwound, and the thread ends.
    } catch (...) {
      // A failure its entry let escape ends the thread, and is not lost:
      // the application thread raises it when it next has the processor,
      // where the program's failure handling says it.
      escaped = std::current_exception();
    }
  }
  std::unique_lock<std::mutex> lock(S().mu);
  if (escaped) S().escaped.push_back(escaped);
  t->finished = true;
  S().running = t->disposer != kNoThreadID ? t->disposer : NextAfter(t->id);
  S().cv.notify_all();
}

// Ends a thread that is not the running one: it unwinds at its yield (or
// never starts) and gives the baton back; then its OS thread is joined.
void Kill(std::unique_lock<std::mutex>& lock, Thread* t) {
  if (!t->finished) {
    t->kill = true;
    t->disposer = tCurrent;
    S().running = t->id;
    S().cv.notify_all();
    S().cv.wait(lock, [t] { return t->finished && S().running == tCurrent; });
  }
  lock.unlock();
  if (t->os.joinable()) t->os.join();
  lock.lock();
}

// Joins the OS threads of threads whose run has ended, so that their stacks
// go back to the system; their records stay (an ID keeps answering until it
// is disposed of). The finishing thread releases the lock as its last step,
// so the joins run with the lock released; one at a time, so that the reap
// allocates nothing.
void ReapFinished(std::unique_lock<std::mutex>& lock) {
  for (;;) {
    std::thread ended;
    for (auto& t : S().threads)
      if (t->finished && t->os.joinable()) {
        ended = std::move(t->os);
        break;
      }
    if (!ended.joinable()) return;
    lock.unlock();
    ended.join();
    lock.lock();
  }
}

Scheduler::~Scheduler() {
  // Threads still alive at the end of the program unwind now.
  std::unique_lock<std::mutex> lock(mu);
  while (!threads.empty()) {
    Thread* t = threads.back().get();
    Kill(lock, t);
    threads.pop_back();
  }
}

}  // namespace

OSErr NewThread(ThreadStyle style, ThreadEntryProcPtr entry, void* param, Size, ThreadOptions options, void** result,
                ThreadID* threadMade) {
  if (style != kCooperativeThread || !entry) return paramErr;
  if (threadMade) *threadMade = kNoThreadID;
  if (result) *result = nullptr;
  std::unique_lock<std::mutex> lock(S().mu);
  ReapFinished(lock);
  // Only threads that have not finished their run count.
  const auto running = std::count_if(S().threads.begin(), S().threads.end(), [](auto& t) { return !t->finished; });
  if (running >= S().limit) return threadTooManyReqsErr;
  auto t = std::make_unique<Thread>();
  t->id = ++S().nextID;
  t->entry = entry;
  t->param = param;
  t->state = (options & kNewSuspend) ? kStoppedThreadState : kReadyThreadState;
  try {
    t->os = std::thread(ThreadMain, t.get());
  } catch (const std::system_error&) {
    return threadTooManyReqsErr;
  }
  if (threadMade) *threadMade = t->id;
  S().threads.push_back(std::move(t));
  return noErr;
}

OSErr YieldToAnyThread() {
  if (S().hook) S().hook();
  std::unique_lock<std::mutex> lock(S().mu);
  ReapFinished(lock);
  SwitchTo(lock, NextAfter(tCurrent));
  return noErr;
}

bool AnyOtherThreadReady() {
  std::unique_lock<std::mutex> lock(S().mu);
  return NextAfter(tCurrent) != tCurrent;
}

OSErr SetThreadState(ThreadID thread, ThreadState newState, ThreadID suggestedThread) {
  std::unique_lock<std::mutex> lock(S().mu);
  if (thread == kCurrentThreadID) thread = tCurrent;
  if (thread == kApplicationThreadID) return threadProtocolErr;
  Thread* t = Find(thread);
  if (!t || t->finished) return threadNotFoundErr;
  if (newState == kRunningThreadState) {
    t->state = kReadyThreadState;
    if (thread != tCurrent) SwitchTo(lock, thread);
    return noErr;
  }
  if (newState != kReadyThreadState && newState != kStoppedThreadState) return paramErr;
  t->state = newState;
  if (thread == tCurrent && newState == kStoppedThreadState)
    SwitchTo(lock, suggestedThread != kNoThreadID && Runnable(suggestedThread) ? suggestedThread : NextAfter(thread));
  return noErr;
}

OSErr GetThreadState(ThreadID thread, ThreadState* state) {
  if (!state) return paramErr;
  std::unique_lock<std::mutex> lock(S().mu);
  if (thread == kCurrentThreadID) thread = tCurrent;
  if (thread == tCurrent) {
    *state = kRunningThreadState;
    return noErr;
  }
  if (thread == kApplicationThreadID) {
    *state = kReadyThreadState;
    return noErr;
  }
  Thread* t = Find(thread);
  if (!t || t->finished) return threadNotFoundErr;
  *state = t->state;
  return noErr;
}

OSErr DisposeThread(ThreadID thread, void*, Boolean) {
  std::unique_lock<std::mutex> lock(S().mu);
  if (thread == kCurrentThreadID) thread = tCurrent;
  if (thread == kApplicationThreadID) return threadProtocolErr;
  Thread* t = Find(thread);
  if (!t) return threadNotFoundErr;
  if (thread == tCurrent) {
    // Its own end: the stack unwinds to the thread's outermost frame, which
    // passes the baton on; the record is freed by the next disposal of it
    // or at the end of the program.
    t->kill = true;
    lock.unlock();
    throw ThreadUnwind{};
  }
  Kill(lock, t);
  auto& ts = S().threads;
  ts.erase(std::find_if(ts.begin(), ts.end(), [t](auto& p) { return p.get() == t; }));
  return noErr;
}

OSErr GetCurrentThread(ThreadID* thread) {
  if (!thread) return paramErr;
  *thread = tCurrent;
  return noErr;
}

void MarkComputeThread(const char* name) {
  tComputeThread = true;
  char shown[16] = {0};
  std::strncpy(shown, name, sizeof shown - 1);
  pthread_setname_np(pthread_self(), shown);
}

bool IsComputeThread() { return tComputeThread; }

void SetThreadLimit(int32_t limit) {
  std::unique_lock<std::mutex> lock(S().mu);
  S().limit = limit;
}

void SetYieldHook(std::function<void()> hook) { S().hook = std::move(hook); }

namespace {
// Seams: no yield hook, the usual thread limit, no escaped failure
// waiting.
const SeamReset kThreadSeams(kToolboxSeams, [] {
  SetYieldHook(nullptr);
  SetThreadLimit(kDefaultThreadLimit);
  std::unique_lock<std::mutex> lock(S().mu);
  S().escaped.clear();
});
}  // namespace
