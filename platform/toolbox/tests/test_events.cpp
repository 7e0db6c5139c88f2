#include "platform/toolbox/Events.h"
#include "platform/toolbox/Time.h"

#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

EventRecord Mouse(int16_t what, int16_t h, int16_t v) { return EventRecord{what, 0, 1, Point{v, h}, 0}; }
EventRecord Key(int16_t what, uint8_t code, char ch) {
  return EventRecord{what, uint32_t(code) << 8 | uint8_t(ch), 1, Point{}, 0};
}

// A source reporting fixed modifiers, with nothing to pump.
class HeldModifiers : public InputSource {
 public:
  explicit HeldModifiers(uint16_t held) : fHeld(held) {}
  void Pump() override {}
  Point Mouse() const override { return Point{5, 7}; }
  uint16_t Modifiers() const override { return fHeld; }
  void Wait(uint32_t) override {}
  bool Interactive() const override { return false; }

 private:
  uint16_t fHeld;
};

TEST(HeldState, TheButtonIsHeldFromATakenMouseDownToItsMouseUp) {
  SetInputSource(nullptr);
  EXPECT_FALSE(Button());
  EXPECT_FALSE(StillDown());
  EXPECT_FALSE(WaitMouseUp());
  PostEventRecord(Mouse(mouseDown, 10, 20));
  EXPECT_FALSE(Button()) << "queued, not yet taken";
  EventRecord event;
  ASSERT_TRUE(GetNextEvent(everyEvent, &event));
  EXPECT_TRUE(Button());
  EXPECT_TRUE(StillDown());
  EXPECT_TRUE(WaitMouseUp());
  // A waiting mouse-up ends the click: StillDown leaves it queued,
  // WaitMouseUp takes it.
  PostEventRecord(Mouse(mouseUp, 12, 20));
  EXPECT_FALSE(StillDown());
  EXPECT_TRUE(EventAvail(EventMaskOf(mouseUp), nullptr));
  EXPECT_FALSE(WaitMouseUp());
  EXPECT_FALSE(EventAvail(everyEvent, nullptr));
  EXPECT_FALSE(Button());
}

TEST(HeldState, KeysAndModifiersShowInTheKeyMap) {
  HeldModifiers source(optionKey | shiftKey);
  SetInputSource(&source);
  PostEventRecord(Key(keyDown, 0x00, 'a'));
  PostEventRecord(Key(keyDown, 0x7E, 0x1E));
  EventRecord event;
  while (GetNextEvent(everyEvent, &event)) {
  }
  EXPECT_EQ(event.modifiers, optionKey | shiftKey) << "a null event carries what is held";
  EXPECT_EQ(event.where, (Point{5, 7}));
  KeyMap keys;
  GetKeys(keys);
  EXPECT_TRUE(KeyIsDown(keys, 0x00));
  EXPECT_TRUE(KeyIsDown(keys, 0x7E));
  EXPECT_TRUE(KeyIsDown(keys, kOptionKeyCode));
  EXPECT_TRUE(KeyIsDown(keys, kShiftKeyCode));
  EXPECT_FALSE(KeyIsDown(keys, kCommandKeyCode));
  EXPECT_FALSE(KeyIsDown(keys, kControlKeyCode));
  EXPECT_EQ(keys[kOptionKeyCode >> 3] >> (kOptionKeyCode & 7) & 1, 1) << "key code 58: byte 7, bit 2";
  PostEventRecord(Key(keyUp, 0x00, 'a'));
  GetNextEvent(everyEvent, &event);
  GetKeys(keys);
  EXPECT_FALSE(KeyIsDown(keys, 0x00));
  EXPECT_TRUE(KeyIsDown(keys, 0x7E));
  SetInputSource(nullptr);
}

// What is queued, as "what@when" (a key's character after the kind).
std::string Queued() {
  std::string out;
  EventRecord event;
  while (GetNextEvent(everyEvent, &event)) {
    if (!out.empty()) out += ' ';
    out += std::to_string(event.what);
    if (event.what == keyDown || event.what == keyUp) out += char(event.message & charCodeMask);
    out += '@' + std::to_string(event.when);
  }
  return out;
}

EventRecord At(int16_t what, uint32_t when, char ch = 0) { return EventRecord{what, uint8_t(ch), when, Point{}, 0}; }

// A key or a click given while the program waited on another program (from
// the wait's start to its end) is taken out of the queue when the alert the
// wait ends in shows; one given before or after the wait, and every other
// event, stay. Nothing is taken out without a wait, once the program took a
// key or a click of its own after the wait, or once the alert is over; a
// second wait before that adds its ticks to the first's; the ticks may
// wrap. What was taken out is held or let go as when it is taken.
TEST(InputGivenUnseen, KeysAndClicksGivenWhileTheProgramWaitedOnAnotherProgramAreSetAside) {
  SetInputSource(nullptr);
  PostEventRecord(At(keyDown, 150, 'r'));
  EXPECT_EQ(SetAsideInputGivenUnseen(), 0) << "no wait";
  EXPECT_EQ(Queued(), "3r@150");

  NoteWaitOnOtherProgram(100, 140);
  NoteWaitOnOtherProgram(150, 200);
  for (const EventRecord& e : {At(keyDown, 99, 'a'), At(keyDown, 100, 'r'), At(osEvt, 120), At(mouseDown, 130),
                               At(keyUp, 160, 'r'), At(keyDown, 200, ' '), At(keyDown, 201, 'b')})
    PostEventRecord(e);
  EXPECT_EQ(SetAsideInputGivenUnseen(), 4);
  EXPECT_TRUE(Button()) << "the button pressed meanwhile is held";
  EXPECT_EQ(Queued(), "3a@99 15@120 3b@201");
  PostEventRecord(At(mouseUp, 205));
  EXPECT_EQ(Queued(), "2@205");
  EXPECT_FALSE(Button());
  PostEventRecord(At(keyDown, 150, 'r'));
  EXPECT_EQ(SetAsideInputGivenUnseen(), 0) << "the program took a click since the wait";
  EXPECT_EQ(Queued(), "3r@150");

  NoteWaitOnOtherProgram(0xFFFFFFF0u, 10);
  PostEventRecord(At(keyDown, 5, 'r'));
  PostEventRecord(At(keyDown, 11, 'b'));
  EXPECT_EQ(SetAsideInputGivenUnseen(), 1);
  ForgetWaitOnOtherProgram();
  PostEventRecord(At(keyDown, 6, 'r'));
  EXPECT_EQ(SetAsideInputGivenUnseen(), 0) << "the alert is over";
  EXPECT_EQ(Queued(), "3b@11 3r@6");
}

// A key pressed during the wait and held past it, as a held key repeats:
// its press, its repeats in the queue and those that come later, and its
// release are set aside, whatever the alert reads meanwhile, a new press
// of it after the release is taken; another key's repeats are taken, and
// a key pressed after the wait repeats as ever (the repeats of a Return
// held through the wait answered the alert the wait ended in).
TEST(InputGivenUnseen, AKeyHeldThroughTheWaitIsSetAsideWithItsRepeatsUntilItIsLetGo) {
  SetInputSource(nullptr);
  // Return (key code 36) and the space bar (49), by their codes.
  const auto key = [](int16_t what, uint32_t when, char ch, uint32_t code) {
    return EventRecord{what, uint32_t(uint8_t(ch)) | code << 8, when, Point{}, 0};
  };
  NoteWaitOnOtherProgram(100, 200);
  for (const EventRecord& e : {key(keyDown, 150, '\r', 36), key(autoKey, 190, '\r', 36), key(autoKey, 230, '\r', 36),
                               key(keyDown, 240, ' ', 49), key(autoKey, 250, ' ', 49)})
    PostEventRecord(e);
  EXPECT_EQ(SetAsideInputGivenUnseen(), 3);
  EXPECT_EQ(Queued(), "3 @240 5@250");
  KeyMap keys;
  GetKeys(keys);
  EXPECT_TRUE(keys[36 >> 3] & (1 << (36 & 7))) << "Return is held";
  for (const EventRecord& e : {key(autoKey, 260, '\r', 36), key(autoKey, 270, '\r', 36), key(keyUp, 280, '\r', 36),
                               key(autoKey, 285, '\r', 36), key(keyDown, 290, '\r', 36), key(autoKey, 300, '\r', 36)})
    PostEventRecord(e);
  EXPECT_EQ(Queued(), "5@285 3\r@290 5@300") << "a repeat once let go and a new press are taken";
  ForgetWaitOnOtherProgram();
}

// Activates come before queued events, updates after them.
class FakeWindows : public WindowEventSource {
 public:
  int activates = 1;
  bool NextActivate(EventRecord* event, bool take) override {
    if (activates == 0) return false;
    if (take) --activates;
    *event = EventRecord{activateEvt, 77, 0, Point{}, activeFlag};
    return true;
  }
  bool NextUpdate(EventRecord* event, bool) override {
    *event = EventRecord{updateEvt, 78, 0, Point{}, 0};
    return true;
  }
};

TEST(WindowEvents, ActivatesComeFirstAndUpdatesWhenTheQueueIsEmpty) {
  FakeWindows windows;
  SetWindowEventSource(&windows);
  PostEventRecord(Key(keyDown, 1, 's'));
  EventRecord event;
  ASSERT_TRUE(EventAvail(everyEvent, &event));
  EXPECT_EQ(event.what, activateEvt);
  ASSERT_TRUE(GetNextEvent(everyEvent, &event));
  EXPECT_EQ(event.what, activateEvt);
  EXPECT_EQ(event.message, 77u);
  ASSERT_TRUE(GetNextEvent(everyEvent, &event));
  EXPECT_EQ(event.what, keyDown);
  ASSERT_TRUE(GetNextEvent(everyEvent, &event));
  EXPECT_EQ(event.what, updateEvt);
  EXPECT_FALSE(GetNextEvent(EventMaskOf(keyDown), &event)) << "the mask leaves updates out";
  SetWindowEventSource(nullptr);
}

// A wait source on a pipe: its turn reads one byte. Either every wait
// serves it (as the request to end) or only the loop does (as the bus);
// one whose time has come wants its turn without input (as a bus
// connection holding messages it has already read).
struct PipeSource : WaitSource {
  PipeSource(bool everyWait, bool due) : everyWait(everyWait), due(due) {
    EXPECT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    AddWaitSource(this);
  }
  ~PipeSource() override {
    RemoveWaitSource(this);
    ::close(fds[0]);
    ::close(fds[1]);
  }
  int WaitDescriptor() override { return fds[0]; }
  int WaitTimeoutMs() override { return due ? 0 : -1; }
  bool Serve() override {
    char c;
    if (::read(fds[0], &c, 1) != 1) return false;
    ++turns;
    return true;
  }
  bool ServedByEveryWait() override { return everyWait; }
  void Arrive() { ASSERT_EQ(::write(fds[1], "x", 1), 1); }
  bool everyWait, due;
  int fds[2] = {-1, -1};
  int turns = 0;
};

// The ticks a wait of 3 ticks took.
uint32_t TicksOfAWait() {
  const uint32_t start = MonotonicTicks();
  WaitForDescriptors(-1, 3);
  return MonotonicTicks() - start;
}

// Set aside, a source the loop serves neither ends a wait nor loses what
// arrived for it: a modal alert's loop, which gives no source a turn,
// waits its whole time, and the loop serves the source afterwards.
TEST(WaitSources, ASourceSetAsideLeavesTheWaitAloneUntilTheLoopServesIt) {
  struct Case {
    const char* what;
    bool input, due;
  } cases[] = {{"input for the source", true, false}, {"the source's time has come", false, true}};
  for (const Case& c : cases) {
    PipeSource source(false, c.due);
    if (c.input) source.Arrive();
    EXPECT_LT(TicksOfAWait(), 2u) << c.what << ": the wait ends for the source";
    {
      WaitSourcesSetAside aside;
      EXPECT_GE(TicksOfAWait(), 2u) << c.what << ": set aside, the wait lasts";
      EXPECT_GE(TicksOfAWait(), 2u) << c.what << ": and the next one too";
    }
    EXPECT_EQ(source.turns, 0) << c.what;
    EXPECT_LT(TicksOfAWait(), 2u) << c.what << ": what arrived is still there";
    EXPECT_EQ(ServeWaitSources(), c.input) << c.what;
    EXPECT_EQ(source.turns, c.input ? 1 : 0) << c.what;
  }
  // A source every wait serves is watched and served all the same.
  PipeSource everyWait(true, false);
  WaitSourcesSetAside aside;
  everyWait.Arrive();
  EXPECT_LT(TicksOfAWait(), 2u);
  EXPECT_EQ(everyWait.turns, 1);
  EXPECT_GE(TicksOfAWait(), 2u);
}

}  // namespace
