// Test helpers: windows made and painted, the composed screen read back,
// and the user's mouse on the offscreen display.
#pragma once

#include "platform/display/OffscreenDisplay.h"
#include "platform/managers/Screen.h"
#include "platform/managers/Windows.h"
#include "platform/toolbox/Events.h"

#include <gtest/gtest.h>

#include <string>

inline OffscreenDisplay& Offscreen() {
  auto* display = dynamic_cast<OffscreenDisplay*>(CurrentDisplay());
  EXPECT_NE(display, nullptr);
  return *display;
}

// A Pascal string of a literal (valid while `text` lives).
inline std::string Pas(const std::string& text) { return std::string(1, char(text.size())) + text; }
inline ConstStr255Param P(const std::string& pascal) { return reinterpret_cast<ConstStr255Param>(pascal.data()); }

inline WindowPtr MakeWindow(Rect content, int16_t procID = documentProc, const std::string& title = "Window",
                            bool goAway = true) {
  const std::string t = Pas(title);
  return NewWindow(nullptr, &content, P(t), true, procID, InFront(), goAway, 0);
}

inline uint32_t Pixel(const RGBColor& c) { return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8); }

// Paints the whole content of a window in one colour.
inline void PaintContent(WindowPtr w, const RGBColor& color) {
  GrafPtr saved = qd.thePort;
  SetPort(w);
  RGBForeColor(&color);
  PaintRect(&w->portRect);
  SetPort(saved);
}

// A pixel of the composed screen at a global point.
inline uint32_t ScreenPixel(int16_t h, int16_t v) { return ComposeScreen().Row(v)[h]; }

// Whether the offscreen display's frame is the whole screen composed
// afresh, every pixel (else the first pixel that differs): what presents
// left stale, a line a damage rectangle missed.
inline ::testing::AssertionResult FrameIsTheComposedScreen() {
  const PixelSurface& shown = Offscreen().Shown();
  const PixelSurface& composed = ComposeScreen();
  if (shown.Width() != composed.Width() || shown.Height() != composed.Height())
    return ::testing::AssertionFailure() << "the frame is " << shown.Width() << " x " << shown.Height();
  for (int32_t y = 0; y < composed.Height(); ++y)
    for (int32_t x = 0; x < composed.Width(); ++x)
      if (shown.Row(y)[x] != composed.Row(y)[x])
        return ::testing::AssertionFailure() << "the frame differs at " << x << "," << y;
  return ::testing::AssertionSuccess();
}

// As the user: the mouse moves to a global point and its button goes down
// (the event is taken, as the event loop would), or comes up.
inline void PressAt(Point where, uint16_t modifiers = 0) {
  Offscreen().MoveMouse(where);
  PostEventRecord(EventRecord{mouseDown, 0, 1, where, modifiers});
  EventRecord taken;
  GetNextEvent(EventMaskOf(mouseDown), &taken);
}
inline void ReleaseAt(Point where) {
  Offscreen().MoveMouse(where);
  Offscreen().Post(EventRecord{mouseUp, 0, 1, where, 0});
}

constexpr RGBColor kRed{0xFFFF, 0, 0};
constexpr RGBColor kBlue{0, 0, 0xFFFF};
constexpr RGBColor kGreen{0, 0xFFFF, 0};
