// The clipboard manager: its notices around a change of hands, in order,
// the desk scrap behind it, and the clipboard window.
#include "platform/classlib/Clipboard.h"
#include "platform/classlib/ClipboardWindow.h"
#include "platform/classlib/Refusals.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TTEView.h"
#include "platform/classlib/TView.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/tests/ForeignClipboard.h"
#include "platform/display/Display.h"
#include "platform/managers/Scrap.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/Memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes down every notice it hears, with what the clipboard held then.
class Listener : public TObject {
 public:
  void DoUpdate(ChangeID change, TObject*, TObject*) override {
    Handle h = NewHandle(0);
    const int32_t n = gClipboardMgr->GetDataToPaste(FourCharCode("TEXT"), h);
    heard.push_back({change, std::string(*h, size_t(n))});
    DisposeHandle(h);
  }
  std::vector<std::pair<ChangeID, std::string>> heard;
};

TEST(Clipboard, NoticesComeBeforeAndAfterTheChange) {
  TApplication app(FourCharCode("test"), FourCharCode("TEXT"));
  ASSERT_NE(gClipboardMgr, nullptr);
  gClipboardMgr->PutData(FourCharCode("TEXT"), "old", 3);
  Listener listener;
  gClipboardMgr->AddDependent(&listener);
  gClipboardMgr->PutData(FourCharCode("TEXT"), "GTACG", 5);
  EXPECT_EQ(listener.heard,
            (std::vector<std::pair<ChangeID, std::string>>{{cClipboardChanging, "old"}, {cClipboardChanged, "GTACG"}}));
  EXPECT_TRUE(gClipboardMgr->CanPaste(FourCharCode("TEXT")));
  EXPECT_FALSE(gClipboardMgr->CanPaste(FourCharCode("PICT")));
  EXPECT_EQ(gClipboardMgr->GetDataToPaste(FourCharCode("PICT"), nullptr), 0);
  EXPECT_EQ(CurrentDisplay()->GetClipboard().text, "GTACG");
}

// Another program's copy while a system dialog had the user: the program
// hears of it when it regains control, and only then.
TEST(Clipboard, ChangesFromOutsideAreHeardOnRegainingControl) {
  TApplication app(FourCharCode("test"), FourCharCode("TEXT"));
  gClipboardMgr->PutData(FourCharCode("TEXT"), "mine", 4);
  Listener listener;
  gClipboardMgr->AddDependent(&listener);
  gClipboardMgr->AboutToLoseControl(true);
  gClipboardMgr->RegainControl(true);
  EXPECT_TRUE(listener.heard.empty());
  gClipboardMgr->AboutToLoseControl(true);
  CurrentDisplay()->SetClipboard(ClipboardContents{"theirs", {}});
  gClipboardMgr->RegainControl(true);
  ASSERT_EQ(listener.heard.size(), 2u);
  EXPECT_EQ(listener.heard[0].first, cClipboardChanging);
  EXPECT_EQ(listener.heard[1], (std::pair<ChangeID, std::string>{cClipboardChanged, "theirs"}));
}

// A paste of another program's text that was refused whole (too large,
// not given whole, its program gone before it gave it whole, no memory to
// take it) fails with
// the words of why, and the Edit menu still offers it, so that each paste
// says so; the clipboard window shows nothing of it.
TEST(Clipboard, APasteOfATextRefusedWholeFailsSayingWhy) {
  TApplication app(FourCharCode("test"), FourCharCode("TEXT"));
  const struct {
    TransferRefusal why;
    OSErr error;
    int32_t item;
  } cases[] = {
      {TransferRefusal::kTooLarge, memFullErr, 1},
      {TransferRefusal::kNotWhole, ioErr, 2},
      {TransferRefusal::kGone, procNotFound, 3},
      {TransferRefusal::kNoMemory, memFullErr, 4},
  };
  for (const auto& [why, error, item] : cases) {
    CurrentDisplay()->SetClipboard(ClipboardContents{"", {}, why});
    EXPECT_TRUE(gClipboardMgr->CanPaste(FourCharCode("TEXT")));
    for (int paste = 0; paste < 2; ++paste) {
      try {
        gClipboardMgr->GetDataToPaste(FourCharCode("TEXT"), nullptr);
        ADD_FAILURE() << "no failure";
      } catch (const Failure& failure) {
        EXPECT_EQ(failure.GetError(), error);
        EXPECT_EQ(failure.GetMessage(), (int32_t(kRefusalMessagesID) << 16) | item);
      }
    }
    int32_t offset = 0;
    EXPECT_EQ(GetScrap(nullptr, FourCharCode("TEXT"), &offset), noTypeErr);
  }
  EXPECT_EQ(RefusalMessage(TransferRefusal::kNone), 0);
}

// One paste moves another program's text once, however the program asks:
// Edit > Paste (the menus set up first, which asks only which forms the
// owner offers) in a text view (whose paste reads the clipboard and then
// the Toolbox's own scrap) asks the owner for TARGETS and UTF8_STRING
// once; STRING only from an owner without UTF8_STRING; and a text refused
// for its size is not asked for again as STRING: the paste fails saying
// why, the view's text as it was. So does a paste whose owner goes away
// after it said its forms or when asked for its third piece, or falls
// silent there, where an empty text it gives replaces the selection.
TEST(Clipboard, OnePasteAsksTheClipboardsOwnerForItsTextOnce) {
  TForeignClipboard clipboard;
  if (clipboard.Problem().starts_with("skip: ")) GTEST_SKIP() << clipboard.Problem().substr(6);
  ASSERT_EQ(clipboard.Problem(), "");
  TApplication app(FourCharCode("test"), FourCharCode("TEXT"));
  TWindow* window = new TWindow;
  window->IWindow(nullptr, "Text", Rect{40, 40, 240, 340});
  auto* view = new TTEView;
  view->ITEView(nullptr, window, FourCharCode("TEVW"), Rect{10, 10, 190, 290}, true, teFlushDefault, kTEMaxLength,
                true);
  window->Open();
  view->BecomeTarget();
  using Offers = std::vector<std::pair<std::string, std::string>>;
  using F = TForeignClipboard::Fault;
  const std::string tooLarge((16 << 20) + 1, 'a');
  const std::string million(1000000, 'c');
  const Offers millionOffered{{"UTF8_STRING", million}, {"STRING", million}};
  const struct {
    const char* what;
    Offers offers;
    size_t piece;
    F fault;
    const char* pasted;
    std::vector<std::string> requested;
    int32_t message;
  } cases[] = {
      {"UTF8_STRING and STRING", {{"UTF8_STRING", "ACGT\n"}, {"STRING", "ACGT\n"}}, 0, F::kNone, "ACGT\r",
       {"TARGETS", "UTF8_STRING"}, 0},
      {"STRING alone", {{"STRING", "GGCC"}}, 0, F::kNone, "GGCC", {"TARGETS", "UTF8_STRING", "STRING"}, 0},
      {"an empty text", {{"UTF8_STRING", ""}}, 0, F::kNone, "", {"TARGETS", "UTF8_STRING"}, 0},
      {"a byte over the limit in pieces", {{"UTF8_STRING", tooLarge}, {"STRING", tooLarge}}, 4 << 20, F::kNone, "kept",
       {"TARGETS", "UTF8_STRING"}, RefusalMessage(TransferRefusal::kTooLarge)},
      {"gone after TARGETS", millionOffered, 100000, F::kGoneAfterForms, "kept", {"TARGETS"},
       RefusalMessage(TransferRefusal::kGone)},
      {"gone when asked for the third piece", millionOffered, 100000, F::kGoneAtPiece, "kept",
       {"TARGETS", "UTF8_STRING"}, RefusalMessage(TransferRefusal::kGone)},
      {"silent at the third piece", millionOffered, 100000, F::kSilentAtPiece, "kept", {"TARGETS", "UTF8_STRING"},
       RefusalMessage(TransferRefusal::kNotWhole)},
  };
  for (const auto& c : cases) {
    view->SetText("kept", false);
    view->SetSelection(0, 4, false);
    clipboard.Copy(c.offers, c.piece, c.fault, 3);
    // The failure the event loop would show.
    int32_t message = 0;
    try {
      app.MenuCommand(cPaste);
    } catch (const Failure& failure) {
      message = failure.GetMessage();
    }
    EXPECT_EQ(clipboard.End(), c.requested) << c.what;
    EXPECT_EQ(view->GetTEText(), c.pasted) << c.what;
    EXPECT_EQ(message, c.message) << c.what;
  }
  window->Close();
}

TEST(Clipboard, GoesWithItsApplication) {
  {
    TApplication app(FourCharCode("test"), FourCharCode("TEXT"));
    EXPECT_NE(gClipboardMgr, nullptr);
  }
  EXPECT_EQ(gClipboardMgr, nullptr);
}

// Command 35 as the application hands it to its clipboard manager: the
// clipboard window shows the clipboard's text and follows it; the command
// hides it again, and closing the window only hides it.
TEST(Clipboard, TheShowClipboardCommandShowsAndHidesItsWindow) {
  TApplication app(FourCharCode("test"), FourCharCode("TEXT"));
  gClipboardMgr->PutData(FourCharCode("TEXT"), "GATTACA", 7);
  EXPECT_TRUE(app.MenuCommand(cShowClipboard));
  TWindow* window = nullptr;
  for (int32_t i = 0; i < gClipboardMgr->CountBehaviors(); ++i)
    if (auto* b = dynamic_cast<TClipboardWindowBehavior*>(gClipboardMgr->BehaviorAt(i))) window = b->GetClipboardWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsShown());
  EXPECT_EQ(window->GetTitle(), "Clipboard");
  // Dark pixels of the window's text.
  auto inked = [&] {
    app.RunUntilIdle();
    int n = 0;
    if (!window->Focus()) return -1;
    for (int16_t v = 0; v < 40; ++v)
      for (int16_t h = 0; h < 200; ++h) {
        RGBColor c;
        GetCPixel(h, v, &c);
        n += c.red < 0x8000;
      }
    return n;
  };
  EXPECT_GT(inked(), 0);
  gClipboardMgr->PutData(FourCharCode("TEXT"), "", 0);
  EXPECT_EQ(inked(), 0);

  EXPECT_TRUE(app.MenuCommand(cShowClipboard));
  EXPECT_FALSE(window->IsShown());
  EXPECT_TRUE(app.MenuCommand(cShowClipboard));
  EXPECT_TRUE(window->IsShown());
  window->Close();
  EXPECT_FALSE(window->IsShown());
}

}  // namespace
