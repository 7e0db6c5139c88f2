// The clipboard manager: its notices around a change of hands, in order,
// the desk scrap behind it, and the clipboard window.
#include "platform/classlib/Clipboard.h"
#include "platform/classlib/ClipboardWindow.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TView.h"
#include "platform/classlib/base/Failure.h"
#include "platform/display/Display.h"
#include "platform/managers/Scrap.h"
#include "platform/quickdraw/QuickDraw.h"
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
