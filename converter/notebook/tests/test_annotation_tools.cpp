// The annotation tools as the program's start-up makes them: three
// floating windows with their panels of twelve tool buttons, the tool and
// cursor each button gives the registered editor, the return to the select
// tool on every refresh, the buttons' bevels at each screen depth and the
// close box.
#include "converter/documents/FloatingWindows.h"
#include "converter/editor/EditorViews.h"
#include "converter/editor/ToolPanel.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "platform/classlib/TEventHandler.h"
#include "platform/quickdraw/Devices.h"
#include "platform/quickdraw/tests/QuickDrawTestKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct AnnotationTools : StartedProgram {
  ~AnnotationTools() override { ConfigureScreens({ScreenSpec{Rect{0, 0, 768, 1024}, 32}}); }
  TFeaturePanel* Panel(int16_t entry) const {
    return dynamic_cast<TFeaturePanel*>(gFloatingWndMgr->GetEntry(entry).contentView);
  }
  static int16_t IconOf(TToolButton* button) { return button->GetIcon()->GetIconID(); }
};

TEST_F(AnnotationTools, StartUpMakesThreeToolWindowsWithTwelveButtons) {
  ASSERT_NE(gFloatingWndMgr, nullptr);
  for (int16_t entry = 0; entry < 3; ++entry) {
    TWindow* window = gFloatingWndMgr->GetEntry(entry).window;
    ASSERT_NE(window, nullptr) << entry;
    EXPECT_STREQ(window->GetClassName(), "TToolsWindow");
    TFeaturePanel* panel = Panel(entry);
    ASSERT_NE(panel, nullptr) << entry;
    for (int i = 0; i < TFeaturePanel::kToolCount; ++i) {
      TToolButton* button = panel->GetButton(i);
      ASSERT_NE(button, nullptr) << entry << " " << i;
      ASSERT_NE(button->GetIcon(), nullptr);
      EXPECT_EQ(IconOf(button), 2130 + i);
      EXPECT_TRUE(button->GetIcon()->HasIcon()) << i;
    }
  }
  // Three different windows; the start-up log names the step as done.
  EXPECT_NE(gFloatingWndMgr->GetEntry(1).window, gFloatingWndMgr->GetEntry(2).window);
  const auto& log = app->GetStartupLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "RegisterFeatureFloatingWindows"), log.end());
}

TEST_F(AnnotationTools, ButtonsGiveTheEditorTheirToolAndRefreshReturnsToSelect) {
  TFeaturePanel* panel = Panel(0);
  ASSERT_NE(panel, nullptr);
  TFeatureEditorView editor;
  editor.IView(nullptr, nullptr, kNoIdentifier, VRect{0, 0, 10, 10});
  auto button = [&](int i) { return panel->GetButton(i); };

  // Without an editor a button's event changes nothing.
  button(8)->DoMouseCommand({1, 1}, EventRecord{});
  EXPECT_EQ(panel->GetPressedButton(), nullptr);

  // Registering presses the select button (its icon 100 higher).
  gFloatingWndMgr->Register(0, &editor, true);
  EXPECT_EQ(panel->GetEditor(), &editor);
  EXPECT_EQ(panel->GetPressedButton(), button(0));
  EXPECT_EQ(IconOf(button(0)), 2230);

  // Each button: its tool and cursor; the previous one released.
  const struct {
    int index;
    int32_t tool;
    int16_t cursor;
  } cases[] = {{1, 1, 1003}, {2, 2, 1004}, {3, 3, 1006}, {4, 4, 1002}, {7, 7, 1002},
               {8, 8, 1000}, {9, 9, 1001}, {10, 10, 1007}, {11, 11, 1005}, {0, 0, -1}};
  int previous = 0;
  for (const auto& c : cases) {
    editor.SetCursorID(999);
    button(c.index)->DoMouseCommand({1, 1}, EventRecord{});
    EXPECT_EQ(editor.GetCurrentTool(), c.tool) << c.index;
    EXPECT_EQ(editor.GetCursorID(), c.cursor) << c.index;
    EXPECT_EQ(panel->GetPressedButton(), button(c.index));
    EXPECT_TRUE(button(c.index)->IsPressed());
    EXPECT_EQ(IconOf(button(c.index)), 2230 + c.index);
    EXPECT_FALSE(button(previous)->IsPressed());
    EXPECT_EQ(IconOf(button(previous)), 2130 + previous);
    previous = c.index;
  }

  // A tool makes one feature: the feature commands refresh the panels,
  // which return to the select tool.
  button(8)->DoMouseCommand({1, 1}, EventRecord{});
  EXPECT_EQ(gFloatingWndMgr->RefreshView(0), 1);
  EXPECT_EQ(panel->GetPressedButton(), button(0));
  EXPECT_EQ(editor.GetCurrentTool(), 0);
  EXPECT_EQ(editor.GetCursorID(), -1);

  // A button that is not one of the panel's changes nothing.
  TToolButton stranger;
  stranger.IView(nullptr, panel, FourCharCode("XXXX"), VRect{0, 0, 24, 24});
  panel->SelectTool(&stranger);
  EXPECT_EQ(panel->GetPressedButton(), button(0));
  panel->RemoveSubView(&stranger);

  // Something other than a feature editor is refused with a log line;
  // unregistering forgets the editor.
  TView plain;
  ::testing::internal::CaptureStderr();
  gFloatingWndMgr->Register(0, &plain, true);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("TFeaturePanel.RegisterItem: item is not TFeatureEditorView"),
            std::string::npos);
  EXPECT_EQ(panel->GetEditor(), &editor);
  gFloatingWndMgr->Register(0, &editor, false);
  EXPECT_EQ(panel->GetEditor(), nullptr);
}

using Lines = std::vector<std::vector<int32_t>>;  // h1, v1, h2, v2 of each LineTo

Lines LinesOf(const std::vector<RecordedCall>& calls) {
  Lines lines;
  for (const RecordedCall& c : calls)
    if (c.name == "LineTo") lines.push_back({c.args[0], c.args[1], c.args[2], c.args[3]});
  return lines;
}

// A button of 24 x 24 at (0, 0) of the test's port; the lines each state
// draws worked out from the bevel's rule by hand.
TEST(ToolButtonLook, BevelsAtThirtyTwoBitsAndAFrameAtOne) {
  TestWorld world(32, Rect{0, 0, 30, 30});
  TToolButton button;
  button.IView(nullptr, nullptr, kNoIdentifier, VRect{0, 0, 24, 24});
  auto record = [&] {
    StartCallRecorder();
    button.Draw(button.GetExtent());
    return StopCallRecorder();
  };
  ConfigureScreens({ScreenSpec{Rect{0, 0, 480, 640}, 32}});
  // Released, for i = 1 to 3: the right edge down, then the bottom edge
  // leftwards.
  EXPECT_EQ(LinesOf(record()),
            (Lines{{23, 1, 23, 23}, {23, 23, 1, 23}, {22, 2, 22, 22}, {22, 22, 2, 22}, {21, 3, 21, 21}, {21, 21, 3, 21}}));
  // Pressed: the top edge leftwards, then the left edge down.
  button.SetPressed(true, false);
  EXPECT_EQ(LinesOf(record()),
            (Lines{{22, 1, 1, 1}, {1, 1, 1, 21}, {21, 2, 2, 2}, {2, 2, 2, 20}, {20, 3, 3, 3}, {3, 3, 3, 19}}));
  // The grey of the lines, and black and white afterwards.
  EXPECT_EQ(world.At(3, 10), 0x4E4E4Eu);
  RGBColor fore, back;
  GetForeColor(&fore);
  GetBackColor(&back);
  EXPECT_EQ(fore.red, 0);
  EXPECT_EQ(back.red, 0xFFFF);

  // One bit: no lines; pressed, a frame 3 pixels wide; released, nothing.
  ConfigureScreens({ScreenSpec{Rect{0, 0, 480, 640}, 1}});
  std::vector<RecordedCall> calls = record();
  EXPECT_TRUE(LinesOf(calls).empty());
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().name, "FrameRect");
  EXPECT_EQ(calls.back().args, (std::vector<int32_t>{0, 0, 24, 24}));
  button.SetPressed(false, false);
  calls = record();
  for (const RecordedCall& c : calls) EXPECT_NE(c.name, "FrameRect");
  EXPECT_TRUE(LinesOf(calls).empty());
}

TEST_F(AnnotationTools, IconsLeaveColourOnShallowScreensAndTheCloseBoxHides) {
  // On a screen of one bit the icon stops preferring colour.
  TKTWIcon icon;
  icon.IView(nullptr, nullptr, kNoIdentifier, VRect{0, 0, 16, 16});
  icon.SetIcon(2130, false);
  EXPECT_TRUE(icon.GetPreferColor());
  EXPECT_TRUE(icon.HasIcon());
  ConfigureScreens({ScreenSpec{Rect{0, 0, 480, 640}, 1}});
  icon.SetIcon(2131, false);
  EXPECT_FALSE(icon.GetPreferColor());
  EXPECT_TRUE(icon.HasIcon());
  EXPECT_FALSE(icon.HasColorIcon());
  icon.SetIcon(1, false);  // no such family: nothing to draw
  EXPECT_FALSE(icon.HasIcon());

  // The close box of any tools window tells the manager that window 0
  // was closed by the user and hides the window, which stays.
  TWindow* window = gFloatingWndMgr->GetEntry(0).window;
  gFloatingWndMgr->DoShow(0, true, true);
  ASSERT_TRUE(window->IsShown());
  EXPECT_TRUE(window->DoMenuCommand(cClose));
  EXPECT_FALSE(window->IsShown());
  EXPECT_TRUE(gFloatingWndMgr->GetEntry(0).hiddenByUser);
  EXPECT_EQ(gFloatingWndMgr->GetEntry(0).window, window);
}

}  // namespace
