// The offscreen display back end: nothing is shown. Events come from the
// program itself or from a test acting as the user (Post) or as another
// program dragging over the frame (PostDragOver and the rest), the clock is the
// system's monotonic clock, the clipboard lives in memory, the bell is
// counted, and the frame keeps a copy of every presented pixel, so that what
// would be on screen can be inspected.
#pragma once

#include "platform/display/Display.h"

#include <deque>

class OffscreenDisplay : public DisplayBackEnd {
 public:
  // A frame of 1024 x 768 pixels.
  OffscreenDisplay();

  std::string_view Name() const override { return "offscreen"; }
  // Nobody outside posts to an offscreen display; a test that stands in for
  // a person at it says so here, and the program takes the paths it takes
  // for one (drawn dialogs that wait for their answer).
  bool Interactive() const override { return fInteractive; }
  void SetInteractive(bool interactive) { fInteractive = interactive; }
  bool NextEvent(EventRecord& event) override;
  void WaitForEvent(uint32_t ticks) override;
  void AnswerDragNow(bool taken) override;
  Point MouseLocation() const override { return fMouse; }
  uint16_t Modifiers() const override { return fModifiers; }
  uint32_t Ticks() const override;
  // The clipboard in memory: a test sets it as another program copying
  // (a text refused whole among them); each set is a change of hands.
  ClipboardContents GetClipboard() const override { return fClipboard; }
  void SetClipboard(const ClipboardContents& contents) override {
    fClipboard = contents;
    ++fClipboardChanges;
  }
  ClipboardKinds PeekClipboard() const override {
    return {!fClipboard.text.empty() || fClipboard.refused != TransferRefusal::kNone, !fClipboard.picture.empty()};
  }
  uint32_t ClipboardChangeCount() const override { return fClipboardChanges; }
  // No desktop of its own, unless a test gives it one.
  Point DesktopSize() const override { return fDesktopSize; }
  void SetDesktopSize(Point size) { fDesktopSize = size; }
  void RingBell() override { ++fBells; }
  Point FrameSize() const override { return fFrameSize; }
  void SetFrameSize(Point size) override;
  void SetFrameTitle(std::string_view title) override { fTitle = title; }
  Point FrameOrigin() const override { return fOrigin; }
  void SetFrameOrigin(Point where) override { fOrigin = where; }
  FrameState GetFrameState() const override { return fState; }
  void SetFrameState(FrameState state) override { fState = state; }
  void SetFrameFixed(bool fixed) override { fFixed = fixed; }
  void SetCursor(const DisplayCursor& cursor) override { fCursor = cursor; }
  void Present(const PixelSurface& screen, std::span<const Rect> damaged) override;

  // ---- as the user: events, the mouse and the modifier keys
  void Post(const EventRecord& event) { fInput.push_back({Input::kEvent, event, {}, {}}); }
  void MoveMouse(Point where) { fMouse = where; }
  void SetModifiers(uint16_t modifiers) { fModifiers = modifiers; }

  // ---- as another program dragging over the frame: the steps reach the
  // receiver (Display.h) in NextEvent, in order with the events, as the
  // x11 back end hands them on (a step that comes while another is
  // answered is refused without asking); the answers to DragOver and Drop
  // are kept in order, as they are given (AnswerForeignDragNow or the
  // call's end).
  void PostDragOver(const ForeignDrag& drag, Point where) { fInput.push_back({Input::kOver, {}, drag, where}); }
  void PostDragLeft() { fInput.push_back({Input::kLeft, {}, {}, {}}); }
  void PostDrop(const ForeignDrag& drag, Point where) { fInput.push_back({Input::kDrop, {}, drag, where}); }
  // A drop whose data the back end refused whole: its source is answered
  // (a refusal) before the receiver hears DropRefused.
  void PostDropRefused(bool isText, TransferRefusal why) {
    ForeignDrag kind;
    kind.isText = isText;
    fInput.push_back({Input::kRefused, {}, kind, {}, why});
  }
  const std::vector<bool>& DragAnswers() const { return fDragAnswers; }

  // ---- what the frame shows
  const std::string& Title() const { return fTitle; }
  const DisplayCursor& Cursor() const { return fCursor; }
  bool IsFrameFixed() const { return fFixed; }
  // The frame's pixels as presented so far (frame-sized, 0 where nothing
  // was presented), and how many presents there were. They are made at the
  // first present (or look), so that a run that never presents (the
  // converter's command) makes none.
  const PixelSurface& Shown() const;
  // Whether the frame's pixels were made.
  bool HoldsShownPixels() const { return fShown != nullptr; }
  int32_t PresentCount() const { return fPresents; }
  // How many times the bell rang.
  int32_t BellCount() const { return fBells; }

 private:
  struct Input {
    enum Kind { kEvent, kOver, kLeft, kDrop, kRefused } kind;
    EventRecord event;
    ForeignDrag drag;
    Point where;
    TransferRefusal why = TransferRefusal::kNone;
  };
  // Hands the drag steps at the front of the input to the receiver.
  void ServeDragSteps();
  std::deque<Input> fInput;
  std::vector<bool> fDragAnswers;
  bool fServingDrag = false;
  bool fAnswered = true;  // the step under way has its answer
  Point fMouse;
  uint16_t fModifiers = 0;
  ClipboardContents fClipboard;
  uint32_t fClipboardChanges = 0;
  Point fDesktopSize;
  Point fFrameSize;
  std::string fTitle;
  Point fOrigin;
  FrameState fState = FrameState::kNormal;
  bool fFixed = false;
  DisplayCursor fCursor;
  mutable std::unique_ptr<PixelSurface> fShown;
  int32_t fPresents = 0;
  int32_t fBells = 0;
  bool fInteractive = false;
};
