#include "platform/classlib/Dialogs.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/TDocument.h"
#include "platform/classlib/TView.h"
#include "platform/classlib/ViewServer.h"
#include "platform/display/OffscreenDisplay.h"
#include "platform/managers/Screen.h"
#include "platform/managers/Windows.h"
#include "platform/quickdraw/Devices.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/Threads.h"
#include "platform/toolbox/Time.h"
#include "platform/toolbox/tests/PersonAtDisplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A clock the test moves by hand.
struct FakeClock {
  uint32_t now = 1000;
  FakeClock() { SetTickSource([this] { return now; }); }
  ~FakeClock() { SetTickSource({}); }
};

struct AppFixture : ::testing::Test {
  FakeClock clock;
  TApplication app{FourCharCode("Ampl"), FourCharCode("TEXT")};
  AppFixture() {
    ClearRecordedAlerts();
    ClearScriptedAlertAnswers();
    FlushEvents(everyEvent);
  }
  ~AppFixture() override {
    while (app.GetDocumentCount() > 0) delete app.DocumentAt(1);
  }
  // An offscreen display with a person at it, which the loop presents to,
  // installed on the fixture's clock.
  OffscreenDisplay* UseWatchedDisplay() {
    struct WatchedDisplay : OffscreenDisplay {
      bool Interactive() const override { return true; }
    };
    InstallDisplay(std::make_unique<WatchedDisplay>());
    SetTickSource([this] { return clock.now; });
    return dynamic_cast<OffscreenDisplay*>(CurrentDisplay());
  }
};

// Appends its number to a log when done; takes it off when undone.
class TLogCommand : public TCommand {
 public:
  TLogCommand(std::vector<int>& log, int n) : fLog(log), fN(n) {}
  void DoIt() override { fLog.push_back(fN); }
  void UndoIt() override { fLog.push_back(-fN); }
  std::vector<int>& fLog;
  int fN;
};

TEST_F(AppFixture, PostedCommandsRunInOrderAndUndoRedoMovesTheChangeCount) {
  auto* doc = new TDocument;
  std::vector<int> log;
  auto* a = new TLogCommand(log, 1);
  a->ICommand(1000, doc, true, true);
  auto* b = new TLogCommand(log, 2);
  b->ICommand(1001, doc, false, false);
  app.PostCommand(a);
  app.PostCommand(b);
  EXPECT_EQ(app.GetPendingCommandCount(), 2);
  app.RunUntilIdle();
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
  EXPECT_EQ(app.GetLastCommand(), a);  // b cannot be undone and was freed
  EXPECT_EQ(doc->GetChangeCount(), 1);

  EXPECT_TRUE(app.HandleMenuCommand(cUndo));
  EXPECT_EQ(doc->GetChangeCount(), 0);
  app.SetupTheMenus();
  EXPECT_EQ(app.GetMenuBar().GetCmdName(cUndo), "");  // no Edit menu in this bar
  EXPECT_TRUE(app.HandleMenuCommand(cUndo));          // redo
  EXPECT_EQ(log, (std::vector<int>{1, 2, -1, 1}));
  EXPECT_EQ(doc->GetChangeCount(), 1);

  // Closing the document commits its last command.
  delete doc;
  EXPECT_EQ(app.GetLastCommand(), nullptr);
}

TEST_F(AppFixture, AFailingCommandIsReportedAndTheQueueGoesOn) {
  struct TFailing : TCommand {
    void DoIt() override { RaiseFailure(-36, 0x00820001); }
  };
  std::vector<int> log;
  auto* bad = new TFailing;
  bad->ICommand(1, &app, false, false);
  auto* good = new TLogCommand(log, 7);
  good->ICommand(2, &app, false, false);
  app.PostCommand(bad);
  app.PostCommand(good);
  app.RunUntilIdle();
  EXPECT_EQ(log, std::vector<int>{7});
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, kErrorAlertID);
  EXPECT_EQ(GetRecordedAlerts()[0].params[0], "-36");
}

// Counts its idle steps.
struct TIdler : TEventHandler {
  int steps = 0;
  bool DoIdle(IdlePhase) override {
    ++steps;
    return false;
  }
};

TEST_F(AppFixture, IdleStepsFollowTheClock) {
  TIdler every30;
  every30.SetIdleFreq(30);
  TIdler everyTick;
  everyTick.SetIdleFreq(1);
  app.RunUntilIdle();
  EXPECT_EQ(every30.steps, 1);
  EXPECT_EQ(everyTick.steps, 1);
  app.RunUntilIdle();  // the clock has not moved
  EXPECT_EQ(everyTick.steps, 1);
  clock.now += 29;
  app.RunUntilIdle();
  EXPECT_EQ(every30.steps, 1);
  EXPECT_EQ(everyTick.steps, 2);
  clock.now += 1;
  app.RunUntilIdle();
  EXPECT_EQ(every30.steps, 2);
  every30.SetIdleFreq(kMaxIdleTime);
  clock.now += 100;
  app.RunUntilIdle();
  EXPECT_EQ(every30.steps, 2);
  EXPECT_EQ(everyTick.steps, 4);
}

// Ten seconds idle with a document open, in the loop's own rhythm (a pass,
// then the wait it asks for) on the test's clock: a 30-tick poll and two
// 10-tick idlers (a notebook's, a caret's) that started on other ticks.
// Steps due within a few ticks of each other share a wake-up, and every
// idler keeps its frequency.
TEST_F(AppFixture, IdleStepsDueCloseTogetherShareOneWakeUpAtTheirOwnFrequencies) {
  TIdler poll, notebook, caret;
  poll.SetIdleFreq(30);
  app.RunUntilIdle();
  clock.now += 3;
  notebook.SetIdleFreq(10);
  app.RunUntilIdle();
  clock.now += 4;
  caret.SetIdleFreq(10);
  app.RunUntilIdle();
  const int polls = poll.steps, notebooks = notebook.steps, carets = caret.steps;
  const uint32_t start = clock.now;
  int wakeUps = 0;
  for (int pass = 0; pass < 100000 && clock.now - start < 600; ++pass) {
    if (app.RunOnce()) continue;
    const uint32_t ticks = app.TicksToWait(clock.now);
    ASSERT_NE(ticks, kWaitWithoutEnd);
    if (ticks == 0) continue;
    ++wakeUps;
    clock.now += ticks;
  }
  std::printf("[  FIGURE  ] %d wake-ups in 600 ticks\n", wakeUps);
  EXPECT_LE(wakeUps, 61);
  EXPECT_NEAR(poll.steps - polls, 20, 1);
  EXPECT_NEAR(notebook.steps - notebooks, 60, 2);
  EXPECT_NEAR(caret.steps - carets, 60, 2);
}

// Paints a window's whole content in one colour.
void PaintWindow(WindowPtr window, RGBColor color) {
  GrafPtr saved;
  GetPort(&saved);
  SetPort(window);
  RGBForeColor(&color);
  PaintRect(&window->portRect);
  SetPort(saved);
}

// Posts a command that paints the window red.
void PostRedPaint(TApplication& app, WindowPtr window) {
  struct TPaint : TCommand {
    WindowPtr window;
    void DoIt() override { PaintWindow(window, {0xFFFF, 0, 0}); }
  };
  auto* paint = new TPaint;
  paint->ICommand(1, &app, false, false);
  paint->window = window;
  app.PostCommand(paint);
}

TEST_F(AppFixture, WhatThePassesDrewIsPresentedOnceTheQueueRunsDry) {
  // The offscreen display, nobody at it, is never presented by the loop.
  app.RunUntilIdle();
  ASSERT_EQ(dynamic_cast<OffscreenDisplay*>(CurrentDisplay())->PresentCount(), 0);
  // With a person at it, it is.
  OffscreenDisplay* display = UseWatchedDisplay();
  ASSERT_NE(display, nullptr);
  auto shownAt = [&](int h, int v) { return display->Shown().Row(v)[h]; };
  constexpr uint32_t kDesktop = 0x008080, kRed = 0xFF0000, kBlue = 0x0000FF;

  // The first pass shows the desktop and the menu bar; a pass that does
  // nothing presents nothing again.
  app.RunUntilIdle();
  EXPECT_EQ(display->PresentCount(), 1);
  EXPECT_EQ(shownAt(150, 300), kDesktop);
  app.RunUntilIdle();
  EXPECT_EQ(display->PresentCount(), 1);

  // What a command draws reaches the display within the same run.
  const Rect bounds{200, 100, 400, 300};
  WindowPtr window = NewCWindow(nullptr, &bounds, nullptr, true, plainDBox, InFront(), false, 0);
  PostRedPaint(app, window);
  app.RunUntilIdle();
  EXPECT_EQ(display->PresentCount(), 2);
  EXPECT_EQ(shownAt(150, 300), kRed);

  // What idle steps alone draw waits for kIdlePresentTicks.
  struct TIdlePainter : TEventHandler {
    WindowPtr window;
    bool DoIdle(IdlePhase) override {
      PaintWindow(window, {0, 0, 0xFFFF});
      return false;
    }
  } painter;
  painter.window = window;
  painter.SetIdleFreq(1);
  app.RunUntilIdle();
  EXPECT_EQ(display->PresentCount(), 2);
  EXPECT_EQ(shownAt(150, 300), kRed);
  clock.now += TApplication::kIdlePresentTicks;
  app.RunUntilIdle();
  EXPECT_EQ(display->PresentCount(), 3);
  EXPECT_EQ(shownAt(150, 300), kBlue);
  DisposeWindow(window);
}

// While a cooperative thread runs (a search, whose turn can last long on a
// loaded machine), the program's own work comes before each of its turns,
// in a program whose next-event call yields when no event waits (as the
// designs' program does): what a command or an event drew is presented
// before the thread gets the processor, and a key that came during a
// pass's drawing or idle time (read from the display as it presents) is
// taken first.
TEST_F(AppFixture, AThreadsTurnComesAfterWhatWasDrawnIsShownAndTheInputThatCameIsTaken) {
  struct TYieldingApplication : TApplication {
    using TApplication::TApplication;
    bool GetNextEvent(EventMask mask, EventRecord& event) override {
      const bool got = TApplication::GetNextEvent(mask, event);
      if (!got) YieldToAnyThread();
      return got;
    }
  } program{FourCharCode("Ampl"), FourCharCode("TEXT")};
  OffscreenDisplay* display = UseWatchedDisplay();
  ASSERT_NE(display, nullptr);
  const Rect bounds{200, 100, 400, 300};
  WindowPtr window = NewCWindow(nullptr, &bounds, nullptr, true, plainDBox, InFront(), false, 0);
  program.RunUntilIdle();
  // At each of its turns the thread notes the colour shown in the window
  // and whether a key waits.
  struct Turns {
    OffscreenDisplay* display;
    std::vector<uint32_t> shown;
    std::vector<bool> keyWaiting;
  } turns{display, {}, {}};
  ThreadID thread = kNoThreadID;
  ASSERT_EQ(NewThread(
                kCooperativeThread,
                [](void* param) -> void* {
                  auto* t = static_cast<Turns*>(param);
                  for (;;) {
                    t->shown.push_back(t->display->Shown().Row(300)[150]);
                    t->keyWaiting.push_back(EventAvail(EventMaskOf(keyDown), nullptr));
                    YieldToAnyThread();
                  }
                },
                &turns, 0, kCreateIfNeeded, nullptr, &thread),
            noErr);
  constexpr uint32_t kRed = 0xFF0000;
  PostRedPaint(program, window);
  program.RunOnce();
  ASSERT_FALSE(turns.shown.empty());
  EXPECT_EQ(turns.shown.front(), kRed);

  // An idle step brings a key, once.
  struct TKeyBringer : TEventHandler {
    int brought = 0;
    bool DoIdle(IdlePhase) override {
      if (brought++ == 0) PostEventRecord(EventRecord{keyDown, 'a', 0, {}, 0});
      return false;
    }
  } bringer;
  bringer.SetIdleFreq(1);
  turns.keyWaiting.clear();
  clock.now += 1;
  for (int pass = 0; pass < 6; ++pass) program.RunOnce();
  EXPECT_GE(bringer.brought, 1);
  EXPECT_FALSE(EventAvail(EventMaskOf(keyDown), nullptr));
  EXPECT_EQ(std::count(turns.keyWaiting.begin(), turns.keyWaiting.end(), true), 0);
  EXPECT_EQ(DisposeThread(thread, nullptr, false), noErr);
  DisposeWindow(window);
}

// The frame resized by its user (the window manager's drag of its corner,
// which the program did not ask for) is presented whole at its new size by
// the next pass, though no event came: the new part shows the desktop, the
// menu bar runs across the whole width, and the main screen has the
// frame's size. A shrink and a grow again are presented as well.
TEST_F(AppFixture, AFrameResizedByItsUserIsPresentedWholeWithoutAnEvent) {
  OffscreenDisplay* display = UseWatchedDisplay();
  ASSERT_NE(display, nullptr);
  display->SetFrameSize(Point{711, 1016});
  app.RunUntilIdle();
  auto shownAt = [&](int h, int v) { return display->Shown().Row(v)[h]; };
  constexpr uint32_t kDesktop = 0x008080, kMenuBar = 0xC0C0C0;
  struct {
    Point size;
    int h, v;  // a point of the desktop near the new bottom right
  } const steps[] = {{{964, 1247}, 1100, 850}, {{600, 900}, 850, 550}, {{964, 1247}, 1240, 960}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.size.h);
    const int32_t presents = display->PresentCount();
    display->SetFrameSize(step.size);
    app.RunUntilIdle();
    EXPECT_EQ(display->PresentCount(), presents + 1);
    EXPECT_EQ(shownAt(step.h, step.v), kDesktop);
    EXPECT_EQ(shownAt(step.size.h - 2, 5), kMenuBar);
    EXPECT_EQ(GetMainDevice()->gdRect, (Rect{0, 0, step.size.v, step.size.h}));
    EXPECT_EQ(GetMainFrameClientRect(), (Rect{20, 0, step.size.v, step.size.h}));
  }
}

TEST(Dependents, AreToldInOrderAndLeaveWhenDestroyed) {
  struct TWatcher : TObject {
    std::vector<ChangeID>* log;
    TObject* removeOnChange = nullptr;
    void DoUpdate(ChangeID change, TObject* changed, TObject*) override {
      log->push_back(change);
      if (removeOnChange) changed->RemoveDependent(removeOnChange);
    }
  };
  std::vector<ChangeID> log;
  TObject notifier;
  auto* first = new TWatcher;
  auto* second = new TWatcher;
  first->log = second->log = &log;
  notifier.AddDependent(first);
  notifier.AddDependent(second);
  notifier.AddDependent(first);  // once only
  EXPECT_EQ(notifier.CountDependents(), 2);
  notifier.Changed(2001);
  EXPECT_EQ(log, (std::vector<ChangeID>{2001, 2001}));
  // A dependent that removes the next one while being told: the next is not told.
  first->removeOnChange = second;
  log.clear();
  notifier.Changed(2003);
  EXPECT_EQ(log, std::vector<ChangeID>{2003});
  delete first;
  EXPECT_EQ(notifier.CountDependents(), 0);
  notifier.AddDependent(second);
  {
    TObject shortLived;
    shortLived.AddDependent(second);
  }
  delete second;
  EXPECT_EQ(notifier.CountDependents(), 0);
}

// A behaviour that takes command 500 and sees everything first.
struct TTaker : TBehavior {
  std::vector<CommandNumber>* seen;
  bool DoMenuCommand(CommandNumber command) override {
    seen->push_back(command);
    if (command == 500) return true;
    return TBehavior::DoMenuCommand(command);
  }
};

TEST_F(AppFixture, CommandsTravelBehavioursThenTheHandlerChain) {
  struct TDoc : TDocument {
    std::vector<CommandNumber>* seen;
    bool DoMenuCommand(CommandNumber command) override {
      seen->push_back(-command);
      return TDocument::DoMenuCommand(command);
    }
  };
  std::vector<CommandNumber> seen;
  auto* doc = new TDoc;
  doc->seen = &seen;
  auto* window = new TWindow;
  window->IWindow(doc, "Doc", {40, 40, 240, 340});
  auto* pane = new TView;
  pane->IView(doc, window, FourCharCode("pane"), {0, 0, 100, 100});
  auto* taker = new TTaker;
  taker->seen = &seen;
  pane->AddBehavior(taker);
  window->SetTarget(pane);
  window->Open();
  EXPECT_EQ(app.GetTarget(), pane);
  EXPECT_TRUE(app.GetTarget()->HandleMenuCommand(500));
  EXPECT_FALSE(app.GetTarget()->HandleMenuCommand(501));  // nobody takes it
  EXPECT_EQ(seen, (std::vector<CommandNumber>{500, 501, -501}));
}

TEST_F(AppFixture, ViewTreeAndWindowOrder) {
  auto* doc = new TDocument;
  auto* back = new TWindow;
  back->IWindow(doc, "Back", {0, 0, 100, 100});
  auto* front = new TWindow;
  front->IWindow(doc, "Front", {0, 0, 100, 100});
  auto* palette = new TFloatWindow;
  palette->IWindow(nullptr, "Palette", {0, 0, 50, 50});
  auto* a = new TView;
  a->IView(doc, back, FourCharCode("aaaa"), {});
  auto* b = new TView;
  b->IView(doc, a, FourCharCode("bbbb"), {});
  EXPECT_EQ(back->FindSubView(FourCharCode("bbbb")), b);
  EXPECT_EQ(back->FindSubView(FourCharCode("zzzz")), nullptr);
  // Found as a class: the view itself, or none when it is of another class.
  EXPECT_EQ(back->FindSubViewAs<TView>(FourCharCode("bbbb")), b);
  EXPECT_EQ(back->FindSubViewAs<TWindow>(FourCharCode("bbbb")), nullptr);
  EXPECT_EQ(back->FindSubViewAs<TView>(FourCharCode("zzzz")), nullptr);
  EXPECT_EQ(b->GetWindow(), back);
  EXPECT_FALSE(b->IsVisible());  // windows start hidden
  EXPECT_EQ(app.CountWindows(), 0);

  back->Open();
  front->Open();
  palette->Open();
  ASSERT_EQ(app.CountWindows(), 3);
  EXPECT_EQ(app.WindowAt(0), palette);
  EXPECT_EQ(app.FrontWindow(), front);  // floating windows are not front windows
  back->Select();
  EXPECT_EQ(app.FrontWindow(), back);
  EXPECT_TRUE(b->IsVisible());
  a->Show(false, false);
  EXPECT_FALSE(b->IsVisible());

  front->Close();
  EXPECT_EQ(doc->CountWindows(), 1);
  EXPECT_EQ(app.CountWindows(), 2);
  delete doc;  // frees its remaining window
  EXPECT_EQ(app.CountWindows(), 1);
  palette->Close();
  EXPECT_EQ(app.CountWindows(), 0);
}

// A window dragged by its title bar keeps at least the whole title bar on
// the screen (1024 x 768, below the 20-pixel menu bar): let go far down
// and right, or up under the menu bar, it stops where its title bar still
// shows whole.
TEST_F(AppFixture, AWindowDraggedKeepsItsTitleBarOnTheScreen) {
  const struct {
    Point release;
    VRect frame;
  } cases[] = {
      {{765, 1020}, {768, 820, 868, 1020}},  // the caption on the bottom rows, the frame at the right edge
      {{21, 150}, {43, 100, 143, 300}},       // the frame's top just below the menu bar
      {{400, 500}, {410, 450, 510, 650}},     // inside: where it was let go
  };
  for (const auto& c : cases) {
    auto* window = new TWindow;
    window->IWindow(nullptr, "Dragged", {100, 100, 200, 300});
    window->Open();
    app.RunUntilIdle();
    // The caption 19 pixels high above the content, within a 4-pixel frame.
    PostEventRecord(EventRecord{mouseDown, 0, 0, {90, 150}, 0});
    PostEventRecord(EventRecord{mouseUp, 0, 0, c.release, 0});
    app.RunUntilIdle();
    EXPECT_EQ(window->GetFrame(), c.frame) << c.release.v << "," << c.release.h;
    window->Close();
  }
}

// A click on the title bar of a window behind selects it, on the screen and
// for the keys alike; with the command key held the window stays behind,
// and the keys stay with the window in front.
TEST_F(AppFixture, AClickOnATitleBarSelectsTheWindowUnlessTheCommandKeyIsHeld) {
  auto* display = dynamic_cast<OffscreenDisplay*>(CurrentDisplay());
  ASSERT_NE(display, nullptr);
  for (const uint16_t modifiers : {uint16_t(0), uint16_t(cmdKey)}) {
    auto* back = new TWindow;
    back->IWindow(nullptr, "Back", {100, 100, 200, 300});
    auto* front = new TWindow;
    front->IWindow(nullptr, "Front", {130, 150, 230, 350});
    back->Open();
    front->Open();
    app.RunUntilIdle();
    TWindow* selected = modifiers ? front : back;
    display->SetModifiers(modifiers);
    // Back's caption, clear of the window in front.
    PostEventRecord(EventRecord{mouseDown, 0, 0, {90, 120}, modifiers});
    PostEventRecord(EventRecord{mouseUp, 0, 0, {90, 120}, modifiers});
    app.RunUntilIdle();
    display->SetModifiers(0);
    EXPECT_EQ(FrontNonFloatingWindow(), selected->PeekWindowRecord()) << modifiers;
    EXPECT_EQ(app.FrontWindow(), selected) << modifiers;
    EXPECT_TRUE(selected->PeekWindowRecord()->hilited) << modifiers;
    back->Close();
    front->Close();
  }
}

// A press on the grow box of a window behind (the box left uncovered below
// a shorter window in front, as a new design's window opens over the last
// one 16 pixels shorter) brings that window forward, for the screen and
// the keys, and the drag resizes it; a press let go where it began only
// brings it forward.
TEST_F(AppFixture, APressOnTheGrowBoxOfAWindowBehindBringsItForwardAndResizesIt) {
  const struct {
    Point release;
    VRect frame;
  } cases[] = {
      {{340, 360}, {100, 100, 350, 370}},
      {{290, 290}, {100, 100, 300, 300}},
  };
  for (const auto& c : cases) {
    auto* back = new TWindow;
    back->IWindow(nullptr, "Back", {100, 100, 300, 300});
    auto* front = new TWindow;
    front->IWindow(nullptr, "Front", {100, 100, 270, 300});
    back->Open();
    front->Open();
    app.RunUntilIdle();
    ASSERT_EQ(app.FrontWindow(), front);
    // Back's grow box: the last 16 x 16 pixels of its content, below the
    // front window's frame.
    PostEventRecord(EventRecord{mouseDown, 0, 0, {290, 290}, 0});
    PostEventRecord(EventRecord{mouseUp, 0, 0, c.release, 0});
    app.RunUntilIdle();
    EXPECT_EQ(FrontNonFloatingWindow(), back->PeekWindowRecord()) << c.release.v;
    EXPECT_EQ(app.FrontWindow(), back) << c.release.v;
    EXPECT_TRUE(back->PeekWindowRecord()->hilited) << c.release.v;
    EXPECT_FALSE(front->PeekWindowRecord()->hilited) << c.release.v;
    EXPECT_EQ(back->GetFrame(), c.frame) << c.release.v;
    EXPECT_EQ(front->GetFrame(), (VRect{100, 100, 270, 300})) << c.release.v;
    back->Close();
    front->Close();
  }
}

// A click that brings a window forward leaves the window's target where it
// was, as its title bar does, unless it lands on a view that takes keys of
// its own: a view that is the target only to steer among its subviews does
// not take it from that click, a field does. In the window in front the
// same click on the steering view makes it the target. A click in a
// floating palette leaves the keys with the window in front, and a click
// that closes the window it brought forward leaves them with the next.
TEST_F(AppFixture, AClickBringingAWindowForwardKeepsItsTargetUnlessItLandsOnAField) {
  struct TSteering : TView {
    bool WantsToBeTarget() override { return true; }
    bool TakesTargetFromClickBringingForward() override { return false; }
  };
  struct TField : TView {
    bool WantsToBeTarget() override { return true; }
    void DoMouseCommand(const VPoint&, const EventRecord&) override {
      if (closes) GetWindow()->Close();
    }
    bool closes = false;
  };
  // Who has the keys afterwards: the back window's field it had, its field
  // clicked, its steering view, or the front window's field.
  enum Keys { kKept, kClickedField, kSteering, kFrontField };
  const struct {
    const char* what;
    bool behind;
    Point click;  // global: the back window's bare strip is h 100 to 200, the palette right of both windows
    bool fieldCloses;
    Keys keys;
  } cases[] = {
      {"the steering view of a window behind", true, {250, 150}, false, kKept},
      {"a field of a window behind", true, {160, 130}, false, kClickedField},
      {"the steering view of the window in front", false, {250, 150}, false, kSteering},
      {"a field of a floating palette", true, {120, 630}, false, kFrontField},
      {"a field of a window behind that closes it", true, {160, 130}, true, kFrontField},
  };
  for (const auto& c : cases) {
    const auto window = [](TWindow* w, const char* title, const Rect& frame) {
      w->IWindow(nullptr, title, frame);
      auto* field = new TField;
      field->IView(nullptr, w, FourCharCode("FELD"), {10, 10, 30, 60});
      return field;
    };
    auto* back = new TWindow;
    TField* kept = window(back, "Back", {100, 100, 300, 400});
    auto* steering = new TSteering;
    steering->IView(nullptr, back, FourCharCode("STER"), {0, 0, 200, 300});
    auto* clicked = new TField;
    clicked->IView(nullptr, steering, FourCharCode("CLIK"), {50, 10, 70, 60});
    clicked->closes = c.fieldCloses;
    auto* front = new TWindow;
    TField* frontField = window(front, "Front", {100, 200, 300, 500});
    auto* palette = new TFloatWindow;
    window(palette, "Palette", {100, 600, 200, 700});
    back->Open();
    ASSERT_TRUE(kept->BecomeTarget());
    front->Open();
    ASSERT_TRUE(frontField->BecomeTarget());
    palette->Open();
    if (!c.behind) back->Select();
    app.RunUntilIdle();
    PostEventRecord(EventRecord{mouseDown, 0, 0, c.click, 0});
    PostEventRecord(EventRecord{mouseUp, 0, 0, c.click, 0});
    app.RunUntilIdle();
    TView* const keys[] = {kept, clicked, steering, frontField};
    EXPECT_EQ(app.FrontWindow(), c.keys == kFrontField ? front : back) << c.what;
    EXPECT_EQ(app.GetTarget(), keys[c.keys]) << c.what;
    if (!c.fieldCloses) back->Close();
    front->Close();
    palette->Close();
  }
}

TEST(Menus, DeletingAnItemTakesAStraySeparatorWithIt) {
  struct Case {
    std::vector<CommandNumber> items;  // 0: separator
    CommandNumber removed;
    std::vector<CommandNumber> left;
  };
  const Case cases[] = {
      {{1, 0, 1998, 0, 2}, 1998, {1, 0, 2}},  // doubled separator
      {{1, 0, 1998}, 1998, {1}},              // at the end
      {{1998, 0, 1}, 1998, {1}},              // at the top
      {{1, 1998, 2}, 1998, {1, 2}},
  };
  for (const Case& c : cases) {
    TMenuBar bar;
    Menu menu;
    for (CommandNumber n : c.items) menu.items.push_back(MenuItem{n, "x", 0, false, false});
    bar.AddMenu(menu);
    EXPECT_TRUE(bar.DeleteCommandItem(c.removed));
    std::vector<CommandNumber> left;
    for (const MenuItem& item : bar.MenuAt(0).items) left.push_back(item.command);
    EXPECT_EQ(left, c.left);
    EXPECT_FALSE(bar.DeleteCommandItem(c.removed));
  }
}

TEST_F(AppFixture, CommandKeysReachEnabledMenuItems) {
  struct TSelectAll : TDocument {
    int count = 0;
    void DoSetupMenus() override {
      TDocument::DoSetupMenus();
      Enable(cSelectAll, true);
    }
    bool DoMenuCommand(CommandNumber command) override {
      if (command == cSelectAll) return ++count, true;
      return TDocument::DoMenuCommand(command);
    }
  };
  Menu edit;
  edit.menuID = 3;
  edit.items = {MenuItem{cSelectAll, "Select All", 'a', false, false}, MenuItem{cCut, "Cut", 'x', false, false}};
  app.GetMenuBar().AddMenu(edit);
  auto* doc = new TSelectAll;
  auto* w = new TWindow;
  w->IWindow(doc, "Doc", {});
  w->Open();
  PostEventRecord(EventRecord{keyDown, 'A', 0, {}, cmdKey});
  PostEventRecord(EventRecord{keyDown, 'x', 0, {}, cmdKey});  // Cut is not enabled
  app.RunUntilIdle();
  EXPECT_EQ(doc->count, 1);
}

TEST_F(AppFixture, ScriptedDialogsAnswerAndUnansweredOnesAreRecorded) {
  ClearRecordedDialogs();
  auto* dialog = new TWindow;
  dialog->IWindow(nullptr, "Find", {});
  auto* field = new TView;
  field->IView(nullptr, dialog, FourCharCode("text"), {});
  ScriptModalDialog([](TWindow& d) {
    d.FindSubView(FourCharCode("text"))->SetText("GAATTC");
    return kOKItem;
  });
  EXPECT_EQ(PoseModally(dialog), kOKItem);
  EXPECT_EQ(field->GetText(), "GAATTC");
  EXPECT_FALSE(dialog->IsShown());
  EXPECT_EQ(PoseModally(dialog), kCancelItem);
  ASSERT_EQ(GetRecordedDialogs().size(), 2u);
  EXPECT_TRUE(GetRecordedDialogs()[0].scripted);
  EXPECT_FALSE(GetRecordedDialogs()[1].scripted);
  EXPECT_EQ(GetRecordedDialogs()[1].title, "Find");
  dialog->Close();
}

TEST_F(AppFixture, QuitClosesEveryDocumentAskingToSaveChangedOnes) {
  auto* clean = new TDocument;
  auto* changed = new TDocument;
  changed->SetChangeCount(3);
  ScriptAlertAnswer(kSaveChangesCancel);
  EXPECT_TRUE(app.HandleMenuCommand(cQuit));
  app.RunUntilIdle();
  // The cancel stopped the quit: the changed document stays, the loop goes on.
  EXPECT_FALSE(app.IsDone());
  EXPECT_EQ(app.GetDocumentCount(), 1u);
  EXPECT_EQ(app.DocumentAt(1), changed);
  EXPECT_TRUE(GetRecordedAlerts().size() == 1 && GetRecordedAlerts()[0].id == kSaveChangesAlertID);

  ScriptAlertAnswer(kSaveChangesDiscard);
  app.HandleMenuCommand(cQuit);
  app.RunUntilIdle();
  EXPECT_TRUE(app.IsDone());
  EXPECT_EQ(app.GetDocumentCount(), 0u);
  (void)clean;
}

// A document whose save fails for want of memory.
class TSaveOutOfMemoryDocument : public TDocument {
 public:
  void SaveDocument() override { RaiseFailure(memFullErr); }
};

// A wait source due at once: its turn runs `turn` on each pass of the loop.
class EachPass : public WaitSource {
 public:
  explicit EachPass(std::function<void()> turn) : fTurn(std::move(turn)) { AddWaitSource(this); }
  ~EachPass() override { RemoveWaitSource(this); }
  int WaitDescriptor() override { return -1; }
  int WaitTimeoutMs() override { return 0; }
  bool Serve() override {
    fTurn();
    return false;
  }

 private:
  std::function<void()> fTurn;
};

// The system's request to end (SIGTERM, a client's Quit) asks its questions
// as the quit does. With nobody at the display (here a scripted Cancel: the
// answers come unasked) it ends the program whatever they were answered, and
// so it does when a save runs out of memory; a Cancel of a person at the
// display stops it as a person's quit stops: the running loop goes on, who
// watches for requests is told, and a further request asks anew.
TEST_F(AppFixture, TheSystemsRequestToEndStopsOnlyAtAPersonsCancel) {
  const struct {
    const char* name;
    bool person;
    int16_t answer;
    bool savesOutOfMemory;
    bool ends;
  } kCases[] = {
      {"nobody at the display", false, kSaveChangesCancel, false, true},
      {"a person's Cancel", true, kSaveChangesCancel, false, false},
      {"a person's Save, out of memory", true, kSaveChangesSave, true, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ClearRecordedAlerts();
    app.SetDone(false);
    TDocument* changed = c.savesOutOfMemory ? new TSaveOutOfMemoryDocument : new TDocument;
    changed->SetChangeCount(1);
    int told = 0;
    TApplication::SetEndRequestStoppedProc([&told] { ++told; });
    std::optional<PersonAtDisplay> person;
    if (c.person) {
      person.emplace(std::vector<int16_t>{c.answer, kSaveChangesDiscard});
    } else {
      ScriptAlertAnswer(c.answer);
    }
    app.PostEndRequest();
    // The program's loop: once the first request has had its answer, a
    // second comes, which Don't Save ends.
    int passes = 0;
    EachPass secondRequest([&] {
      if (++passes == 3) app.PostEndRequest();
    });
    app.Run();
    EXPECT_TRUE(app.IsDone());
    const size_t questions = c.person ? person->shown.size() : GetRecordedAlerts().size();
    EXPECT_EQ(questions, c.ends ? 1u : 2u);
    EXPECT_EQ(told, c.ends ? 0 : 1);
    EXPECT_EQ(app.GetDocumentCount(), c.ends ? 1u : 0u);
    while (app.GetDocumentCount() > 0) delete app.DocumentAt(1);
  }
  TApplication::SetEndRequestStoppedProc(nullptr);
}

// A document whose window holds a typed value that it hands over only
// when asked (as a page does when it is left).
class TTypedValueDocument : public TDocument {
 public:
  bool CommitWindowEdits() override {
    if (refuse) return false;
    if (typed) SetChangeCount(GetChangeCount() + 1);
    typed = false;
    return true;
  }
  // The refused value given up, what else was typed is handed over.
  void GiveUpRefusedEdits() override { refuse = false; }
  bool typed = false;
  bool refuse = false;
};

// The close takes the window's typed value before it asks, so that the
// question sees it; a refused value stops the close without a question.
TEST_F(AppFixture, ACloseTakesWhatTheWindowsHoldBeforeItAsks) {
  const struct {
    const char* name;
    bool typed, refuse;
    int16_t answer;  // 0: no question expected
    bool closes;
  } kCases[] = {
      {"typed, then cancelled", true, false, kSaveChangesCancel, false},
      {"typed, then not saved", true, false, kSaveChangesDiscard, true},
      {"refused", true, true, 0, false},
      {"nothing typed", false, false, 0, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ClearRecordedAlerts();
    auto* document = new TTypedValueDocument;
    document->typed = c.typed;
    document->refuse = c.refuse;
    if (c.answer) ScriptAlertAnswer(c.answer);
    OSErr error = noErr;
    try {
      document->HandleMenuCommand(cClose);
    } catch (const Failure& failure) {
      error = failure.GetError();
    }
    EXPECT_EQ(GetRecordedAlerts().size(), c.answer ? 1u : 0u);
    EXPECT_EQ(error, c.closes ? noErr : userCanceledErr);
    EXPECT_EQ(app.GetDocumentCount(), c.closes ? 0u : 1u);
    while (app.GetDocumentCount() > 0) delete app.DocumentAt(1);
  }
}

// A value the window refuses stops a person's quit (without a question:
// the refusal had its alert), but not the system's request to end, whose
// close gives it up and asks about the rest.
TEST_F(AppFixture, TheSystemsRequestToEndGivesARefusedValueUp) {
  auto* document = new TTypedValueDocument;
  document->typed = true;
  document->refuse = true;
  app.HandleMenuCommand(cQuit);
  app.RunUntilIdle();
  EXPECT_FALSE(app.IsDone());
  EXPECT_EQ(app.GetDocumentCount(), 1u);
  EXPECT_TRUE(GetRecordedAlerts().empty());

  ScriptAlertAnswer(kSaveChangesDiscard);
  app.PostEndRequest();
  app.RunUntilIdle();
  EXPECT_TRUE(app.IsDone());
  EXPECT_EQ(app.GetDocumentCount(), 0u);
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, kSaveChangesAlertID);
}

TEST_F(AppFixture, TheDesktopsQuitRequestQuitsTheRunningLoop) {
  // Closing the frame sends the quit Apple event; the loop that runs takes
  // it as the quit command (no document asks anything here).
  AEAddressDesc self;
  AppleEvent quit;
  ASSERT_EQ(AECreateCurrentProcessAddress(&self), noErr);
  ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEQuitApplication, &self, kAutoGenerateReturnID, kAnyTransactionID,
                               &quit),
            noErr);
  AEPostEvent(quit);
  new TDocument;
  // Should the request go unheard, the clock ends the loop after a while.
  int passes = 0;
  SetTickSource([&] {
    if (++passes > 300) app.SetDone(true);
    return clock.now;
  });
  app.Run();
  EXPECT_TRUE(app.IsDone());
  EXPECT_EQ(app.GetDocumentCount(), 0u);  // the quit command closed it
  // Outside the loop, no handler is left behind.
  AppleEvent reply;
  EXPECT_EQ(AEDispatchEvent(&quit, &reply), errAEEventNotHandled);
}

}  // namespace

namespace {

// With nothing to do the loop sleeps in the event wait on the real clock:
// an idle period of a tick without work (as the application's own when no
// chore waits) does not wake it, a step due every 30 ticks (a caret's
// blink) and a reply's time-out still come on time, and a wait source's
// input wakes it at once.
// The wake-ups are the thread's voluntary context switches: a loop that
// woke every tick would make about 60 a second.
TEST(EventLoopIdle, SleepsUntilTheNextDueStepOrAWaitSourcesInput) {
  TApplication app{FourCharCode("Ampl"), FourCharCode("TEXT")};
  struct TBlink : TEventHandler {
    TApplication* app = nullptr;
    std::vector<uint32_t> at;
    bool DoIdle(IdlePhase) override {
      at.push_back(TickCount());
      if (at.size() == 4) app->SetDone(true);
      return false;
    }
  } blink;
  blink.app = &app;
  struct TNothingToDo : TEventHandler {
    int steps = 0;
    bool DoIdle(IdlePhase) override {
      ++steps;
      return false;
    }
    bool HasIdleWork() const override { return false; }
  } everyTick;
  struct PipeSource : WaitSource {
    int fds[2] = {-1, -1};
    std::vector<uint32_t> served;
    int WaitDescriptor() override { return fds[0]; }
    bool Serve() override {
      char c;
      if (::read(fds[0], &c, 1) != 1) return false;
      served.push_back(TickCount());
      return true;
    }
  } source;
  ASSERT_EQ(::pipe2(source.fds, O_NONBLOCK | O_CLOEXEC), 0);
  AddWaitSource(&source);
  everyTick.SetIdleFreq(1);
  blink.SetIdleFreq(30);
  std::atomic<uint32_t> writtenAt{0};
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    writtenAt = TickCount();
    (void)!::write(source.fds[1], "x", 1);
  });
  // A reply awaited from another copy times out on time too.
  const uint32_t expected = TickCount();
  uint32_t timedOut = 0;
  ASSERT_EQ(AEExpectReply(4242, 20, [&](const AppleEvent&) { timedOut = TickCount(); }), noErr);
  rusage before{}, after{};
  ::getrusage(RUSAGE_THREAD, &before);
  app.Run();
  ::getrusage(RUSAGE_THREAD, &after);
  writer.join();
  RemoveWaitSource(&source);
  ::close(source.fds[0]);
  ::close(source.fds[1]);

  const long wakes = after.ru_nvcsw - before.ru_nvcsw;
  ASSERT_EQ(blink.at.size(), 4u);
  const uint32_t took = blink.at.back() - blink.at.front();
  std::printf("[  FIGURE  ] %ld wake-ups in %u ticks with one step due every 30\n", wakes, took);
  EXPECT_LE(wakes, 14);
  for (size_t i = 1; i < blink.at.size(); ++i) {
    // The step reads the clock a moment after its pass did (the pass's
    // tick is the one its period counts from): on a loaded machine a
    // reading may fall in the next tick, one tick after its due time.
    EXPECT_GE(blink.at[i] - blink.at[i - 1], 29u) << i;
    EXPECT_LE(blink.at[i] - blink.at[i - 1], 40u) << i;  // on time, give or take a loaded machine
  }
  ASSERT_EQ(source.served.size(), 1u);
  EXPECT_LE(source.served[0] - writtenAt.load(), 3u);
  EXPECT_GE(everyTick.steps, 1);  // still stepped on the passes made
  EXPECT_GE(timedOut - expected, 20u);
  EXPECT_LE(timedOut - expected, 26u);
}

TEST_F(AppFixture, TheViewServerBuildsTreesFromDescriptions) {
  RegisterClass<TAdorner>();
  RegisterClass<TWindow>();
  RegisterClass<TView>();
  RegisterClass<TDocument>();
  std::vector<ViewDescription> views = {
      {0, "TWindow", FourCharCode("wind"), {10, 10, 210, 310}, true, "Features"},
      {1, "TView", FourCharCode("FEAT"), {0, 0, 200, 300}, true, "", kSizeSuperView, kSizeSuperView,
       {{"TAdorner", 200, FourCharCode("mark")}, {"TAdorner", 0, kNoIdentifier}}},
      {2, "TView", FourCharCode("text"), {0, 0, 20, 100}, false, "GAATTC"},
      {1, "TView", FourCharCode("foot"), {180, 0, 200, 300}, true, "", kSizeFixed, kSizeRelSuperView},
  };
  RegisterBuiltInResource(kViewResourceType, 2120, "", MakeViewResource(views));
  auto* doc = new TDocument;
  TView* root = DoCreateViews(doc, nullptr, 2120);
  ASSERT_TRUE(root->IsMemberClass(TWindow::kClassName));
  auto* window = static_cast<TWindow*>(root);
  EXPECT_EQ(window->GetTitle(), "Features");
  EXPECT_EQ(doc->CountWindows(), 1);
  TView* feat = window->FindSubView(FourCharCode("FEAT"));
  ASSERT_NE(feat, nullptr);
  EXPECT_EQ(feat->CountSubViews(), 1);
  EXPECT_EQ(window->FindSubView(FourCharCode("text"))->GetText(), "GAATTC");
  EXPECT_FALSE(window->FindSubView(FourCharCode("text"))->IsShown());
  EXPECT_EQ(window->FindSubView(FourCharCode("foot"))->GetSuperView(), window);

  // Size rules follow the window: 'FEAT' takes its size, 'foot' keeps its
  // height and grows sideways by as much; the fixed 'text' stays.
  window->SetFrame(Rect{10, 10, 260, 410}, false);
  EXPECT_EQ(feat->GetFrame(), (Rect{0, 0, 250, 400}));
  EXPECT_EQ(window->FindSubView(FourCharCode("foot"))->GetFrame(), (Rect{180, 0, 200, 400}));
  EXPECT_EQ(window->FindSubView(FourCharCode("text"))->GetFrame(), (Rect{0, 0, 20, 100}));
  // The adorners, made by class name, drawn at their priorities.
  ASSERT_EQ(feat->CountAdorners(), 2);
  EXPECT_NE(feat->FindAdorner(FourCharCode("mark")), nullptr);
  EXPECT_STREQ(feat->FindAdorner(FourCharCode("mark"))->GetClassName(), "TAdorner");

  // Damaged or unknown descriptions fail and leave nothing behind.
  struct Bad {
    std::vector<uint8_t> bytes;
    OSErr error;
  };
  std::vector<ViewDescription> skipped = views;
  skipped[2].depth = 3;  // a level skipped
  std::vector<ViewDescription> unknown = views;
  unknown[1].className = "TNoSuchView";
  std::vector<ViewDescription> notAView = views;
  notAView[1].className = "TDocument";
  std::vector<ViewDescription> notAnAdorner = views;
  notAnAdorner[3].adorners = {{"TView", 0, kNoIdentifier}};
  std::vector<uint8_t> badRule = MakeViewResource(views);
  badRule[badRule.size() - 3] = kLastSizeDeterminer + 1;  // the last view's vertical rule
  std::vector<uint8_t> cut = MakeViewResource(views);
  cut.resize(cut.size() - 4);
  const Bad bad[] = {{MakeViewResource(skipped), kViewDescriptionDamaged},
                     {MakeViewResource(unknown), kViewClassUnknown},
                     {MakeViewResource(notAView), kViewClassUnknown},
                     {MakeViewResource(notAnAdorner), kViewClassUnknown},
                     {badRule, kViewDescriptionDamaged},
                     {cut, kViewDescriptionDamaged},
                     {{0, 0}, kViewDescriptionDamaged}};
  for (const Bad& b : bad) {
    RegisterBuiltInResource(kViewResourceType, 2121, "", b.bytes);
    try {
      DoCreateViews(doc, nullptr, 2121);
      ADD_FAILURE() << "made views from a bad description";
    } catch (const Failure& f) {
      EXPECT_EQ(f.GetError(), b.error);
    }
    EXPECT_EQ(doc->CountWindows(), 1);
  }
  RemoveBuiltInResource(kViewResourceType, 2120);
  RemoveBuiltInResource(kViewResourceType, 2121);
}

}  // namespace
