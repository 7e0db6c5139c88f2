/*
 * Keeps typed keys and pasted text down to sequence characters: a refused key stops in DoKeyEvent,
 * while DoMenuCommand rewrites the clipboard before the inherited paste reads it, so the filtered
 * text stays on the clipboard afterwards.
 */
#include "converter/notebook/SequenceFilter.h"

#include "converter/notebook/FieldText.h"
#include "platform/classlib/Clipboard.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Memory.h"

#include <string>

bool TDNABehavior::DoKeyEvent(const EventRecord& event) {
  char ch = char(event.message & charCodeMask);
  if (!FilterSequenceKey(ch)) {
    SysBeep(7);
    return true;
  }
  EventRecord typed = event;
  // Only the character byte is replaced; the bits above it stay as they came. The uint8_t cast
  // keeps a negative char from spreading its sign over them.
  typed.message = (event.message & ~charCodeMask) | uint8_t(ch);
  return Inherited::DoKeyEvent(typed);
}

bool TDNABehavior::DoMenuCommand(CommandNumber command) {
  if (command == cPaste) FilterClipboardForSequence();
  return Inherited::DoMenuCommand(command);
}

void FilterClipboardForSequence() {
  if (!gClipboardMgr) return;
  CHandleOwner text(NewHandle(0));
  FailNIL(text.Get());
  const int32_t length = gClipboardMgr->GetDataToPaste(FourCharCode("TEXT"), text.Get());
  if (length <= 0) return;
  const std::string filtered = FilterSequencePaste(std::string(*text.Get(), size_t(length)));
  gClipboardMgr->PutData(FourCharCode("TEXT"), filtered.data(), int32_t(filtered.size()));
}
