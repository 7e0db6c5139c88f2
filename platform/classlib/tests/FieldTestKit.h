// Entry fields in a shown window, driven through the event queue: a click
// into a view and typed keys, each followed by the application's passes
// until nothing is left to do.
#pragma once

#include "platform/classlib/TApplication.h"
#include "platform/classlib/TView.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Events.h"

#include <gtest/gtest.h>

#include <string>

inline EventRecord MouseEventAt(int16_t what, Point global) {
  EventRecord e;
  e.what = what;
  e.where = global;
  return e;
}

inline EventRecord KeyEventOf(char c) {
  EventRecord e;
  e.what = keyDown;
  e.message = uint8_t(c);
  return e;
}

// A window of 200 x 300 whose content lies at (100, 100) of the screen.
struct FieldFixture : ::testing::Test {
  TApplication app{FourCharCode("Ampl"), FourCharCode("TEXT")};
  TWindow* window = nullptr;
  void SetUp() override {
    ClearRecordedAlerts();
    window = new TWindow;
    window->IWindow(nullptr, "Fields", {100, 100, 300, 400});
    window->Open();
    app.RunUntilIdle();
  }
  void TearDown() override {
    window->Free();
    ClearRecordedAlerts();
  }
  // A click 5 pixels inside the view's top-left corner.
  void ClickIn(TView* view) {
    const VPoint o = view->GetOffsetInWindow();
    const Point p{int16_t(100 + o.v + 5), int16_t(100 + o.h + 5)};
    PostEventRecord(MouseEventAt(mouseDown, p));
    PostEventRecord(MouseEventAt(mouseUp, p));
    app.RunUntilIdle();
  }
  void Type(const std::string& text) {
    for (char c : text) PostEventRecord(KeyEventOf(c));
    app.RunUntilIdle();
  }
};
