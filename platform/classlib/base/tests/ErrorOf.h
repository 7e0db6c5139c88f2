// The error of the failure an operation raises, noErr when it raises none.
#pragma once

#include "platform/classlib/base/Failure.h"

#include <functional>

inline OSErr ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Failure& failure) {
    return failure.GetError();
  }
  return noErr;
}
