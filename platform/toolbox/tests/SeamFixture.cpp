// The one fixture of every test program: every seam goes back to its state
// before start-up around each test (ResetSeams), and the display is the
// offscreen back end, so a test never depends on what a test before it
// replaced and never has to restore it itself. Linked into every test
// executable by the build (ampli_tests).
#include "platform/toolbox/Seams.h"

#include <gtest/gtest.h>

namespace {

class SeamFixture : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { ResetSeams(); }
  void OnTestEnd(const ::testing::TestInfo&) override { ResetSeams(); }
};

const bool kInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new SeamFixture);
  return true;
}();

}  // namespace
