// Apple events between copies of the program, over the session bus.
//
// Each copy that serves requests owns the bus name kCopyNamePrefix followed
// by a name of its own (by default "p" and its process id); an Apple-event
// address of type 'targ' holding such a bus name names that copy. An event
// crosses as its transfer form (AEFlattenDesc) in one call of the method
// Deliver (signature "ay" -> "ay") of the object kAppleEventPath; the
// answer of the call is the event's reply in the same form, sent when the
// receiving copy's handler returns or, for a suspended event, when it is
// resumed. A call from another user, bytes that are not an Apple event and
// addresses without the prefix are refused.
//
// Received events wait in the Apple Event Manager's pending queue until
// the event loop calls AEProcessPendingEvents; queued replies come back
// there as answer events.
#pragma once

#include "platform/automation/BusConnection.h"
#include "platform/toolbox/AppleEvents.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sdbus {
class IObject;
class IProxy;
}  // namespace sdbus

inline constexpr const char* kCopyNamePrefix = "org.ampliscribe.Copy.";
inline constexpr const char* kAppleEventPath = "/org/ampliscribe/AppleEvents";
inline constexpr const char* kAppleEventInterface = "org.ampliscribe.AppleEvents";

class CAppleEventTransport : public AETransport {
 public:
  // Installs itself as the Apple Event Manager's transport.
  explicit CAppleEventTransport(CBusConnection& bus);
  ~CAppleEventTransport() override;
  CAppleEventTransport(const CAppleEventTransport&) = delete;
  CAppleEventTransport& operator=(const CAppleEventTransport&) = delete;

  // Owns kCopyNamePrefix + copyName (letters, digits and '_' only) and
  // serves events sent to it; answers the whole bus name.
  std::string Serve(const std::string& copyName);
  // "p" followed by this process's id.
  static std::string DefaultCopyName();
  // An address naming the copy with that bus name.
  static AEAddressDesc AddressOf(const std::string& busName);

  OSErr Send(const AppleEvent& event, AESendMode mode, int32_t timeOutInTicks, AppleEvent* reply) override;

  // The bus names of the other copies of the program that serve requests
  // and belong to this user, sorted; this copy's own name is left out.
  std::vector<std::string> ListCopies();
  // Whether the bus name is one of ListCopies.
  bool IsCopyOfThisUser(const std::string& busName);

 private:
  sdbus::IProxy& ProxyFor(const std::string& busName);

  CBusConnection& fBus;
  std::unique_ptr<sdbus::IObject> fObject;
  std::string fServedName;
  std::map<std::string, std::unique_ptr<sdbus::IProxy>> fProxies;
};
