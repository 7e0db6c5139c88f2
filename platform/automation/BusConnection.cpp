#include "platform/automation/BusConnection.h"

#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/Seams.h"

#include <sdbus-c++/sdbus-c++.h>

#include <climits>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>

#include <poll.h>
#include <unistd.h>

namespace {
// The bus library's error for memory it was refused.
constexpr const char* kNoMemoryError = "org.freedesktop.DBus.Error.NoMemory";
}  // namespace

CBusConnection::CBusConnection(std::unique_ptr<sdbus::IConnection> connection) : fConnection(std::move(connection)) {}

CBusConnection::~CBusConnection() {
  if (fKeptAtEnd) (void)fConnection.release();
}

void CBusConnection::Publish(sdbus::IObject& object) {
  try {
    object.finishRegistration();
  } catch (const sdbus::Error& error) {
    fKeptAtEnd = true;
    // The bus library refused memory: memory refused, as anywhere.
    if (error.getName() == kNoMemoryError) throw std::bad_alloc();
    throw;
  } catch (...) {
    fKeptAtEnd = true;
    throw;
  }
}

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
  } catch (const std::bad_alloc&) {
    // No memory for the request (a start that ran out of it ends here): the
    // name goes with the connection all the same.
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
  } catch (const sdbus::Error& error) {
    // No memory to read or handle a message leaves the connection as it
    // was: memory refused, which the loop says, and the next turn reads on.
    if (error.getName() == kNoMemoryError) throw std::bad_alloc();
    // Otherwise the bus library fails processing only when the connection
    // can no longer be used (the daemon ended, the socket was cut).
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

int CBusConnection::WaitDescriptor() {
  if (fLost) return -1;
  try {
    return fConnection->getEventLoopPollData().fd;
  } catch (const sdbus::Error&) {
    return -1;
  }
}

bool CBusConnection::WaitsToWrite() {
  if (fLost) return false;
  try {
    return (fConnection->getEventLoopPollData().events & POLLOUT) != 0;
  } catch (const sdbus::Error&) {
    return false;
  }
}

int CBusConnection::WaitTimeoutMs() {
  if (fLost) return -1;
  try {
    const auto relative = fConnection->getEventLoopPollData().getRelativeTimeout();
    if (!relative) return -1;
    // Rounded up, so that what is due is due when the wait ends.
    const long long ms = (relative->count() + 999) / 1000;
    return ms > INT32_MAX ? INT32_MAX : int(ms);
  } catch (const sdbus::Error&) {
    return 0;
  }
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

// The user of a sender, found by `find` once per unique name. A
// connection's user is fixed when it connects and the bus never hands out a
// unique name twice, so the user found for a unique name is kept: asking
// for a caller's credentials reads several files of the caller's process
// (or asks the bus) every time, which cost more than the rest of a short
// call.
template <typename Find>
uid_t UidOfSender(const std::string& sender, Find&& find) {
  static std::mutex lock;
  static std::unordered_map<std::string, uid_t> known;
  const bool unique = !sender.empty() && sender[0] == ':';
  if (unique) {
    std::lock_guard<std::mutex> hold(lock);
    if (auto it = known.find(sender); it != known.end()) return it->second;
  }
  const uid_t uid = find();
  if (unique) {
    std::lock_guard<std::mutex> hold(lock);
    if (known.size() >= 1024) known.clear();  // senders come and go; keep it small
    known.emplace(sender, uid);
  }
  return uid;
}

}  // namespace

bool IsSameUserCall(const sdbus::Message& call) {
  return IsSameUserCaller(UidOfSender(call.getSender(), [&] { return call.getCredsUid(); }));
}

bool IsSameUserName(sdbus::IConnection& connection, const std::string& uniqueName) {
  if (uniqueName.empty() || uniqueName[0] != ':') return false;
  try {
    return IsSameUserCaller(UidOfSender(uniqueName, [&] {
      uint32_t uid = 0;
      auto bus = sdbus::createProxy(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
      bus->callMethod("GetConnectionUnixUser").onInterface("org.freedesktop.DBus").withArguments(uniqueName).storeResultsTo(uid);
      return uid_t(uid);
    }));
  } catch (const sdbus::Error&) {
    // The bus cannot say (the caller is gone): nobody's call is answered.
    return false;
  }
}
