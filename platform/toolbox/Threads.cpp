#include "platform/toolbox/Threads.h"

namespace {
std::function<void()> gYieldHook;
}

OSErr YieldToAnyThread() {
  if (gYieldHook) gYieldHook();
  return noErr;
}

void SetYieldHook(std::function<void()> hook) { gYieldHook = std::move(hook); }
