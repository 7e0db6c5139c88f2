// The kit's controls on Window Manager windows: icon and picture buttons in
// their three modes (a release outside changes nothing and sends nothing),
// the picture marked while hilited and dimmed, the pop-up whose Toolbox
// control stays out of the window's list, the resizable frame, the
// scroll bar that steps only while it can, and the kit's registrations.
#include "converter/notebook/EntryFields.h"
#include "converter/notebook/IconButtons.h"
#include "converter/notebook/MouserScrollBar.h"
#include "converter/notebook/NamedControls.h"
#include "converter/notebook/ToolboxPopup.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TScroller.h"
#include "platform/classlib/base/Failure.h"
#include "platform/quickdraw/Devices.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

EventRecord Mouse(int16_t what, int16_t h, int16_t v) {
  EventRecord e;
  e.what = what;
  e.where = {v, h};
  return e;
}

class TPanel : public TView {
 public:
  void DoChoice(TView* origin, EventNumber eventNumber) override { heard.push_back({origin, eventNumber}); }
  std::vector<std::pair<TView*, EventNumber>> heard;
};

// A one-member icon family ('ics#', 16 x 16: image then mask) made here.
void MakeIconFamily(int16_t id) {
  std::vector<uint8_t> bytes(64, 0);
  for (int i = 0; i < 32; ++i) bytes[size_t(i)] = 0xAA;   // image: stripes
  for (int i = 32; i < 64; ++i) bytes[size_t(i)] = 0xFF;  // mask: all
  RegisterBuiltInResource(FourCharCode("ics#"), id, "", bytes);
}

struct KitControls : ::testing::Test {
  TApplication app{FourCharCode("PCR "), FourCharCode("PCR ")};
  TWindow* window = nullptr;
  TPanel* panel = nullptr;
  void SetUp() override {
    window = new TWindow;
    window->IWindow(nullptr, "Kit", {100, 100, 300, 400});
    panel = new TPanel;
    panel->IView(nullptr, window, kNoIdentifier, {0, 0, 200, 300});
    window->Open();
    app.RunUntilIdle();
  }
  void TearDown() override { window->Free(); }
  void Click(Point at, Point release) {
    PostEventRecord(Mouse(mouseDown, int16_t(100 + at.h), int16_t(100 + at.v)));
    PostEventRecord(Mouse(mouseUp, int16_t(100 + release.h), int16_t(100 + release.v)));
    app.RunUntilIdle();
  }
};

TEST_F(KitControls, IconButtonModes) {
  MakeIconFamily(300);
  const struct {
    ButtonMode mode;
    bool initial;
    bool afterInside;  // the state after a click released inside
  } cases[] = {
      {kPushButtonMode, false, false}, {kToggleButtonMode, false, true}, {kToggleButtonMode, true, false},
      {kLatchButtonMode, false, true}, {kLatchButtonMode, true, true},
  };
  for (const auto& c : cases) {
    auto* button = new T3DIconButton;
    button->I3DIconButton(panel, FourCharCode("icon"), {10, 10, 50, 50}, 300, 16, c.mode, c.initial);
    EXPECT_EQ(button->GetSelector(), kSelectorAllSmallData);
    EXPECT_EQ(button->GetEventNumber(), mIconButtonHit);
    EXPECT_NE(button->GetFaceAdorner(), nullptr);
    EXPECT_EQ(button->GetIconRect(), (VRect{12, 12, 28, 28}));
    panel->heard.clear();
    Click({30, 30}, {30, 250});  // released outside
    EXPECT_EQ(button->IsOn(), c.initial) << c.mode;
    EXPECT_TRUE(panel->heard.empty()) << c.mode;
    Click({30, 30}, {35, 35});
    EXPECT_EQ(button->IsOn(), c.afterInside) << c.mode << " " << c.initial;
    ASSERT_EQ(panel->heard.size(), 1u);
    EXPECT_EQ(panel->heard[0].second, mIconButtonHit);
    button->Free();
  }
}

TEST_F(KitControls, IconSuiteSelectorsAndIdMinusOne) {
  MakeIconFamily(301);
  for (auto [size, selector] : {std::pair{12, 0xFF0000u}, std::pair{16, 0xFF00u}, std::pair{32, 0xFFu}})
    EXPECT_EQ(SelectorForIconSize(int16_t(size)), selector);
  auto* suite = new TIconSuite;
  suite->IIconSuite(panel, FourCharCode("suit"), {10, 10, 50, 50}, 301, 0, kSelectorAllAvailableData);
  EXPECT_EQ(suite->GetEventNumber(), mIconSuiteHit);
  IconSuiteRef held = suite->GetSuite();
  ASSERT_NE(held, nullptr);
  suite->SetIconSuite(-1, kSelectorAllAvailableData, true);  // nothing
  EXPECT_EQ(suite->GetSuite(), held);
  EXPECT_EQ(suite->GetResourceID(), 301);
  // A family that does not exist fails and keeps the present one.
  EXPECT_THROW(suite->SetIconSuite(999, kSelectorAllAvailableData, false), Failure);
  EXPECT_EQ(suite->GetSuite(), held);
  EXPECT_EQ(suite->GetResourceID(), 301);
  suite->Free();
}

TEST_F(KitControls, PopupControlStaysOutOfTheWindowList) {
  const struct {
    bool fixed, resources;
    int16_t procID;
  } cases[] = {{false, false, 1016}, {true, false, 1017}, {false, true, 1020}, {true, true, 1021}};
  for (const auto& c : cases) {
    auto* popup = new TKTWPopup;
    popup->IControl(nullptr, panel, FourCharCode("pop "), {10, 10, 30, 120});
    popup->fFixedWidth = c.fixed;
    popup->fAddResourceMenu = c.resources;
    EXPECT_EQ(popup->GetProcID(), c.procID);
    popup->CreateToolboxControl();
    ControlHandle control = popup->GetToolboxControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(ControlProcID(control), c.procID);
    EXPECT_FALSE(InControlList(window->GetWindowRecord(), control));
    popup->Free();
  }
}

TEST_F(KitControls, ResizeableFrameFollowsItsSuperview) {
  auto* frame = new TResizeableFrameView;
  frame->IView(nullptr, panel, FourCharCode("frm "), {10, 10, 100, 200});
  frame->SetSizeDeterminers(kSizeRelSuperView, kSizeRelSuperView);
  auto* fixed = new TResizeableFrameView;
  fixed->IView(nullptr, panel, FourCharCode("fix "), {10, 210, 50, 290});
  window->UpdateNow();
  // The panel grows by 10 both ways: its subviews hear of it (Resize).
  panel->SetFrame(Rect{0, 0, 210, 310}, false);
  EXPECT_EQ(frame->GetFrame(), (Rect{10, 10, 110, 210}));
  EXPECT_EQ(fixed->GetFrame(), (Rect{10, 210, 50, 290}));
  // The old frame's last row and column wait to be drawn again.
  RgnHandle waiting = window->GetUpdateRegion();
  ASSERT_NE(waiting, nullptr);
  EXPECT_TRUE(PtInRgn(Point{99, 50}, waiting));
  EXPECT_TRUE(PtInRgn(Point{50, 199}, waiting));
}

// Draws its extent and counts its draws.
class TCounting : public TView {
 public:
  void Draw(const VRect&) override { ++draws; }
  int draws = 0;
};

TEST_F(KitControls, ScrollBarStepsOnlyWhileItCanAndUpdatesEachTime) {
  auto* bar = new TMouserScrollBar;
  bar->IControl(nullptr, panel, FourCharCode("sbar"), {0, 280, 200, 296});
  bar->SetMaximum(10, false);
  auto* box = new TCounting;
  box->IView(nullptr, panel, kNoIdentifier, {10, 10, 20, 20});
  const struct {
    int32_t value;
    int16_t part;
    int32_t after;
  } cases[] = {{0, inUpButton, 0},     {0, inPageUp, 0},    {3, inUpButton, 2},   {10, inDownButton, 10},
               {10, inPageDown, 10},   {9, inDownButton, 10}, {0, kNoPart, 0}};
  for (const auto& c : cases) {
    bar->SetValue(c.value, false);
    box->ForceRedraw();
    const int before = box->draws;
    bar->ActionStep(c.part);
    EXPECT_EQ(bar->GetValue(), c.after) << c.part << " at " << c.value;
    // The window was updated at once, step or not.
    if (c.part != kNoPart) {
      EXPECT_EQ(box->draws, before + 1) << c.part << " at " << c.value;
    }
  }
  // Within 10 pixels to either side still counts, wherever along the bar.
  for (auto [h, on] : {std::pair{-10, true}, std::pair{-11, false}, std::pair{26, true}, std::pair{27, false}})
    for (int32_t v : {-500, 50, 900}) EXPECT_EQ(bar->StillOnBar(VPoint{v, h}), on) << h << "," << v;
}

TEST(DateText, ShowsAndReadsShortDates) {
  TDateStaticText date;
  const uint32_t seconds = ParseShortDate("1/2/98");
  date.SetDate(seconds, false);
  EXPECT_EQ(date.GetText(), "1/2/98");
  EXPECT_EQ(date.GetDate(), seconds);
  EXPECT_EQ(date.Validate(), kValid);
  for (const char* text : {"", "13/2/98", "soon"}) {
    date.SetText(text, false);
    EXPECT_EQ(date.Validate(), kNotADate) << text;
  }
  TValidatingView page;
  EXPECT_EQ(page.ValidateField(&date), kValid);
}

TEST(KitRegistration, TwentySixClassesInOrder) {
  const std::vector<std::string> order = {
      "TGrayBackgroundAdorner", "TGrayRgnBackgroundAdorner", "TWhiteBackgroundAdorner", "T3DGrayBackgroundAdorner",
      "T3DFrameAdorner",        "T3DLineTopAdorner",         "T3DLineBottomAdorner",    "T3DLineRightAdorner",
      "T3DLineLeftAdorner",     "TCellEmbossedAdorner",      "T3DCheckBox",             "T3DRadio",
      "T3DButton",              "T3DIconAdorner",            "TIconSuite",              "T3DIconButton",
      "T3DPictButton",          "T3DEditText",               "T3DNumberText",           "T3DPopup",
      "T3DCluster",             "T3DStaticText",             "T3DSmallIcon",            "TKTWPopup",
      "TResizeableFrameView",   "TNotebookAdorner"};
  // The program's start-up registers them (the start-up tests make each by
  // its name after the real start-up).
  EXPECT_EQ(ThreeDControlClassOrder(), order);
}

}  // namespace
