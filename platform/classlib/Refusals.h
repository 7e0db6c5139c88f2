// What the program says of data another program gave that were refused
// whole (TransferRefusal, platform/display/Display.h): a text over the
// most the program takes, one not given whole, one whose program went
// away before it gave it whole, or one the program had not the memory to
// take. A paste of such a text
// fails with it (TClipboardMgr::GetDataToPaste), and a drop of one shows
// it in the error alert as the event loop shows a failure. The words are
// items of the program's string list kRefusalMessagesID.
#pragma once

#include "platform/display/Display.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>

constexpr int16_t kRefusalMessagesID = 131;

// The failure of a refusal: memFullErr with item 1 for a text too large,
// ioErr with item 2 for one not given whole, procNotFound with item 3 for
// one whose program went away, memFullErr with item 4 for data the program
// had not the memory to take; noErr and no message for kNone.
OSErr RefusalError(TransferRefusal why);
int32_t RefusalMessage(TransferRefusal why);
// Raises that failure (`why` not kNone).
[[noreturn]] void FailRefusedData(TransferRefusal why);
