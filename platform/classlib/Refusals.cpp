#include "platform/classlib/Refusals.h"

#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/AppleEvents.h"

OSErr RefusalError(TransferRefusal why) {
  switch (why) {
    case TransferRefusal::kTooLarge: return memFullErr;
    case TransferRefusal::kNotWhole: return ioErr;
    case TransferRefusal::kGone: return procNotFound;
    case TransferRefusal::kNoMemory: return memFullErr;
    case TransferRefusal::kNone: break;
  }
  return noErr;
}

int32_t RefusalMessage(TransferRefusal why) {
  return why == TransferRefusal::kNone ? 0 : (int32_t(kRefusalMessagesID) << 16) | int32_t(why);
}

void FailRefusedData(TransferRefusal why) { RaiseFailure(RefusalError(why), RefusalMessage(why)); }
