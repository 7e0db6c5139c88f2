// TDNABehavior: the filter a sequence field attaches while it is edited.
// Typed keys: sequence letters and the editing control characters pass
// (a-z made upper case), anything else beeps and goes no further. Paste
// (command 105): the clipboard's text is first cut down to the 15
// sequence letters and put back on the clipboard, then pasted.
#pragma once

#include "platform/classlib/TEventHandler.h"

constexpr IDType kDNABehaviorID = 0x444E4120;  // 'DNA '

class TDNABehavior : public TBehavior {
  CL_DECLARE_CLASS(TDNABehavior, TBehavior)

 public:
  TDNABehavior() = default;
  void IDNABehavior() { fIdentifier = kDNABehaviorID; }
  IDType GetIdentifier() const { return fIdentifier; }

  bool DoKeyEvent(const EventRecord& event) override;
  bool DoMenuCommand(CommandNumber command) override;

 private:
  IDType fIdentifier = kDNABehaviorID;
};

// Replaces the clipboard's text by its sequence letters (nothing when the
// clipboard holds no text). Clipboard errors raise a failure.
void FilterClipboardForSequence();
