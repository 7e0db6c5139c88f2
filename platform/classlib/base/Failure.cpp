/*
 * Turns error codes, nil pointers and false conditions into thrown Failure exceptions; the checks
 * return normally on success and raise through RaiseFailure otherwise.
 */
#include "platform/classlib/base/Failure.h"

#include "platform/toolbox/Memory.h"

const char* Failure::what() const noexcept { return "class-library failure"; }

void RaiseFailure(OSErr error, int32_t message) { throw Failure(error, message); }

void FailOSErr(OSErr err) {
  if (err != noErr) RaiseFailure(err);
}

void FailNIL(const void* p) {
  if (!p) RaiseFailure(memFullErr);
}

void FailMemError() { FailOSErr(MemError()); }

void FailAssert(bool condition, const char*) {
  if (!condition) RaiseFailure(kAssertionFailed);
}
