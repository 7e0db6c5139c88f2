/*
 * Checks that the failure helpers raise the expected codes, and raise nothing for noErr or a true
 * assertion.
 */
#include "platform/classlib/base/Failure.h"

#include "platform/toolbox/Memory.h"

#include <gtest/gtest.h>

namespace {

// Takes a plain function pointer, so the lambdas passed to it cannot capture.
OSErr ErrorOf(void (*raise)()) {
  try {
    raise();
  } catch (const Failure& f) {
    return f.GetError();
  }
  return noErr;
}

TEST(Failure, HelpersRaiseTheirCodes) {
  EXPECT_EQ(ErrorOf([] { FailOSErr(eofErr); }), eofErr);
  EXPECT_EQ(ErrorOf([] { FailOSErr(noErr); }), noErr);
  EXPECT_EQ(ErrorOf([] { FailNIL(nullptr); }), memFullErr);
  EXPECT_EQ(ErrorOf([] { CL_ASSERT(1 + 1 == 3); }), kAssertionFailed);
  EXPECT_EQ(ErrorOf([] { CL_ASSERT(true); }), noErr);
  // The negative size makes NewPtr record paramErr, which FailMemError then raises.
  EXPECT_EQ(ErrorOf([] {
              NewPtr(-5);
              FailMemError();
            }),
            paramErr);
  try {
    RaiseFailure(-34, 1006);
  } catch (const Failure& f) {
    EXPECT_EQ(f.GetError(), -34);
    EXPECT_EQ(f.GetMessage(), 1006);
  }
}

}  // namespace
