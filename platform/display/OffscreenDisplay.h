// The offscreen display back end: nothing is shown. Events come from the
// program itself or from a test acting as the user (Post), the clock is the
// system's monotonic clock, the clipboard lives in memory, and the frame
// keeps a copy of every presented pixel, so that what would be on screen
// can be inspected.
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
  Point MouseLocation() const override { return fMouse; }
  uint16_t Modifiers() const override { return fModifiers; }
  uint32_t Ticks() const override;
  ClipboardContents GetClipboard() const override { return fClipboard; }
  void SetClipboard(const ClipboardContents& contents) override { fClipboard = contents; }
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
  void Post(const EventRecord& event) { fEvents.push_back(event); }
  void MoveMouse(Point where) { fMouse = where; }
  void SetModifiers(uint16_t modifiers) { fModifiers = modifiers; }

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

 private:
  std::deque<EventRecord> fEvents;
  Point fMouse;
  uint16_t fModifiers = 0;
  ClipboardContents fClipboard;
  Point fFrameSize;
  std::string fTitle;
  Point fOrigin;
  FrameState fState = FrameState::kNormal;
  bool fFixed = false;
  DisplayCursor fCursor;
  mutable std::unique_ptr<PixelSurface> fShown;
  int32_t fPresents = 0;
  bool fInteractive = false;
};
