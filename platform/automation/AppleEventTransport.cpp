#include "platform/automation/AppleEventTransport.h"

#include "platform/toolbox/TargetRecord.h"

#include <algorithm>
#include <exception>
#include <new>

#include "platform/automation/BusErrors.h"
#include "platform/classlib/base/Failure.h"

#include <sdbus-c++/sdbus-c++.h>

#include <unistd.h>

using namespace automation_detail;

namespace {

constexpr const char* kDeliver = "Deliver";

// Ticks to microseconds for a bus call; the Apple Event Manager's default
// is 3600 ticks, no time-out a day.
uint64_t TimeoutMicros(int32_t ticks) {
  if (ticks == kNoTimeOut) return 86400ull * 1000000;
  if (ticks == kAEDefaultTimeout || ticks <= 0) ticks = 3600;
  return uint64_t(ticks) * 1000000 / 60;
}

bool ValidCopyName(const std::string& name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// The answer event for a request: its return id, with only 'errn'.
AppleEvent ErrorAnswer(const AppleEvent& request, OSErr err) {
  AppleEvent answer;
  AECreateAppleEvent(kCoreEventClass, kAEAnswer, nullptr, AEReturnIDOf(request), kAnyTransactionID, &answer);
  int32_t e = err;
  AEPutParamPtr(&answer, keyErrorNumber, typeSInt32, &e, 4);
  return answer;
}

// A reply read from the bus: an Apple event in its transfer form, made the
// answer of the request (its class, id and return id are the request's
// answer's, whatever the peer wrote).
OSErr ReadReply(const std::vector<uint8_t>& bytes, const AppleEvent& request, AppleEvent* reply) {
  AppleEvent r;
  if (AEUnflattenDesc(bytes, &r) != noErr || r.descriptorType != typeAppleEvent) return errAENotAEDesc;
  AEDesc attr;
  AECreateAppleEvent(kCoreEventClass, kAEAnswer, nullptr, AEReturnIDOf(request), kAnyTransactionID, &attr);
  r.attributes = attr.attributes;
  *reply = std::move(r);
  return noErr;
}

}  // namespace

CAppleEventTransport::CAppleEventTransport(CBusConnection& bus) : fBus(bus) { AESetTransport(this); }

CAppleEventTransport::~CAppleEventTransport() {
  AESetTransport(nullptr);
  try {
    if (fObject) fObject->unregister();
  } catch (const std::exception&) {
    // Nothing left to take off a bus that has gone or a process out of
    // memory: the object goes with the connection.
  }
  if (!fServedName.empty()) fBus.ReleaseName(fServedName);
}

std::string CAppleEventTransport::DefaultCopyName() { return "p" + std::to_string(::getpid()); }

AEAddressDesc CAppleEventTransport::AddressOf(const std::string& busName) {
  AEAddressDesc a;
  AECreateDesc(typeTargetID, busName.data(), Size(busName.size()), &a);
  return a;
}

std::string CAppleEventTransport::Serve(const std::string& copyName) {
  if (!ValidCopyName(copyName)) RaiseFailure(bdNamErr);
  if (!fObject) {
    fObject = sdbus::createObject(fBus.Raw(), kAppleEventPath);
    fObject->registerMethod(kAppleEventInterface, kDeliver, "ay", "ay", [](sdbus::MethodCall call) {
      // Memory refused to the delivery is -108 to the sender: nothing but the
      // bus library's own errors may leave the handler (its callers in the
      // bus library would be unwound half-way and stay broken).
      try {
        if (!IsSameUserCall(call)) throw sdbus::Error(kAccessDenied, "another user");
        std::vector<uint8_t> bytes;
        call >> bytes;
        AppleEvent event;
        if (AEUnflattenDesc(bytes, &event) != noErr || event.descriptorType != typeAppleEvent)
          throw FailureError(errAENotAEDesc, 0);
        AEReplyRoute route;
        if (!call.doesntExpectReply())
          route = [call](const AppleEvent& reply) {
            // A requester that has gone (or timed out) meanwhile gets nothing.
            try {
              auto r = call.createReply();
              r << AEFlattenDesc(reply);
              r.send();
            } catch (const sdbus::Error&) {
              // The requester is gone or no longer waits: its reply has no one
              // to reach, and the request itself was served.
            }
          };
        AEReceiveEvent(std::move(event), std::move(route));
      } catch (const std::bad_alloc&) {
        throw FailureError(memFullErr, 0);
      }
    });
    fBus.Publish(*fObject);
  }
  const std::string name = kCopyNamePrefix + copyName;
  fBus.RequestName(name);
  fServedName = name;
  return name;
}

sdbus::IProxy& CAppleEventTransport::ProxyFor(const std::string& busName) {
  auto& p = fProxies[busName];
  if (!p) p = sdbus::createProxy(fBus.Raw(), busName, kAppleEventPath);
  return *p;
}

OSErr CAppleEventTransport::Send(const AppleEvent& event, AESendMode mode, int32_t timeOutInTicks,
                                 AppleEvent* reply) {
  AEAddressDesc address;
  if (AEGetAttributeDesc(&event, keyAddressAttr, typeTargetID, &address) != noErr) return procNotFound;
  std::string busName(address.data.begin(), address.data.end());
  if (address.data.size() == kTargetRecordSize) busName = TargetRecordPortName(address.data.data());
  if (busName.rfind(kCopyNamePrefix, 0) != 0 || !ValidCopyName(busName.substr(std::string(kCopyNamePrefix).size())))
    return procNotFound;
  try {
    sdbus::IProxy& proxy = ProxyFor(busName);
    auto call = proxy.createMethodCall(kAppleEventInterface, kDeliver);
    call << AEFlattenDesc(event);
    if (mode == kAENoReply) {
      call.dontExpectReply();
      proxy.callMethod(call);
      return noErr;
    }
    if (mode == kAEWaitReply) {
      auto r = proxy.callMethod(call, TimeoutMicros(timeOutInTicks));
      std::vector<uint8_t> bytes;
      r >> bytes;
      return reply ? ReadReply(bytes, event, reply) : OSErr(noErr);
    }
    // Queued: the answer (or the failure of the call) comes back as an
    // answer event in the pending queue.
    proxy.callMethod(
        call,
        [request = event](sdbus::MethodReply& r, const sdbus::Error* error) {
          AppleEvent answer;
          if (error) {
            answer = ErrorAnswer(request, ResultOfBusError(*error));
          } else {
            std::vector<uint8_t> bytes;
            r >> bytes;
            if (OSErr err = ReadReply(bytes, request, &answer)) answer = ErrorAnswer(request, err);
          }
          AEPostEvent(std::move(answer));
        },
        TimeoutMicros(timeOutInTicks));
    return noErr;
  } catch (const sdbus::Error& e) {
    return ResultOfBusError(e);
  }
}

std::vector<std::string> CAppleEventTransport::ListCopies() {
  std::vector<std::string> names;
  try {
    auto bus = sdbus::createProxy(fBus.Raw(), "org.freedesktop.DBus", "/org/freedesktop/DBus");
    std::vector<std::string> all;
    bus->callMethod("ListNames").onInterface("org.freedesktop.DBus").storeResultsTo(all);
    for (const std::string& name : all) {
      if (name.rfind(kCopyNamePrefix, 0) != 0 || name == fServedName) continue;
      if (!ValidCopyName(name.substr(std::string(kCopyNamePrefix).size()))) continue;
      uint32_t uid = 0;
      try {
        bus->callMethod("GetConnectionUnixUser").onInterface("org.freedesktop.DBus").withArguments(name).storeResultsTo(uid);
      } catch (const sdbus::Error&) {
        continue;  // gone meanwhile
      }
      // Another user's copy is never offered: its requests would run with
      // that user's files and settings.
      if (!IsSameUserCaller(uid)) continue;
      names.push_back(name);
    }
  } catch (const sdbus::Error&) {
    RaiseFailure(connectionInvalid);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool CAppleEventTransport::IsCopyOfThisUser(const std::string& busName) {
  const std::vector<std::string> copies = ListCopies();
  return std::find(copies.begin(), copies.end(), busName) != copies.end();
}
