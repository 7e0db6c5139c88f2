// The Apple Event Manager: lists, records, coercions, events, sending to
// this copy, suspending and resuming, the reply dispatch and the transfer
// form.
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr AEEventClass kTest = FourCharCode("TEST");

// Handlers, waiters and the tick source in these tests capture locals by reference, so the manager
// and the clock are reset after each test, before another one could reach them.
class AEManager : public ::testing::Test {
 protected:
  void TearDown() override {
    AEResetManager();
    SetTickSource(nullptr);
  }
};

// A parameter that is missing or cannot be coerced marks the test as failed, but the test goes on;
// v starts at 0 so that the value returned is defined even then.
int32_t LongParam(const AppleEvent& e, AEKeyword key) {
  int32_t v = 0;
  EXPECT_EQ(AEGetParamPtr(&e, key, typeSInt32, nullptr, &v, 4, nullptr), noErr);
  return v;
}

// The result code is ignored on purpose: s starts at -1, so an event without a readable source
// does not pass for one of the expected sources.
int16_t Source(const AppleEvent& e) {
  int16_t s = -1;
  AEGetAttributePtr(&e, keyEventSourceAttr, typeSInt16, nullptr, &s, 2, nullptr);
  return s;
}

TEST_F(AEManager, ListsCountFromOneAndGetCoercesAndCutsAtTheMaximum) {
  AEDescList list;
  ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
  const char dna[] = "ACGTACGT";
  // Index 0 means "append" when putting; when getting, further down, the same index is an error.
  EXPECT_EQ(AEPutPtr(&list, 0, FourCharCode("DNA "), dna, 8), noErr);
  int16_t s = 7;
  EXPECT_EQ(AEPutPtr(&list, 2, typeSInt16, &s, 2), noErr);  // count + 1 appends
  // The list holds two items, so 3 is the highest index that may be put; 4 would leave a gap.
  EXPECT_EQ(AEPutPtr(&list, 4, typeSInt16, &s, 2), errAEIllegalIndex);
  int32_t count = 0;
  EXPECT_EQ(AECountItems(&list, &count), noErr);
  EXPECT_EQ(count, 2);

  char buf[4];
  DescType type;
  Size actual;
  AEKeyword key;
  // The buffer takes 4 of the 8 bytes. That is not an error: a caller learns of the cut by
  // comparing the actual size with its maximum.
  EXPECT_EQ(AEGetNthPtr(&list, 1, FourCharCode("DNA "), &key, &type, buf, 4, &actual), noErr);
  EXPECT_EQ(std::memcmp(buf, "ACGT", 4), 0);
  EXPECT_EQ(actual, 8);  // the whole size, though only 4 bytes were copied
  EXPECT_EQ(key, 0u);
  // A raw block is never coerced; a number is.
  EXPECT_EQ(AEGetNthPtr(&list, 1, typeSInt32, nullptr, nullptr, buf, 4, nullptr), errAECoercionFail);
  int32_t v = 0;
  EXPECT_EQ(AEGetNthPtr(&list, 2, typeSInt32, nullptr, &type, &v, 4, nullptr), noErr);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(type, typeSInt32);
  // Valid indexes for getting are 1 to 2 here, so both 0 and 3 are refused, even with the wild
  // card type that accepts whatever is stored.
  EXPECT_EQ(AEGetNthPtr(&list, 0, typeWildCard, nullptr, nullptr, buf, 4, nullptr), errAEIllegalIndex);
  EXPECT_EQ(AEGetNthPtr(&list, 3, typeWildCard, nullptr, nullptr, buf, 4, nullptr), errAEIllegalIndex);

  // Replacing an item keeps the count; deleting one renumbers the rest.
  EXPECT_EQ(AEPutPtr(&list, 1, typeSInt16, &s, 2), noErr);
  // Two items are left after the replacement, so deleting the first leaves one, and the duplicate
  // made below must count the same.
  EXPECT_EQ(AEDeleteItem(&list, 1), noErr);
  EXPECT_EQ(AECountItems(&list, &count), noErr);
  EXPECT_EQ(count, 1);
  AEDesc copy;
  EXPECT_EQ(AEDuplicateDesc(&list, &copy), noErr);
  EXPECT_EQ(AECountItems(&copy, &count), noErr);
  EXPECT_EQ(count, 1);
}

TEST_F(AEManager, Coercions) {
  // Numbers are given as their bytes in memory, low byte first: FB FF is -5 as 16 bits, and
  // widening it fills the upper bytes with FF to keep the sign. The real 57.6 becomes the integer
  // 58, so it is rounded and not cut. Where an error is expected, the wanted bytes stay empty and
  // are not compared.
  struct Case {
    DescType from;
    std::vector<uint8_t> bytes;
    DescType to;
    OSErr err;
    std::vector<uint8_t> want;
  } cases[] = {
      {typeSInt16, {0xFB, 0xFF}, typeSInt32, noErr, {0xFB, 0xFF, 0xFF, 0xFF}},
      {typeSInt32, {0x00, 0x80, 0x00, 0x00}, typeSInt16, errAECoercionFail, {}},  // 32768 does not fit
      {typeSInt32, {1, 0, 0, 0}, typeBoolean, noErr, {1}},
      {typeSInt32, {2, 0, 0, 0}, typeBoolean, errAECoercionFail, {}},
      {typeBoolean, {1}, typeSInt16, noErr, {1, 0}},
      {typeChar, {'-', '4', '2'}, typeSInt32, noErr, {0xD6, 0xFF, 0xFF, 0xFF}},
      {typeChar, {'4', 'x'}, typeSInt32, errAECoercionFail, {}},
      {typeSInt32, {0xD6, 0xFF, 0xFF, 0xFF}, typeChar, noErr, {'-', '4', '2'}},
      {typeEnumerated, {'a', 'b', 'c', 'd'}, typeType, noErr, {'a', 'b', 'c', 'd'}},
      {FourCharCode("PPP "), {1, 2, 3}, typeSInt32, errAECoercionFail, {}},
      {FourCharCode("PPP "), {1, 2, 3}, typeWildCard, noErr, {1, 2, 3}},
      // Reals from and to text: 57.6 is 0x404CCCCCCCCCCCCD, held low half first.
      {typeChar, {' ', '5', '7', '.', '6'}, typeIEEE64BitFloatingPoint, noErr,
       {0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x4C, 0x40}},
      {typeIEEE64BitFloatingPoint, {0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x4C, 0x40}, typeChar, noErr,
       {'5', '7', '.', '6'}},
      {typeChar, {'5', '7', ',', '6'}, typeIEEE64BitFloatingPoint, errAECoercionFail, {}},
      {typeChar, {'n', 'a', 'n'}, typeIEEE64BitFloatingPoint, errAECoercionFail, {}},
      {typeChar, {'1', 'e', '9', '9', '9'}, typeIEEE64BitFloatingPoint, errAECoercionFail, {}},  // not finite
      {typeChar, {}, typeIEEE64BitFloatingPoint, errAECoercionFail, {}},
      {typeIEEE64BitFloatingPoint, {0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x4C, 0x40}, typeSInt32, noErr, {58, 0, 0, 0}},
      {typeIEEE64BitFloatingPoint, {1, 2, 3}, typeChar, errAECoercionFail, {}},  // a damaged real
  };
  for (const Case& c : cases) {
    AEDesc out;
    // The first row with an unexpected result code ends the test, so out is not read after a
    // coercion that went wrong; the message names the row by its two type codes.
    ASSERT_EQ(AECoercePtr(c.from, c.bytes.data(), Size(c.bytes.size()), c.to, &out), c.err) << c.from << "->" << c.to;
    if (c.err == noErr) {
      EXPECT_EQ(out.data, c.want) << c.from << "->" << c.to;
    }
  }
  // Any single value coerces to a one-item list.
  AEDesc one, list;
  AECreateLongDesc(5, &one);
  ASSERT_EQ(AECoerceDesc(&one, typeAEList, &list), noErr);
  int32_t n = 0;
  AECountItems(&list, &n);
  EXPECT_EQ(n, 1);
  // An Apple event becomes the record of its parameters; a plain value
  // never becomes a record.
  AppleEvent event;
  AECreateAppleEvent(FourCharCode("test"), FourCharCode("evnt"), nullptr, 7, 0, &event);
  AEPutParamPtr(&event, FourCharCode("abcd"), typeChar, "x", 1);
  AEDesc record;
  ASSERT_EQ(AECoerceDesc(&event, typeAERecord, &record), noErr);
  EXPECT_EQ(record.descriptorType, typeAERecord);
  // The event's attributes do not come along into the record; its parameter does, and is read back
  // below under its own key.
  EXPECT_EQ(record.attributes.size(), 0u);
  char x = 0;
  EXPECT_EQ(AEGetKeyPtr(&record, FourCharCode("abcd"), typeChar, nullptr, &x, 1, nullptr), noErr);
  EXPECT_EQ(x, 'x');
  // The value tried here is the plain integer 5 made above, which has no keys to build a record
  // from.
  EXPECT_EQ(AECoerceDesc(&one, typeAERecord, &record), errAECoercionFail);
}

TEST_F(AEManager, EventsHoldParametersByKeyAndTheirAttributes) {
  AEAddressDesc self;
  AECreateCurrentProcessAddress(&self);
  AppleEvent a, b;
  // Asking for a generated return ID must give one that is not 0 and differs between events, since
  // replies are matched to their senders by it. The 77 is the transaction ID, read back below as
  // an attribute.
  ASSERT_EQ(AECreateAppleEvent(kTest, FourCharCode("ONE "), &self, kAutoGenerateReturnID, 77, &a), noErr);
  ASSERT_EQ(AECreateAppleEvent(kTest, FourCharCode("TWO "), &self, kAutoGenerateReturnID, 0, &b), noErr);
  EXPECT_NE(AEReturnIDOf(a), 0);
  EXPECT_NE(AEReturnIDOf(a), AEReturnIDOf(b));
  EXPECT_EQ(AEEventClassOf(a), kTest);
  EXPECT_EQ(AEEventIDOf(b), FourCharCode("TWO "));
  int32_t tran = 0;
  EXPECT_EQ(AEGetAttributePtr(&a, keyTransactionIDAttr, typeSInt32, nullptr, &tran, 4, nullptr), noErr);
  EXPECT_EQ(tran, 77);
  AEAddressDesc addr;
  EXPECT_EQ(AEGetAttributeDesc(&a, keyAddressAttr, typeWildCard, &addr), noErr);
  EXPECT_TRUE(AEIsCurrentProcessAddress(addr));

  int32_t one = 1, two = 2;
  AEPutParamPtr(&a, FourCharCode("SVER"), typeSInt32, &one, 4);
  AEPutParamPtr(&a, FourCharCode("SVER"), typeSInt32, &two, 4);  // replaces in place
  int32_t count = 0;
  AECountItems(&a, &count);
  // Two puts under one key leave one parameter holding the later value, 2; parameters are not
  // collected as list items are.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(LongParam(a, FourCharCode("SVER")), 2);
  DescType t;
  Size sz;
  EXPECT_EQ(AESizeOfKeyDesc(&a, FourCharCode("SVER"), &t, &sz), noErr);
  EXPECT_EQ(sz, 4);
  EXPECT_EQ(AEGetParamPtr(&a, FourCharCode("none"), typeSInt32, nullptr, &one, 4, nullptr), errAEDescNotFound);
  EXPECT_EQ(AEDeleteParam(&a, FourCharCode("SVER")), noErr);
  // Deleting is not silent about a missing key: the first call removed it, so the second reports
  // that it is not found.
  EXPECT_EQ(AEDeleteParam(&a, FourCharCode("SVER")), errAEDescNotFound);
}

TEST_F(AEManager, ASendToThisCopyIsANestedDirectDispatch) {
  std::vector<int16_t> sources;
  // Answers the "valu" parameter plus one in the reply and notes where the event came from, so 41
  // sent must come back as 42.
  AEInstallEventHandler(kTest, FourCharCode("ADD1"), [&](const AppleEvent* e, AppleEvent* reply) {
    sources.push_back(Source(*e));
    int32_t v = LongParam(*e, FourCharCode("valu")) + 1;
    return AEPutParamPtr(reply, FourCharCode("valu"), typeSInt32, &v, 4);
  });
  // The wild card catches events of class TEST that have no handler of their own. ADD1 still goes
  // to its own handler, as the 42 below shows.
  AEInstallEventHandler(kTest, typeWildCard, [](const AppleEvent*, AppleEvent*) -> OSErr { return -5; });
  AEAddressDesc self;
  AECreateCurrentProcessAddress(&self);

  AppleEvent e, reply;
  AECreateAppleEvent(kTest, FourCharCode("ADD1"), &self, kAutoGenerateReturnID, 0, &e);
  int32_t v = 41;
  AEPutParamPtr(&e, FourCharCode("valu"), typeSInt32, &v, 4);
  ASSERT_EQ(AESend(&e, &reply, kAEWaitReply, 0, kAEDefaultTimeout), noErr);
  EXPECT_EQ(LongParam(reply, FourCharCode("valu")), 42);
  // The handler has already run once by the time AESend returns, and saw the event as a direct
  // call.
  EXPECT_EQ(sources, std::vector<int16_t>{kAEDirectCall});
  EXPECT_EQ(AEReturnIDOf(reply), AEReturnIDOf(e));

  // A queued reply comes back as an answer event to the waiter of its id.
  std::optional<AppleEvent> got;
  // The waiter is registered under the event's return ID before the send, because the queued reply
  // is handed to whoever waits for that ID when events are processed.
  AEExpectReply(AEReturnIDOf(e), 600, [&](const AppleEvent& r) { got = r; });
  ASSERT_EQ(AESend(&e, &reply, kAEQueueReply, 0, 600), noErr);
  EXPECT_FALSE(got);  // only when the event loop runs
  EXPECT_TRUE(AEProcessPendingEvents());
  ASSERT_TRUE(got);
  EXPECT_EQ(LongParam(*got, FourCharCode("valu")), 42);
  // A waiter serves for one reply: once the answer is delivered, the ID is no longer expected.
  EXPECT_FALSE(AEIsReplyExpected(AEReturnIDOf(e)));

  // A handler's error becomes 'errn'; an event nobody handles fails.
  AppleEvent other;
  AECreateAppleEvent(kTest, FourCharCode("OTHR"), &self, kAutoGenerateReturnID, 0, &other);
  // The send itself succeeds even though the handler fails: its -5 travels in the reply under the
  // error number key. A caller has to look at both.
  ASSERT_EQ(AESend(&other, &reply, kAEWaitReply, 0, kAEDefaultTimeout), noErr);
  EXPECT_EQ(LongParam(reply, keyErrorNumber), -5);
  AppleEvent unknown;
  // No handler is installed for class NONE, and the wild card above covers only class TEST, so the
  // reply carries the "not handled" error.
  AECreateAppleEvent(FourCharCode("NONE"), FourCharCode("NONE"), &self, kAutoGenerateReturnID, 0, &unknown);
  ASSERT_EQ(AESend(&unknown, &reply, kAEWaitReply, 0, kAEDefaultTimeout), noErr);
  EXPECT_EQ(LongParam(reply, keyErrorNumber), errAEEventNotHandled);
  // Mode 0 names none of the reply modes, so the send is refused instead of falling back to a
  // default.
  EXPECT_EQ(AESend(&unknown, &reply, 0, 0, kAEDefaultTimeout), errAEUnknownSendMode);

  // Another copy without a transport cannot be reached.
  AEAddressDesc elsewhere;
  // This address does not name the current process, so the event cannot be dispatched directly,
  // and no transport is installed to carry it.
  AECreateDesc(typeTargetID, "x", 1, &elsewhere);
  AECreateAppleEvent(kTest, FourCharCode("ADD1"), &elsewhere, kAutoGenerateReturnID, 0, &e);
  EXPECT_EQ(AESend(&e, &reply, kAENoReply, 0, kAEDefaultTimeout), procNotFound);
}

TEST_F(AEManager, ASuspendedEventIsAnsweredWhenResumed) {
  std::vector<AppleEvent> held;
  AEInstallEventHandler(kTest, FourCharCode("HOLD"), [&](const AppleEvent* e, AppleEvent* reply) {
    // An event that arrives through AEReceiveEvent counts as coming from another local process,
    // unlike the direct call of a send to this copy.
    EXPECT_EQ(Source(*e), kAELocalProcess);
    EXPECT_EQ(AEInteractWithUser(kAEDefaultTimeout), noErr);
    // Whether a handler may talk to the user depends on the event's source: with only "self"
    // allowed, this event from another process is refused. The setting is put back to "local"
    // afterwards.
    AESetInteractionAllowed(kAEInteractWithSelf);
    EXPECT_EQ(AEInteractWithUser(kAEDefaultTimeout), errAENoUserInteraction);
    AESetInteractionAllowed(kAEInteractWithLocal);
    EXPECT_EQ(AESuspendTheCurrentEvent(e), noErr);
    // Copies are kept because the test fills in and sends the reply after the handler has
    // returned.
    held.push_back(*e);
    held.push_back(*reply);
    return noErr;
  });
  AppleEvent e;
  AECreateAppleEvent(kTest, FourCharCode("HOLD"), nullptr, kAutoGenerateReturnID, 0, &e);
  std::vector<AppleEvent> routed;
  // The function given here is the way back to the sender: the reply is passed to it when it is
  // ready, which for a suspended event is not before the resume.
  AEReceiveEvent(e, [&](const AppleEvent& r) { routed.push_back(r); });
  EXPECT_TRUE(AEProcessPendingEvents());
  ASSERT_EQ(held.size(), 2u);
  EXPECT_TRUE(routed.empty());  // suspended: no reply yet

  int32_t v = 9;
  AEPutParamPtr(&held[1], FourCharCode("valu"), typeSInt32, &v, 4);
  // With kAENoDispatch the held reply goes out as it stands, carrying the 9 put into it above, and
  // under the return ID of the original event so that the sender can match it.
  EXPECT_EQ(AEResumeTheCurrentEvent(&held[0], &held[1], kAENoDispatch), noErr);
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(LongParam(routed[0], FourCharCode("valu")), 9);
  EXPECT_EQ(AEReturnIDOf(routed[0]), AEReturnIDOf(e));
  // Once only; an event that is not being handled cannot be suspended.
  EXPECT_EQ(AEResumeTheCurrentEvent(&held[0], &held[1], kAENoDispatch), errAECantSuspend);
  // The event e was built here and is not in a handler at this point, so there is nothing to
  // suspend.
  EXPECT_EQ(AESuspendTheCurrentEvent(&e), errAECantSuspend);
  EXPECT_EQ(AEInteractWithUser(kAEDefaultTimeout), noErr);  // no event being handled
}

// The event being handled, innermost first: an event of another copy
// that sends one to this copy sees that one while it is handled, then its
// own again; none outside a handler.
TEST_F(AEManager, TheCurrentEventIsTheInnermostOneBeingHandled) {
  AEAddressDesc self;
  AECreateCurrentProcessAddress(&self);
  std::vector<std::pair<AEEventID, int16_t>> seen;
  // Notes the ID and source of the event that is current at the moment of the call; the two
  // handlers call it to leave a trace.
  auto note = [&] {
    AppleEvent current;
    EXPECT_EQ(AEGetTheCurrentEvent(&current), noErr);
    seen.emplace_back(AEEventIDOf(current), Source(current));
  };
  AEInstallEventHandler(kTest, FourCharCode("INNR"), [&](const AppleEvent*, AppleEvent*) {
    note();
    return noErr;
  });
  AEInstallEventHandler(kTest, FourCharCode("OUTR"), [&](const AppleEvent*, AppleEvent*) {
    note();
    AppleEvent inner, reply;
    AECreateAppleEvent(kTest, FourCharCode("INNR"), &self, kAutoGenerateReturnID, 0, &inner);
    EXPECT_EQ(AESend(&inner, &reply, kAEWaitReply, 0, kAEDefaultTimeout), noErr);
    // Called again after the nested send to show that the outer event has become current once
    // more.
    note();
    return noErr;
  });
  AppleEvent outer;
  AECreateAppleEvent(kTest, FourCharCode("OUTR"), nullptr, kAutoGenerateReturnID, 0, &outer);
  // A null route is accepted: no one asks for this event's reply.
  AEReceiveEvent(outer, nullptr);
  EXPECT_TRUE(AEProcessPendingEvents());
  // The outer handler notes itself, the nested send adds the inner event as a direct call, and the
  // outer one is noted again on return.
  const std::vector<std::pair<AEEventID, int16_t>> expected = {{FourCharCode("OUTR"), kAELocalProcess},
                                                               {FourCharCode("INNR"), kAEDirectCall},
                                                               {FourCharCode("OUTR"), kAELocalProcess}};
  EXPECT_EQ(seen, expected);
  AppleEvent none;
  // Set to another type first, so that the null type checked below must come from the call.
  none.descriptorType = typeAppleEvent;
  EXPECT_EQ(AEGetTheCurrentEvent(&none), noErr);
  EXPECT_EQ(none.descriptorType, typeNull);
  EXPECT_EQ(AEGetTheCurrentEvent(nullptr), paramErr);
}

TEST_F(AEManager, WaitersTimeOutOnTheTickClock) {
  uint32_t now = 100;
  // The clock reads the local variable, so the test moves time by assigning to it and never has to
  // wait.
  SetTickSource([&] { return now; });
  std::vector<int32_t> errors;
  auto record = [&](const AppleEvent& r) { errors.push_back(LongParam(r, keyErrorNumber)); };
  // Registered at tick 100 with 60 ticks to wait, so it is still waiting at 159 and runs out at
  // exactly 160. The waiter for 6 has no limit and must outlive it.
  AEExpectReply(5, 60, record);
  AEExpectReply(6, kNoTimeOut, record);
  now = 159;
  AECheckReplyTimeouts();
  EXPECT_TRUE(errors.empty());
  now = 160;
  EXPECT_TRUE(AEProcessPendingEvents());
  // A timeout reaches the waiter as a reply event whose error number is errAETimeout, so one
  // callback handles both answers and timeouts.
  EXPECT_EQ(errors, std::vector<int32_t>{errAETimeout});
  EXPECT_FALSE(AEIsReplyExpected(5));
  EXPECT_TRUE(AEIsReplyExpected(6));
  AppleEvent stray;
  // A late answer for return ID 5, whose waiter was dropped at the timeout; delivering it reports
  // that nobody took it.
  AECreateAppleEvent(kCoreEventClass, kAEAnswer, nullptr, 5, 0, &stray);
  EXPECT_FALSE(AEDeliverReply(stray));  // its waiter has gone
}

TEST_F(AEManager, TheTransferFormRoundTripsAndRefusesDamage) {
  AppleEvent e;
  AECreateAppleEvent(kTest, FourCharCode("FLAT"), nullptr, 12, 34, &e);
  AEDescList list;
  AECreateList(nullptr, 0, false, &list);
  AEPutPtr(&list, 0, FourCharCode("DNA "), "ACGT", 4);
  AEPutParamDesc(&e, FourCharCode("SLis"), &list);
  std::vector<uint8_t> flat = AEFlattenDesc(e);
  AppleEvent back;
  ASSERT_EQ(AEUnflattenDesc(flat, &back), noErr);
  // Comparing the bytes of a second flattening checks the whole event at once, including the
  // nested list and the attributes.
  EXPECT_EQ(AEFlattenDesc(back), flat);
  EXPECT_EQ(AEReturnIDOf(back), 12);

  // Every cut, a trailing byte and an item count beyond the bytes fail.
  for (size_t n = 0; n < flat.size(); ++n)
    EXPECT_EQ(AEUnflattenDesc(std::span(flat.data(), n), &back), errAENotAEDesc) << n;
  // The input must be used up to its last byte, so the complete form with one extra zero is
  // refused as well.
  std::vector<uint8_t> longer = flat;
  longer.push_back(0);
  EXPECT_EQ(AEUnflattenDesc(longer, &back), errAENotAEDesc);
  std::vector<uint8_t> huge = flat;
  bytes::PutBE32(huge.data() + 8, 0x7FFFFFFF);  // the event's parameter count
  EXPECT_EQ(AEUnflattenDesc(huge, &back), errAENotAEDesc);
  // Nesting deeper than 16 levels.
  AEDesc deep;
  AECreateList(nullptr, 0, false, &deep);
  // Each pass puts the list so far into a new one: 20 passes around the first list make 21 levels,
  // past the limit of 16.
  for (int i = 0; i < 20; ++i) {
    AEDesc outer;
    AECreateList(nullptr, 0, false, &outer);
    AEPutDesc(&outer, 0, &deep);
    deep = outer;
  }
  EXPECT_EQ(AEUnflattenDesc(AEFlattenDesc(deep), &back), errAENotAEDesc);
}

}  // namespace
