// The colour picker's answers: a scripted step first, then the presenter,
// else a recorded cancel; a cancel leaves the start colour in the answer.
#include "platform/toolbox/ColorPicker.h"

#include <gtest/gtest.h>

namespace {

// The first byte, 13, is the length of "Pick a colour"; the request must hold the text without it.
const unsigned char kPrompt[] = "\x0D" "Pick a colour";
const RGBColor kStart{0x1234, 0x5678, 0x9ABC};
const RGBColor kChosen{1, 2, 65535};

TEST(ColorPicker, ScriptThenPresenterThenRecordedCancel) {
  // Each row sets who is there to answer and what must come back. Where the answer is false, the
  // colour expected is the start colour.
  struct Case {
    const char* what;
    bool scripted;         // a step is scripted
    bool scriptChooses;    // the step answers kChosen (else cancels)
    bool presenter;        // a presenter is installed (answers kChosen)
    bool answer;
    RGBColor out;
  } cases[] = {
      {"nobody to ask", false, false, false, false, kStart},
      {"scripted OK", true, true, false, true, kChosen},
      {"scripted cancel", true, false, false, false, kStart},
      {"scripted before the presenter", true, false, true, false, kStart},
      {"the presenter", false, false, true, true, kChosen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearScriptedColorPickers();
    ClearRecordedColorPickers();
    int presented = 0;
    // Clears the presenter of the row before, whose function refers to that row's counter, now out
    // of scope.
    SetColorPickerPresenter(nullptr);
    if (c.presenter) {
      SetColorPickerPresenter([&](const ColorPickerRequest&) -> std::optional<RGBColor> {
        ++presented;
        return kChosen;
      });
    }
    if (c.scripted) {
      // Copied into a local so that the step holds its own value when GetColor runs it later.
      const bool chooses = c.scriptChooses;
      ScriptColorPicker([chooses](const ColorPickerRequest& request) -> std::optional<RGBColor> {
        EXPECT_EQ(request.prompt, "Pick a colour");
        EXPECT_EQ(request.start, kStart);
        EXPECT_EQ(request.where.v, 64);
        EXPECT_EQ(request.where.h, 32);
        if (chooses) return kChosen;
        return std::nullopt;
      });
    }
    // A colour that is neither the start nor the chosen one, so that a picker leaving the answer
    // untouched on a cancel would be noticed.
    RGBColor out{7, 7, 7};
    // The point is given vertical first: 64 is v and 32 is h, as the step checks.
    EXPECT_EQ(GetColor(Point{64, 32}, kPrompt, &kStart, &out), c.answer);
    EXPECT_EQ(out, c.out);
    // The presenter is asked only when no step is scripted; a scripted cancel does not fall
    // through to it.
    EXPECT_EQ(presented, c.presenter && !c.scripted ? 1 : 0);
    ASSERT_EQ(GetRecordedColorPickers().size(), 1u);
    EXPECT_EQ(GetRecordedColorPickers()[0].scripted, c.scripted);
    EXPECT_EQ(GetRecordedColorPickers()[0].chosen, c.answer);
    EXPECT_EQ(GetRecordedColorPickers()[0].request.prompt, "Pick a colour");
  }
  // Each scripted step answers one picker, in order.
  SetColorPickerPresenter(nullptr);
  ScriptColorPicker([](const ColorPickerRequest&) -> std::optional<RGBColor> { return RGBColor{1, 1, 1}; });
  ScriptColorPicker([](const ColorPickerRequest&) -> std::optional<RGBColor> { return RGBColor{2, 2, 2}; });
  RGBColor out;
  ASSERT_TRUE(GetColor(Point{}, kPrompt, &kStart, &out));
  EXPECT_EQ(out, (RGBColor{1, 1, 1}));
  ASSERT_TRUE(GetColor(Point{}, kPrompt, &kStart, &out));
  EXPECT_EQ(out, (RGBColor{2, 2, 2}));
  // Both steps are used up and no presenter is installed, so the third picker is cancelled.
  EXPECT_FALSE(GetColor(Point{}, kPrompt, &kStart, &out));
}

}  // namespace
