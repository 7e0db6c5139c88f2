#include "ManagerTestKit.h"

#include "platform/managers/Controls.h"
#include "platform/managers/Menus.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/Time.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A window at global 100,100 (its local coordinates are global - 100).
WindowPtr TestWindow() { return MakeWindow(Rect{100, 100, 400, 500}, documentProc, "Controls"); }

Point Global(Point local) { return Point{int16_t(local.v + 100), int16_t(local.h + 100)}; }

std::string Title(const std::string& text) { return Pas(text); }

TEST(Buttons, AClickCountsOnlyWhenReleasedInside) {
  WindowPtr w = TestWindow();
  const Rect r{10, 10, 30, 90};
  const std::string t = Title("OK");
  ControlHandle button = NewControl(w, &r, P(t), true, 0, 0, 1, pushButProc, 0);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(w->controlList, button);
  const uint32_t face = ScreenPixel(100 + 12, 100 + 25);

  struct Case {
    Point release;
    int16_t answer;
  };
  const Case cases[] = {
      {{20, 50}, inButton},  // released where it was pressed
      {{25, 85}, inButton},  // elsewhere inside
      {{60, 50}, 0},         // below the button
      {{20, 95}, 0},         // just right of it
  };
  for (const Case& c : cases) {
    PressAt(Global(Point{20, 50}));
    ReleaseAt(Global(c.release));
    EXPECT_EQ(TrackControl(button, Point{20, 50}, nullptr), c.answer) << c.release.h << "," << c.release.v;
    EXPECT_EQ(button->hilite, 0) << "unhighlighted after the click";
  }
  EXPECT_EQ(ScreenPixel(100 + 12, 100 + 25), face);

  // While held inside, the button shows pressed (its top edge dark), on
  // the display too.
  const Point edge{100 + 11, 100 + 40};
  const uint32_t raised = ScreenPixel(edge.h, edge.v);
  HiliteControl(button, inButton);
  const uint32_t pressed = ScreenPixel(edge.h, edge.v);
  HiliteControl(button, 0);
  ASSERT_NE(pressed, raised);
  PressAt(Global(Point{20, 50}));
  std::vector<uint8_t> seen;
  std::vector<uint32_t> shown;
  SetTickSource([&, t = uint32_t(0)]() mutable {
    seen.push_back(button->hilite);
    shown.push_back(Offscreen().Shown().Row(edge.v)[edge.h]);
    if (++t == 6) ReleaseAt(Global(Point{20, 50}));
    return t;
  });
  EXPECT_EQ(TrackControl(button, Point{20, 50}, nullptr), inButton);
  EXPECT_NE(std::find(seen.begin(), seen.end(), uint8_t(inButton)), seen.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), pressed), shown.end());

  // An inactive or hidden button takes no click.
  HiliteControl(button, kControlInactive);
  EXPECT_EQ(TestControl(button, Point{20, 50}), 0);
  HiliteControl(button, 0);
  HideControl(button);
  ControlHandle found = button;
  EXPECT_EQ(FindControl(Point{20, 50}, w, &found), 0);
  EXPECT_EQ(found, nullptr);
}

TEST(Buttons, FindControlAnswersThePartsOfEachKind) {
  WindowPtr w = TestWindow();
  const std::string t = Title("Show");
  const Rect box{10, 10, 26, 120}, radio{30, 10, 46, 120}, bar{10, 200, 210, 216};
  ControlHandle check = NewControl(w, &box, P(t), true, 0, 0, 1, checkBoxProc, 0);
  ControlHandle option = NewControl(w, &radio, P(t), true, 1, 0, 1, radioButProc, 0);
  ControlHandle scroll = NewControl(w, &bar, nullptr, true, 50, 0, 100, scrollBarProc, 0);
  struct Case {
    Point where;
    int16_t part;
    ControlHandle control;
  };
  // The bar is 200 long from 10: arrows at 0..16 and 184..200 of it, the
  // thumb of 16 at 16 + 50% of the 152 it travels, 92..108 (102..118 in
  // the window).
  const Case cases[] = {
      {{15, 20}, inCheckBox, check},     {{35, 100}, inCheckBox, option},
      {{15, 205}, inUpButton, scroll},   {{205, 205}, inDownButton, scroll},
      {{110, 205}, inThumb, scroll},     {{50, 205}, inPageUp, scroll},
      {{150, 205}, inPageDown, scroll},  {{250, 205}, 0, nullptr},
  };
  for (const Case& c : cases) {
    ControlHandle found = nullptr;
    EXPECT_EQ(FindControl(Point{c.where.v, c.where.h}, w, &found), c.part) << c.where.h << "," << c.where.v;
    EXPECT_EQ(found, c.control);
  }
  // The value stays within the range.
  SetControlValue(scroll, 500);
  EXPECT_EQ(GetControlValue(scroll), 100);
  SetControlMaximum(scroll, 40);
  EXPECT_EQ(GetControlValue(scroll), 40);
  SetControlValue(scroll, -3);
  EXPECT_EQ(GetControlValue(scroll), 0);
  DisposeControl(option);
  EXPECT_EQ(w->controlList, scroll);
  EXPECT_EQ(scroll->nextControl, check);
}

// The action procedure of the scroll bar test: one step a call, kept
// within the bar's range.
int gSteps = 0;
void StepBar(ControlHandle c, int16_t part) {
  ++gSteps;
  const int16_t step = part == inUpButton ? -1 : part == inDownButton ? 1 : part == inPageUp ? -10 : 10;
  SetControlValue(c, int16_t(GetControlValue(c) + step));
}

TEST(ScrollBars, AnArrowRepeatsWhileHeldAndStopsAtTheBound) {
  WindowPtr w = TestWindow();
  const Rect bar{10, 200, 210, 216};
  ControlHandle scroll = NewControl(w, &bar, nullptr, true, 5, 0, 100, scrollBarProc, 0);
  SetControlAction(scroll, StepBar);
  struct Case {
    Point at;
    int16_t value;       // before the click
    uint32_t heldTicks;  // before the button comes up
    int16_t part;
    int16_t after;  // -1: one less for every step taken
  };
  const Case cases[] = {
      {{15, 205}, 50, 3, inUpButton, -1},
      {{15, 205}, 5, 20, inUpButton, 0},  // held past the minimum: it stops there
      {{205, 205}, 98, 20, inDownButton, 100},
      // Paging stops once the thumb reaches the mouse, which is then on
      // the thumb, not in the page area it pressed.
      {{150, 205}, 40, 20, 0, 80},
  };
  for (const Case& c : cases) {
    SetControlValue(scroll, c.value);
    gSteps = 0;
    PressAt(Global(Point{c.at.v, c.at.h}));
    uint32_t now = 0;
    bool released = false;
    SetTickSource([&]() {
      if (!released && ++now >= c.heldTicks) {
        released = true;
        ReleaseAt(Global(Point{c.at.v, c.at.h}));
      }
      return now;
    });
    EXPECT_EQ(TrackControl(scroll, Point{c.at.v, c.at.h}, OwnActionProc()), c.part);
    EXPECT_EQ(GetControlValue(scroll), c.after >= 0 ? c.after : c.value - gSteps)
        << "part " << c.part << " held " << c.heldTicks;
    if (c.part == inUpButton || c.part == inDownButton) {
      EXPECT_GE(gSteps, int(c.heldTicks) - 1) << "it kept calling while held, moving or not";
    }
    SetTickSource(nullptr);
  }
  // Without an action procedure the arrow only answers its part.
  SetControlValue(scroll, 50);
  PressAt(Global(Point{15, 205}));
  ReleaseAt(Global(Point{15, 205}));
  EXPECT_EQ(TrackControl(scroll, Point{15, 205}, nullptr), inUpButton);
  EXPECT_EQ(GetControlValue(scroll), 50);
  // The thumb (at 26..42 for 0) follows the mouse: 76 pixels is half of
  // the travel.
  SetControlValue(scroll, 0);
  PressAt(Global(Point{30, 205}));
  ReleaseAt(Global(Point{30 + 76, 205}));
  EXPECT_EQ(TrackControl(scroll, Point{30, 205}, nullptr), inThumb);
  EXPECT_EQ(GetControlValue(scroll), 50);
}

TEST(Popups, APopupAnswersTheChosenItemOrNothing) {
  WindowPtr w = TestWindow();
  MenuHandle menu = NewMenu(300, nullptr);
  const std::string items = Pas("Alpha;Beta;(Gamma;Delta");
  AppendMenu(menu, P(items));
  InsertMenu(menu, hierMenu);
  const std::string t = Title("Kind:");
  const Rect r{50, 10, 70, 200};
  // Title 60 wide; the menu by its id.
  ControlHandle popup = NewControl(w, &r, P(t), true, 0, 300, 60, popupMenuProc + popupUseWFont, 0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(GetControlPopupMenuHandle(popup), menu);
  EXPECT_EQ(GetControlMinimum(popup), 1);
  EXPECT_EQ(GetControlMaximum(popup), 4);
  EXPECT_EQ(GetControlValue(popup), 1);
  // The menu pops up with the current item over the box: item k lies
  // (k - current) items below the box's top.
  const Point box = Global(Point{50, 70});
  struct Case {
    int16_t current;
    int16_t release;  // item released on (0: outside the menu)
    int16_t part, value;
  };
  const Case cases[] = {
      {1, 2, kControlMenuPart, 2},
      {2, 4, kControlMenuPart, 4},
      {4, 3, 0, 4},  // a disabled item chooses nothing
      {4, 0, 0, 4},
  };
  for (const Case& c : cases) {
    SetControlValue(popup, c.current);
    PressAt(box);
    const Point release = c.release ? Point{int16_t(box.v + (c.release - c.current) * kMenuItemHeight + 5),
                                            int16_t(box.h + 10)}
                                    : Point{int16_t(box.v), int16_t(box.h + 400)};
    ReleaseAt(release);
    EXPECT_EQ(TrackControl(popup, Point{60, 100}, nullptr), c.part);
    EXPECT_EQ(GetControlValue(popup), c.value);
  }
  // With no click being tracked nothing is chosen.
  EXPECT_EQ(PopUpMenuSelect(menu, 200, 200, 1), 0);
}

TEST(Popups, TheAddResourceMenuVariationListsResourcesByName) {
  WindowPtr w = TestWindow();
  MenuHandle menu = NewMenu(301, nullptr);
  InsertMenu(menu, hierMenu);
  const OSType type = FourCharCode("tEsT");
  RegisterBuiltInResource(type, 1, "Zeta", {1});
  RegisterBuiltInResource(type, 2, "Eta", {2});
  const Rect r{50, 10, 70, 200};
  ControlHandle popup =
      NewControl(w, &r, nullptr, true, 0, 301, 0, popupMenuProc + popupUseAddResMenu + popupFixedWidth, int32_t(type));
  RemoveBuiltInResource(type, 1);
  RemoveBuiltInResource(type, 2);
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(CountMenuItems(menu), 2);
  Str255 text;
  GetMenuItemText(menu, 1, text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Eta");
  EXPECT_EQ(GetControlMaximum(popup), 2);
}

}  // namespace
