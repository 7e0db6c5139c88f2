// Cooperative threads: one runs at a time, switches only at yields, a
// stopped thread waits, a disposed thread unwinds its stack, a failure a
// thread lets escape is raised on the application thread.
#include "platform/toolbox/Threads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <string>
#include <vector>

namespace {

struct Worker {
  std::string name;
  int steps = 0;
  std::vector<std::string>* log = nullptr;
  int* inside = nullptr;
  bool* unwound = nullptr;
};

struct UnwindMark {
  bool* flag;
  ~UnwindMark() {
    if (flag) *flag = true;
  }
};

void* Work(void* p) {
  auto* w = static_cast<Worker*>(p);
  UnwindMark mark{w->unwound};
  for (int i = 0; i < w->steps; ++i) {
    EXPECT_EQ(++*w->inside, 1) << "two threads ran at once";
    w->log->push_back(w->name + std::to_string(i));
    --*w->inside;
    YieldToAnyThread();
  }
  return nullptr;
}

TEST(Threads, RunOneAtATimeInRoundRobinAtTheirYields) {
  std::vector<std::string> log;
  int inside = 0;
  Worker a{"a", 2, &log, &inside}, b{"b", 3, &log, &inside};
  ThreadID ta, tb;
  ASSERT_EQ(NewThread(kCooperativeThread, Work, &a, 0, kCreateIfNeeded, nullptr, &ta), noErr);
  ASSERT_EQ(NewThread(kCooperativeThread, Work, &b, 0, kCreateIfNeeded, nullptr, &tb), noErr);
  EXPECT_TRUE(log.empty());  // nothing runs before the main thread yields
  for (int pass = 0; pass < 4; ++pass) {
    log.push_back("main");
    YieldToAnyThread();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"main", "a0", "b0", "main", "a1", "b1", "main", "b2", "main"}));
  ThreadState s;
  EXPECT_EQ(GetThreadState(ta, &s), threadNotFoundErr);  // finished
  EXPECT_EQ(DisposeThread(ta, nullptr, false), noErr);
  EXPECT_EQ(DisposeThread(tb, nullptr, false), noErr);
  EXPECT_EQ(DisposeThread(tb, nullptr, false), threadNotFoundErr);
}

TEST(Threads, AStoppedThreadWaitsAndADisposedOneUnwinds) {
  std::vector<std::string> log;
  int inside = 0;
  bool unwound = false;
  Worker w{"w", 1000, &log, &inside, &unwound};
  ThreadID t;
  ASSERT_EQ(NewThread(kCooperativeThread, Work, &w, 0, kNewSuspend, nullptr, &t), noErr);
  YieldToAnyThread();
  EXPECT_TRUE(log.empty());  // made stopped
  ASSERT_EQ(SetThreadState(t, kReadyThreadState, kNoThreadID), noErr);
  YieldToAnyThread();
  YieldToAnyThread();
  EXPECT_EQ(log, (std::vector<std::string>{"w0", "w1"}));
  ASSERT_EQ(SetThreadState(t, kStoppedThreadState, kNoThreadID), noErr);
  ThreadState s;
  EXPECT_EQ(GetThreadState(t, &s), noErr);
  EXPECT_EQ(s, kStoppedThreadState);
  YieldToAnyThread();
  EXPECT_EQ(log.size(), 2u);
  EXPECT_FALSE(unwound);
  ASSERT_EQ(DisposeThread(t, nullptr, false), noErr);
  EXPECT_TRUE(unwound);  // its frames were left through their destructors
  EXPECT_EQ(log.size(), 2u);

  // A thread disposed of before it ever ran never runs.
  bool unwound2 = false;
  Worker never{"n", 1, &log, &inside, &unwound2};
  ASSERT_EQ(NewThread(kCooperativeThread, Work, &never, 0, 0, nullptr, &t), noErr);
  ASSERT_EQ(DisposeThread(t, nullptr, false), noErr);
  EXPECT_FALSE(unwound2);
  EXPECT_EQ(log.size(), 2u);
}

// A failure a thread's entry lets escape (memory refused to it, say) ends
// that thread and is raised on the application thread at its next yield,
// once; before, the thread's outer frame dropped it without a word. A
// disposed thread's unwind is no failure.
TEST(Threads, AFailureAThreadLetsEscapeIsRaisedOnTheApplicationThread) {
  ThreadID t;
  auto refused = [](void*) -> void* { throw std::bad_alloc(); };
  ASSERT_EQ(NewThread(kCooperativeThread, refused, nullptr, 0, 0, nullptr, &t), noErr);
  EXPECT_THROW(YieldToAnyThread(), std::bad_alloc);
  ThreadState s;
  EXPECT_EQ(GetThreadState(t, &s), threadNotFoundErr);  // it has ended
  EXPECT_NO_THROW(YieldToAnyThread());
  EXPECT_EQ(DisposeThread(t, nullptr, false), noErr);

  std::vector<std::string> log;
  int inside = 0;
  bool unwound = false;
  Worker w{"w", 1000, &log, &inside, &unwound};
  ASSERT_EQ(NewThread(kCooperativeThread, Work, &w, 0, 0, nullptr, &t), noErr);
  YieldToAnyThread();
  ASSERT_EQ(DisposeThread(t, nullptr, false), noErr);
  EXPECT_TRUE(unwound);
  EXPECT_NO_THROW(YieldToAnyThread());
}

TEST(Threads, TheLimitAndBadArgumentsFail) {
  ThreadID t = 99;
  SetThreadLimit(0);
  EXPECT_EQ(NewThread(kCooperativeThread, Work, nullptr, 0, 0, nullptr, &t), threadTooManyReqsErr);
  EXPECT_EQ(t, kNoThreadID);
  SetThreadLimit(256);
  EXPECT_EQ(NewThread(kPreemptiveThread, Work, nullptr, 0, 0, nullptr, &t), paramErr);
  EXPECT_EQ(DisposeThread(kApplicationThreadID, nullptr, false), threadProtocolErr);
  EXPECT_EQ(SetThreadState(12345, kStoppedThreadState, kNoThreadID), threadNotFoundErr);
}

// Threads whose run ended count no more against the limit, disposed of or
// not, and their system threads are gone at the next yield; each ID still
// answers as a finished thread until it is disposed of.
TEST(Threads, FinishedThreadsLeaveTheLimitAndReleaseTheirStacks) {
  auto systemThreads = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator{});
  };
  const auto before = systemThreads();
  SetThreadLimit(4);
  std::vector<std::string> log;
  int inside = 0;
  std::vector<Worker> workers(12, Worker{"w", 1, &log, &inside});
  std::vector<ThreadID> made;
  for (Worker& w : workers) {
    ThreadID t = kNoThreadID;
    ASSERT_EQ(NewThread(kCooperativeThread, Work, &w, 0, 0, nullptr, &t), noErr) << made.size();
    made.push_back(t);
    YieldToAnyThread();  // it runs its one step
    YieldToAnyThread();  // and ends
  }
  EXPECT_EQ(log.size(), 12u);
  YieldToAnyThread();
  EXPECT_EQ(systemThreads(), before);
  // Four that never get to run fill the limit.
  std::vector<Worker> waiting(5, Worker{"x", 1, &log, &inside});
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(NewThread(kCooperativeThread, Work, &waiting[size_t(i)], 0, kNewSuspend, nullptr, &made.emplace_back()), noErr);
  ThreadID none = 0;
  EXPECT_EQ(NewThread(kCooperativeThread, Work, &waiting[4], 0, 0, nullptr, &none), threadTooManyReqsErr);
  ThreadState s;
  EXPECT_EQ(GetThreadState(made.front(), &s), threadNotFoundErr);
  for (ThreadID t : made) EXPECT_EQ(DisposeThread(t, nullptr, false), noErr);
  SetThreadLimit(256);
}

TEST(Threads, YieldCallsTheInstalledHook) {
  int yields = 0;
  SetYieldHook([&] { ++yields; });
  EXPECT_EQ(YieldToAnyThread(), noErr);
  SetYieldHook(nullptr);
  EXPECT_EQ(YieldToAnyThread(), noErr);
  EXPECT_EQ(yields, 1);
}

}  // namespace
