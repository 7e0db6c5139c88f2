// Automation objects: an object of this program published on the session
// bus under an object path and an interface, with methods called by name
// with typed arguments and properties read and set by name; and the client
// that calls them. Calls are handled inside the program's event loop (see
// CBusConnection). Only the same user reaches the session bus; a method
// call, a property read or a property set from another user is refused once
// more by the object itself (org.freedesktop.DBus.Error.AccessDenied).
//
// On the bus every method and property has its own signature, made of the
// types below, so that busctl, gdbus and python3-dbus call them as they call
// any service; the introspection data names each argument and result. A
// call whose arguments do not match the signature is refused by the bus
// library (org.freedesktop.DBus.Error.InvalidArgs), before the method runs.
// A failure inside a method travels as the error "org.ampliscribe.Failure"
// with the text "<error> <message number>" and is raised again, as the same
// Failure, in the caller.
#pragma once

#include "platform/automation/BusConnection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace sdbus {
class IConnection;
class IObject;
class IProxy;
}  // namespace sdbus

using CAutomationValue = std::variant<bool, int32_t, double, std::string, std::vector<uint8_t>>;
using CAutomationValues = std::vector<CAutomationValue>;

// One argument, result or property on the bus: its name (what the
// introspection data shows) and its type: "b" a bool, "i" an int32, "d" a
// double, "s" a string, "ay" bytes, "o" an object path (held as a string).
struct CAutomationParam {
  std::string name;
  std::string type;
};
using CAutomationParams = std::vector<CAutomationParam>;

class CAutomationObject {
 public:
  using Method = std::function<CAutomationValues(const CAutomationValues& args)>;
  using Getter = std::function<CAutomationValue()>;
  using Setter = std::function<void(const CAutomationValue&)>;

  CAutomationObject(CBusConnection& bus, std::string objectPath, std::string interfaceName);
  ~CAutomationObject();
  CAutomationObject(const CAutomationObject&) = delete;
  CAutomationObject& operator=(const CAutomationObject&) = delete;

  // The method gets its arguments in the order of `in` and answers its
  // results in the order of `out`, each of the declared type (a result of
  // another type, or a missing one, fails the call with errAEWrongDataType).
  void AddMethod(const std::string& name, const CAutomationParams& in, const CAutomationParams& out, Method method);
  // A property of one type; without a setter it is read-only.
  void AddProperty(const std::string& name, const std::string& type, Getter getter, Setter setter = nullptr);
  // Makes the methods and properties reachable; none may be added after.
  void Publish();

 private:
  std::string fInterface;
  CBusConnection* fBus;
  sdbus::IConnection* fConnection;
  std::unique_ptr<sdbus::IObject> fObject;
};

class CAutomationClient {
 public:
  CAutomationClient(CBusConnection& bus, std::string destination, std::string objectPath, std::string interfaceName);
  ~CAutomationClient();
  CAutomationClient(const CAutomationClient&) = delete;
  CAutomationClient& operator=(const CAutomationClient&) = delete;

  // Calls a method and waits for its results. Each argument goes with the
  // type it holds (a string as "s"); the results are read with the types
  // the reply carries (an object path as its string). Raises the method's
  // own failure; paramErr (-50) when the arguments do not match the
  // method's signature; procNotFound (-600) when nobody owns the destination,
  // errAETimeout (-1712) when no answer comes in time, permErr (-54) when
  // the object refuses the caller, connectionInvalid (-609) otherwise.
  CAutomationValues Call(const std::string& method, const CAutomationValues& args, int timeoutMs = 25000);
  CAutomationValue Get(const std::string& property);
  void Set(const std::string& property, const CAutomationValue& value);

 private:
  std::string fInterface;
  std::unique_ptr<sdbus::IProxy> fProxy;
};
