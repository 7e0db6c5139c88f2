/*
 * Exercises scope-bound owners and cleanups on normal exit and on a raised failure. Each case runs
 * a scope, then compares the count left, the error code that came out, or the order in which
 * cleanups ran.
 */
#include "platform/classlib/Owners.h"
#include "platform/classlib/base/Failure.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

struct Counted {
  int refs = 1;
  bool failOnDrop = false;
  void decRefCnt() {
    // Counts down before raising, so refs shows that the release ran even when it fails.
    --refs;
    if (failOnDrop) RaiseFailure(-1);
  }
};

OSErr ErrorOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const Failure& failure) {
    return failure.GetError();
  }
  return noErr;
}

TEST(Owners, ReleaseOnEveryPathUnlessHandedOn) {
  Counted record;
  { CRecordRef<Counted> ref(&record); }
  EXPECT_EQ(record.refs, 0);
  record.refs = 1;
  EXPECT_EQ(ErrorOf([&] {
              CRecordRef<Counted> ref(&record);
              RaiseFailure(-43);
            }),
            -43);
  EXPECT_EQ(record.refs, 0);
  record.refs = 1;
  Counted* kept = nullptr;
  {
    CRecordRef<Counted> ref(&record);
    // After HandOn the scope's end no longer drops the reference, so the count stays 1.
    kept = ref.HandOn();
  }
  EXPECT_EQ(kept, &record);
  EXPECT_EQ(record.refs, 1);

  Handle h = NewHandle(16);
  ASSERT_NE(h, nullptr);
  CHandleOwner owner(h);
  EXPECT_EQ(owner.Get(), h);
}

TEST(Owners, AFailingReleaseReachesTheCallerUnlessAnotherFailureIsOnItsWay) {
  Counted record;
  record.failOnDrop = true;
  // The failure leaves through the owner's destructor, which must therefore be allowed to throw.
  EXPECT_EQ(ErrorOf([&] { CRecordRef<Counted> ref(&record); }), -1);
  record.refs = 1;
  // The first failure is the one reported; the release still ran.
  EXPECT_EQ(ErrorOf([&] {
              CRecordRef<Counted> ref(&record);
              // Unwinding runs the failing release; letting its -1 escape the destructor here
              // would end the program.
              RaiseFailure(-108);
            }),
            -108);
  EXPECT_EQ(record.refs, 0);
}

TEST(Owners, ScopeExitRunsAlwaysAndUndoOnlyOnFailure) {
  std::vector<const char*> ran;
  {
    CScopeExit exit([&] { ran.push_back("exit"); });
    CUndoOnFailure undo([&] { ran.push_back("undo"); });
  }
  EXPECT_EQ(ran, (std::vector<const char*>{"exit"}));
  ran.clear();
  EXPECT_EQ(ErrorOf([&] {
              CScopeExit exit([&] { ran.push_back("exit"); });
              // Declared after exit, so destroyed before it: undo, then exit.
              CUndoOnFailure undo([&] {
                ran.push_back("undo");
                RaiseFailure(-1);  // dropped: -34 is reported
              });
              RaiseFailure(-34);
            }),
            -34);
  EXPECT_EQ(ran, (std::vector<const char*>{"undo", "exit"}));
}

}  // namespace
