// The colour picker. GetColor asks for a colour, starting from a given one,
// with a prompt, and answers whether the user chose one (OK) or cancelled.
// A scripted answer comes first: each scripted step sees the request and
// answers the chosen colour, or nothing for a cancel. Otherwise a display
// with a person at it installs a presenter that draws the picker and lets
// the person answer; without one the request is recorded and counts as
// cancelled.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct ColorPickerRequest {
  // The picker's top left corner on the screen; (0, 0): centred on the
  // main screen.
  Point where;
  // The prompt (Mac Roman).
  std::string prompt;
  // The colour the picker starts from.
  RGBColor start;
};

// A step's or presenter's answer: the chosen colour, nothing for a cancel.
using ColorPickerAnswer = std::function<std::optional<RGBColor>(const ColorPickerRequest& request)>;

// The answer of the next picker (used once, in order).
void ScriptColorPicker(ColorPickerAnswer step);
void ClearScriptedColorPickers();

// Installs the presenter that shows a request to a person; an empty one
// returns to recording.
void SetColorPickerPresenter(ColorPickerAnswer presenter);
bool HasColorPickerPresenter();

// Asks for a colour. True with the chosen colour in *outColor on OK; false
// on a cancel, *outColor then being the start colour.
Boolean GetColor(Point where, ConstStr255Param prompt, const RGBColor* inColor, RGBColor* outColor);

struct RecordedColorPicker {
  ColorPickerRequest request;
  bool scripted = false;
  bool chosen = false;
};
// Every picker posed so far, oldest first.
const std::vector<RecordedColorPicker>& GetRecordedColorPickers();
void ClearRecordedColorPickers();
