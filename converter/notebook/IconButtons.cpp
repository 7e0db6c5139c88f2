/*
 * Draws and tracks buttons that show an icon family or a picture, in push, toggle and latch modes.
 * A press goes through TrackButton, which moves the hilite while the mouse is down and settles the
 * state by the mode; DoHit runs only after a release inside. The state setters note whether
 * anything changes, tell the inherited control without a redraw, and then show the difference
 * themselves if the view can be focused. A view owns its icon suite or picture and frees it when
 * another replaces it and in its destructor.
 */
#include "converter/notebook/IconButtons.h"

#include "converter/drawing/ThreeDLook.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Resources.h"

#include <functional>
#include <string>

namespace {

// The resource id a view description gives in the view's text; -1 when it
// gives none.
int16_t TemplateResourceID(const TView& view) {
  const std::string& text = view.GetText();
  if (text.empty()) return -1;
  int32_t value = 0;
  bool negative = false;
  size_t i = 0;
  if (text[0] == '-') {
    negative = true;
    i = 1;
  }
  if (i == text.size()) return -1;
  for (; i < text.size(); ++i) {
    // The size test comes before the multiplication, so `value` never passes 327689 and cannot
    // overflow however long the text is. 32768 itself is let through because "-32768" is a valid
    // id; without the minus it is refused by the range test at the end.
    if (text[i] < '0' || text[i] > '9' || value > 32768) return -1;
    value = value * 10 + (text[i] - '0');
  }
  value = negative ? -value : value;
  return value < INT16_MIN || value > INT16_MAX ? int16_t(-1) : int16_t(value);
}

// Tracks a click of a button with a mode; answers whether it was released
// inside (the state then follows the mode).
bool TrackButton(TControl* control, const VPoint& start, ButtonMode mode, bool& savedState) {
  // The state before the press goes back to the caller's field and is what the modes work from,
  // since the hilite itself changes during tracking.
  savedState = control->IsHilited();
  control->HiliteState(true, true);
  const VPoint release = TrackMouseInView(control, start, [&](const VPoint& where, bool stillDown) {
    // Outside the button the look falls back to the state before the press, so a toggle or latch
    // button that was on stays hilited as the mouse leaves it.
    if (stillDown) control->HiliteState(control->GetExtent().Contains(where) || savedState, true);
  });
  if (!control->GetExtent().Contains(release)) {
    control->HiliteState(savedState, true);
    return false;
  }
  // By now the button is normally hilited. A push button lets go, a toggle button takes the
  // opposite of its saved state, and a latch button stays on and cannot be switched off by a
  // click.
  switch (mode) {
    case kPushButtonMode:
      if (control->IsHilited()) control->HiliteState(false, true);
      break;
    case kToggleButtonMode:
      control->HiliteState(!savedState, true);
      break;
    case kLatchButtonMode:
      if (!savedState) control->HiliteState(true, true);
      break;
  }
  return true;
}

// Sets the dimmed state: dimming is drawn at once, undimming by a redraw.
void ChangeDimState(TControl* control, bool dimmed, bool redraw, const std::function<void()>& drawDimmed) {
  const bool changed = dimmed != control->IsDimmed();
  // The qualified call goes straight to TControl: the buttons' own DimState calls this helper, so
  // a virtual call would come back here without end. The comparison above has to be made before
  // the state is set.
  control->TControl::DimState(dimmed, false);
  if (!changed || !redraw || !control->Focus()) return;
  if (dimmed) drawDimmed();
  else control->ForceRedraw();
}

// The pointer is handed back so that a button can draw its face again before its icon or picture
// when the hilite changes.
T3DIconAdorner* AttachFace(TView* view) {
  auto* face = new T3DIconAdorner;
  view->AddAdorner(face, 0, false);
  return face;
}

}  // namespace

// Any size other than 12 or 16 takes the large icons.
uint32_t SelectorForIconSize(int16_t iconSize) {
  switch (iconSize) {
    case 12: return kSelectorAllMiniData;
    case 16: return kSelectorAllSmallData;
    default: return kSelectorAllLargeData;
  }
}

// ---- TIconSuite -------------------------------------------------------------------

TIconSuite::~TIconSuite() { FreeIconSuite(); }

void TIconSuite::IIconSuite(TView* superView, IDType identifier, const Rect& frame, int16_t resourceID,
                            int16_t alignment, uint32_t selector) {
  IControl(superView ? superView->GetDocument() : nullptr, superView, identifier, frame);
  fAlignment = alignment;
  SetEventNumber(mIconSuiteHit);
  SetIconSuite(resourceID, selector, false);
  DimState(false, false);
}

void TIconSuite::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  SetEventNumber(mIconSuiteHit);
  fAlignment = 0;
  SetIconSuite(TemplateResourceID(*this), kSelectorAllAvailableData, false);
  DimState(false, false);
}

void TIconSuite::SetIconSuite(int16_t resourceID, uint32_t selector, bool redraw) {
  // -1 is TemplateResourceID's "none given"; the icon family in place is then kept.
  if (resourceID == -1) return;
  IconSuiteRef suite = nullptr;
  const OSErr err = GetIconSuite(&suite, resourceID, selector);
  if (err != noErr) RaiseFailure(err);
  // A family with no member of the selector is no family.
  if (suite && suite->members.empty()) {
    DisposeIconSuite(suite, true);
    suite = nullptr;
  }
  FailNIL(suite);
  // The old family is freed only once the new one has been fetched and checked, so a failure
  // leaves the view as it was. The fields are set afterwards because FreeIconSuite resets the
  // resource id.
  FreeIconSuite();
  fSuite = suite;
  fResourceID = resourceID;
  fSelector = selector;
  if (redraw) ForceRedraw();
}

// Takes over the suite, which FreeIconSuite later disposes of with its icon data. It must not be
// the suite already held, since that one is disposed of first. The resource id stays -1, and a
// null suite simply draws nothing.
void TIconSuite::SetIconSuiteHandle(IconSuiteRef suite, bool redraw) {
  FreeIconSuite();
  fSuite = suite;
  if (redraw) ForceRedraw();
}

void TIconSuite::FreeIconSuite() {
  fResourceID = -1;
  if (!fSuite) return;
  DisposeIconSuite(fSuite, true);
  fSuite = nullptr;
}

void TIconSuite::SetAlignment(int16_t alignment, bool redraw) {
  fAlignment = alignment;
  if (redraw) ForceRedraw();
}

VRect TIconSuite::GetIconRect() const { return GetExtent(); }

void TIconSuite::DrawIcon(int16_t transform) {
  if (!fSuite) return;
  PenNormal();
  const Rect r = ViewToQDRect(GetIconRect());
  PlotIconSuite(&r, fAlignment, transform, fSuite);
}

// Draws the plain icon whatever the state; the other two looks come from DrawDimmed and
// DrawHilited.
void TIconSuite::Draw(const VRect&) { DrawIcon(kTransformNone); }

void TIconSuite::DimState(bool dimmed, bool redraw) {
  ChangeDimState(this, dimmed, redraw, [this] { DrawDimmed(); });
}

void TIconSuite::HiliteState(bool hilited, bool redraw) {
  const bool changed = hilited != IsHilited();
  Inherited::HiliteState(hilited, false);
  if (changed && redraw && Focus()) DrawHilited();
}

void TIconSuite::DrawDimmed() { DrawIcon(kTransformDisabled); }

// Called for both directions of a change, so it looks at the state already set: switching the
// hilite off draws the plain icon over the selected one.
void TIconSuite::DrawHilited() { DrawIcon(IsHilited() ? kTransformSelected : kTransformNone); }

// ---- T3DIconButton ------------------------------------------------------------------

void T3DIconButton::I3DIconButton(TView* superView, IDType identifier, const Rect& frame, int16_t resourceID,
                                  int16_t iconSize, ButtonMode mode, bool initialState) {
  // Set before the icon is loaded, because GetIconRect centres by this size.
  fIconSize = iconSize;
  IIconSuite(superView, identifier, frame, resourceID, kAlignAbsoluteCenter, SelectorForIconSize(iconSize));
  SetMode(mode);
  fSavedState = initialState;
  // Replaces the event number that IIconSuite has just set, so it must follow that call.
  SetEventNumber(mIconButtonHit);
  if (initialState) HiliteState(true, true);
  // The test keeps a button from getting a second face if both ways of setting it up are used.
  if (!fFaceAdorner) MakeFaceAdorner();
}

void T3DIconButton::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  SetEventNumber(mIconButtonHit);
  if (!fFaceAdorner) MakeFaceAdorner();
}

void T3DIconButton::MakeFaceAdorner() { fFaceAdorner = AttachFace(this); }

void T3DIconButton::SetIconFamily(int16_t resourceID, bool redraw) {
  SetIconSuite(resourceID, SelectorForIconSize(fIconSize), redraw);
}

void T3DIconButton::SetIconSuite(int16_t resourceID, uint32_t selector, bool redraw) {
  Inherited::SetIconSuite(resourceID, selector, redraw);
  SetAlignment(kAlignAbsoluteCenter, redraw);
}

void T3DIconButton::SetIconSuiteHandle(IconSuiteRef suite, bool redraw) {
  Inherited::SetIconSuiteHandle(suite, redraw);
  SetAlignment(kAlignAbsoluteCenter, redraw);
}

VRect T3DIconButton::GetIconRect() const {
  const VRect area = GetExtent();
  // A 16-pixel icon in a height of 30 starts 7 pixels down; with a height of 31 it still starts at
  // 7 and the odd pixel is left below.
  const int32_t top = area.top + (area.Height() - fIconSize) / 2;
  const int32_t left = area.left + (area.Width() - fIconSize) / 2;
  return VRect{top, left, top + fIconSize, left + fIconSize};
}

void T3DIconButton::DrawHilited() {
  // The face goes first and the icon over it; in the other order the face could cover the icon.
  if (fFaceAdorner) fFaceAdorner->Draw(this, GetExtent());
  Inherited::DrawHilited();
}

void T3DIconButton::DoMouseCommand(const VPoint& where, const EventRecord&) {
  if (IsDimmed()) return;
  // DoHit comes after the mode has settled the state, so whoever handles the hit reads the final
  // hilite.
  if (TrackButton(this, where, fMode, fSavedState)) DoHit();
}

// ---- T3DPictButton ------------------------------------------------------------------

T3DPictButton::~T3DPictButton() { FreePicture(); }

void T3DPictButton::I3DPictButton(TView* superView, IDType identifier, const Rect& frame, int16_t pictureID,
                                  ButtonMode mode, bool initialState) {
  IControl(superView ? superView->GetDocument() : nullptr, superView, identifier, frame);
  SetEventNumber(mPictButtonHit);
  SetPicture(pictureID, false);
  DimState(false, false);
  SetMode(mode);
  fSavedState = initialState;
  if (initialState) HiliteState(true, true);
  if (!fFaceAdorner) MakeFaceAdorner();
}

void T3DPictButton::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  SetPicture(TemplateResourceID(*this), false);
  DimState(false, false);
  if (!fFaceAdorner) MakeFaceAdorner();
}

void T3DPictButton::MakeFaceAdorner() { fFaceAdorner = AttachFace(this); }

void T3DPictButton::SetPicture(int16_t pictureID, bool redraw) {
  if (pictureID == -1) return;
  PicHandle picture = GetPicture(pictureID);
  // A missing picture fails here, before the old one is released, so the button keeps what it
  // showed.
  FailNIL(picture);
  FreePicture();
  fPicture = picture;
  fResourceID = pictureID;
  if (redraw) ForceRedraw();
}

void T3DPictButton::FreePicture() {
  fResourceID = -1;
  if (!fPicture) return;
  // The picture came from GetPicture and belongs to the Resource Manager, so it is released as a
  // resource and not killed as a picture.
  ReleaseResource(fPicture);
  fPicture = nullptr;
}

bool T3DPictButton::GetPictureRect(VRect& rect) const {
  if (!fPicture) return false;
  const Rect frame = GetPictureFrame(fPicture);
  const VRect area = GetExtent();
  const int32_t height = frame.bottom - frame.top, width = frame.right - frame.left;
  const int32_t top = area.top + (area.Height() - height) / 2;
  const int32_t left = area.left + (area.Width() - width) / 2;
  rect = VRect{top, left, top + height, left + width};
  // A picture that would stick out on any side is scaled to the whole button instead, without
  // keeping its proportions: one 40 wide and 20 high in a 30 by 30 button is drawn 30 by 30.
  if (rect.top < area.top || rect.left < area.left || rect.bottom > area.bottom || rect.right > area.right) rect = area;
  return true;
}

void T3DPictButton::DrawPicture() {
  VRect place;
  if (!GetPictureRect(place)) return;
  PenNormal();
  const Rect r = ViewToQDRect(place);
  ::DrawPicture(fPicture, &r);
}

void T3DPictButton::Draw(const VRect&) {
  DrawPicture();
  VRect place;
  if (IsDimmed() || !IsHilited() || !GetPictureRect(place)) return;
  const Rect r = ViewToQDRect(place);
  CDrawStateSaver saver;
  // The loop runs once for each screen depth the rectangle touches, so a button lying across two
  // screens gets the right effect on both.
  CDeviceLoop loop(r);
  int16_t depth;
  while (loop.NextDepth(depth)) {
    if (depth < 3) {
      InvertRect(&r);
      continue;
    }
    // subPin subtracts the grey from what is drawn and stops at the pin colour, black: a white
    // channel of 0xFFFF becomes 0x6F77, and darker ones end at 0.
    OpColor(&kBlack);
    const RGBColor grey = Grey(0x9088);
    RGBForeColor(&grey);
    PenMode(subPin);
    PaintRect(&r);
  }
}

void T3DPictButton::DrawDimmed() {
  VRect place;
  if (!GetPictureRect(place)) return;
  const Rect r = ViewToQDRect(place);
  CDrawStateSaver saver;
  CDeviceLoop loop(r);
  int16_t depth;
  while (loop.NextDepth(depth)) {
    if (depth < 3) {
      // With so few colours there is no lighter shade to reach, so the grey pattern clears every
      // other pixel to the background.
      PenPat(&qd.gray);
      PenMode(patBic);
      PaintRect(&r);
      continue;
    }
    // The reverse of the hilite: addPin lightens by the same grey and stops at white, so black
    // becomes 0x9088. The pin colour goes back to black after the paint.
    OpColor(&kWhite);
    const RGBColor grey = Grey(0x9088);
    RGBForeColor(&grey);
    PenMode(addPin);
    PaintRect(&r);
    OpColor(&kBlack);
  }
}

void T3DPictButton::DimState(bool dimmed, bool redraw) {
  ChangeDimState(this, dimmed, redraw, [this] { DrawDimmed(); });
}

void T3DPictButton::HiliteState(bool hilited, bool redraw) {
  const bool changed = hilited != IsHilited();
  Inherited::HiliteState(hilited, false);
  if (!changed || !redraw || IsDimmed() || !Focus()) return;
  // Draw darkens whatever is on the screen, so the face and the picture are laid down afresh
  // first; this also removes the darkening when the hilite goes off.
  if (fFaceAdorner) fFaceAdorner->Draw(this, GetExtent());
  Draw(GetExtent());
}

void T3DPictButton::DoMouseCommand(const VPoint& where, const EventRecord&) {
  if (IsDimmed()) return;
  if (TrackButton(this, where, fMode, fSavedState)) DoHit();
}
