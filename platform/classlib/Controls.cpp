/*
 * Draws the simple controls, static text and icons with QuickDraw and turns mouse clicks into
 * value changes and events. A click enters through DoMouseCommand, goes through TrackMouseInView
 * until the button is released, and ends in DoHit, which passes an event number to HandleEvent;
 * scroll bars send theirs directly after each step or thumb drag. Values change before the event
 * goes out, so a handler reads the new state. The control drawing code leaves the foreground black
 * when it ends, because the port's colour is shared with whatever draws next. Pop-up menus are
 * reached through one installed chooser function, held for the whole program.
 */
#include "platform/classlib/Controls.h"

#include "platform/classlib/TScroller.h"
#include "platform/classlib/base/Failure.h"
#include "platform/display/Display.h"
#include "platform/managers/Menus.h"
#include "platform/managers/Screen.h"
#include "platform/quickdraw/Icons.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/Seams.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

const RGBColor kBlack{0, 0, 0};
const RGBColor kGrey{0x8888, 0x8888, 0x8888};
const RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};

// The foreground for a control's lines and text.
void UseControlColor(bool dimmed) { RGBForeColor(dimmed ? &kGrey : &kBlack); }

// Clears a control's rectangle, with the pen normal and the colour of its
// state; answers the rectangle (QuickDraw coordinates).
Rect StartControlDrawing(TControl* control) {
  Rect r = control->ViewToQDRect(control->GetExtent());
  PenNormal();
  RGBBackColor(&kWhite);
  EraseRect(&r);
  UseControlColor(control->IsDimmed());
  return r;
}

// The 12 x 12 mark of a check box or radio button: at the left, centred
// vertically.
Rect MarkRect(const Rect& r) {
  // For a control from 10 to 30 the top is (10 + 30 - 12) / 2 = 14, so the mark covers rows 14 to
  // 25.
  const int16_t top = int16_t((r.top + r.bottom - 12) / 2);
  return Rect{top, r.left, int16_t(top + 12), int16_t(r.left + 12)};
}

// Draws a Mac Roman text with its baseline at v, from h.
void DrawTextAt(const std::string& text, int16_t h, int16_t v) {
  MoveTo(h, v);
  DrawText(text.data(), 0, int16_t(std::min<size_t>(text.size(), 255)));
}

// Measures under the same 255-byte limit as DrawTextAt, so centring and right justification match
// what is really drawn.
int16_t WidthOf(const std::string& text) {
  return TextWidth(text.data(), 0, int16_t(std::min<size_t>(text.size(), 255)));
}

// The text cut at its end, with the ellipsis, to fit `width` pixels in the
// current font (as it is when it fits, or when not even the ellipsis does).
std::string CutWithEllipsis(const std::string& text, int16_t width) {
  Str255 cut;
  PStrFromBytes(cut, text);
  // A text past what one line draws is cut in any case.
  if (TruncString(width, cut, truncEnd) == notTruncated && text.size() > 255) {
    // cut[0] is the Pascal length byte, so this overwrites the last character with the Mac Roman
    // ellipsis. The ellipsis may be wider than the character it replaces, hence the second fit to
    // the width.
    cut[cut[0]] = 0xC9;
    TruncString(width, cut, truncEnd);
  }
  return PStrToString(cut);
}

// Starts a check box or radio button, which is drawn over what lies below
// it (a page's background): only its mark's area is cleared, in white,
// with the pen normal and the colour of its state; answers the control's
// rectangle (QuickDraw coordinates).
Rect StartMarkDrawing(TControl* control, const int16_t (&inset)[12]) {
  const Rect r = control->ViewToQDRect(control->GetExtent());
  const Rect mark = MarkRect(r);
  PenNormal();
  RGBBackColor(&kWhite);
  // One strip per pixel row, shortened by inset[i] at both ends. With a circle's insets the
  // corners outside the circle keep the background that lies below the control.
  for (int16_t i = 0; i < 12; ++i) {
    const Rect row{int16_t(mark.top + i), int16_t(mark.left + inset[i]), int16_t(mark.top + i + 1),
                   int16_t(mark.right - inset[i])};
    EraseRect(&row);
  }
  UseControlColor(control->IsDimmed());
  return r;
}

// The text beside a box or circle of a check box or radio button, drawn
// over what lies below it.
void DrawLabel(TControl* control, const Rect& r) {
  // srcOr paints just the pixels of the letters, so the background shows between them.
  TextMode(srcOr);
  TextFont(systemFont);
  TextSize(12);
  TextFace(normal);
  FontInfo info;
  GetFontInfo(&info);
  // Centres the height from ascent to descent. With r from 0 to 20, ascent 12 and descent 3 the
  // baseline is (20 + 9) / 2 = 14, and the text covers 2 to 17.
  const int16_t baseline = int16_t((r.top + r.bottom + info.ascent - info.descent) / 2);
  // The 12 pixels of the mark and a gap of 6.
  DrawTextAt(control->GetText(), int16_t(r.left + 18), baseline);
}


// The chooser is built at the first call, so code that runs during static initialisation can
// already reach it, in whatever order the files are initialised.
PopupChooser& Chooser() {
  static PopupChooser chooser;
  return chooser;
}

}  // namespace

// ---- tracking -----------------------------------------------------------------

VPoint TrackMouseInView(TView* view, const VPoint& start,
                        const std::function<void(const VPoint& where, bool stillDown)>& step) {
  TWindow* window = view->GetWindow();
  auto inView = [&](Point global) {
    // The window's frame is read again for each point. A global v of 150 in a window whose top is
    // 40, for a view 30 below that, becomes 150 - 40 - 30 = 80.
    const VRect frame = window ? window->GetFrame() : VRect{};
    const VPoint o = view->GetOffsetInWindow();
    return VPoint{global.v - frame.top - o.v, global.h - frame.left - o.h};
  };
  VPoint where = start;
  // While the button is held (no mouse event waiting), each place of the
  // mouse, and what the step drew is presented; the release's place ends
  // the click.
  while (StillDown()) {
    // The first pass reports the start point itself. If the button is already up, this loop
    // doesn't run and step is called once, with stillDown false.
    step(where, true);
    PresentNow();
    where = inView(GetGlobalMouse());
  }
  // Takes the release out of the event queue and uses the place recorded in it, since the mouse
  // may have moved on by now. Without such an event the current place serves.
  EventRecord up;
  where = GetNextEvent(EventMaskOf(mouseUp), &up) ? inView(up.where) : inView(GetGlobalMouse());
  // This last call lets a step undo its pressed look before the caller acts on the click.
  step(where, false);
  return where;
}

// ---- TControl -------------------------------------------------------------------

void TControl::IControl(TDocument* document, TView* superView, IDType identifier, const VRect& frame) {
  IView(document, superView, identifier, frame);
}

void TControl::SetValue(int32_t value, bool redraw) {
  // std::clamp needs its lower bound not to exceed its upper one; the inner max keeps that true
  // even if the two fields are out of order.
  value = std::clamp(value, fMinimum, std::max(fMinimum, fMaximum));
  if (value == fValue) return;
  fValue = value;
  if (redraw) ForceRedraw();
}

void TControl::SetMinimum(int32_t minimum, bool redraw) {
  fMinimum = minimum;
  // A minimum above the maximum pushes the maximum up, while SetMaximum refuses to go below the
  // minimum. When changing both, set the minimum first: going from 5..10 to 0..3 with the maximum
  // first would leave 0..5.
  if (fMaximum < fMinimum) fMaximum = fMinimum;
  SetValue(fValue, redraw);
  // SetValue does not redraw when the value stays the same, yet a scroll bar's thumb still moves
  // when its range changes.
  if (redraw) ForceRedraw();
}

void TControl::SetMaximum(int32_t maximum, bool redraw) {
  fMaximum = std::max(maximum, fMinimum);
  SetValue(fValue, redraw);
  if (redraw) ForceRedraw();
}

void TControl::DimState(bool dimmed, bool redraw) {
  if (dimmed == fDimmed) return;
  fDimmed = dimmed;
  if (redraw) ForceRedraw();
}

void TControl::HiliteState(bool hilited, bool redraw) {
  if (hilited == fHilited) return;
  fHilited = hilited;
  if (redraw) ForceRedraw();
}

void TControl::DoMouseCommand(const VPoint& where, const EventRecord&) {
  if (fDimmed) return;
  const VPoint release = TrackMouseInView(this, where, [this](const VPoint& p, bool stillDown) {
    // The release passes stillDown as false, so the control is back to its normal look before
    // DoHit runs.
    HiliteState(stillDown && GetExtent().Contains(p), true);
    Update();
  });
  // Only the place of the release decides: the mouse may leave the control and come back, and
  // letting go outside cancels the click.
  if (GetExtent().Contains(release)) DoHit();
}

void TControl::DoHit() { HandleEvent(fEventNumber, this, nullptr); }

// ---- buttons -----------------------------------------------------------------------

void TButton::Draw(const VRect&) {
  Rect r = StartControlDrawing(this);
  FrameRect(&r);
  // A second frame one pixel further in makes the outline two pixels thick.
  if (fDefault) {
    Rect inner = r;
    InsetRect(&inner, 1, 1);
    FrameRect(&inner);
  }
  TextFont(systemFont);
  TextSize(12);
  TextFace(normal);
  FontInfo info;
  GetFontInfo(&info);
  const int16_t width = WidthOf(GetText());
  DrawTextAt(GetText(), int16_t((r.left + r.right - width) / 2),
             int16_t((r.top + r.bottom + info.ascent - info.descent) / 2));
  // Inverting works on pixels already drawn, so it has to follow the text. The inset keeps the
  // outer frame line as it is.
  if (fHilited) {
    Rect inner = r;
    InsetRect(&inner, 1, 1);
    InvertRect(&inner);
  }
  // Undoes the grey of a dimmed control. TStaticText::Draw, for one, sets no colour and would
  // otherwise take it over.
  RGBForeColor(&kBlack);
}

void TButton::DoHit() { HandleEvent(fDismisses ? mDismiss : fEventNumber, this, nullptr); }

void TCheckBox::Draw(const VRect&) {
  const int16_t square[12] = {};
  const Rect r = StartMarkDrawing(this, square);
  Rect box = MarkRect(r);
  FrameRect(&box);
  // FrameRect draws inside its rectangle, so the thicker pen grows inwards and the box keeps its
  // size. The pen must be normal again before the cross is drawn.
  if (fHilited) PenSize(2, 2);
  if (fHilited) FrameRect(&box);
  PenNormal();
  if (fValue) {
    MoveTo(box.left, box.top);
    // A rectangle's right and bottom edges lie just past its last pixel, while LineTo paints its
    // end point, hence the - 1.
    LineTo(int16_t(box.right - 1), int16_t(box.bottom - 1));
    MoveTo(int16_t(box.right - 1), box.top);
    LineTo(box.left, int16_t(box.bottom - 1));
  }
  DrawLabel(this, r);
  RGBForeColor(&kBlack);
}

void TCheckBox::DoHit() {
  SetValue(fValue ? 0 : 1, true);
  TControl::DoHit();
}

void TRadio::Draw(const VRect&) {
  // A circle drawn as its outline, with a dot when on.
  const int16_t rows[12] = {4, 2, 1, 1, 0, 0, 0, 0, 1, 1, 2, 4};
  // The same insets clear the circle's inside and place its outline, so the two must stay in step.
  const Rect r = StartMarkDrawing(this, rows);
  const Rect circle = MarkRect(r);
  for (int16_t i = 0; i < 12; ++i) {
    // A line to its own start paints one pixel. Each row gets one at either end: row 0, with inset
    // 4, paints columns 4 and 7 of the 12.
    MoveTo(int16_t(circle.left + rows[i]), int16_t(circle.top + i));
    LineTo(int16_t(circle.left + rows[i]), int16_t(circle.top + i));
    MoveTo(int16_t(circle.right - 1 - rows[i]), int16_t(circle.top + i));
    LineTo(int16_t(circle.right - 1 - rows[i]), int16_t(circle.top + i));
  }
  // The dot also shows while the radio is pressed, before its value changes.
  if (fValue || fHilited) {
    Rect dot = circle;
    InsetRect(&dot, 3, 3);
    PaintRect(&dot);
  }
  DrawLabel(this, r);
  RGBForeColor(&kBlack);
}

void TRadio::DoHit() {
  // The radios of one superview form a cluster: one is on.
  if (TView* super = GetSuperView()) {
    for (int32_t i = 0; i < super->CountSubViews(); ++i) {
      TView* v = super->SubViewAt(i);
      // The class test must come before the cast, as a superview may hold other kinds of view. The
      // other radios are set directly, without DoHit, so just the clicked one sends an event.
      if (v != this && v->IsMemberClass(TRadio::kClassName)) static_cast<TRadio*>(v)->SetValue(0, true);
    }
  }
  // A radio that is already on stays on, but still sends its event.
  SetValue(1, true);
  TControl::DoHit();
}

// ---- scroll bars ---------------------------------------------------------------------

namespace {
// The length of an arrow box along the bar, and of the thumb as well.
constexpr int32_t kArrowSize = 16;
}

VRect TScrollBar::ArrowRect(bool up) const {
  const VRect e = GetExtent();
  // On a bar shorter than two arrows each gets half, so they never overlap: a length of 20 gives
  // two of 10.
  const int32_t a = std::min(kArrowSize, (IsVertical() ? e.Height() : e.Width()) / 2);
  if (IsVertical()) return up ? VRect{0, 0, a, e.right} : VRect{e.bottom - a, 0, e.bottom, e.right};
  return up ? VRect{0, 0, e.bottom, a} : VRect{0, e.right - a, e.bottom, e.right};
}

VRect TScrollBar::ThumbRect() const {
  const VRect e = GetExtent();
  const bool vertical = IsVertical();
  const int32_t length = vertical ? e.Height() : e.Width();
  const int32_t a = std::min(kArrowSize, length / 2);
  // The distance the thumb's leading edge can travel, which is why the thumb's own length is taken
  // off. A bar 200 long has 200 - 32 - 16 = 152.
  const int32_t track = length - 2 * a - kArrowSize;
  if (track <= 0 || fMaximum <= fMinimum) return {};
  // The product is formed in 64 bits because a large range would overflow 32. With a track of 152,
  // range 0..100 and value 50 the thumb starts at 16 + 76 = 92.
  const int32_t at = a + int32_t(int64_t(track) * (fValue - fMinimum) / (int64_t(fMaximum) - fMinimum));
  return vertical ? VRect{at, 0, at + kArrowSize, e.right} : VRect{0, at, e.bottom, at + kArrowSize};
}

int16_t TScrollBar::PartAt(const VPoint& p) const {
  if (!GetExtent().Contains(p)) return kNoPart;
  if (ArrowRect(true).Contains(p)) return inUpButton;
  if (ArrowRect(false).Contains(p)) return inDownButton;
  // The arrows have been answered already, so a bar with nothing to scroll still reports them, but
  // no thumb or page part.
  if (fDimmed || fMaximum <= fMinimum) return kNoPart;
  const VRect thumb = ThumbRect();
  if (thumb.Contains(p)) return inThumb;
  const bool before = IsVertical() ? p.v < thumb.top : p.h < thumb.left;
  return before ? inPageUp : inPageDown;
}

void TScrollBar::AddScroller(TScroller* scroller) {
  // Null and repeated scrollers are ignored. The list holds plain pointers that later steps call
  // through, so a scroller must be removed before it is destroyed.
  if (!scroller || std::find(fScrollers.begin(), fScrollers.end(), scroller) != fScrollers.end()) return;
  fScrollers.push_back(scroller);
  scroller->AttachBar(this);
  scroller->SyncBars();
}

void TScrollBar::RemoveScroller(TScroller* scroller) {
  if (std::find(fScrollers.begin(), fScrollers.end(), scroller) == fScrollers.end()) return;
  // Taken off the list before the scroller is told, so that a call back into this method finds
  // nothing and returns.
  std::erase(fScrollers, scroller);
  scroller->DetachBar(this);
}

void TScrollBar::ActionStep(int16_t part) {
  const bool back = part == inUpButton || part == inPageUp;
  // At the bound in the step's direction nothing happens, and no event is sent either.
  if (part == kNoPart || (back ? fValue <= fMinimum : fValue >= fMaximum)) return;
  if (fScrollers.empty()) {
    const int32_t step = part == inUpButton || part == inDownButton ? fArrowStep : fPageStep;
    SetValue(fValue + (back ? -step : step), true);
  } else {
    // The value follows the scrollers (they set it back when they move).
    for (TScroller* s : std::vector<TScroller*>(fScrollers)) {
      const int32_t d = s->StepForPart(part, IsVertical());
      // The vertical distance comes first in ScrollBy; the other axis gets zero.
      IsVertical() ? s->ScrollBy(d, 0, true) : s->ScrollBy(0, d, true);
    }
  }
  HandleEvent(fEventNumber, this, nullptr);
}

bool TScrollBar::StillOnBar(const VPoint& where) const { return GetExtent().Contains(where); }

void TScrollBar::DoMouseCommand(const VPoint& where, const EventRecord&) {
  if (fDimmed) return;
  const int16_t part = PartAt(where);
  if (part == kNoPart) return;
  if (part == inThumb) {
    const VRect thumb = ThumbRect();
    const VRect e = GetExtent();
    const bool vertical = IsVertical();
    // How far into the thumb the press landed. Taking it off again in valueAt keeps the thumb from
    // jumping to put its edge under the mouse.
    const int32_t grab = vertical ? where.v - thumb.top : where.h - thumb.left;
    const int32_t a = std::min(kArrowSize, (vertical ? e.Height() : e.Width()) / 2);
    // Same geometry as ThumbRect, and the two must agree. Here the track is above zero, because an
    // empty thumb cannot have been hit, so valueAt can divide by it.
    const int32_t track = (vertical ? e.Height() : e.Width()) - 2 * a - kArrowSize;
    auto valueAt = [&](const VPoint& p) {
      const int32_t at = (vertical ? p.v : p.h) - grab - a;
      // With a 200 long bar, range 0..100 and the thumb at 92, a press at 97 gives grab 5. Letting
      // go at 135 gives 135 - 5 - 16 = 114, and 114 * 100 / 152 = 75.
      return fMinimum + int32_t(int64_t(std::clamp(at, 0, track)) * (int64_t(fMaximum) - fMinimum) / track);
    };
    // The step is empty: value and scrollers change after the release, wherever that is, with
    // places beyond the track held to its ends.
    const VPoint release = TrackMouseInView(this, where, [](const VPoint&, bool) {});
    const int32_t value = valueAt(release);
    if (fScrollers.empty()) {
      SetValue(value, true);
    } else {
      // Runs over a copy of the list, as ActionStep does, so a scroller that joins or leaves the
      // bar meanwhile does not upset the loop.
      for (TScroller* s : std::vector<TScroller*>(fScrollers)) {
        // Starts from the scroller's present translation, so the axis this bar does not steer
        // keeps its place.
        VPoint t = s->GetTranslation();
        (vertical ? t.v : t.h) = value;
        s->ScrollTo(t, true);
      }
    }
    HandleEvent(fEventNumber, this, nullptr);
    return;
  }
  // An arrow or page part: a step at once, then one every fRepeatTicks
  // while the button is held and the mouse stays on the part.
  HiliteState(true, true);
  ActionStep(part);
  Update();
  uint32_t last = TickCount();
  TrackMouseInView(this, where, [&](const VPoint& p, bool stillDown) {
    if (!stillDown) return;
    const uint32_t now = TickCount();
    // Unsigned subtraction stays right when the tick count wraps round. With last 100, now 102 and
    // 4 ticks between steps it waits for 2, then returns so that the next pass looks at the mouse
    // afresh.
    if (now - last < fRepeatTicks) {
      WaitForInput(fRepeatTicks - (now - last));
      return;
    }
    last = now;
    // Paging stops once the thumb arrives under the mouse, since PartAt then answers another part.
    // The second test lets an override of StillOnBar accept points outside the bar, where PartAt
    // answers no part.
    if (StillOnBar(p) && (PartAt(p) == part || !GetExtent().Contains(p))) ActionStep(part);
    Update();
  });
  HiliteState(false, true);
}

void TScrollBar::Draw(const VRect&) {
  Rect r = StartControlDrawing(this);
  FrameRect(&r);
  for (bool up : {true, false}) {
    Rect arrow = ViewToQDRect(ArrowRect(up));
    FrameRect(&arrow);
    // A triangle pointing away from the track.
    const int16_t ch = int16_t((arrow.left + arrow.right) / 2), cv = int16_t((arrow.top + arrow.bottom) / 2);
    // Four lines of 1, 3, 5 and 7 pixels, beginning at the tip.
    for (int16_t i = 0; i < 4; ++i) {
      const int16_t lead = int16_t(up ? -2 + i : 2 - i);
      if (IsVertical()) {
        MoveTo(int16_t(ch - i), int16_t(cv + lead));
        LineTo(int16_t(ch + i), int16_t(cv + lead));
      } else {
        MoveTo(int16_t(ch + lead), int16_t(cv - i));
        LineTo(int16_t(ch + lead), int16_t(cv + i));
      }
    }
  }
  const VRect thumb = ThumbRect();
  if (!thumb.IsEmpty() && !fDimmed) {
    Rect t = ViewToQDRect(thumb);
    FrameRect(&t);
  }
  RGBForeColor(&kBlack);
}

// ---- pop-ups ------------------------------------------------------------------------

void SetPopupChooser(PopupChooser chooser) { Chooser() = std::move(chooser); }

int16_t ChoosePopupItem(const std::vector<std::string>& items, int16_t current, Point where) {
  if (!Chooser() || items.empty()) return 0;
  const int16_t chosen = Chooser()(items, current, where);
  // An answer outside the list counts as no choice, so a caller can use a nonzero result as a
  // 1-based index.
  return chosen >= 1 && size_t(chosen) <= items.size() ? chosen : 0;
}

int16_t ChooseFromPopUpMenu(const std::vector<std::string>& items, int16_t current, Point where) {
  // Not in the menu bar, so its number meets no other menu's.
  constexpr int16_t kChooserMenuID = 0x7FF0;
  static const uint8_t kNoTitle[1] = {0};
  static const uint8_t kPlaceholder[2] = {1, 'x'};
  MenuHandle menu = NewMenu(kChooserMenuID, kNoTitle);
  if (!menu) return 0;
  // Disposes of the menu when the function is left, after the selection has been read.
  struct Owner {
    MenuHandle menu;
    ~Owner() { DisposeMenu(menu); }
  } owner{menu};
  // Item numbers are 16-bit, so items past 32767 are left out.
  const size_t count = std::min<size_t>(items.size(), 0x7FFF);
  for (size_t i = 0; i < count; ++i) {
    // Added as a placeholder and then named, so that characters such as
    // ';' or '(' in an item are its text.
    AppendMenu(menu, kPlaceholder);
    Str255 text;
    const size_t n = std::min<size_t>(items[i].size(), 255);
    text[0] = uint8_t(n);
    std::copy(items[i].begin(), items[i].begin() + long(n), text + 1);
    SetMenuItemText(menu, int16_t(i + 1), text);
  }
  if (current >= 1 && size_t(current) <= count) CheckItem(menu, current, true);
  // The low word of the answer is the item number; the high word is the menu's id.
  return int16_t(PopUpMenuSelect(menu, where.v, where.h, current) & 0xFFFF);
}

void TPopup::SetItems(const std::vector<std::string>& items, bool redraw) {
  fItems = items;
  fMinimum = 1;
  // An empty list still gives the range 1..1, so the value is 1 with no item behind it; Draw and
  // DoMouseCommand check for that. The current number is kept, not its text: item 5 becomes 3 in a
  // list of three.
  fMaximum = std::max<int32_t>(1, int32_t(items.size()));
  fValue = std::clamp(fValue, fMinimum, fMaximum);
  if (redraw) ForceRedraw();
}

void TPopup::DoMouseCommand(const VPoint&, const EventRecord&) {
  if (fDimmed || fItems.empty()) return;
  // The pop-up's top-left on the screen, where the menu puts the current
  // item.
  Point where{0, 0};
  if (TWindow* window = GetWindow()) {
    const VPoint offset = GetOffsetInWindow();
    const VRect& frame = window->GetFrame();
    where = {int16_t(std::clamp<int64_t>(int64_t(frame.top) + offset.v, -32768, 32767)),
             int16_t(std::clamp<int64_t>(int64_t(frame.left) + offset.h, -32768, 32767))};
  }
  const int16_t chosen = Chooser() ? Chooser()(fItems, GetCurrentItem(), where) : 0;
  // Choosing the current item again sends no event.
  if (chosen < 1 || size_t(chosen) > fItems.size() || chosen == GetCurrentItem()) return;
  SetValue(chosen, true);
  DoHit();
}

void TPopup::Draw(const VRect&) {
  Rect r = StartControlDrawing(this);
  FrameRect(&r);
  // The drop shadow and the down-pointing mark of a pop-up.
  MoveTo(int16_t(r.left + 1), r.bottom);
  // r.bottom and r.right lie one pixel beyond the frame, so the shadow falls just outside it.
  LineTo(r.right, r.bottom);
  LineTo(r.right, int16_t(r.top + 1));
  const int16_t ch = int16_t(r.right - 10), cv = int16_t((r.top + r.bottom) / 2 - 2);
  for (int16_t i = 0; i < 4; ++i) {
    MoveTo(int16_t(ch - 3 + i), int16_t(cv + i));
    LineTo(int16_t(ch + 3 - i), int16_t(cv + i));
  }
  if (fValue >= 1 && size_t(fValue) <= fItems.size()) {
    TextFont(systemFont);
    TextSize(12);
    TextFace(normal);
    FontInfo info;
    GetFontInfo(&info);
    Rect text = r;
    text.right = int16_t(r.right - 18);
    // Keeps a long item clear of the mark at the right. ClipRect replaces the port's clip region,
    // so Focus is called before drawing goes on.
    ClipRect(&text);
    DrawTextAt(fItems[size_t(fValue - 1)], int16_t(r.left + 6), int16_t((r.top + r.bottom + info.ascent - info.descent) / 2));
    Focus();
  }
  RGBForeColor(&kBlack);
}

// ---- static text ----------------------------------------------------------------------

void TStaticText::SetText(const std::string& text) { TView::SetText(text); }

void TStaticText::SetText(const std::string& text, bool redraw) {
  if (text == GetText()) return;
  TView::SetText(text);
  if (redraw) ForceRedraw();
}

std::vector<std::string> TStaticText::Lines() const {
  const std::string& text = GetText();
  std::vector<std::string> lines;
  if (fWrap) {
    // Wrapping depends on the current port's font, so callers must set font, size and face before
    // asking for the lines.
    for (const TextLine& line : WrapText(text, int16_t(std::min<int32_t>(GetFrame().Width(), INT16_MAX))))
      lines.push_back(text.substr(line.start, line.length));
    return lines;
  }
  size_t start = 0;
  // The <= yields a last empty line after a closing return: "a\r" gives "a" and "", and an empty
  // text gives one empty line.
  while (start <= text.size()) {
    size_t end = text.find('\r', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

int32_t TStaticText::LinesHeight() const {
  // Measured in a port of its own: the current port's font stays as it is.
  GrafPtr saved = nullptr;
  GetPort(&saved);
  GWorldPtr scratch = nullptr;
  const Rect one{0, 0, 1, 1};
  FailOSErr(NewGWorld(&scratch, 32, &one, nullptr, nullptr, 0));
  SetPort(scratch);
  TextFont(fFont);
  TextSize(fSize);
  TextFace(fFace);
  FontInfo info;
  GetFontInfo(&info);
  // Has to be counted while the scratch port is current with the view's font, since wrapped lines
  // are measured there.
  const size_t count = Lines().size();
  // The saved port comes back first, so the current port is never one that has been disposed of.
  SetPort(saved);
  DisposeGWorld(scratch);
  return int32_t(count) * (info.ascent + info.descent + info.leading);
}

void TStaticText::GrowToItsLines() {
  // Set before measuring, as LinesHeight counts unwrapped lines otherwise. The view stays wrapping
  // even when it need not grow.
  fWrap = true;
  const int32_t grow = LinesHeight() - GetFrame().Height();
  if (grow <= 0) return;
  for (TView* view = this; view; view = view->GetSuperView()) {
    // The frame from before the growth, since its old bottom decides what lies below. A text at
    // 0..16 that needs 48 grows by 32: a button at 30..50 moves to 62..82, and a holder 100 high
    // becomes 132. The loop then does the same for the holder among its own siblings.
    const VRect frame = view->GetFrame();
    if (TView* super = view->GetSuperView()) {
      for (int32_t i = 0; i < super->CountSubViews(); ++i) {
        TView* below = super->SubViewAt(i);
        const VRect at = below->GetFrame();
        if (below != view && at.top >= frame.bottom)
          below->SetFrame({at.top + grow, at.left, at.bottom + grow, at.right}, false);
      }
    }
    view->SetFrame({frame.top, frame.left, frame.bottom + grow, frame.right}, false);
  }
}

void TStaticText::Draw(const VRect&) {
  Rect r = ViewToQDRect(GetExtent());
  TextFont(fFont);
  TextSize(fSize);
  TextFace(fFace);
  FontInfo info;
  GetFontInfo(&info);
  const int16_t line = int16_t(info.ascent + info.descent + info.leading);
  int16_t baseline = int16_t(r.top + info.ascent);
  for (std::string piece : Lines()) {
    // Stops at the first line that starts at or past the bottom. With lines of 16 in a view 40
    // high, those at 0, 16 and 32 are drawn, the last one partly.
    if (baseline - info.ascent >= r.bottom) break;
    if (fEndMark && !fWrap) piece = CutWithEllipsis(piece, int16_t(r.right - r.left));
    // Measured after the cut, so a shortened line is centred or right-justified by its final
    // width.
    const int16_t width = WidthOf(piece);
    int16_t h = r.left;
    if (fJustification == 1) h = int16_t((r.left + r.right - width) / 2);
    if (fJustification == -1) h = int16_t(r.right - width);
    DrawTextAt(piece, h, baseline);
    baseline = int16_t(baseline + line);
  }
}

namespace {
// Seam: pop-ups answer no choice until the program installs its menus.
const SeamReset kPopupSeam(kClassLibSeams, [] { Chooser() = nullptr; });
}  // namespace

// ---- TIcon ------------------------------------------------------------------

TIcon::~TIcon() {
  if (fIcon) DisposeIconSuite(fIcon, true);
}

void TIcon::DoPostCreate(TDocument* document) {
  TView::DoPostCreate(document);
  const std::string& text = GetText();
  // Six characters hold the longest 16-bit id, "-32768".
  if (text.empty() || text.size() > 6) return;
  char* end = nullptr;
  const long id = std::strtol(text.c_str(), &end, 10);
  // The whole text must be a number: "128a" stops the conversion at the "a" and loads nothing.
  if (*end == 0 && id >= INT16_MIN && id <= INT16_MAX) SetIcon(int16_t(id), false);
}

void TIcon::SetIcon(int16_t id, bool redraw) {
  // The old family goes first and the pointer is cleared, so a failed load leaves no icon, though
  // fIconID still holds the new id.
  if (fIcon) DisposeIconSuite(fIcon, true);
  fIcon = nullptr;
  fIconID = id;
  // The colour preference is read here, so changing it has no effect on a loaded icon until
  // SetIcon is called again.
  const uint32_t selector = fPreferColor ? kSelectorAllAvailableData
                                         : (kSelectorLarge1Bit | kSelectorSmall1Bit | kSelectorMini1Bit);
  IconSuiteRef suite = nullptr;
  // A suite that loads without any member is treated as missing, so HasIcon answers false for it.
  if (GetIconSuite(&suite, id, selector) == noErr && suite && suite->members.empty()) {
    DisposeIconSuite(suite, true);
    suite = nullptr;
  }
  fIcon = suite;
  if (redraw) ForceRedraw();
}

bool TIcon::HasColorIcon() const {
  if (!fIcon) return false;
  for (ResType type : {FourCharCode("icl4"), FourCharCode("icl8"), FourCharCode("ics4"), FourCharCode("ics8"),
                       FourCharCode("icm4"), FourCharCode("icm8")})
    if (fIcon->members.count(type)) return true;
  return false;
}

void TIcon::Draw(const VRect&) {
  if (!fIcon) return;
  const Rect r = ViewToQDRect(GetExtent());
  PlotIconSuite(&r, kAlignAbsoluteCenter, kTransformNone, fIcon);
}
