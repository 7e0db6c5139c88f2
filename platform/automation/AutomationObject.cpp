/*
 * Carries typed values between program callbacks and D-Bus, for both the serving and the calling
 * side. A served call passes through a handler that checks the caller's user, reads the arguments
 * by their declared types, runs the callback and writes the reply. Failures inside it travel as
 * one bus error whose text holds two numbers, and the client turns that error back into a raised
 * failure with the same numbers. Both sides share the same reading and writing helpers, so a
 * further value type must be added to the type table, the known types and Read together.
 */
#include "platform/automation/AutomationObject.h"

#include "platform/automation/BusErrors.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/AppleEvents.h"

#include <sdbus-c++/sdbus-c++.h>

#include <cstdio>
#include <new>
#include <string_view>

namespace automation_detail {

// The text is the error, a space and the message number: memory refused gives "-108 0".
// ParseFailure reads the same form, so the two must change together.
sdbus::Error FailureError(OSErr error, int32_t message) {
  return sdbus::Error(kFailureError, std::to_string(error) + " " + std::to_string(message));
}

namespace {

// Both numbers must be read for a success. After false the outputs may be partly set and must not
// be used.
bool ParseFailure(const sdbus::Error& e, int* error, long* message) {
  return e.getName() == kFailureError && std::sscanf(e.getMessage().c_str(), "%d %ld", error, message) == 2;
}

}  // namespace

// Our own failures come first and keep their number; then known bus error names are mapped, and
// whatever remains counts as a lost connection. The message number is dropped here, and
// RaiseBusError is the one that keeps it.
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
  // Arguments that do not match the method's signature.
  if (name == "org.freedesktop.DBus.Error.InvalidArgs") return paramErr;
  return connectionInvalid;
}

void RaiseBusError(const sdbus::Error& e) {
  int error = 0;
  long message = 0;
  // Parsed here as well because ResultOfBusError returns the error alone and would lose the
  // message number.
  if (ParseFailure(e, &error, &message)) RaiseFailure(OSErr(error), int32_t(message));
  RaiseFailure(ResultOfBusError(e));
}

}  // namespace automation_detail

using namespace automation_detail;

namespace {

// The bus type a value holds.
const char* TypeOf(const CAutomationValue& v) {
  // The order must be that of the variant's alternatives, as index() picks the entry: index 3
  // gives "s". There is no entry for "o", since a path is held as a string.
  static constexpr const char* kTypes[] = {"b", "i", "d", "s", "ay"};
  return kTypes[v.index()];
}

bool IsKnownType(const std::string& type) {
  return type == "b" || type == "i" || type == "d" || type == "s" || type == "ay" || type == "o";
}

// A value of the declared type: an object path is held as a string.
bool HoldsType(const CAutomationValue& v, const std::string& type) {
  return type == TypeOf(v) || (type == "o" && std::holds_alternative<std::string>(v));
}

// Takes the next value off the message, so calls must follow the order of the signature. The type
// of each local selects the bus type that is read. A path becomes a plain string and can no longer
// be told from one.
CAutomationValue Read(sdbus::Message& m, const std::string& type) {
  if (type == "b") {
    bool v = false;
    m >> v;
    return v;
  }
  if (type == "i") {
    int32_t v = 0;
    m >> v;
    return v;
  }
  if (type == "d") {
    double v = 0;
    m >> v;
    return v;
  }
  if (type == "s") {
    std::string v;
    m >> v;
    return v;
  }
  if (type == "o") {
    sdbus::ObjectPath v;
    m >> v;
    return std::string(v);
  }
  if (type == "ay") {
    std::vector<uint8_t> v;
    m >> v;
    return v;
  }
  // Reached when a peer's reply holds a type outside the known ones, such as "as".
  throw FailureError(errAEWrongDataType, 0);
}

// Writes a value as the declared type; one of another type fails as a
// wrong data type.
void Write(sdbus::Message& m, const std::string& type, const CAutomationValue& v) {
  // Checked before anything is written. Nothing is converted: an int32_t for a declared "d" is
  // refused.
  if (!HoldsType(v, type)) throw FailureError(errAEWrongDataType, 0);
  if (type == "o") {
    m << sdbus::ObjectPath(std::get<std::string>(v));
    return;
  }
  std::visit([&m](const auto& x) { m << x; }, v);
}

// Joins the types without separators: "i" and "ay" give "iay". An unknown type fails here, at
// registration, and not at the first call.
std::string Signature(const CAutomationParams& params) {
  std::string out;
  for (const CAutomationParam& p : params) {
    if (!IsKnownType(p.type)) RaiseFailure(paramErr);
    out += p.type;
  }
  return out;
}

std::vector<std::string> Names(const CAutomationParams& params) {
  std::vector<std::string> out;
  for (const CAutomationParam& p : params) out.push_back(p.name);
  return out;
}

// The type of the reply's next value; empty at its end. An array of bytes
// is "ay".
std::string PeekType(const sdbus::Message& m) {
  std::string type, contents;
  m.peekType(type, contents);
  if (type.empty() || type[0] == 0) return {};
  // An array is reported as "a" with its contents apart, so "a" and "y" are joined to "ay".
  return type == "a" ? type + contents : type;
}

void CheckCaller(const sdbus::Message* call) {
  if (!call || !IsSameUserCall(*call)) throw sdbus::Error(kAccessDenied, "another user");
}

// Runs a piece of a handler, turning our failures into bus errors. Memory
// refused to it is -108 to the caller: nothing but the bus library's own
// errors may leave a handler, whose callers in the bus library would be
// unwound half-way and stay broken.
template <typename F>
auto Guarded(F&& f) {
  try {
    // A bus error thrown inside matches neither clause below and passes unchanged, so a refused
    // caller still gets kAccessDenied.
    return f();
  } catch (const Failure& failure) {
    throw FailureError(failure.GetError(), failure.GetMessage());
  } catch (const std::bad_alloc&) {
    throw FailureError(memFullErr, 0);
  }
}

}  // namespace

// Pointers to the bus and its connection are kept, not owned, so the bus has to outlive this
// object.
CAutomationObject::CAutomationObject(CBusConnection& bus, std::string objectPath, std::string interfaceName)
    : fInterface(std::move(interfaceName)),
      fBus(&bus),
      fConnection(&bus.Raw()),
      fObject(sdbus::createObject(bus.Raw(), std::move(objectPath))) {}

CAutomationObject::~CAutomationObject() = default;

void CAutomationObject::AddMethod(const std::string& name, const CAutomationParams& in, const CAutomationParams& out,
                                  Method method) {
  // The handler runs long after this function has returned, so it holds its own copies of the
  // parameter lists and the callback.
  fObject->registerMethod(fInterface, name, Signature(in), Names(in), Signature(out), Names(out),
                          [in, out, method = std::move(method)](sdbus::MethodCall call) {
                            Guarded([&] {
                              // Comes first, so that another user's call is refused before its
                              // arguments are read or the callback runs.
                              CheckCaller(&call);
                              CAutomationValues args;
                              for (const CAutomationParam& p : in) args.push_back(Read(call, p.type));
                              CAutomationValues results = method(args);
                              // The callback must give one result for each declared output. With
                              // fewer, the loop below would read past the end of the results.
                              if (results.size() != out.size()) throw FailureError(errAEWrongDataType, 0);
                              auto reply = call.createReply();
                              for (size_t i = 0; i < out.size(); ++i) Write(reply, out[i].type, results[i]);
                              // Sent only after every value has been written; a wrong type throws
                              // earlier and the caller gets an error instead of half a reply.
                              reply.send();
                            });
                          });
}

void CAutomationObject::AddProperty(const std::string& name, const std::string& type, Getter getter, Setter setter) {
  if (!IsKnownType(type)) RaiseFailure(paramErr);
  // Properties check their caller's user as methods do. A getter sees only
  // the reply, which is addressed to the caller; a setter sees the call.
  auto get = [type, getter = std::move(getter), connection = fConnection](sdbus::PropertyGetReply& reply) {
    Guarded([&] {
      // The reply's destination stands for the caller here. It is checked before the getter runs,
      // so a refused caller causes no work.
      if (!IsSameUserName(*connection, reply.getDestination())) throw sdbus::Error(kAccessDenied, "another user");
      Write(reply, type, getter());
    });
  };
  // Without a setter the property is registered as read-only.
  if (!setter) {
    fObject->registerProperty(fInterface, name, type, std::move(get));
    return;
  }
  fObject->registerProperty(fInterface, name, type, std::move(get),
                            [type, setter = std::move(setter)](sdbus::PropertySetCall& call) {
                              Guarded([&] {
                                CheckCaller(&call);
                                // The value is read as the declared type first, so a mismatch
                                // fails before the setter is reached.
                                setter(Read(call, type));
                              });
                            });
}

void CAutomationObject::Publish() { fBus->Publish(*fObject); }

CAutomationClient::CAutomationClient(CBusConnection& bus, std::string destination, std::string objectPath,
                                     std::string interfaceName)
    : fInterface(std::move(interfaceName)),
      fProxy(sdbus::createProxy(bus.Raw(), std::move(destination), std::move(objectPath))) {}

CAutomationClient::~CAutomationClient() = default;

CAutomationValues CAutomationClient::Call(const std::string& method, const CAutomationValues& args, int timeoutMs) {
  try {
    auto call = fProxy->createMethodCall(fInterface, method);
    // Arguments go out under the type they hold, so a string is sent as "s".
    for (const CAutomationValue& v : args) Write(call, TypeOf(v), v);
    // The bus library takes microseconds: 1500 ms become 1500000.
    auto reply = fProxy->callMethod(call, uint64_t(timeoutMs) * 1000);
    CAutomationValues results;
    // Each Read moves on to the next value, so the type is looked up again every time. A reply
    // without values gives an empty result.
    for (std::string type = PeekType(reply); !type.empty(); type = PeekType(reply)) results.push_back(Read(reply, type));
    return results;
  } catch (const sdbus::Error& e) {
    RaiseBusError(e);
  }
}

CAutomationValue CAutomationClient::Get(const std::string& property) {
  try {
    const sdbus::Variant v = fProxy->getProperty(property).onInterface(fInterface);
    if (v.containsValueOfType<bool>()) return v.get<bool>();
    if (v.containsValueOfType<int32_t>()) return v.get<int32_t>();
    if (v.containsValueOfType<double>()) return v.get<double>();
    if (v.containsValueOfType<std::string>()) return v.get<std::string>();
    // A path is a bus type of its own and does not match the string test above.
    if (v.containsValueOfType<sdbus::ObjectPath>()) return std::string(v.get<sdbus::ObjectPath>());
    if (v.containsValueOfType<std::vector<uint8_t>>()) return v.get<std::vector<uint8_t>>();
    // The property holds none of the supported types.
    RaiseFailure(errAEWrongDataType);
  } catch (const sdbus::Error& e) {
    RaiseBusError(e);
  }
}

void CAutomationClient::Set(const std::string& property, const CAutomationValue& value) {
  try {
    // The call is built by hand because the value's type is known only at run time. The standard
    // Set method takes the interface, the property name and the value inside a variant.
    auto call = fProxy->createMethodCall("org.freedesktop.DBus.Properties", "Set");
    call << fInterface << property;
    // The variant states its content type before the value, so both must come from the same
    // TypeOf, and it has to be closed before the call is sent.
    call.openVariant(TypeOf(value));
    Write(call, TypeOf(value), value);
    call.closeVariant();
    // Waits for the answer even though it is empty, so that a refusal or a failure in the setter
    // reaches the caller.
    fProxy->callMethod(call);
  } catch (const sdbus::Error& e) {
    RaiseBusError(e);
  }
}
