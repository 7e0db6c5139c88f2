#include "platform/automation/BusConnection.h"

#include "platform/classlib/Failure.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/Seams.h"

#include <sdbus-c++/sdbus-c++.h>

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include <poll.h>
#include <unistd.h>

CBusConnection::CBusConnection(std::unique_ptr<sdbus::IConnection> connection) : fConnection(std::move(connection)) {}

CBusConnection::~CBusConnection() = default;

std::unique_ptr<CBusConnection> CBusConnection::OpenSession() {
  try {
    return std::unique_ptr<CBusConnection>(new CBusConnection(sdbus::createSessionBusConnection()));
  } catch (const sdbus::Error&) {
    RaiseFailure(connectionInvalid);
  }
}

void CBusConnection::RequestName(const std::string& name) {
  try {
    fConnection->requestName(name);
  } catch (const sdbus::Error&) {
    RaiseFailure(dupFNErr);
  }
}

bool CBusConnection::ClaimName(const std::string& name) {
  // The bus's answers to RequestName.
  constexpr uint32_t kDoNotQueue = 4, kPrimaryOwner = 1, kAlreadyOwner = 4;
  uint32_t reply = 0;
  try {
    auto bus = sdbus::createProxy(*fConnection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    bus->callMethod("RequestName").onInterface("org.freedesktop.DBus").withArguments(name, kDoNotQueue).storeResultsTo(reply);
  } catch (const sdbus::Error&) {
    RaiseFailure(connectionInvalid);
  }
  return reply == kPrimaryOwner || reply == kAlreadyOwner;
}

void CBusConnection::ReleaseName(const std::string& name) {
  try {
    fConnection->releaseName(name);
  } catch (const sdbus::Error&) {
    // Releasing a name is a last step on the way out (the name goes with the
    // connection anyway): a bus that has gone has nothing left to release.
  }
}

bool CBusConnection::NameHasOwner(const std::string& name) {
  try {
    auto bus = sdbus::createProxy(*fConnection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    bool owned = false;
    bus->callMethod("NameHasOwner").onInterface("org.freedesktop.DBus").withArguments(name).storeResultsTo(owned);
    return owned;
  } catch (const sdbus::Error&) {
    RaiseFailure(connectionInvalid);
  }
}

std::string CBusConnection::GetUniqueName() const { return fConnection->getUniqueName(); }

bool CBusConnection::ProcessPending() {
  bool any = false;
  if (fLost) return any;
  try {
    while (fConnection->processPendingRequest()) any = true;
  } catch (const sdbus::Error&) {
    // The bus library fails processing only when the connection can no
    // longer be used (the daemon ended, the socket was cut).
    fLost = true;
  }
  return any;
}

bool CBusConnection::WaitAndProcess(int timeoutMs) {
  if (ProcessPending()) return true;
  if (fLost) return false;
  const sdbus::IConnection::PollData data = fConnection->getEventLoopPollData();
  pollfd p{data.fd, data.events, 0};
  int wait = timeoutMs;
  if (auto rel = data.getRelativeTimeout(); rel && rel->count() / 1000 < wait) wait = int(rel->count() / 1000);
  ::poll(&p, 1, wait < 0 ? 0 : wait);
  return ProcessPending();
}

namespace {

// The user the bus reports for every caller, when a test stands in for
// another user's process; none: the bus's own report.
std::optional<uid_t> gInjectedCallerUid;
const SeamReset kCallerUidSeam(kServiceSeams, [] { gInjectedCallerUid.reset(); });

}  // namespace

void InjectCallerUid(std::optional<uid_t> uid) { gInjectedCallerUid = uid; }

bool IsSameUserCaller(uid_t callerUid) { return gInjectedCallerUid.value_or(callerUid) == ::getuid(); }

namespace {

// The user of a call's sender. A connection's user is fixed when it
// connects and the bus never hands out a unique name twice, so the user
// found for a unique name is kept: asking the library for a caller's
// credentials reads several files of the caller's process every time, which
// cost more than the rest of a short call.
uid_t CallerUid(const sdbus::Message& call) {
  static std::mutex lock;
  static std::unordered_map<std::string, uid_t> known;
  const std::string sender = call.getSender();
  const bool unique = !sender.empty() && sender[0] == ':';
  if (unique) {
    std::lock_guard<std::mutex> hold(lock);
    if (auto it = known.find(sender); it != known.end()) return it->second;
  }
  const uid_t uid = call.getCredsUid();
  if (unique) {
    std::lock_guard<std::mutex> hold(lock);
    if (known.size() >= 1024) known.clear();  // senders come and go; keep it small
    known.emplace(sender, uid);
  }
  return uid;
}

}  // namespace

bool IsSameUserCall(const sdbus::Message& call) { return IsSameUserCaller(CallerUid(call)); }
