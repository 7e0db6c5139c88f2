/*
 * Keeps one tally of hook calls for the whole process: CountedHook reports each call through
 * CountHookCall, and ClearHookCallCounts or the registered reset sets it to zero.
 */
#include "platform/toolbox/Hooks.h"

#include "platform/toolbox/Seams.h"

namespace {

HookCallCounts& Counts() {
  static HookCallCounts counts;
  return counts;
}

const SeamReset kHookCountSeam(kToolboxSeams, [] { Counts() = HookCallCounts{}; });

}  // namespace

const HookCallCounts& GetHookCallCounts() { return Counts(); }

void ClearHookCallCounts() { Counts() = HookCallCounts{}; }

void CountHookCall(const char* name, bool answered) {
  if (answered) {
    ++Counts().answered;
  } else {
    ++Counts().unanswered;
    Counts().lastUnanswered = name;
  }
}
