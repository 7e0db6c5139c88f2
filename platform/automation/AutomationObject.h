// Automation objects: an object of this program published on the session
// bus under an object path and an interface, with methods called by name
// with typed arguments and properties read and set by name; and the client
// that calls them. Calls are handled inside the program's event loop (see
// CBusConnection). Only the same user reaches the session bus; a method
// call from another user is refused once more by the object itself.
//
// On the bus: every method takes one argument of signature "av" (the typed
// arguments in order) and answers "av" (its results); every property is a
// "v". A failure inside a method travels as the error
// "org.ampliscribe.Failure" with the text "<error> <message number>" and is
// raised again, as the same Failure, in the caller.
#pragma once

#include "platform/automation/BusConnection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace sdbus {
class IObject;
class IProxy;
}  // namespace sdbus

using CAutomationValue = std::variant<bool, int32_t, double, std::string, std::vector<uint8_t>>;
using CAutomationValues = std::vector<CAutomationValue>;

class CAutomationObject {
 public:
  using Method = std::function<CAutomationValues(const CAutomationValues& args)>;
  using Getter = std::function<CAutomationValue()>;
  using Setter = std::function<void(const CAutomationValue&)>;

  CAutomationObject(CBusConnection& bus, std::string objectPath, std::string interfaceName);
  ~CAutomationObject();
  CAutomationObject(const CAutomationObject&) = delete;
  CAutomationObject& operator=(const CAutomationObject&) = delete;

  void AddMethod(const std::string& name, Method method);
  // A property without a setter is read-only.
  void AddProperty(const std::string& name, Getter getter, Setter setter = nullptr);
  // Makes the methods and properties reachable; none may be added after.
  void Publish();

 private:
  std::string fInterface;
  std::unique_ptr<sdbus::IObject> fObject;
};

class CAutomationClient {
 public:
  CAutomationClient(CBusConnection& bus, std::string destination, std::string objectPath, std::string interfaceName);
  ~CAutomationClient();
  CAutomationClient(const CAutomationClient&) = delete;
  CAutomationClient& operator=(const CAutomationClient&) = delete;

  // Calls a method and waits for its results. Raises the method's own
  // failure; procNotFound (-600) when nobody owns the destination,
  // errAETimeout (-1712) when no answer comes in time, permErr (-54) when
  // the object refuses the caller, connectionInvalid (-609) otherwise.
  CAutomationValues Call(const std::string& method, const CAutomationValues& args, int timeoutMs = 25000);
  CAutomationValue Get(const std::string& property);
  void Set(const std::string& property, const CAutomationValue& value);

 private:
  std::string fInterface;
  std::unique_ptr<sdbus::IProxy> fProxy;
};
