// The document window base: size limits from the main client area, the
// Window menu's items, the current document window, and staggering with
// the count that goes back to 0 when the last window closes.
#include "converter/notebook/WindowBase.h"
#include "platform/classlib/TApplication.h"
#include "platform/managers/Screen.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/win32/Desktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct WindowBase : ::testing::Test {
  WindowBase() {
    // The frame's client area: 800 x 600 below the menu bar.
    SetScreenSize(800, 620);
    SetSystemMetricForTesting(SM_CXFRAME, 4);
    SetSystemMetricForTesting(SM_CYCAPTION, 18);
    Str255 title;
    PStrFromBytes(title, "Window");
    menu = NewMenu(kWindowMenuID, title);
    InsertMenu(menu, 0);
  }
  ~WindowBase() override { DeleteMenu(kWindowMenuID); }
  TOVWindow* Make(const std::string& title, Rect frame = Rect{40, 20, 340, 420}) {
    auto* window = new TOVWindow;
    window->IWindow(nullptr, title, frame);
    return window;
  }
  std::vector<std::string> Items() const {
    std::vector<std::string> items;
    for (int16_t i = 1; i <= CountMItems(menu); ++i) {
      Str255 text;
      GetMenuItemText(menu, i, text);
      items.push_back(PStrToString(text));
    }
    return items;
  }
  TApplication app{FourCharCode("PCR "), FourCharCode("PCR ")};
  MenuHandle menu = nullptr;
};

TEST_F(WindowBase, LimitsFromTheClientArea) {
  TOVWindow* w = Make("A");
  // 800 - 2 x 4 wide, 600 - 2 x 4 - 18 high.
  EXPECT_EQ(w->GetResizeLimits(), (Rect{80, 80, 574, 792}));
  EXPECT_EQ(w->GetStandardRect(), (Rect{24, 4, 616, 796}));
  // The frame enlarged by its user: a window made now takes the area as it
  // is now; the one made before keeps its own.
  SetScreenSize(1242, 953);
  TOVWindow* later = Make("B");
  EXPECT_EQ(later->GetResizeLimits(), (Rect{80, 80, 907, 1234}));
  EXPECT_EQ(later->GetStandardRect(), (Rect{24, 4, 949, 1238}));
  EXPECT_EQ(w->GetResizeLimits(), (Rect{80, 80, 574, 792}));
  later->Close();
  w->Close();
}

TEST_F(WindowBase, WindowMenuAndCurrentWindow) {
  TOVWindow* a = Make("Gene");
  TOVWindow* b = Make("Gene");
  TOVWindow* c = Make("Other");
  EXPECT_EQ(GetCurrentDocumentWindow(), nullptr);
  a->Open();
  EXPECT_EQ(GetCurrentDocumentWindow(), a);
  b->Open();  // the same title: one item for both
  c->Open();
  EXPECT_EQ(Items(), (std::vector<std::string>{"Gene", "Other"}));
  EXPECT_EQ(GetCurrentDocumentWindow(), c);
  a->Select();
  EXPECT_EQ(GetCurrentDocumentWindow(), a);
  b->Activate(true);
  EXPECT_EQ(GetCurrentDocumentWindow(), b);
  // Renaming to the same title leaves the menu; a new title renames the
  // item.
  c->SetTitle("Other");
  EXPECT_EQ(Items(), (std::vector<std::string>{"Gene", "Other"}));
  c->SetTitle("other");  // case counts
  EXPECT_EQ(Items(), (std::vector<std::string>{"Gene", "other"}));
  // Closing either window of a shared title deletes the item.
  a->Close();
  EXPECT_EQ(Items(), (std::vector<std::string>{"other"}));
  EXPECT_EQ(GetCurrentDocumentWindow(), b);
  b->Close();
  EXPECT_EQ(GetCurrentDocumentWindow(), nullptr);
  c->Close();
  EXPECT_TRUE(Items().empty());
}

TEST_F(WindowBase, StaggerAndTheCountReset) {
  std::vector<TOVWindow*> windows;
  for (int i = 0; i < 3; ++i) {
    TOVWindow* w = Make("W" + std::to_string(i));
    w->Open();
    EXPECT_TRUE(w->fStaggered);
    EXPECT_TRUE(w->fForcedOnScreen);
    EXPECT_EQ(w->GetFrame().top, 40 + 16 * i) << i;
    EXPECT_EQ(w->GetFrame().left, 20 + 16 * i) << i;
    windows.push_back(w);
  }
  EXPECT_EQ(StaggerCount(), 3);
  // The forced height shrinks by 16 a staggered window: 592 - 20 - 16 x
  // the count when it opens.
  EXPECT_EQ(windows[0]->GetFrame().bottom - windows[0]->GetFrame().top, 572);
  EXPECT_EQ(windows[2]->GetFrame().bottom - windows[2]->GetFrame().top, 572 - 32);
  windows[0]->Close();
  windows[1]->Close();
  EXPECT_EQ(StaggerCount(), 3);
  windows[2]->Close();
  EXPECT_EQ(StaggerCount(), 0);
  // The next window opens at the first position with the full height.
  TOVWindow* next = Make("Next");
  next->Open();
  EXPECT_EQ(next->GetFrame().top, 40);
  EXPECT_EQ(next->GetFrame().left, 20);
  EXPECT_EQ(next->GetFrame().bottom - next->GetFrame().top, 572);
  next->Close();
}

}  // namespace
