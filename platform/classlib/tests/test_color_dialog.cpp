// The colour picker drawn for a person at the display: the program's
// start-up installs it only then; typed components and OK give that colour,
// Escape, command-period or closing it (command-W) a cancel; a field
// without a whole number from 0 to 65535 is refused with the validation
// alert and the person goes on in it; the swatches show the start and the
// new colour.
#include "platform/classlib/ColorDialog.h"
#include "platform/classlib/TApplication.h"
#include "platform/display/Display.h"
#include "platform/display/OffscreenDisplay.h"
#include "platform/managers/Screen.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Events.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const unsigned char kPrompt[] = "\x14" "Choose a text color:";
const RGBColor kStart{0x1234, 0x5678, 0x9ABC};

void Type(const std::string& keys, uint16_t modifiers = 0) {
  for (char c : keys) PostEventRecord(EventRecord{keyDown, uint8_t(c), 0, {}, modifiers});
}

// The pixel at a point of a window's port (32-bit, 0xRRGGBB).
uint32_t PixelAt(TWindow* window, const Rect& item) {
  const PixMap& pm = window->GetGrafPort()->portBits;
  const int v = (item.top + item.bottom) / 2, h = (item.left + item.right) / 2;
  return pm.baseAddr[size_t(v) * size_t(pm.rowWords) + size_t(h)] & 0xFFFFFFu;
}

struct DrawnColorPicker : ::testing::Test {
  TApplication app{FourCharCode("Ampl"), FourCharCode("TEXT")};
  void SetUp() override {
    // The program's File menu closes the front window with command-W.
    app.GetMenuBar().AddMenu(Menu{200, "File", {MenuItem{cClose, "Close", 'w'}}});
    static_cast<OffscreenDisplay*>(CurrentDisplay())->SetInteractive(true);
    StartDrawnColorPicker();
    ClearRecordedAlerts();
  }
  int ValidationAlerts() const {
    int n = 0;
    for (const RecordedAlert& alert : GetRecordedAlerts()) n += alert.kind == RecordedAlert::kAlert && alert.id == kValidationAlertID;
    return n;
  }
};

TEST(DrawnColorPickerStart, OnlyAPersonAtTheDisplayGetsTheDrawnPicker) {
  StartDrawnColorPicker();
  EXPECT_FALSE(HasColorPickerPresenter());
  RGBColor out{1, 2, 3};
  EXPECT_FALSE(GetColor(Point{64, 64}, kPrompt, &kStart, &out));
  EXPECT_EQ(out, kStart);
  ASSERT_EQ(GetRecordedColorPickers().size(), 1u);
  EXPECT_FALSE(GetRecordedColorPickers()[0].scripted);
}

TEST(DrawnColorPickerStart, ThePickerOpensWhereAskedAndStaysOnTheScreen) {
  SetScreenSize(1024, 768);
  const int16_t w = TColorPickerView::kWidth, h = TColorPickerView::kHeight;
  const struct {
    Point where;
    int16_t top, left;
  } cases[] = {
      {{64, 64}, 64, 64},
      {{0, 0}, int16_t((768 - h) / 2), int16_t((1024 - w) / 2)},
      {{760, 1000}, int16_t(768 - h), int16_t(1024 - w)},
      {{-20, -30}, 0, 0},
  };
  for (const auto& c : cases) {
    const Rect frame = ColorPickerFrame(c.where);
    EXPECT_EQ(frame.top, c.top) << c.where.v << "," << c.where.h;
    EXPECT_EQ(frame.left, c.left) << c.where.v << "," << c.where.h;
    EXPECT_EQ(frame.bottom - frame.top, h);
    EXPECT_EQ(frame.right - frame.left, w);
  }
}

// Each case types its keys into a fresh picker that starts from kStart (the
// red field is the target, its text selected; Tab selects the next field's
// text) and expects the answer, the colour and the validation alerts.
TEST_F(DrawnColorPicker, TypedComponentsGiveTheColour) {
  const struct {
    std::string keys;
    uint16_t modifiers;
    bool chosen;
    RGBColor color;
    int alerts;
  } cases[] = {
      {"\r", 0, true, kStart, 0},  // the start colour comes back unchanged
      {"100\t200\t300\r", 0, true, {100, 200, 300}, 0},
      {"65535\t0\t0\r", 0, true, {65535, 0, 0}, 0},
      {"\x1b", 0, false, kStart, 0},
      {"1000\x1b", 0, false, kStart, 0},
      {".", cmdKey, false, kStart, 0},
      {"w", cmdKey, false, kStart, 0},  // closing the picker cancels it
      // Refused on OK: out of range, not a number, empty; the field stays.
      {"65536\r5\r", 0, true, {5, 0x5678, 0x9ABC}, 1},
      {"\tabc\r7\r", 0, true, {0x1234, 7, 0x9ABC}, 1},
      {"\t\t\x08\r9\r", 0, true, {0x1234, 0x5678, 9}, 1},
      // Refused on leaving the field with Tab; then cancelled.
      {"-1\t\x1b", 0, false, kStart, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ClearRecordedAlerts();
    Type(c.keys, c.modifiers);
    RGBColor out{1, 1, 1};
    EXPECT_EQ(GetColor(Point{64, 64}, kPrompt, &kStart, &out), c.chosen);
    EXPECT_EQ(out, c.color);
    EXPECT_EQ(ValidationAlerts(), c.alerts);
    EXPECT_FALSE(EventAvail(everyEvent, nullptr));
  }
}

// The swatches: the original shows the start colour throughout, the new one
// follows the typed components.
TEST_F(DrawnColorPicker, SwatchesShowTheStartAndTheNewColour) {
  auto* window = new TWindow;
  window->IWindow(nullptr, "Color", ColorPickerFrame(Point{64, 64}));
  auto* view = new TColorPickerView;
  view->IView(nullptr, window, FourCharCode("dlog"), {0, 0, TColorPickerView::kHeight, TColorPickerView::kWidth});
  ColorPickerRequest request;
  request.prompt = "Choose a text color:";
  request.start = kStart;
  view->IColorPickerView(request);
  window->Show(true, false);
  window->UpdateNow();
  const Rect original = ColorPickerItemFrame(kColorOldSwatchID), fresh = ColorPickerItemFrame(kColorNewSwatchID);
  EXPECT_EQ(PixelAt(window, original), 0x12569Au);
  EXPECT_EQ(PixelAt(window, fresh), 0x12569Au);

  Type("65535\t0\t32768");
  // Escape leaves the run; the window keeps its pixels.
  Type("\x1b");
  EXPECT_EQ(view->PoseModally(), kCancelItem);
  window->UpdateNow();
  EXPECT_EQ(view->GetFieldsColor(), (RGBColor{65535, 0, 32768}));
  EXPECT_EQ(PixelAt(window, original), 0x12569Au);
  EXPECT_EQ(PixelAt(window, fresh), 0xFF0080u);
  window->Free();
}

}  // namespace
