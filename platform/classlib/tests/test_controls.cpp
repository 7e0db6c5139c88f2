// Controls, scrollers, grids, dialog views and trackers driven by injected
// events, on Window Manager windows.
#include "platform/classlib/Controls.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TDialogView.h"
#include "platform/classlib/TGridView.h"
#include "platform/classlib/TScroller.h"
#include "platform/classlib/TTracker.h"
#include "platform/classlib/ViewServer.h"
#include "platform/display/OffscreenDisplay.h"
#include "platform/managers/Dialogs.h"
#include "platform/managers/Menus.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/Time.h"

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

// Hears the control events of its subviews.
class TPanel : public TView {
 public:
  void DoChoice(TView* origin, EventNumber eventNumber) override { heard.push_back({origin, eventNumber}); }
  std::vector<std::pair<TView*, EventNumber>> heard;
};

struct ControlFixture : ::testing::Test {
  TApplication app{FourCharCode("Ampl"), FourCharCode("TEXT")};
  TWindow* window = nullptr;
  TPanel* panel = nullptr;
  void SetUp() override {
    window = new TWindow;
    window->IWindow(nullptr, "Controls", {100, 100, 300, 400});
    panel = new TPanel;
    panel->IView(nullptr, window, kNoIdentifier, {0, 0, 200, 300});
    window->Open();
    app.RunUntilIdle();
  }
  void TearDown() override { window->Free(); }
  // A click at a window point: down there, up at `release` (window points).
  void Click(Point at, Point release) {
    PostEventRecord(Mouse(mouseDown, int16_t(100 + at.h), int16_t(100 + at.v)));
    PostEventRecord(Mouse(mouseUp, int16_t(100 + release.h), int16_t(100 + release.v)));
    app.RunUntilIdle();
  }
};

TEST_F(ControlFixture, AButtonHitsOnlyWhenReleasedInside) {
  auto* button = new TButton;
  button->IControl(nullptr, panel, FourCharCode("OK  "), {10, 10, 30, 90});
  button->SetText("OK");
  Click({20, 50}, {25, 200});  // let go outside
  EXPECT_TRUE(panel->heard.empty());
  EXPECT_FALSE(button->IsHilited());
  Click({20, 50}, {22, 60});
  ASSERT_EQ(panel->heard.size(), 1u);
  EXPECT_EQ(panel->heard[0], (std::pair<TView*, EventNumber>{button, mButtonHit}));
  button->DimState(true, true);
  Click({20, 50}, {22, 60});
  EXPECT_EQ(panel->heard.size(), 1u);
}

TEST_F(ControlFixture, CheckBoxesToggleAndRadiosFormClusters) {
  auto* box = new TCheckBox;
  box->IControl(nullptr, panel, FourCharCode("chk "), {10, 10, 30, 150});
  auto* a = new TRadio;
  a->IControl(nullptr, panel, FourCharCode("radA"), {40, 10, 60, 150});
  auto* b = new TRadio;
  b->IControl(nullptr, panel, FourCharCode("radB"), {60, 10, 80, 150});
  Click({20, 15}, {20, 15});
  EXPECT_EQ(box->GetValue(), 1);
  Click({20, 15}, {20, 15});
  EXPECT_EQ(box->GetValue(), 0);
  Click({50, 15}, {50, 15});
  Click({70, 15}, {70, 15});
  EXPECT_EQ(a->GetValue(), 0);
  EXPECT_EQ(b->GetValue(), 1);
  ASSERT_EQ(panel->heard.size(), 4u);
  EXPECT_EQ(panel->heard[0].second, mCheckBoxHit);
  EXPECT_EQ(panel->heard[3], (std::pair<TView*, EventNumber>{b, mRadioHit}));
}

// A check box or radio button is drawn over what lies below it: on a grey
// panel only its mark is white, and the label's row past the text stays
// grey; a box turned on and off again is white inside once more.
TEST_F(ControlFixture, MarksAreDrawnOverTheBackgroundBelowThem) {
  class TGreyPanel : public TView {
   public:
    void Draw(const VRect& area) override {
      const RGBColor grey{0xC0C0, 0xC0C0, 0xC0C0};
      RGBBackColor(&grey);
      const Rect r = ViewToQDRect(area);
      EraseRect(&r);
    }
  };
  auto* grey = new TGreyPanel;
  grey->IView(nullptr, panel, kNoIdentifier, {0, 0, 200, 300});
  auto* box = new TCheckBox;
  box->IControl(nullptr, grey, FourCharCode("chk "), {10, 10, 30, 200});
  box->SetText("Box");
  auto* radio = new TRadio;
  radio->IControl(nullptr, grey, FourCharCode("rad "), {40, 10, 60, 200});
  radio->SetText("Radio");
  grey->ForceRedraw();
  const auto pixel = [&](int16_t h, int16_t v) {
    window->UpdateNow();
    const PixMap& pm = window->GetGrafPort()->portBits;
    return pm.baseAddr[size_t(v) * size_t(pm.rowWords) + size_t(h)] & 0xFFFFFFu;
  };
  const struct {
    TControl* control;
    int16_t top;
  } cases[] = {{box, 10}, {radio, 40}};
  EXPECT_EQ(pixel(250, 100), 0xC0C0C0u);
  for (const auto& c : cases) {
    const int16_t mid = int16_t(c.top + 10);  // the mark is 12 x 12, centred
    EXPECT_EQ(pixel(190, mid), 0xC0C0C0u) << c.control->GetText();
    EXPECT_EQ(pixel(16, mid - 3), 0xFFFFFFu) << c.control->GetText();
  }
  box->SetValue(1, true);
  EXPECT_EQ(pixel(15, 19), 0u);  // on the cross
  box->SetValue(0, true);
  EXPECT_EQ(pixel(15, 19), 0xFFFFFFu);
}

// Releases the mouse once it has heard `after` events.
class TReleasingPanel : public TPanel {
 public:
  void DoChoice(TView* origin, EventNumber eventNumber) override {
    TPanel::DoChoice(origin, eventNumber);
    if (int(heard.size()) == after) PostEventRecord(Mouse(mouseUp, 0, 0));
  }
  int after = -1;
};

// A scroll bar's arrow steps while held and stops at the bar's bound: the
// scroller it steers follows, a scroller tied to that one follows too.
TEST_F(ControlFixture, AHeldArrowRepeatsAndStopsAtTheBound) {
  auto* scroller = new TScroller;
  scroller->IView(nullptr, panel, kNoIdentifier, {0, 0, 100, 100});
  scroller->fScrollUnit = {10, 10};
  scroller->SetScrollLimits({45, 0}, false);
  auto* header = new TScroller;
  header->IView(nullptr, panel, kNoIdentifier, {100, 0, 120, 100});
  header->SetScrollLimits({100, 0}, false);
  scroller->TieScroller(header, true, false);
  auto* bar = new TScrollBar;
  bar->IControl(nullptr, panel, kNoIdentifier, {0, 100, 100, 116});
  bar->AddScroller(scroller);
  bar->fRepeatTicks = 1;
  EXPECT_EQ(bar->GetMaximum(), 45);
  // The clock moves a tick each time it is read; the button is let go on
  // the 400th reading, long after the bar reached its bound.
  uint32_t now = 1000;
  int readings = 0;
  SetTickSource([&] {
    if (++readings == 400) PostEventRecord(Mouse(mouseUp, 0, 0));
    return now++;
  });
  static_cast<OffscreenDisplay*>(CurrentDisplay())->MoveMouse({100 + 95, 100 + 108});  // on the down arrow
  PostEventRecord(Mouse(mouseDown, 100 + 108, 100 + 95));
  app.RunUntilIdle();
  EXPECT_GE(readings, 400);
  EXPECT_EQ(scroller->GetTranslation().v, 45);
  EXPECT_EQ(header->GetTranslation().v, 45);
  EXPECT_EQ(bar->GetValue(), 45);
  // Steps of 10 and a last one of 5; none at the bound.
  EXPECT_EQ(panel->heard.size(), 5u);

  // The up arrow once: a step back of one unit.
  auto* releasing = new TReleasingPanel;
  releasing->IView(nullptr, window, kNoIdentifier, {120, 200, 200, 216});
  auto* bar2 = new TScrollBar;
  bar2->IControl(nullptr, releasing, kNoIdentifier, {0, 0, 80, 16});
  bar2->AddScroller(scroller);
  releasing->after = 1;
  static_cast<OffscreenDisplay*>(CurrentDisplay())->MoveMouse({100 + 125, 100 + 205});
  PostEventRecord(Mouse(mouseDown, 100 + 205, 100 + 125));
  app.RunUntilIdle();
  EXPECT_EQ(scroller->GetTranslation().v, 35);
  EXPECT_EQ(bar->GetValue(), 35);
}

TEST_F(ControlFixture, PopupsAnswerTheChosenItemOrNothing) {
  auto* popup = new TPopup;
  popup->IControl(nullptr, panel, FourCharCode("FILE"), {10, 10, 30, 150});
  popup->SetItems({"One", "Two", "Three"}, false);
  EXPECT_EQ(popup->GetCurrentItem(), 1);
  int16_t answer = 3;
  std::vector<std::string> offered;
  SetPopupChooser([&](const std::vector<std::string>& items, int16_t current, Point) {
    offered = items;
    EXPECT_EQ(current, popup->GetCurrentItem());
    return answer;
  });
  Click({20, 20}, {20, 20});
  EXPECT_EQ(offered.size(), 3u);
  EXPECT_EQ(popup->GetCurrentItem(), 3);
  ASSERT_EQ(panel->heard.size(), 1u);
  EXPECT_EQ(panel->heard[0], (std::pair<TView*, EventNumber>{popup, mPopupHit}));
  answer = 0;  // nothing chosen: nothing changes
  Click({20, 20}, {20, 20});
  answer = 3;  // the current item again: no hit
  Click({20, 20}, {20, 20});
  EXPECT_EQ(panel->heard.size(), 1u);
  EXPECT_EQ(popup->GetCurrentItem(), 3);
}

// Without a test's chooser a pop-up asks the drawn pop-up menu that the
// application installs: the menu opens with the current item over the
// pop-up, and the item the button is let go on is chosen.
TEST_F(ControlFixture, APopupChoosesFromTheDrawnMenuTheApplicationInstalls) {
  auto* popup = new TPopup;
  popup->IControl(nullptr, panel, FourCharCode("FILE"), {10, 10, 30, 150});
  popup->SetItems({"One", "T(w);o", "Three"}, false);
  struct Case {
    int16_t current;
    int16_t releaseOn;  // the item row let go on; 0: beside the menu
    int16_t chosen;
  };
  const Case cases[] = {
      {1, 3, 3},  // rows below the current item
      {3, 2, 2},  // the menu opened higher: item 2 lies over the pop-up
      {2, 0, 2},  // let go beside the menu: nothing changes
      {2, 2, 2},  // the current item again
  };
  for (const Case& c : cases) {
    popup->SetCurrentItem(c.current, false);
    // The pop-up's top-left on the screen is (110, 110); item k's row
    // starts (k - current) rows below it.
    const int16_t v = int16_t(110 + (c.releaseOn - c.current) * kMenuItemHeight + 5);
    const int16_t h = c.releaseOn ? 120 : 600;
    PostEventRecord(Mouse(mouseDown, 120, 120));
    PostEventRecord(Mouse(mouseUp, h, v));
    app.RunUntilIdle();
    EXPECT_EQ(popup->GetCurrentItem(), c.chosen) << c.current << " -> " << c.releaseOn;
  }
  // Only the two changes hit.
  EXPECT_EQ(panel->heard.size(), 2u);
}

TEST(Scroller, RevealScrollsAsLittleAsShowsTheRectangle) {
  auto* window = new TWindow;
  window->IWindow(nullptr, "S", {0, 0, 100, 100});
  auto* scroller = new TScroller;
  scroller->IView(nullptr, window, kNoIdentifier, {0, 0, 100, 100});
  scroller->SetScrollLimits({1000, 1000}, false);
  auto* page = new TView;
  page->IView(nullptr, scroller, kNoIdentifier, {0, 0, 1100, 1100});
  struct Case {
    VRect reveal;
    Point minToSee;  // v, h
    VPoint expected;
  };
  const Case cases[] = {
      {{300, 0, 320, 10}, {0, 0}, {220, 0}},      // below: its bottom comes to the bottom edge
      {{250, 0, 260, 10}, {0, 0}, {220, 0}},      // already shown: nothing moves
      {{50, 0, 60, 10}, {0, 0}, {50, 0}},         // above: its top to the top edge
      {{500, 0, 800, 10}, {0, 0}, {500, 0}},      // taller than the view: its top shows
      {{500, 400, 510, 700}, {0, 100}, {500, 400}},  // at least 100 of a wide one
      {{2000, 0, 2010, 10}, {0, 0}, {1000, 0}},   // past the limit: stops there
  };
  for (const Case& c : cases) {
    page->RevealRect(c.reveal, c.minToSee, false);
    EXPECT_EQ(scroller->GetTranslation(), c.expected) << c.reveal.top << "," << c.reveal.left;
  }
  window->Free();
}

// Counts the cells it is asked for.
class TCountingGrid : public TTextGridView {
 public:
  void GetCellText(GridCell cell, std::string& text) override {
    asked.push_back(cell);
    text = std::to_string(cell.v) + ":" + std::to_string(cell.h);
  }
  std::vector<GridCell> asked;
};

TEST(GridView, CellsWidthsSelectionAndDrawingOnlyWhatMeetsTheArea) {
  auto* window = new TWindow;
  window->IWindow(nullptr, "G", {0, 0, 200, 300});
  window->Show(true, false);
  auto* grid = new TCountingGrid;
  grid->IView(nullptr, window, kNoIdentifier, {10, 10, 10, 10});
  grid->InsRowLast(10, 14);
  grid->InsColLast(3, 50);
  grid->SetColWidth(2, 1, 70);
  EXPECT_EQ(grid->GetFrame(), (Rect{10, 10, 150, 180}));
  EXPECT_EQ(grid->GetCellRect({3, 2}), (VRect{28, 50, 42, 120}));
  GridCell cell;
  ASSERT_TRUE(grid->IdentifyPoint({29, 120}, &cell));
  EXPECT_EQ(cell, (GridCell{3, 3}));
  EXPECT_FALSE(grid->IdentifyPoint({140, 5}, &cell));

  grid->SelectCell({2, 1}, false, false, true);
  grid->SelectCell({4, 1}, true, false, true);  // single selection: the first goes
  EXPECT_FALSE(grid->IsCellSelected({2, 1}));
  EXPECT_EQ(grid->FirstSelectedCell(), (GridCell{4, 1}));
  grid->fSingleSelection = false;
  grid->SelectCell({2, 1}, true, false, true);
  EXPECT_EQ(grid->FirstSelectedCell(), (GridCell{2, 1}));
  grid->DelRowFirst(1);  // the selection moves up with its rows
  EXPECT_TRUE(grid->IsCellSelected({1, 1}));
  EXPECT_TRUE(grid->IsCellSelected({3, 1}));

  window->UpdateNow();
  EXPECT_EQ(grid->asked.size(), 27u);
  grid->asked.clear();
  grid->InvalidateRect(grid->GetCellRect({5, 2}));
  window->UpdateNow();
  ASSERT_EQ(grid->asked.size(), 1u);
  EXPECT_EQ(grid->asked[0], (GridCell{5, 2}));
  window->Free();
}

// Dialog views come from a view description by class name and run modally
// on the events queued for them.
struct DialogFixture : ::testing::Test {
  TApplication app{FourCharCode("Ampl"), FourCharCode("TEXT")};
  TWindow* window = nullptr;
  TDialogView* dialog = nullptr;
  void SetUp() override {
    RegisterBuiltInResource(kViewResourceType, 900, "",
                            MakeViewResource({{0, "TWindow", kNoIdentifier, {50, 50, 150, 250}, false, "Ask"},
                                              {1, "TDialogView", FourCharCode("dlog"), {0, 0, 100, 200}, true, ""},
                                              {2, "TButton", kOKItem, {60, 120, 80, 180}, true, "OK"},
                                              {2, "TButton", kCancelItem, {60, 20, 80, 80}, true, "Cancel"}}));
    window = static_cast<TWindow*>(DoCreateViews(nullptr, nullptr, 900));
    dialog = dynamic_cast<TDialogView*>(window->FindSubView(FourCharCode("dlog")));
    ASSERT_NE(dialog, nullptr);
  }
  void TearDown() override {
    window->Free();
    RemoveBuiltInResource(kViewResourceType, 900);
  }
};

TEST_F(DialogFixture, AnEmptyQueueAnswersCancelAndQueuedEventsAnswerTheirItem) {
  EXPECT_EQ(dialog->PoseModally(), kCancelItem);
  EXPECT_FALSE(window->IsShown());

  PostEventRecord(Mouse(mouseDown, 50 + 150, 50 + 70));  // on OK
  PostEventRecord(Mouse(mouseUp, 50 + 150, 50 + 70));
  EXPECT_EQ(dialog->PoseModally(), kOKItem);
  EXPECT_FALSE(window->IsShown());

  EventRecord key;
  key.what = keyDown;
  key.message = 13;  // Return: the default item
  PostEventRecord(key);
  EXPECT_EQ(dialog->PoseModally(), kOKItem);
  key.message = 27;  // Escape: the cancel item
  PostEventRecord(key);
  EXPECT_EQ(dialog->PoseModally(), kCancelItem);

  ScriptModalDialog([](TWindow&) { return kOKItem; });
  EXPECT_EQ(dialog->PoseModally(), kOKItem);
}

// Paints itself blue.
class TBluePanel : public TPanel {
 public:
  void Draw(const VRect&) override {
    const RGBColor blue{0, 0, 0xFFFF};
    RGBForeColor(&blue);
    Rect r = ViewToQDRect(GetExtent());
    PaintRect(&r);
  }
};

// Looks at the screen as presented when it is clicked.
class TScreenProbe : public TView {
 public:
  void DoMouseCommand(const VPoint&, const EventRecord&) override {
    const PixelSurface& shown = static_cast<OffscreenDisplay*>(CurrentDisplay())->Shown();
    for (const Point& p : probes) seen.push_back(shown.Row(p.v)[p.h]);
  }
  std::vector<Point> probes;  // global
  std::vector<uint32_t> seen;
};

// With a person at the display the dialog is a Dialog Manager dialog,
// drawn in front of the document windows, and waits for its answer: its
// views take its clicks and keys, a click elsewhere beeps and reaches
// nobody.
TEST_F(DialogFixture, WithAPersonAtTheDisplayTheDialogIsDrawnAndWaits) {
  static_cast<OffscreenDisplay*>(CurrentDisplay())->SetInteractive(true);
  auto* document = new TWindow;
  document->IWindow(nullptr, "Behind", {40, 40, 300, 400});
  auto* behind = new TBluePanel;
  behind->IView(nullptr, document, kNoIdentifier, {0, 0, 260, 360});
  auto* button = new TButton;
  button->IControl(nullptr, behind, FourCharCode("bhnd"), {200, 200, 220, 260});
  document->Open();
  app.RunUntilIdle();
  auto* probe = new TScreenProbe;
  probe->IView(nullptr, dialog, kNoIdentifier, {0, 0, 20, 20});
  // The OK button's top-left corner, a point inside the dialog over the
  // document window's contents, and one of those contents beside it.
  probe->probes = {{110, 170}, {140, 100}, {200, 300}};
  ClearRecordedAlerts();

  PostEventRecord(Mouse(mouseDown, 50 + 5, 50 + 5));  // on the probe
  PostEventRecord(Mouse(mouseUp, 50 + 5, 50 + 5));
  PostEventRecord(Mouse(mouseDown, 40 + 210, 40 + 210));  // on the button behind
  PostEventRecord(Mouse(mouseUp, 40 + 210, 40 + 210));
  EventRecord key;
  key.what = keyDown;
  key.message = 13;  // Return: the default item
  PostEventRecord(key);
  EXPECT_EQ(PoseModally(window), kOKItem);

  EXPECT_TRUE(window->IsModalDialog());
  EXPECT_NE(GetDialogFromWindow(window->PeekWindowRecord()), nullptr);
  EXPECT_FALSE(window->IsShown());
  ASSERT_EQ(probe->seen.size(), 3u);
  EXPECT_EQ(probe->seen[0], 0x000000u);
  EXPECT_NE(probe->seen[1], 0x0000FFu);
  const PixMap& pm = window->GetGrafPort()->portBits;
  EXPECT_EQ(probe->seen[1], pm.baseAddr[size_t(140 - 50) * size_t(pm.rowWords) + size_t(100 - 50)]);
  EXPECT_EQ(probe->seen[2], 0x0000FFu);
  EXPECT_TRUE(behind->heard.empty());
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].kind, RecordedAlert::kBeep);
  ASSERT_FALSE(GetRecordedDialogs().empty());
  EXPECT_EQ(GetRecordedDialogs().back().answer, kOKItem);
  EXPECT_FALSE(GetRecordedDialogs().back().scripted);

  // A click on the cancel button answers it; a scripted answer is still
  // the script's, without a run.
  PostEventRecord(Mouse(mouseDown, 50 + 50, 50 + 70));
  PostEventRecord(Mouse(mouseUp, 50 + 50, 50 + 70));
  EXPECT_EQ(dialog->PoseModally(), kCancelItem);
  ScriptModalDialog([](TWindow&) { return kOKItem; });
  EXPECT_EQ(PoseModally(window), kOKItem);
  EXPECT_TRUE(GetRecordedDialogs().back().scripted);
  document->Free();
}

// A window with no dialog view posed to a person ends on Return (OK) or
// Escape and command-period (cancel); other keys reach its target.
TEST(DrawnDialog, AWindowWithoutADialogViewEndsOnReturnOrEscape) {
  TApplication app{FourCharCode("Ampl"), FourCharCode("TEXT")};
  static_cast<OffscreenDisplay*>(CurrentDisplay())->SetInteractive(true);
  auto* window = new TWindow;
  window->IWindow(nullptr, "Plain", {60, 60, 160, 260});
  struct Case {
    char key;
    int16_t modifiers;
    IDType answer;
  };
  const Case cases[] = {{13, 0, kOKItem}, {3, 0, kOKItem}, {27, 0, kCancelItem}, {'.', cmdKey, kCancelItem}};
  for (const Case& c : cases) {
    EventRecord other;
    other.what = keyDown;
    other.message = 'a';
    PostEventRecord(other);
    EventRecord key;
    key.what = keyDown;
    key.message = uint8_t(c.key);
    key.modifiers = uint16_t(c.modifiers);
    PostEventRecord(key);
    EXPECT_EQ(PoseModally(window), c.answer) << int(c.key);
    EXPECT_FALSE(EventAvail(EventMaskOf(keyDown), nullptr));  // both keys taken
  }
  window->Free();
}

// Records the phases of a click.
class TPhaseTracker : public TTracker {
 public:
  TTracker* TrackMouse(TrackPhase phase, VPoint&, VPoint&, VPoint& next, bool) override {
    phases->push_back({phase, next});
    if (phase == trackContinue && ++continues == 2) PostEventRecord(Mouse(mouseUp, 100 + 40, 100 + 30));
    return cancel && phase == trackEnd ? nullptr : this;
  }
  void DoIt() override { *done = true; }
  std::vector<std::pair<TrackPhase, VPoint>>* phases = nullptr;
  bool* done = nullptr;
  bool cancel = false;
  int continues = 0;
};

class TTrackingView : public TView {
 public:
  void DoMouseCommand(const VPoint& where, const EventRecord&) override {
    auto* tracker = new TPhaseTracker;
    tracker->ITracker(1000, this, false, false, nullptr, this, nullptr, where);
    tracker->phases = &phases;
    tracker->done = &done;
    tracker->cancel = cancel;
    TrackFrom(tracker);
  }
  std::vector<std::pair<TrackPhase, VPoint>> phases;
  bool done = false;
  bool cancel = false;
};

TEST_F(ControlFixture, TrackersSeeBeginContinueEndAndRunUnlessCancelled) {
  auto* view = new TTrackingView;
  view->IView(nullptr, panel, kNoIdentifier, {10, 10, 90, 90});
  PostEventRecord(Mouse(mouseDown, 100 + 20, 100 + 20));
  app.RunUntilIdle();
  ASSERT_EQ(view->phases.size(), 4u);
  EXPECT_EQ(view->phases[0], (std::pair<TrackPhase, VPoint>{trackBegin, {10, 10}}));
  EXPECT_EQ(view->phases[1].first, trackContinue);
  EXPECT_EQ(view->phases[3], (std::pair<TrackPhase, VPoint>{trackEnd, {20, 30}}));
  EXPECT_TRUE(view->done);

  view->phases.clear();
  view->done = false;
  view->cancel = true;
  PostEventRecord(Mouse(mouseDown, 100 + 20, 100 + 20));
  app.RunUntilIdle();
  EXPECT_EQ(view->phases.back().first, trackEnd);
  EXPECT_FALSE(view->done);
}

}  // namespace
