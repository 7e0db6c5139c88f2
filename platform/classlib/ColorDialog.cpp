/*
 * Builds a modal colour picker from a request, runs it and returns the colour chosen, or nothing
 * on cancel. Keys reach a component field first, which then has the picker recompute the new
 * swatch from all three fields. The swatch in turn supplies the component for a field that holds
 * no valid number. OK passes to the dialog only after each field has been checked.
 */
#include "platform/classlib/ColorDialog.h"

#include "platform/classlib/Controls.h"
#include "platform/classlib/Dialogs.h"
#include "platform/managers/Screen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/toolbox/Events.h"

#include <algorithm>
#include <memory>

namespace {

constexpr IDType kDialogViewID = 0x646C6F67;  // 'dlog'
constexpr IDType kPromptTextID = 0x70726D74;  // 'prmt'
constexpr int32_t kComponentMax = 65535;

constexpr IDType kFieldIDs[3] = {kColorRedFieldID, kColorGreenFieldID, kColorBlueFieldID};
constexpr const char* kFieldLabels[3] = {"Red:", "Green:", "Blue:"};

// Index 0 is red, 1 green and 2 blue, the same order as kFieldIDs, kFieldLabels and fFields.
uint16_t Component(const RGBColor& c, int i) { return i == 0 ? c.red : i == 1 ? c.green : c.blue; }

void SetComponent(RGBColor& c, int i, uint16_t value) { (i == 0 ? c.red : i == 1 ? c.green : c.blue) = value; }

TStaticText* Label(TView* super, const Rect& frame, const std::string& text) {
  auto* label = new TStaticText;
  label->IView(nullptr, super, kNoIdentifier, frame);
  label->SetText(text);
  return label;
}

}  // namespace

// ---- the swatch and the fields ----------------------------------------------------------

void TColorSwatch::SetColor(const RGBColor& color) {
  if (color == fColor) return;
  fColor = color;
  ForceRedraw();
}

void TColorSwatch::Draw(const VRect&) {
  const Rect r = ViewToQDRect(GetExtent());
  const RGBColor black{0, 0, 0};
  PenNormal();
  RGBForeColor(&fColor);
  PaintRect(&r);
  // The fill left the swatch's colour as the foreground, so black must be set before framing.
  RGBForeColor(&black);
  FrameRect(&r);
}

bool TColorComponentText::DoKeyEvent(const EventRecord& event) {
  // The field takes the key first, so the swatch is worked out from the text as it stands after
  // the key.
  const bool handled = TNumberText::DoKeyEvent(event);
  if (fPicker) fPicker->ShowNewColor();
  return handled;
}

// ---- the picker ----------------------------------------------------------------------------

Rect ColorPickerItemFrame(IDType item) {
  for (int i = 0; i < 3; ++i) {
    if (item == kFieldIDs[i]) {
      // Rows are 30 apart and 20 high: blue, at index 2, runs from 100 to 120.
      const auto top = int16_t(40 + 30 * i);
      return {top, 252, int16_t(top + 20), 340};
    }
  }
  switch (item) {
    case kColorOldSwatchID: return {40, 84, 76, 164};
    case kColorNewSwatchID: return {88, 84, 124, 164};
    case kOKItem: return {144, 260, 164, 340};
    case kCancelItem: return {144, 164, 164, 244};
    default: return {0, 0, 0, 0};
  }
}

Rect ColorPickerFrame(Point where) {
  const Rect screen = GetScreenBounds();
  const int32_t width = TColorPickerView::kWidth, height = TColorPickerView::kHeight;
  int32_t left = where.h, top = where.v;
  // The point (0, 0) asks for centring: on a 640 by 480 screen at the origin, left is (640 - 360)
  // / 2 = 140 and top (480 - 176) / 2 = 152.
  if (where.h == 0 && where.v == 0) {
    left = screen.left + (screen.right - screen.left - width) / 2;
    top = screen.top + (screen.bottom - screen.top - height) / 2;
  }
  // Limits the right edge first and the left edge last, so on a screen narrower than the picker
  // the left side stays visible. On a 640 wide screen, a left of 600 becomes 280.
  left = std::max<int32_t>(screen.left, std::min<int32_t>(left, screen.right - width));
  top = std::max<int32_t>(screen.top, std::min<int32_t>(top, screen.bottom - height));
  return {int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
}

void TColorPickerView::IColorPickerView(const ColorPickerRequest& request) {
  fDefaultItem = kOKItem;
  fCancelItem = kCancelItem;

  auto* prompt = new TStaticText;
  prompt->IView(nullptr, this, kPromptTextID, {10, 12, 28, int16_t(kWidth - 12)});
  prompt->SetText(request.prompt);

  Label(this, {42, 12, 58, 80}, "Original:");
  auto* original = new TColorSwatch;
  original->IView(nullptr, this, kColorOldSwatchID, ColorPickerItemFrame(kColorOldSwatchID));
  original->SetColor(request.start);
  Label(this, {90, 12, 106, 80}, "New:");
  fNew = new TColorSwatch;
  fNew->IView(nullptr, this, kColorNewSwatchID, ColorPickerItemFrame(kColorNewSwatchID));
  // Gives the new swatch a real colour before any key is typed, since GetFieldsColor falls back on
  // it.
  fNew->SetColor(request.start);

  for (int i = 0; i < 3; ++i) {
    const Rect frame = ColorPickerItemFrame(kFieldIDs[i]);
    Label(this, {int16_t(frame.top + 2), 188, int16_t(frame.bottom), 248}, kFieldLabels[i]);
    auto* field = new TColorComponentText;
    field->INumberText(nullptr, this, kFieldIDs[i], frame, Component(request.start, i), 0, kComponentMax);
    field->fPicker = this;
    fFields[i] = field;
  }
  Label(this, {122, 188, 138, int16_t(kWidth - 12)}, "each 0 to 65535");

  auto* ok = new TButton;
  ok->IControl(nullptr, this, kOKItem, ColorPickerItemFrame(kOKItem));
  ok->SetText("OK");
  ok->fDefault = true;
  auto* cancel = new TButton;
  cancel->IControl(nullptr, this, kCancelItem, ColorPickerItemFrame(kCancelItem));
  cancel->SetText("Cancel");
}

RGBColor TColorPickerView::GetFieldsColor() const {
  // Starts from the swatch's colour and replaces the components whose fields are valid. If red
  // fails validation while the swatch's red is 40000, the result keeps 40000.
  RGBColor color = fNew ? fNew->GetColor() : RGBColor{};
  for (int i = 0; i < 3; ++i) {
    // Validation comes before the cast: the fields are set up for 0 to 65535, so a valid value
    // fits uint16_t unchanged.
    if (fFields[i] && fFields[i]->Validate() == kValidValue) SetComponent(color, i, uint16_t(fFields[i]->GetValue()));
  }
  return color;
}

void TColorPickerView::ShowNewColor() {
  if (fNew) fNew->SetColor(GetFieldsColor());
}

void TColorPickerView::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  // The source may be a handler that is no view, so its class is checked before the cast;
  // otherwise origin stays null and the event goes straight to the dialog.
  TView* origin = source && source->IsMemberClass(TView::kClassName) ? static_cast<TView*>(source) : nullptr;
  if (origin && origin->GetIdentifier() == kOKItem && (eventNumber == mButtonHit || eventNumber == mDismiss)) {
    // A field without a whole number in range keeps the picker open, with
    // the alert and the person back in that field.
    for (TColorComponentText* field : fFields) {
      // Stops at the first bad field, in the order red, green, blue. Returning here withholds the
      // event from TDialogView, which is what keeps the picker open.
      if (field->CheckEntry() != kValidValue) {
        field->BecomeTarget();
        return;
      }
    }
    ShowNewColor();
  }
  // Cancel comes here without a check of the fields, so a bad entry cannot hold the person in the
  // picker.
  TDialogView::DoEvent(eventNumber, source, event);
}

std::optional<RGBColor> PresentDrawnColorPicker(const ColorPickerRequest& request) {
  auto* window = new TWindow;
  // Frees the window through Free on each way out, also when building or posing the dialog raises
  // an exception.
  std::unique_ptr<TWindow, void (*)(TWindow*)> owner(window, [](TWindow* w) { w->Free(); });
  window->IWindow(nullptr, "Color", ColorPickerFrame(request.where));
  auto* view = new TColorPickerView;
  view->IView(nullptr, window, kDialogViewID, {0, 0, TColorPickerView::kHeight, TColorPickerView::kWidth});
  view->IColorPickerView(request);
  if (view->PoseModally() != kOKItem) return std::nullopt;
  // The colour is read from the fields before the owner frees the window and the result is
  // returned by value.
  return view->GetFieldsColor();
}

void StartDrawnColorPicker() {
  if (InputIsInteractive()) SetColorPickerPresenter(PresentDrawnColorPicker);
}
