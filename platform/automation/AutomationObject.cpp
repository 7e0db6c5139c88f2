#include "platform/automation/AutomationObject.h"

#include "platform/automation/BusErrors.h"
#include "platform/classlib/Failure.h"
#include "platform/toolbox/AppleEvents.h"

#include <sdbus-c++/sdbus-c++.h>

#include <cstdio>
#include <string_view>

namespace automation_detail {

sdbus::Error FailureError(OSErr error, int32_t message) {
  return sdbus::Error(kFailureError, std::to_string(error) + " " + std::to_string(message));
}

namespace {

bool ParseFailure(const sdbus::Error& e, int* error, long* message) {
  return e.getName() == kFailureError && std::sscanf(e.getMessage().c_str(), "%d %ld", error, message) == 2;
}

}  // namespace

OSErr ResultOfBusError(const sdbus::Error& e) {
  int error = 0;
  long message = 0;
  if (ParseFailure(e, &error, &message)) return OSErr(error);
  const std::string_view name = e.getName();
  if (name == "org.freedesktop.DBus.Error.ServiceUnknown" || name == "org.freedesktop.DBus.Error.NameHasNoOwner" ||
      name == "org.freedesktop.DBus.Error.UnknownObject" || name == "org.freedesktop.DBus.Error.UnknownMethod")
    return procNotFound;
  if (name == "org.freedesktop.DBus.Error.NoReply" || name == "org.freedesktop.DBus.Error.Timeout" ||
      name == "org.freedesktop.DBus.Error.TimedOut")
    return errAETimeout;
  if (name == kAccessDenied) return permErr;
  return connectionInvalid;
}

void RaiseBusError(const sdbus::Error& e) {
  int error = 0;
  long message = 0;
  if (ParseFailure(e, &error, &message)) RaiseFailure(OSErr(error), int32_t(message));
  RaiseFailure(ResultOfBusError(e));
}

}  // namespace automation_detail

using namespace automation_detail;

namespace {

sdbus::Variant ToVariant(const CAutomationValue& v) {
  return std::visit([](const auto& x) { return sdbus::Variant(x); }, v);
}

// A bus value of an unknown type fails as a wrong data type.
CAutomationValue FromVariant(const sdbus::Variant& v) {
  if (v.containsValueOfType<bool>()) return v.get<bool>();
  if (v.containsValueOfType<int32_t>()) return v.get<int32_t>();
  if (v.containsValueOfType<double>()) return v.get<double>();
  if (v.containsValueOfType<std::string>()) return v.get<std::string>();
  if (v.containsValueOfType<std::vector<uint8_t>>()) return v.get<std::vector<uint8_t>>();
  throw FailureError(errAEWrongDataType, 0);
}

std::vector<sdbus::Variant> ToVariants(const CAutomationValues& values) {
  std::vector<sdbus::Variant> out;
  for (const CAutomationValue& v : values) out.push_back(ToVariant(v));
  return out;
}

CAutomationValues FromVariants(const std::vector<sdbus::Variant>& values) {
  CAutomationValues out;
  for (const sdbus::Variant& v : values) out.push_back(FromVariant(v));
  return out;
}

void CheckCaller(const sdbus::Message* call) {
  if (!call || !IsSameUserCaller(call->getCredsUid())) throw sdbus::Error(kAccessDenied, "another user");
}

// Runs a piece of a handler, turning our failures into bus errors.
template <typename F>
auto Guarded(F&& f) {
  try {
    return f();
  } catch (const Failure& failure) {
    throw FailureError(failure.GetError(), failure.GetMessage());
  }
}

}  // namespace

CAutomationObject::CAutomationObject(CBusConnection& bus, std::string objectPath, std::string interfaceName)
    : fInterface(std::move(interfaceName)), fObject(sdbus::createObject(bus.Raw(), std::move(objectPath))) {}

CAutomationObject::~CAutomationObject() = default;

void CAutomationObject::AddMethod(const std::string& name, Method method) {
  fObject->registerMethod(fInterface, name, "av", "av", [method = std::move(method)](sdbus::MethodCall call) {
    CheckCaller(&call);
    std::vector<sdbus::Variant> args;
    call >> args;
    CAutomationValues results = Guarded([&] { return method(FromVariants(args)); });
    auto reply = call.createReply();
    reply << ToVariants(results);
    reply.send();
  });
}

void CAutomationObject::AddProperty(const std::string& name, Getter getter, Setter setter) {
  // The bus library does not show the property call to these callbacks, so
  // properties rely on the session bus's own rule alone (no other user
  // reaches the bus).
  auto get = [getter = std::move(getter)](sdbus::PropertyGetReply& reply) {
    reply << Guarded([&] { return ToVariant(getter()); });
  };
  if (!setter) {
    fObject->registerProperty(fInterface, name, "v", std::move(get));
    return;
  }
  fObject->registerProperty(fInterface, name, "v", std::move(get),
                            [setter = std::move(setter)](sdbus::PropertySetCall& call) {
                              sdbus::Variant v;
                              call >> v;
                              Guarded([&] {
                                setter(FromVariant(v));
                                return 0;
                              });
                            });
}

void CAutomationObject::Publish() { fObject->finishRegistration(); }

CAutomationClient::CAutomationClient(CBusConnection& bus, std::string destination, std::string objectPath,
                                     std::string interfaceName)
    : fInterface(std::move(interfaceName)),
      fProxy(sdbus::createProxy(bus.Raw(), std::move(destination), std::move(objectPath))) {}

CAutomationClient::~CAutomationClient() = default;

CAutomationValues CAutomationClient::Call(const std::string& method, const CAutomationValues& args, int timeoutMs) {
  try {
    auto call = fProxy->createMethodCall(fInterface, method);
    call << ToVariants(args);
    auto reply = fProxy->callMethod(call, uint64_t(timeoutMs) * 1000);
    std::vector<sdbus::Variant> results;
    reply >> results;
    return FromVariants(results);
  } catch (const sdbus::Error& e) {
    RaiseBusError(e);
  }
}

CAutomationValue CAutomationClient::Get(const std::string& property) {
  try {
    // A property's value is itself a variant ("v"), inside the variant of
    // the bus's property call.
    sdbus::Variant v = fProxy->getProperty(property).onInterface(fInterface);
    if (v.containsValueOfType<sdbus::Variant>()) v = v.get<sdbus::Variant>();
    return FromVariant(v);
  } catch (const sdbus::Error& e) {
    RaiseBusError(e);
  }
}

void CAutomationClient::Set(const std::string& property, const CAutomationValue& value) {
  try {
    // Properties.Set takes a variant; ours holds a variant in turn.
    auto call = fProxy->createMethodCall("org.freedesktop.DBus.Properties", "Set");
    call << fInterface << property;
    call.openVariant("v");
    call << ToVariant(value);
    call.closeVariant();
    fProxy->callMethod(call);
  } catch (const sdbus::Error& e) {
    RaiseBusError(e);
  }
}
