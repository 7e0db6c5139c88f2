// Cooperative threads. Code that gives up the processor calls
// YieldToAnyThread; the scheduler that runs queued work installs itself as
// the yield hook. Without one, a yield returns at once.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <functional>

OSErr YieldToAnyThread();
void SetYieldHook(std::function<void()> hook);
