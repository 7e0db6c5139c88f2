// How failures cross the bus: the errors our objects send and the mapping
// of bus errors back to Toolbox result codes. Internal to this layer.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <sdbus-c++/Error.h>

namespace automation_detail {

inline constexpr const char* kFailureError = "org.ampliscribe.Failure";
inline constexpr const char* kAccessDenied = "org.freedesktop.DBus.Error.AccessDenied";

// The error for a failure: "<error> <message number>".
sdbus::Error FailureError(OSErr error, int32_t message);
// Raises the Failure a bus error stands for.
[[noreturn]] void RaiseBusError(const sdbus::Error& e);
// The Toolbox code of a bus error (a failure's own error for ours).
OSErr ResultOfBusError(const sdbus::Error& e);

}  // namespace automation_detail
