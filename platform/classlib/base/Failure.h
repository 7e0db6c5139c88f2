// Failure handling of the class library: a failure carries a 16-bit error
// and a message number and unwinds (as a C++ exception) to the innermost
// handler, which is any try/catch that catches `Failure`.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <exception>

class Failure : public std::exception {
 public:
  Failure(OSErr error, int32_t message) : fError(error), fMessage(message) {}
  OSErr GetError() const { return fError; }
  int32_t GetMessage() const { return fMessage; }
  const char* what() const noexcept override;

 private:
  OSErr fError;
  int32_t fMessage;
};

// Message number 0 means "no particular message".
constexpr int32_t kNoMessage = 0;
// Error raised when an internal assertion fails.
constexpr OSErr kAssertionFailed = -32768;

[[noreturn]] void RaiseFailure(OSErr error, int32_t message = kNoMessage);
// Raises when err is not noErr.
void FailOSErr(OSErr err);
// Raises memFullErr (-108) for a nil pointer or handle.
void FailNIL(const void* p);
// Raises the Memory Manager's last error when there is one.
void FailMemError();
// Raises -32768 when the condition does not hold; the expression text is
// kept for a debugger but shown nowhere.
void FailAssert(bool condition, const char* expression = nullptr);

#define CL_ASSERT(cond) FailAssert(static_cast<bool>(cond), #cond)
