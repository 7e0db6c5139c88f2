// Cooperative threads of the Toolbox thread service.
//
// Exactly one thread runs at a time: the application's own (main) thread or
// one of the threads made with NewThread. Each cooperative thread is an
// operating-system thread that runs only while it holds the baton; a switch
// hands the baton on and waits for it to come back, so program state is
// touched by one thread at a time and only between yields. A switch happens
// only in YieldToAnyThread (round robin over the ready threads, the main
// thread included), in SetThreadState on the running thread and when a
// thread's entry returns.
//
// A thread that is disposed of while it waits at a yield unwinds its stack
// (its destructors run) before DisposeThread returns; a stopped thread
// stays parked at its yield until it is made ready again or disposed of.
// An exception a thread's entry lets escape ends that thread and is raised
// on the application thread when it next gets the processor back (from
// its YieldToAnyThread or SetThreadState), where the program's failure
// handling says it; it is never lost.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <functional>

using ThreadID = uint32_t;
using ThreadStyle = uint32_t;
using ThreadState = uint16_t;
using ThreadOptions = uint32_t;
using ThreadEntryProcPtr = void* (*)(void* threadParam);

inline constexpr ThreadID kNoThreadID = 0;
inline constexpr ThreadID kCurrentThreadID = 1;
inline constexpr ThreadID kApplicationThreadID = 2;

inline constexpr ThreadStyle kCooperativeThread = 1;
inline constexpr ThreadStyle kPreemptiveThread = 2;

inline constexpr ThreadState kReadyThreadState = 0;
inline constexpr ThreadState kStoppedThreadState = 1;
inline constexpr ThreadState kRunningThreadState = 2;

inline constexpr ThreadOptions kNewSuspend = 1;
inline constexpr ThreadOptions kUsePremadeThread = 2;
inline constexpr ThreadOptions kCreateIfNeeded = 4;
inline constexpr ThreadOptions kFPUNotNeeded = 8;
inline constexpr ThreadOptions kExactMatchThread = 16;

enum : OSErr {
  threadTooManyReqsErr = -617,
  threadNotFoundErr = -618,
  threadProtocolErr = -619,
};

// A new cooperative thread that runs entry(param) when it first gets the
// processor (kNewSuspend: stopped until made ready). The stack size is the
// system's (0 asks for the default). threadTooManyReqsErr when the thread
// limit is reached or the system cannot make a thread; paramErr for a
// preemptive thread or a null entry.
OSErr NewThread(ThreadStyle style, ThreadEntryProcPtr entry, void* param, Size stackSize, ThreadOptions options,
                void** result, ThreadID* threadMade);
OSErr YieldToAnyThread();
// Whether a thread other than the running one is ready to run (a yield
// would hand it the processor).
bool AnyOtherThreadReady();
// Stopped or ready; a running thread that stops itself yields (to the
// suggested thread when it is ready). kRunningThreadState for another
// thread makes it ready and switches to it.
OSErr SetThreadState(ThreadID thread, ThreadState newState, ThreadID suggestedThread);
OSErr GetThreadState(ThreadID thread, ThreadState* state);
// Ends a thread (unwinding its stack when it has started) and frees it;
// a thread that disposes of itself unwinds at once. The result and the
// recycle flag are accepted and ignored.
OSErr DisposeThread(ThreadID thread, void* threadResult, Boolean recycleThread);
OSErr GetCurrentThread(ThreadID* thread);

// The number of threads that may run at once (tests lower it to see
// NewThread fail); 256 at start. A thread whose entry has returned no
// longer counts, whether or not it was disposed of, and its stack goes back
// to the system at the next NewThread or yield.
void SetThreadLimit(int32_t limit);
// A thread that the program starts beside these for pure computation (a
// search's compare threads) marks itself so at its start, under a name the
// system shows (ps -L, top -H; at most 15 characters are kept). It never
// holds the baton and touches none of the program's state, so what only
// the program's own threads may do (purging the object cache for an
// allocation that failed) is never done on it.
void MarkComputeThread(const char* name);
bool IsComputeThread();
// Called at every YieldToAnyThread before the switch (tests and the engine
// tests watch yields with it).
void SetYieldHook(std::function<void()> hook);
