// The colour picker drawn for a person at the display: a modal dialog with
// the prompt, a swatch of the colour it started from and one of the new
// colour, a number field for each of red, green and blue, and OK and
// Cancel. The fields show the colour's components as they are, 0 to 65535,
// so the start colour goes in and comes out unchanged. The new swatch
// follows the fields as they are typed (a field that holds no valid number
// keeps its last one there). OK refuses a field that holds no whole number
// from 0 to 65535 with the validation alert and puts the person back in
// it; Return is OK, Escape and command-period Cancel.
#pragma once

#include "platform/classlib/TDialogView.h"
#include "platform/classlib/TEditText.h"
#include "platform/toolbox/ColorPicker.h"

#include <optional>

class TColorPickerView;

// Identifiers of the picker's items (OK is kOKItem, Cancel kCancelItem).
constexpr IDType kColorRedFieldID = 0x72656420;     // 'red '
constexpr IDType kColorGreenFieldID = 0x67726E20;   // 'grn '
constexpr IDType kColorBlueFieldID = 0x626C7520;    // 'blu '
constexpr IDType kColorOldSwatchID = 0x6F6C6463;    // 'oldc'
constexpr IDType kColorNewSwatchID = 0x6E657763;    // 'newc'

// A rectangle painted in one colour and framed in black.
class TColorSwatch : public TView {
  CL_DECLARE_CLASS(TColorSwatch, TView)

 public:
  TColorSwatch() = default;
  RGBColor GetColor() const { return fColor; }
  // Redraws only when the colour changes.
  void SetColor(const RGBColor& color);
  void Draw(const VRect& area) override;

 private:
  RGBColor fColor;
};

// A component field: every key it takes shows the new colour in the
// picker's swatch.
class TColorComponentText : public TNumberText {
  CL_DECLARE_CLASS(TColorComponentText, TNumberText)

 public:
  TColorComponentText() = default;
  TColorPickerView* fPicker = nullptr;
  bool DoKeyEvent(const EventRecord& event) override;
};

class TColorPickerView : public TDialogView {
  CL_DECLARE_CLASS(TColorPickerView, TDialogView)

 public:
  TColorPickerView() = default;
  static constexpr int16_t kWidth = 360;
  static constexpr int16_t kHeight = 176;

  // Makes the items in this view (already in its window) for the request.
  void IColorPickerView(const ColorPickerRequest& request);

  // The colour the fields give (a field without a valid number gives the
  // new swatch's component).
  RGBColor GetFieldsColor() const;
  // The new swatch takes the fields' colour.
  void ShowNewColor();

  IDType GetFirstTargetView() override { return kColorRedFieldID; }
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;

 private:
  TColorComponentText* fFields[3] = {nullptr, nullptr, nullptr};
  TColorSwatch* fNew = nullptr;
};

// Where the picker's items lie in its view (the fields, the swatches, OK
// and Cancel); empty for others.
Rect ColorPickerItemFrame(IDType item);
// The picker's window frame for a request: its top left at `where`, or
// centred on the screen for (0, 0); kept on the screen.
Rect ColorPickerFrame(Point where);

// Poses a request as the drawn picker: the chosen colour, nothing when
// cancelled.
std::optional<RGBColor> PresentDrawnColorPicker(const ColorPickerRequest& request);
// The start-up of the drawn picker: with a person at the display the
// picker is drawn; otherwise it stays recorded.
void StartDrawnColorPicker();
