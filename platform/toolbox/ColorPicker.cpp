/*
 * Answers each colour request from the front of a queue of scripted steps, else from an installed
 * presenter, else as a cancel. GetColor records the request and its outcome once the answer is
 * known, whichever way it came. The queue, presenter and records share one state, which the seam
 * at the end replaces whole.
 */
#include "platform/toolbox/ColorPicker.h"

#include "platform/toolbox/Seams.h"

#include <deque>

namespace {

struct PickerState {
  std::deque<ColorPickerAnswer> scripts;
  ColorPickerAnswer presenter;
  std::vector<RecordedColorPicker> recorded;
};

PickerState& State() {
  static PickerState state;
  return state;
}

}  // namespace

void ScriptColorPicker(ColorPickerAnswer step) { State().scripts.push_back(std::move(step)); }

void ClearScriptedColorPickers() { State().scripts.clear(); }

void SetColorPickerPresenter(ColorPickerAnswer presenter) { State().presenter = std::move(presenter); }

bool HasColorPickerPresenter() { return static_cast<bool>(State().presenter); }

Boolean GetColor(Point where, ConstStr255Param prompt, const RGBColor* inColor, RGBColor* outColor) {
  PickerState& state = State();
  RecordedColorPicker record;
  record.request.where = where;
  if (prompt) record.request.prompt.assign(reinterpret_cast<const char*>(prompt + 1), prompt[0]);
  if (inColor) record.request.start = *inColor;
  std::optional<RGBColor> chosen;
  if (!state.scripts.empty()) {
    // Taken off the queue before it runs, so a step that scripts or poses another picker finds the
    // queue already moved on.
    ColorPickerAnswer step = std::move(state.scripts.front());
    state.scripts.pop_front();
    record.scripted = true;
    // An empty step still uses up its turn and counts as a cancel; the presenter is not asked
    // instead.
    if (step) chosen = step(record.request);
  } else if (state.presenter) {
    // The presenter may be replaced while it runs: it is called from a copy.
    const ColorPickerAnswer presenter = state.presenter;
    chosen = presenter(record.request);
  }
  record.chosen = chosen.has_value();
  if (outColor) *outColor = chosen.value_or(record.request.start);
  State().recorded.push_back(std::move(record));
  return chosen.has_value();
}

const std::vector<RecordedColorPicker>& GetRecordedColorPickers() { return State().recorded; }

void ClearRecordedColorPickers() { State().recorded.clear(); }

namespace {
// Seams: no scripted pickers; nothing recorded; no presenter.
const SeamReset kColorPickerSeams(kToolboxSeams, [] { State() = PickerState{}; });
}  // namespace
