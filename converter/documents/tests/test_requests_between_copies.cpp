// Design requests between two processes on a private session bus: a
// requester copy and a server copy running the request layer (without the
// program's single-instance check). The test re-runs itself under
// dbus-run-session when it has no private bus yet.
#include "RequestTestKit.h"

#include "converter/documents/PPClientCommands.h"

#include "platform/automation/AppleEventTransport.h"
#include "platform/automation/BusConnection.h"
#include "platform/automation/tests/BusChild.h"
#include "platform/automation/tests/PrivateBus.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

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
  RunSearchOfAnotherCopy(bench, doc, [&](int waitMs) { bus->WaitAndProcess(waitMs); });
  EXPECT_GT(doc.fResults.GetPairCount(), 0);
  EXPECT_EQ(RecordsOf(*doc.fResults.GetAllPairs()), DirectSearch(doc));

  // A malformed block is refused by the block reader with an error reply:
  // every other part of the request is whole, so that the reading gets as
  // far as the 10-byte parameter block, which the reader refuses for its
  // size (a missing part would fail earlier, as not found).
  TAppleEvent bad;
  bad.IAppleEvent(kPCRSEventClass, kFindDNAPCREvent, gTargetAddress, kAEWaitReply, 600);
  bad.WriteLong(keySearchSerial, 1);
  bad.WriteText(keyUserName, reinterpret_cast<ConstStr255Param>("\x04tess"));
  bad.WriteText(keySequenceName, reinterpret_cast<ConstStr255Param>("\x08template"));
  WriteSingleSequenceLists(bad, doc.fResults);
  const uint8_t shortBlock[10] = {};
  bad.WritePtr(keySearchParams, typeSearchParams, shortBlock, 10);
  CExtendedPenaltyParams penalties;
  penalties.SetFromPenaltyParams(doc.fWeights);
  bad.WritePtr(keyPenaltySet, typePenaltySet, penalties.GetBytes(), CExtendedPenaltyParams::kSize);
  bad.WriteBoolean(keyBatchJob, false);
  AppleEvent reply;
  ASSERT_EQ(AESend(&bad.Event(), &reply, kAEWaitReply, 0, 600), noErr);
  int32_t error = 0;
  EXPECT_EQ(AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &error, 4, nullptr), noErr);
  EXPECT_EQ(error, errAEWrongDataType);
  gReportAppleEventError = nullptr;
}

}  // namespace
