// The CD front window drawn on the offscreen display: the screen is the
// form, the buttons are where the form puts them, and clicks reach the
// form's actions only when released on the button pressed.
#include "launchers/cdfront/FrontWindow.h"
#include "launchers/cdfront/tests/CdStubs.h"
#include "platform/display/OffscreenDisplay.h"
#include "platform/managers/Menus.h"
#include "platform/managers/Screen.h"
#include "platform/toolbox/AppleEvents.h"

#include <gtest/gtest.h>

using namespace cdfront_test;

TEST(FrontWindow, TheFormIsTheScreenWithItsPictureAndButtons) {
  cdfront::Form1 form;
  cdfront::FrontWindow window(form);
  auto* display = dynamic_cast<OffscreenDisplay*>(CurrentDisplay());
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->FrameSize(), (Point{398, 665}));
  EXPECT_EQ(display->Title(), "Ampliscribe");
  EXPECT_TRUE(display->IsFrameFixed());
  EXPECT_EQ(GetMBarHeight(), 0);

  const struct {
    const char* name;
    cdfront::Rect pixels;
    const char* title;  // Mac Roman: 0xA8 is the registered sign
    uint32_t face;      // the form's back colour
  } buttons[] = {
      {"Cmdinstallreadme", {384, 192, 153, 25}, "Installation Readme", 0x808080u},  // button shadow
      {"CmdRunSetup", {384, 224, 153, 25}, "Install Ampliscribe\xA8", 0xC0C0C0u},
      {"CmdinstallAbout", {384, 256, 153, 25}, "About Ampliscribe\xA8", 0xC0C0C0u},
      {"CmdExit", {384, 288, 153, 25}, "Exit", 0x00FFFFu},  // cyan
  };
  const PixelSurface& screen = ComposeScreen();
  for (const auto& b : buttons) {
    ControlHandle control = window.Button(b.name);
    ASSERT_NE(control, nullptr) << b.name;
    const ::Rect expected{int16_t(b.pixels.top), int16_t(b.pixels.left), int16_t(b.pixels.top + b.pixels.height),
                          int16_t(b.pixels.left + b.pixels.width)};
    EXPECT_EQ(control->rect, expected) << b.name;
    EXPECT_EQ(control->title, b.title) << b.name;
    EXPECT_EQ(control->procID, pushButProc) << b.name;
    // The button's face, inside its edge, is in the form's colour; its
    // frame is black and its caption drawn in black over the face.
    EXPECT_EQ(screen.Row(b.pixels.top + 4)[b.pixels.left + 3], b.face) << b.name;
    EXPECT_EQ(screen.Row(b.pixels.top)[b.pixels.left + 10], 0x000000u) << b.name;
    int ink = 0;
    for (int v = b.pixels.top + 3; v < b.pixels.top + b.pixels.height - 3; ++v)
      for (int h = b.pixels.left + 3; h < b.pixels.left + b.pixels.width - 3; ++h) ink += screen.Row(v)[h] == 0;
    EXPECT_GT(ink, 20) << b.name;
  }
  EXPECT_EQ(window.Button("Image1"), nullptr);
  // The picture reaches the top: no menu bar over it, and the wash is not
  // the desktop's colour.
  for (const auto& [h, v] : {std::pair{300, 2}, std::pair{600, 390}}) {
    EXPECT_NE(screen.Row(v)[h], 0xC0C0C0u) << h << "," << v;
    EXPECT_NE(screen.Row(v)[h], 0x008080u) << h << "," << v;
  }
}

TEST(FrontWindow, ClicksReleasedOnTheButtonPressedRunItsAction) {
  auto click = [](Point press, Point release) {
    auto* display = dynamic_cast<OffscreenDisplay*>(CurrentDisplay());
    display->MoveMouse(press);
    display->Post(EventRecord{mouseDown, 0, 1, press, 0});
    display->Post(EventRecord{mouseUp, 0, 2, release, 0});
  };
  const Point exit{300, 460}, about{268, 460}, picture{100, 100}, outside{300, 600};
  const struct {
    Point press, release;
    bool closes, opensAbout;
  } cases[] = {
      {exit, exit, true, false},
      {exit, outside, false, false},     // dragged off the button
      {picture, picture, false, false},  // not on a button
      {about, about, false, true},
  };
  for (const auto& c : cases) {
    CdRoot cd;
    cdfront::Form1 form;
    cdfront::FrontWindow window(form);
    click(c.press, c.release);
    EventRecord event;
    while (GetNextEvent(everyEvent, &event)) window.HandleEvent(event);
    EXPECT_EQ(form.IsOpen(), !c.closes) << c.press.h << "," << c.press.v;
    if (c.opensAbout) {
      const auto record = WaitForRecord(cd.Path("opener.rec"));
      ASSERT_TRUE(record);
      EXPECT_EQ(Arguments(*record), std::vector<std::string>{"./About Ampliscribe.txt"});
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      EXPECT_FALSE(fs::exists(cd.Path("opener.rec")));
    }
  }
  ExpectNoChildLeft();
}

TEST(FrontWindow, ClosingTheFrameClosesTheFormAndEndsTheRunWithZero) {
  cdfront::Form1 form;
  cdfront::FrontWindow window(form);
  AppleEvent quit;
  ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEQuitApplication, nullptr, kAutoGenerateReturnID,
                               kAnyTransactionID, &quit),
            noErr);
  AEPostEvent(std::move(quit));
  EXPECT_EQ(window.Run(), 0);
  EXPECT_FALSE(form.IsOpen());
}
