// The sequence field's filter on a handler: typed keys upper-cased, passed
// or beeped, and a paste that leaves the filtered text on the clipboard.
#include "converter/notebook/SequenceFilter.h"
#include "platform/classlib/Clipboard.h"
#include "platform/classlib/Refusals.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/base/Failure.h"
#include "platform/display/Display.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what reaches it past its behaviours.
class TTypingView : public TEventHandler {
 public:
  bool DoKeyEvent(const EventRecord& event) override {
    typed += char(event.message & charCodeMask);
    return true;
  }
  bool DoMenuCommand(CommandNumber command) override {
    commands.push_back(command);
    return true;
  }
  std::string typed;
  std::vector<CommandNumber> commands;
};

struct SequenceFilter : ::testing::Test {
  SequenceFilter() {
    ClearRecordedAlerts();
    auto* filter = new TDNABehavior;
    filter->IDNABehavior();
    view.AddBehavior(filter);
  }
  ~SequenceFilter() override { ClearRecordedAlerts(); }
  void Type(const std::string& keys) {
    for (char c : keys) {
      EventRecord event;
      event.what = keyDown;
      event.message = uint8_t(c);
      view.HandleKeyEvent(event);
    }
  }
  int Beeps() const {
    int n = 0;
    for (const RecordedAlert& a : GetRecordedAlerts()) n += a.kind == RecordedAlert::kBeep && a.id == 7;
    return n;
  }
  std::string ClipboardText() {
    Handle h = NewHandle(0);
    const int32_t n = gClipboardMgr->GetDataToPaste(FourCharCode("TEXT"), h);
    std::string text(*h, size_t(n > 0 ? n : 0));
    DisposeHandle(h);
    return text;
  }
  TApplication app{FourCharCode("PCR "), FourCharCode("PCR ")};
  TTypingView view;
};

TEST_F(SequenceFilter, TypedKeys) {
  Type("acgt-?u\x08\x1C");
  EXPECT_EQ(view.typed, "ACGT-?U\x08\x1C");
  EXPECT_EQ(Beeps(), 0);
  Type("x1 Z");
  EXPECT_EQ(view.typed, "ACGT-?U\x08\x1C");
  EXPECT_EQ(Beeps(), 4);
}

TEST_F(SequenceFilter, PasteKeepsTheLettersAndRewritesTheClipboard) {
  const std::string pasted = "acg t u-n1";
  gClipboardMgr->PutData(FourCharCode("TEXT"), pasted.data(), int32_t(pasted.size()));
  EXPECT_TRUE(view.HandleMenuCommand(cPaste));
  EXPECT_EQ(ClipboardText(), "ACGTN");
  EXPECT_EQ(view.commands, (std::vector<CommandNumber>{cPaste}));
  // Other commands leave the clipboard alone.
  gClipboardMgr->PutData(FourCharCode("TEXT"), pasted.data(), int32_t(pasted.size()));
  view.HandleMenuCommand(104);
  EXPECT_EQ(ClipboardText(), pasted);
}

// A paste of another program's text that could not be had (refused whole:
// too large, not given whole, its program gone before it gave it whole)
// fails with why before the field is asked to paste, as the sequence
// editor's does: the field keeps its text and the clipboard its refusal.
TEST_F(SequenceFilter, APasteOfATextRefusedWholeFailsBeforeTheFieldPastes) {
  for (const TransferRefusal why : {TransferRefusal::kTooLarge, TransferRefusal::kNotWhole, TransferRefusal::kGone}) {
    CurrentDisplay()->SetClipboard(ClipboardContents{"", {}, why});
    int32_t message = 0;
    try {
      view.HandleMenuCommand(cPaste);
    } catch (const Failure& failure) {
      message = failure.GetMessage();
    }
    EXPECT_EQ(message, RefusalMessage(why)) << int(why);
    EXPECT_TRUE(view.commands.empty()) << int(why);
    EXPECT_TRUE(gClipboardMgr->CanPaste(FourCharCode("TEXT"))) << int(why);
  }
}

}  // namespace
