// Design requests between two processes on a private session bus: a
// requester copy and a server copy running the request layer (without the
// program's single-instance check). The test re-runs itself under
// dbus-run-session when it has no private bus yet.
#include "RequestTestKit.h"

#include "converter/documents/PPClientCommands.h"

#include "platform/automation/AppleEventTransport.h"
#include "platform/automation/BusConnection.h"
#include "platform/automation/tests/BusChild.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

bool OnPrivateBus() { return std::getenv("AMPLI_PRIVATE_BUS") != nullptr; }

// Runs the current test again in a new process under its own session bus.
void RerunOnPrivateBus() {
  char self[4096];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = 0;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string cmd = std::string("AMPLI_PRIVATE_BUS=1 dbus-run-session -- ") + self + " --gtest_filter=" +
                          info->test_suite_name() + "." + info->name() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
}

// The server copy: the queue and the protocol on the bus name "…Copy.queue".
void ServeQueue(CBusConnection& bus) {
  static RequestBench bench;
  static CAppleEventTransport transport(bus);
  transport.Serve("queue");
  // Serves until the test ends it: the bus, the pending events, and a
  // slice for each task thread.
  for (;;) {
    bus.WaitAndProcess(2);
    AEProcessPendingEvents();
    YieldToAnyThread();
  }
}

TEST(RequestsBetweenCopies, ASearchByAnotherCopyEqualsTheInProcessOne) {
  if (!OnPrivateBus()) return RerunOnPrivateBus();
  BusChild server(ServeQueue);
  auto bus = CBusConnection::OpenSession();
  RequestBench bench(false);
  CAppleEventTransport transport(*bus);
  gTargetAddress = CAppleEventTransport::AddressOf(std::string(kCopyNamePrefix) + "queue");

  TTestRequester doc(RandomTemplate(21, 600));
  std::vector<TOVDocument*> docs{&doc};
  // The server may still be starting: until its name is owned the find
  // fails with an error reply, which the requester reports and forgets.
  gReportAppleEventError = [](int32_t, int16_t, const std::string&) {};
  for (int attempt = 0; attempt < 100 && doc.GetJobID() < 1; ++attempt) {
    doc.fResults.SetStatus(CStatus::eShouldCalculate);
    doc.FindPrimers();
    bench.DriveUntil(docs, [&] { return doc.GetJobID() >= 1; }, 20);
    if (doc.GetJobID() < 1) ::usleep(50000);
    bus->ProcessPending();
  }
  // An attempt whose answer was lost while the server started may have
  // used up an id; the search itself runs under the id that came back.
  ASSERT_GE(doc.GetJobID(), 1);
  auto pass = [&] {
    bus->WaitAndProcess(2);
    bench.Pass(docs);
  };
  for (int i = 0; i < 20000 && doc.fResults.GetStatus() != CStatus::eDoneCalculating; ++i) pass();
  ASSERT_EQ(doc.fResults.GetStatus(), CStatus::eDoneCalculating);
  EXPECT_GT(doc.fResults.GetPairCount(), 0);
  EXPECT_EQ(RecordsOf(*doc.fResults.GetAllPairs()), DirectSearch(doc));
  // A progress question sent just before the last answer is still on its
  // way; its command is freed when the reply comes.
  for (int i = 0; i < 20000 && doc.IsProgressPending(); ++i) pass();
  EXPECT_FALSE(doc.IsProgressPending());

  // A malformed block is refused with an error reply and no job.
  TAppleEvent bad;
  bad.IAppleEvent(kPCRSEventClass, kFindDNAPCREvent, gTargetAddress, kAEWaitReply, 600);
  bad.WriteLong(keySearchSerial, 1);
  const uint8_t shortBlock[10] = {};
  bad.WritePtr(keySearchParams, typeSearchParams, shortBlock, 10);
  AppleEvent reply;
  ASSERT_EQ(AESend(&bad.Event(), &reply, kAEWaitReply, 0, 600), noErr);
  int32_t error = 0;
  EXPECT_EQ(AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &error, 4, nullptr), noErr);
  EXPECT_NE(error, 0);
  gReportAppleEventError = nullptr;
}

}  // namespace
