// Apple Event Manager: descriptors, lists, records and Apple events, their
// coercions, the handler table, sending, suspending and resuming events and
// the dispatch of replies by return id.
//
// Descriptors. An AEDesc is a type code and either the bytes of one value
// (numbers in host order, text as its Mac Roman characters without a length
// byte, raw blocks as their own layouts define) or, for a list ('list'), a
// record ('reco') or an Apple event ('aevt'), keyed items. List items are
// numbered from 1 and carry the key 0. An Apple event holds its parameters
// as items and its attributes apart: class 'evcl', id 'evid', target
// address 'addr', return id 'rtid' (16-bit), transaction id 'tran',
// event source 'esrc' (16-bit), time-out 'timo' (ticks) and the send mode
// 'repq'. Copies of an AEDesc are deep.
//
// Sending. An address of type 'psn ' holding kCurrentProcess names this copy
// of the program: such an event is dispatched at once through the handler
// table, nested inside AESend, with the event source kAEDirectCall. Any
// other address goes to the installed transport (another copy of the
// program); events that arrive from a transport wait in the pending queue
// until the application's event loop calls AEProcessPendingEvents, which
// dispatches them with the event source kAERemoteProcess and sends their
// replies back unless the handler suspended the event.
//
// Replies. A queued reply (kAEQueueReply) comes back later as an event of
// class 'aevt', id 'ansr', holding the request's return id; it is handed to
// the handler registered for that return id with AEExpectReply. A waiter
// whose time-out passes (on TickCount) gets a reply holding only
// 'errn' = errAETimeout.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

using DescType = OSType;
using AEKeyword = OSType;
using AEEventClass = OSType;
using AEEventID = OSType;
using AEReturnID = int16_t;
using AETransactionID = int32_t;
using AESendMode = int32_t;
using AEEventSource = int16_t;

inline constexpr DescType typeNull = FourCharCode("null");
inline constexpr DescType typeBoolean = FourCharCode("bool");
inline constexpr DescType typeSInt16 = FourCharCode("shor");
inline constexpr DescType typeSInt32 = FourCharCode("long");
inline constexpr DescType typeIEEE64BitFloatingPoint = FourCharCode("doub");
inline constexpr DescType typeChar = FourCharCode("TEXT");
inline constexpr DescType typeType = FourCharCode("type");
inline constexpr DescType typeEnumerated = FourCharCode("enum");
inline constexpr DescType typeAEList = FourCharCode("list");
inline constexpr DescType typeAERecord = FourCharCode("reco");
inline constexpr DescType typeAppleEvent = FourCharCode("aevt");
inline constexpr DescType typeWildCard = FourCharCode("****");
inline constexpr DescType typeProcessSerialNumber = FourCharCode("psn ");
// The address of another copy of the program: the text its transport uses
// to reach it (on this system a bus name).
inline constexpr DescType typeTargetID = FourCharCode("targ");

inline constexpr AEKeyword keyEventClassAttr = FourCharCode("evcl");
inline constexpr AEKeyword keyEventIDAttr = FourCharCode("evid");
inline constexpr AEKeyword keyAddressAttr = FourCharCode("addr");
inline constexpr AEKeyword keyReturnIDAttr = FourCharCode("rtid");
inline constexpr AEKeyword keyTransactionIDAttr = FourCharCode("tran");
inline constexpr AEKeyword keyEventSourceAttr = FourCharCode("esrc");
inline constexpr AEKeyword keyTimeoutAttr = FourCharCode("timo");
inline constexpr AEKeyword keyReplyRequestedAttr = FourCharCode("repq");
inline constexpr AEKeyword keyErrorNumber = FourCharCode("errn");
inline constexpr AEKeyword keyErrorString = FourCharCode("errs");

inline constexpr AEEventClass kCoreEventClass = FourCharCode("aevt");
inline constexpr AEEventID kAEAnswer = FourCharCode("ansr");
// The request to quit, as the desktop sends it when the frame is closed.
inline constexpr AEEventID kAEQuitApplication = FourCharCode("quit");

inline constexpr AEReturnID kAutoGenerateReturnID = -1;
inline constexpr AETransactionID kAnyTransactionID = 0;

// Send modes (the low bits of AESend's mode).
inline constexpr AESendMode kAENoReply = 1;
inline constexpr AESendMode kAEQueueReply = 2;
inline constexpr AESendMode kAEWaitReply = 3;

// Time-outs in ticks.
inline constexpr int32_t kAEDefaultTimeout = -1;  // 3600 ticks
inline constexpr int32_t kNoTimeOut = -2;

// Event sources ('esrc').
inline constexpr AEEventSource kAEUnknownSource = 0;
inline constexpr AEEventSource kAEDirectCall = 1;
inline constexpr AEEventSource kAESameProcess = 2;
inline constexpr AEEventSource kAELocalProcess = 3;
inline constexpr AEEventSource kAERemoteProcess = 4;

// The process serial number of this copy, as an address holds it.
inline constexpr uint32_t kCurrentProcess = 2;

enum : OSErr {
  errAETimeout = -1712,
  errAENoUserInteraction = -1713,
  errAENotASpecialFunction = -1714,
  errAEUnknownSendMode = -1715,
  errAEReplyNotArrived = -1718,
  errAEIllegalIndex = -1719,
  errAENoSuchObject = -1728,
  errAEDuplicateHandler = -1735,
  errAECantSuspend = -1736,
  errAEBadKeyForm = -10002,
  errAENotModifiable = -10003,  // a property that cannot be set
  procNotFound = -600,
  connectionInvalid = -609,
};

struct AEKeyDesc;

struct AEDesc {
  DescType descriptorType = typeNull;
  std::vector<uint8_t> data;           // the value of a simple descriptor
  std::vector<AEKeyDesc> items;        // list, record or event parameters
  std::vector<AEKeyDesc> attributes;   // Apple events only
};

struct AEKeyDesc {
  AEKeyword descKey = 0;
  AEDesc descContent;
};

using AEDescList = AEDesc;
using AERecord = AEDesc;
using AEAddressDesc = AEDesc;
using AppleEvent = AEDesc;

// ------------------------------------------------------------ descriptors

// A descriptor of the given type holding a copy of `size` bytes (none when
// data is null and size is 0); paramErr for a negative size or null data
// with a size.
OSErr AECreateDesc(DescType type, const void* data, Size size, AEDesc* result);
// Back to the null descriptor.
OSErr AEDisposeDesc(AEDesc* desc);
OSErr AEDuplicateDesc(const AEDesc* desc, AEDesc* result);
Size AEGetDescDataSize(const AEDesc* desc);
// Copies at most maximumSize bytes of the data into buffer.
OSErr AEGetDescData(const AEDesc* desc, void* buffer, Size maximumSize);

// Typed descriptors.
OSErr AECreateBooleanDesc(bool value, AEDesc* result);
OSErr AECreateShortDesc(int16_t value, AEDesc* result);
OSErr AECreateLongDesc(int32_t value, AEDesc* result);
// Text descriptor from a length-prefixed string.
OSErr AECreateTextDesc(ConstStr255Param text, AEDesc* result);
// The address of this copy of the program.
OSErr AECreateCurrentProcessAddress(AEAddressDesc* result);
// Whether an address names this copy of the program.
bool AEIsCurrentProcessAddress(const AEAddressDesc& address);

// Reads a 32-bit integer from a 'shor', 'long' or decimal 'TEXT' descriptor;
// errAECoercionFail for any other type, a wrong data size or text that is no
// decimal number.
OSErr AEGetLong(const AEDesc& desc, int32_t* value);
// Reads a 'TEXT' descriptor into a length-prefixed string of at most
// maxLength (0 .. 255) characters, cut when longer; errAECoercionFail for
// any other type.
OSErr AEGetPString(const AEDesc& desc, StringPtr text, int16_t maxLength = 255);

// Coercions: a descriptor already of the desired type (or a desired type of
// '****') is copied as it is; between 'shor', 'long', 'bool' and 'doub' the
// value is converted when it fits ('bool' only from 0 and 1); 'TEXT' holding
// a decimal number becomes 'shor' or 'long', 'TEXT' holding a finite decimal
// real ("57.6", "-1e3") becomes 'doub', and a 'shor', 'long' or 'doub'
// becomes its decimal text (a real with up to 15 significant digits);
// 'enum' and 'type' coerce into each other; an Apple event becomes the
// record of its parameters. Everything else fails with errAECoercionFail;
// raw blocks are never coerced.
OSErr AECoerceDesc(const AEDesc* desc, DescType toType, AEDesc* result);
OSErr AECoercePtr(DescType typeCode, const void* data, Size size, DescType toType, AEDesc* result);

// ------------------------------------------------------- lists and records

OSErr AECreateList(const void* factoringPtr, Size factoredSize, Boolean isRecord, AEDescList* result);
// Items of a list, record or the parameters of an Apple event.
OSErr AECountItems(const AEDescList* list, int32_t* count);
// Puts the item at index (1 .. count replaces, 0 or count + 1 appends).
OSErr AEPutPtr(AEDescList* list, int32_t index, DescType typeCode, const void* data, Size size);
OSErr AEPutDesc(AEDescList* list, int32_t index, const AEDesc* desc);
// Item index (from 1) coerced to desiredType: its key, its type after the
// coercion, at most maximumSize of its bytes and their full size.
OSErr AEGetNthPtr(const AEDescList* list, int32_t index, DescType desiredType, AEKeyword* keyword, DescType* typeCode,
                  void* buffer, Size maximumSize, Size* actualSize);
OSErr AEGetNthDesc(const AEDescList* list, int32_t index, DescType desiredType, AEKeyword* keyword, AEDesc* result);
OSErr AESizeOfNthItem(const AEDescList* list, int32_t index, DescType* typeCode, Size* dataSize);
OSErr AEDeleteItem(AEDescList* list, int32_t index);

// Keyed items of a record or the parameters of an Apple event (a key that
// is present is replaced in place).
OSErr AEPutKeyPtr(AERecord* record, AEKeyword key, DescType typeCode, const void* data, Size size);
OSErr AEPutKeyDesc(AERecord* record, AEKeyword key, const AEDesc* desc);
OSErr AEGetKeyPtr(const AERecord* record, AEKeyword key, DescType desiredType, DescType* typeCode, void* buffer,
                  Size maximumSize, Size* actualSize);
OSErr AEGetKeyDesc(const AERecord* record, AEKeyword key, DescType desiredType, AEDesc* result);
OSErr AESizeOfKeyDesc(const AERecord* record, AEKeyword key, DescType* typeCode, Size* dataSize);
OSErr AEDeleteKeyDesc(AERecord* record, AEKeyword key);

// --------------------------------------------------------------- events

// A new event. A return id of kAutoGenerateReturnID takes a new one (never
// 0 or -1). The event source is kAEUnknownSource until the event is sent.
OSErr AECreateAppleEvent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc* target,
                         AEReturnID returnID, AETransactionID transactionID, AppleEvent* result);

inline OSErr AEPutParamPtr(AppleEvent* event, AEKeyword key, DescType typeCode, const void* data, Size size) {
  return AEPutKeyPtr(event, key, typeCode, data, size);
}
inline OSErr AEPutParamDesc(AppleEvent* event, AEKeyword key, const AEDesc* desc) {
  return AEPutKeyDesc(event, key, desc);
}
inline OSErr AEGetParamPtr(const AppleEvent* event, AEKeyword key, DescType desiredType, DescType* typeCode,
                           void* buffer, Size maximumSize, Size* actualSize) {
  return AEGetKeyPtr(event, key, desiredType, typeCode, buffer, maximumSize, actualSize);
}
inline OSErr AEGetParamDesc(const AppleEvent* event, AEKeyword key, DescType desiredType, AEDesc* result) {
  return AEGetKeyDesc(event, key, desiredType, result);
}
inline OSErr AEDeleteParam(AppleEvent* event, AEKeyword key) { return AEDeleteKeyDesc(event, key); }

OSErr AEPutAttributePtr(AppleEvent* event, AEKeyword key, DescType typeCode, const void* data, Size size);
OSErr AEPutAttributeDesc(AppleEvent* event, AEKeyword key, const AEDesc* desc);
OSErr AEGetAttributePtr(const AppleEvent* event, AEKeyword key, DescType desiredType, DescType* typeCode,
                        void* buffer, Size maximumSize, Size* actualSize);
OSErr AEGetAttributeDesc(const AppleEvent* event, AEKeyword key, DescType desiredType, AEDesc* result);

// Shorthands for the attributes every event has.
AEEventClass AEEventClassOf(const AppleEvent& event);
AEEventID AEEventIDOf(const AppleEvent& event);
AEReturnID AEReturnIDOf(const AppleEvent& event);

// --------------------------------------------------------- handler table

using AEEventHandler = std::function<OSErr(const AppleEvent* event, AppleEvent* reply)>;

// Installs the handler of (class, id); either may be '****'. A handler
// already installed for the pair is replaced.
OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandler handler);
OSErr AERemoveEventHandler(AEEventClass eventClass, AEEventID eventID);
// Removes every handler, every waiter and every pending event (tests and
// the end of the program).
void AEResetManager();

// Dispatches the event through the table at once, as this copy's own
// event: the exact handler, else one for the class with id '****', else
// '****' for both; errAEEventNotHandled when there is none. A handler's
// error other than noErr is put into the reply as 'errn' unless the reply
// already holds one.
OSErr AEDispatchEvent(const AppleEvent* event, AppleEvent* reply);

// ---------------------------------------------------------------- sending

// Sends the event. The event's send mode, source and time-out attributes
// are set from the arguments. To this copy: a nested dispatch; with
// kAEWaitReply the reply is filled, with kAEQueueReply the reply is posted
// as an answer event when the handler returns (or when the suspended event
// is resumed) and reply stays empty. Elsewhere: through the transport
// (procNotFound when none is installed).
OSErr AESend(const AppleEvent* event, AppleEvent* reply, AESendMode sendMode, int16_t priority, int32_t timeOutInTicks,
             void* idleProc = nullptr, void* filterProc = nullptr);

// The event being handled is kept: no reply is sent when its handler
// returns. errAECantSuspend when the event is not being handled.
OSErr AESuspendTheCurrentEvent(const AppleEvent* event);
// Resumes a suspended event: with kAENoDispatch its reply is sent as it
// stands; with kAEUseStandardDispatch the event is dispatched again through
// the table first. errAECantSuspend for an event that is not suspended.
inline constexpr int32_t kAENoDispatch = 0;
inline constexpr int32_t kAEUseStandardDispatch = -1;
OSErr AEResumeTheCurrentEvent(const AppleEvent* event, const AppleEvent* reply, int32_t dispatcher);

// The event being handled (the innermost, when handlers nest), with its
// attributes as dispatched (its source among them); a null descriptor
// when no event is being handled.
OSErr AEGetTheCurrentEvent(AppleEvent* event);

// Interaction with the user while an event is being handled: allowed for
// events of this copy; for events of another copy only when the interaction
// level allows (errAENoUserInteraction otherwise).
enum AEInteractAllowed : int16_t { kAEInteractWithSelf = 0, kAEInteractWithLocal = 1, kAEInteractWithAll = 2 };
OSErr AESetInteractionAllowed(AEInteractAllowed level);
OSErr AEInteractWithUser(int32_t timeOutInTicks, void* notification = nullptr, void* idleProc = nullptr);

// ------------------------------------------------------------ transports

// How events reach other copies of the program.
class AETransport {
 public:
  virtual ~AETransport() = default;
  // Sends the event to the copy its address names. kAEWaitReply fills
  // reply before returning; kAEQueueReply hands the reply, when it comes,
  // to AEPostEvent as an answer event; kAENoReply expects nothing.
  virtual OSErr Send(const AppleEvent& event, AESendMode mode, int32_t timeOutInTicks, AppleEvent* reply) = 0;
};
void AESetTransport(AETransport* transport);

// Where the reply of an event from another copy goes.
using AEReplyRoute = std::function<void(const AppleEvent& reply)>;
// An event from another copy: it waits in the pending queue; its reply is
// handed to the route (none for kAENoReply).
void AEReceiveEvent(AppleEvent event, AEReplyRoute route);
// An answer event (or any event) for the pending queue.
void AEPostEvent(AppleEvent event);
// Handles every pending event in arrival order (answers go to the reply
// dispatch, other events to the handler table), then the waiters' time-outs.
// Answers whether there was anything to do.
bool AEProcessPendingEvents();
// The ticks from `now` until AEProcessPendingEvents has work: 0 with
// events pending or a waiter's time-out reached, else until the nearest
// time-out; 0xFFFFFFFF when nothing is pending and no waiter times out.
uint32_t AETicksUntilWork(uint32_t now);

// ------------------------------------------------------- reply dispatch

using AEReplyHandler = std::function<void(const AppleEvent& reply)>;
// Registers the handler of the reply with this return id; it is called
// once, with the reply or, after timeOutInTicks (kNoTimeOut: never), with
// a reply holding 'errn' = errAETimeout.
OSErr AEExpectReply(AEReturnID returnID, int32_t timeOutInTicks, AEReplyHandler handler);
void AECancelExpectedReply(AEReturnID returnID);
bool AEIsReplyExpected(AEReturnID returnID);
// How many replies are awaited now.
int32_t AECountExpectedReplies();
// Hands an answer to the waiter of its return id; false when none waits.
bool AEDeliverReply(const AppleEvent& reply);
// Times out every waiter whose time has passed.
void AECheckReplyTimeouts();

// ----------------------------------------------------------- flattening

// The transfer form of a descriptor, big-endian:
//   0  4  descriptor type
//   4  4  n, the length of the data
//   8  n  the data as it stands (numbers inside stay in host order)
//   .  4  k, the number of items, then k times: 4-byte key, descriptor
//   .  4  a, the number of attributes, then a times: 4-byte key, descriptor
// Unflattening checks every count and length against the bytes left,
// limits nesting to 16 levels and fails with errAENotAEDesc on damage.
std::vector<uint8_t> AEFlattenDesc(const AEDesc& desc);
OSErr AEUnflattenDesc(std::span<const uint8_t> bytes, AEDesc* result);
