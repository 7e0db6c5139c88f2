/*
 * Creates, draws, hit-tests and tracks the push buttons, check boxes, radio buttons, scroll bars
 * and pop-up menus of a window, after the Mac Toolbox's Control Manager. A control is linked into
 * its window's controlList, newest first, and stays there until it is disposed of. A change of
 * value, range, title or hilite is stored in the record and drawn at once by DrawControl, which
 * picks the look from procID. The hilite field carries both the pressed part and the inactive
 * state, so drawing and hit-testing read the same byte. A click goes through FindControl or
 * TestControl to a part code, then through TrackControl, which holds on until the mouse is
 * released.
 */
#include "platform/managers/Controls.h"

#include "platform/managers/ManagerInternals.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"

#include <algorithm>
#include <new>

namespace {

using namespace mgr;

constexpr RGBColor kTrack{0xE0E0, 0xE0E0, 0xE0E0};

// The low four bits of a pop-up's procID are option flags, so the division drops them: with the
// Toolbox's popupMenuProc of 1008, 1008 to 1023 all give 63.
bool IsPopup(ControlHandle c) { return c->procID / 16 == popupMenuProc / 16; }
// Other kinds have just the useWFont bit masked off, so a procID with another variation bit falls
// to the default cases of DrawControl and TestControl.
int16_t Kind(ControlHandle c) { return IsPopup(c) ? popupMenuProc : int16_t(c->procID & ~useWFont); }
// The longer side decides; a square bar counts as horizontal.
bool Vertical(ControlHandle c) { return c->rect.bottom - c->rect.top > c->rect.right - c->rect.left; }
bool Active(ControlHandle c) { return c->hilite != kControlInactive; }

// The current port for drawing a control, given back on every path.
class ControlPort {
 public:
  explicit ControlPort(ControlHandle c) {
    GetPort(&fSaved);
    GetPenState(&fPen);
    SetPort(c->owner);
    fFont = c->owner->txFont;
    fSize = c->owner->txSize;
    fFace = c->owner->txFace;
    GetForeColor(&fFore);
    PenNormal();
    // The window-font flag is a different constant for pop-ups than for the other kinds. Without
    // it the label is drawn in the 12 point system font, whatever the window's own font is.
    const bool windowFont = IsPopup(c) ? (c->procID & popupUseWFont) : (c->procID & useWFont);
    if (!windowFont) {
      TextFont(systemFont);
      TextSize(12);
    }
    TextFace(normal);
  }
  ~ControlPort() {
    // The text and colour calls act on the current port, which is still the owner's here, so the
    // saved port may come back only after them.
    TextFont(fFont);
    TextSize(fSize);
    TextFace(fFace);
    RGBForeColor(&fFore);
    SetPenState(&fPen);
    SetPort(fSaved);
  }
  ControlPort(const ControlPort&) = delete;
  ControlPort& operator=(const ControlPort&) = delete;

 private:
  GrafPtr fSaved = nullptr;
  PenState fPen;
  RGBColor fFore;
  int16_t fFont = 0, fSize = 0;
  uint8_t fFace = 0;
};

// Centres the text's ascent and descent between top and bottom; MoveTo takes the baseline. With
// top 0, bottom 20, ascent 12 and descent 3 the baseline is (20 + 12 - 3) / 2 = 14, so the text
// spans 2 to 17. The font must already be set in the current port, as ControlPort does.
void Label(const std::string& text, int16_t left, int16_t top, int16_t bottom, bool enabled) {
  FontInfo info;
  GetFontInfo(&info);
  RGBForeColor(enabled ? &kBlack : &kShadow);
  MoveTo(left, int16_t(top + (bottom - top + info.ascent - info.descent) / 2));
  DrawText(text.data(), 0, int16_t(std::min<size_t>(text.size(), 255)));
}

// Measures the same first 255 bytes that Label draws, so that a centred title stays centred when
// it is longer.
int16_t TextWidthOf(const std::string& text) {
  return TextWidth(text.data(), 0, int16_t(std::min<size_t>(text.size(), 255)));
}

// Scroll bar geometry along its length: the arrows, the track between them
// and the thumb in it (empty when the bar has no range or is inactive).
struct BarParts {
  Rect up, down, thumb, pageUp, pageDown;
};

// Turns two offsets from the bar's top or left end into a rectangle across its full thickness, so
// the geometry needs no case for each direction.
Rect Along(ControlHandle c, int32_t from, int32_t to) {
  const Rect& r = c->rect;
  return Vertical(c) ? Rect{int16_t(r.top + from), r.left, int16_t(r.top + to), r.right}
                     : Rect{r.top, int16_t(r.left + from), r.bottom, int16_t(r.left + to)};
}

int32_t LengthOf(ControlHandle c) {
  return Vertical(c) ? c->rect.bottom - c->rect.top : c->rect.right - c->rect.left;
}

// The thumb's offset from the bar's start for a value.
int32_t ThumbOffset(ControlHandle c, int32_t value) {
  // What is left for the thumb's start to move over: the length less two arrows and the thumb
  // itself, which is as long as an arrow. If that size were 16, a bar of 148 would have a travel
  // of 100, and value 25 in 0 to 100 would put the thumb at 16 + 25 = 41.
  const int32_t travel = LengthOf(c) - 3 * kScrollArrowSize;
  if (c->max <= c->min || travel <= 0) return kScrollArrowSize;
  return kScrollArrowSize + (value - c->min) * travel / (c->max - c->min);
}

// Drawing and hit-testing both take their rectangles from here, so what is seen is what can be
// clicked. The value must lie within min and max, as Clamp sees to, or the thumb would leave the
// track.
BarParts BarGeometry(ControlHandle c) {
  const int32_t length = LengthOf(c);
  // On a short bar each arrow shrinks to half the length, so the two never overlap: a length of 20
  // gives at most 10 each.
  const int32_t arrow = std::min<int32_t>(kScrollArrowSize, length / 2);
  BarParts p;
  p.up = Along(c, 0, arrow);
  p.down = Along(c, length - arrow, length);
  if (Active(c) && c->max > c->min && length >= 3 * kScrollArrowSize) {
    const int32_t at = ThumbOffset(c, c->value);
    p.thumb = Along(c, at, at + kScrollArrowSize);
    p.pageUp = Along(c, arrow, at);
    p.pageDown = Along(c, at + kScrollArrowSize, length - arrow);
  }
  return p;
}

void Arrow(const Rect& box, bool vertical, bool up, bool pressed, bool enabled) {
  Fill(box, kFace);
  Edge(box, !pressed);
  RGBForeColor(enabled ? &kBlack : &kShadow);
  const int16_t ch = int16_t((box.left + box.right) / 2), cv = int16_t((box.top + box.bottom) / 2);
  // Four lines across the arrow's direction, 1, 3, 5 and 7 pixels long, starting at the tip. For
  // `up`, d runs from -2 to 1, otherwise from 1 to -2, so both directions fill the same rows. On a
  // horizontal bar `up` points left.
  for (int16_t i = 0; i < 4; ++i) {
    const int16_t d = up ? int16_t(i - 2) : int16_t(1 - i);
    if (vertical) {
      MoveTo(int16_t(ch - i), int16_t(cv + d));
      LineTo(int16_t(ch + i), int16_t(cv + d));
    } else {
      MoveTo(int16_t(ch + d), int16_t(cv - i));
      LineTo(int16_t(ch + d), int16_t(cv + i));
    }
  }
}

void DrawScrollBar(ControlHandle c) {
  const BarParts p = BarGeometry(c);
  Fill(c->rect, kTrack);
  // A bar without a range has greyed arrows even when it is active, though TestControl still
  // answers for them.
  const bool enabled = Active(c) && c->max > c->min;
  Arrow(p.up, Vertical(c), true, c->hilite == inUpButton, enabled);
  Arrow(p.down, Vertical(c), false, c->hilite == inDownButton, enabled);
  if (!EmptyRect(&p.thumb)) {
    Fill(p.thumb, kFace);
    Edge(p.thumb, true);
  }
  if (c->hilite == inPageUp && !EmptyRect(&p.pageUp)) Fill(p.pageUp, kShadow);
  if (c->hilite == inPageDown && !EmptyRect(&p.pageDown)) Fill(p.pageDown, kShadow);
}

std::string CurrentItemText(ControlHandle c) {
  Str255 text;
  GetMenuItemText(c->menu, c->value, text);
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// The pop-up's box: right of the title.
Rect PopupBox(ControlHandle c) {
  Rect box = c->rect;
  // A title wider than the control leaves an empty box instead of one whose left side is past its
  // right.
  box.left = int16_t(std::min<int32_t>(box.right, box.left + c->titleWidth));
  return box;
}

void DrawControl(ControlHandle c) {
  if (!c->visible || !c->owner) return;
  ControlPort port(c);
  const Rect& r = c->rect;
  const bool enabled = Active(c);
  switch (Kind(c)) {
    case pushButProc: {
      const bool pressed = c->hilite == inButton;
      Fill(r, kFace);
      RGBForeColor(&kBlack);
      FrameRect(&r);
      Rect inner = r;
      InsetRect(&inner, 1, 1);
      Edge(inner, !pressed);
      const int16_t width = TextWidthOf(c->title);
      // The title moves one pixel to the right while the button is pressed.
      Label(c->title, int16_t((r.left + r.right - width) / 2 + (pressed ? 1 : 0)), r.top, r.bottom, enabled);
      break;
    }
    case checkBoxProc:
    case radioButProc: {
      const int16_t size = 12;
      const int16_t top = int16_t((r.top + r.bottom - size) / 2);
      const Rect box{top, r.left, int16_t(top + size), int16_t(r.left + size)};
      // Both a pressed part and the inactive state are nonzero, so either one greys the box.
      Fill(box, c->hilite ? kFace : kWhite);
      Edge(box, false);
      RGBForeColor(enabled ? &kBlack : &kShadow);
      if (c->value != 0 && Kind(c) == checkBoxProc) {
        // The pen covers its end points, so the cross spans pixels 3 to 8 of the 12, with a margin
        // of 3 on each side.
        MoveTo(int16_t(box.left + 3), int16_t(box.top + 3));
        LineTo(int16_t(box.right - 4), int16_t(box.bottom - 4));
        MoveTo(int16_t(box.right - 4), int16_t(box.top + 3));
        LineTo(int16_t(box.left + 3), int16_t(box.bottom - 4));
      } else if (c->value != 0) {
        Rect dot = box;
        InsetRect(&dot, 4, 4);
        PaintRect(&dot);
      }
      Label(c->title, int16_t(box.right + 4), r.top, r.bottom, enabled);
      break;
    }
    case scrollBarProc: DrawScrollBar(c); break;
    case popupMenuProc: {
      Fill(r, kFace);
      Label(c->title, r.left, r.top, r.bottom, enabled);
      const Rect box = PopupBox(c);
      Fill(box, c->hilite == kControlMenuPart ? kShadow : kWhite);
      RGBForeColor(&kBlack);
      FrameRect(&box);
      Label(CurrentItemText(c), int16_t(box.left + 4), box.top, box.bottom, enabled);
      // The down triangle at the box's right.
      RGBForeColor(enabled ? &kBlack : &kShadow);
      const int16_t cv = int16_t((box.top + box.bottom) / 2 - 2);
      // Rows of 7, 5, 3 and 1 pixels, each one shorter by a pixel at both ends.
      for (int16_t i = 0; i < 4; ++i) {
        MoveTo(int16_t(box.right - 12 + i), int16_t(cv + i));
        LineTo(int16_t(box.right - 6 - i), int16_t(cv + i));
      }
      break;
    }
    // An unknown procID shows as a blank area, and TestControl finds no part in it.
    default: Fill(r, kFace); break;
  }
}

// Walks the links rather than the records, so the head of the list needs no case of its own. The
// control itself is neither changed nor freed.
void Unlink(ControlHandle control) {
  WindowPtr w = control->owner;
  if (!w) return;
  for (ControlHandle* link = &w->controlList; *link; link = &(*link)->nextControl) {
    if (*link == control) {
      *link = control->nextControl;
      return;
    }
  }
}

// The pop-up control takes its menu and its item range.
void SetUpPopup(ControlHandle c) {
  // For a pop-up the creator passes the menu ID in min and the title's width in max, so both must
  // be read before the item range overwrites them below. A min of 130 and a max of 80 mean menu
  // 130 beside a title 80 pixels wide.
  const int16_t menuID = c->min;
  c->titleWidth = c->max;
  c->menu = GetMenuHandle(menuID);
  // A menu already in the menu list is shared; otherwise it is loaded from its resource and
  // inserted as hierMenu, which keeps it out of the menu bar but lets PopUpMenuSelect find it.
  if (!c->menu) {
    c->menu = GetMenu(menuID);
    if (c->menu) InsertMenu(c->menu, hierMenu);
  }
  // With this flag refCon is a resource type whose names become items; they must be added before
  // the items are counted.
  if (c->menu && (c->procID & popupUseAddResMenu)) AppendResMenu(c->menu, ResType(c->refCon));
  c->min = 1;
  c->max = std::max<int16_t>(CountMenuItems(c->menu), 1);
  c->value = 1;
}

// A max below min counts as min, since std::clamp needs ordered bounds: with min 10 and max 5, the
// value 7 becomes 10.
int16_t Clamp(ControlHandle c, int32_t value) {
  return int16_t(std::clamp<int32_t>(value, c->min, std::max(c->min, c->max)));
}

}  // namespace

// Returns null without a window or bounds, or when memory runs out. The control goes to the head
// of the window's list and is drawn at once if visible. For a pop-up the given value is not used:
// SetUpPopup starts it at item 1.
ControlHandle NewControl(WindowPtr window, const Rect* bounds, ConstStr255Param title, bool visible, int16_t value,
                         int16_t min, int16_t max, int16_t procID, int32_t refCon) {
  if (!window || !bounds) return nullptr;
  // The window frees its controls with itself.
  mgr::SetKillControlsProc(&KillControls);
  ControlHandle c = new (std::nothrow) ControlRecord;
  if (!c) return nullptr;
  c->owner = window;
  c->rect = *bounds;
  c->procID = procID;
  c->refCon = refCon;
  c->title = title ? std::string(reinterpret_cast<const char*>(title + 1), title[0]) : std::string();
  c->min = min;
  c->max = max;
  c->value = value;
  if (IsPopup(c))
    SetUpPopup(c);
  else
    c->value = Clamp(c, value);
  c->nextControl = window->controlList;
  window->controlList = c;
  c->visible = visible;
  DrawControl(c);
  return c;
}

ControlHandle GetNewControl(int16_t id, WindowPtr window) {
  Handle h = GetResource(FourCharCode("CNTL"), id);
  if (!h || !*h) return nullptr;
  qdraw::DataReader r(reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h)));
  const Rect bounds = r.rect();
  const int16_t value = r.s16();
  const bool visible = r.u8() != 0;
  r.skip(1);
  // The resource stores max before min, the reverse of NewControl's parameters.
  const int16_t max = r.s16();
  const int16_t min = r.s16();
  const int16_t procID = r.s16();
  const int32_t refCon = int32_t(r.u32());
  const std::string title = mgr::ReadPascal(r);
  // One check after the last read covers the whole record, so no control is made from a resource
  // that is too short.
  if (!r.ok()) return nullptr;
  const std::string pascal = std::string(1, char(title.size())) + title;
  return NewControl(window, &bounds, reinterpret_cast<ConstStr255Param>(pascal.data()), visible, value, min, max,
                    procID, refCon);
}

// Unlinking comes first because it reads the owner and next link from the record that is then
// deleted. Nothing is erased on the screen.
void DisposeControl(ControlHandle control) {
  if (!control) return;
  Unlink(control);
  delete control;
}

// Ends because each DisposeControl takes the head off the list; that relies on a listed control's
// owner being this window, as NewControl sets it.
void KillControls(WindowPtr window) {
  if (!window) return;
  while (window->controlList) DisposeControl(window->controlList);
}

void ShowControl(ControlHandle control) {
  if (!control || control->visible) return;
  control->visible = true;
  DrawControl(control);
}

void HideControl(ControlHandle control) {
  if (!control || !control->visible) return;
  control->visible = false;
  // The area is the window's again: it needs an update.
  GrafPtr saved;
  GetPort(&saved);
  // InvalRect works on the current port in its local coordinates, so the owner must be current for
  // the rectangle to fit.
  SetPort(control->owner);
  InvalRect(&control->rect);
  SetPort(saved);
}

// An unchanged state returns early, so TrackControl can call this on every mouse step without
// redrawing. State 0 is active and not pressed.
void HiliteControl(ControlHandle control, int16_t state) {
  if (!control || control->hilite == uint8_t(state)) return;
  control->hilite = uint8_t(state);
  DrawControl(control);
}

void Draw1Control(ControlHandle control) {
  if (control) DrawControl(control);
}

void DrawControls(WindowPtr window) {
  if (!window) return;
  // The list holds the newest first; the oldest is drawn first.
  std::vector<ControlHandle> order;
  for (ControlHandle c = window->controlList; c; c = c->nextControl) order.push_back(c);
  for (auto it = order.rbegin(); it != order.rend(); ++it) DrawControl(*it);
}

// Draws oldest first, as DrawControls does, but only controls whose rectangle touches `area`; a
// null area means the whole list.
void UpdateControls(WindowPtr window, RgnHandle area) {
  if (!window) return;
  std::vector<ControlHandle> order;
  for (ControlHandle c = window->controlList; c; c = c->nextControl) order.push_back(c);
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (!area || RectInRgn(&(*it)->rect, area)) DrawControl(*it);
}

// Takes the new top left corner, not a distance: a control at left 10 moved to h 30 is offset by
// 20.
void MoveControl(ControlHandle control, int16_t h, int16_t v) {
  if (!control) return;
  OffsetRect(&control->rect, int16_t(h - control->rect.left), int16_t(v - control->rect.top));
  DrawControl(control);
}

void SizeControl(ControlHandle control, int16_t width, int16_t height) {
  if (!control) return;
  control->rect.right = int16_t(control->rect.left + width);
  control->rect.bottom = int16_t(control->rect.top + height);
  DrawControl(control);
}

void SetControlValue(ControlHandle control, int16_t value) {
  if (!control) return;
  control->value = Clamp(control, value);
  DrawControl(control);
}

int16_t GetControlValue(ControlHandle control) { return control ? control->value : 0; }

// Pulls the value into the new range: raising min to 5 turns a value of 3 into 5.
void SetControlMinimum(ControlHandle control, int16_t min) {
  if (!control) return;
  control->min = min;
  control->value = Clamp(control, control->value);
  DrawControl(control);
}

int16_t GetControlMinimum(ControlHandle control) { return control ? control->min : 0; }

void SetControlMaximum(ControlHandle control, int16_t max) {
  if (!control) return;
  control->max = max;
  control->value = Clamp(control, control->value);
  DrawControl(control);
}

int16_t GetControlMaximum(ControlHandle control) { return control ? control->max : 0; }

void SetControlTitle(ControlHandle control, ConstStr255Param title) {
  if (!control) return;
  control->title = title ? std::string(reinterpret_cast<const char*>(title + 1), title[0]) : std::string();
  DrawControl(control);
}

// Writes a Pascal string, length byte first, of at most 255 characters; a null control gives an
// empty one.
void GetControlTitle(ControlHandle control, Str255 title) {
  const std::string text = control ? control->title : std::string();
  const size_t n = std::min<size_t>(text.size(), 255);
  title[0] = uint8_t(n);
  std::copy(text.begin(), text.begin() + long(n), title + 1);
}

void SetControlReference(ControlHandle control, int32_t refCon) {
  if (control) control->refCon = refCon;
}

int32_t GetControlReference(ControlHandle control) { return control ? control->refCon : 0; }

// The stored action runs only when TrackControl is called with OwnActionProc().
void SetControlAction(ControlHandle control, ControlActionProcPtr action) {
  if (control) control->action = action;
}

MenuHandle GetControlPopupMenuHandle(ControlHandle control) { return control ? control->menu : nullptr; }

// `where` is in the owner window's local coordinates. Check boxes and radio buttons share one part
// code, so a caller that must tell them apart needs more than the result.
int16_t TestControl(ControlHandle control, Point where) {
  if (!control || !control->visible || !Active(control) || !PtInRect(where, &control->rect)) return 0;
  switch (Kind(control)) {
    case pushButProc: return inButton;
    case checkBoxProc:
    case radioButProc: return inCheckBox;
    case popupMenuProc: return kControlMenuPart;
    case scrollBarProc: {
      const BarParts p = BarGeometry(control);
      if (PtInRect(where, &p.up)) return inUpButton;
      if (PtInRect(where, &p.down)) return inDownButton;
      if (PtInRect(where, &p.thumb)) return inThumb;
      if (PtInRect(where, &p.pageUp)) return inPageUp;
      if (PtInRect(where, &p.pageDown)) return inPageDown;
      return 0;
    }
    default: return 0;
  }
}

// Searches newest first, the reverse of the drawing order, so of two overlapping controls the one
// drawn on top gets the click. `*control` is null whenever the result is 0.
int16_t FindControl(Point where, WindowPtr window, ControlHandle* control) {
  if (control) *control = nullptr;
  if (!window || !window->visible) return 0;
  for (ControlHandle c = window->controlList; c; c = c->nextControl) {
    if (const int16_t part = TestControl(c, where)) {
      if (control) *control = c;
      return part;
    }
  }
  return 0;
}

namespace {
// A global point of the mouse in the control's window.
Point InWindow(ControlHandle c, Point global) {
  GrafPtr saved;
  GetPort(&saved);
  SetPort(c->owner);
  GlobalToLocal(&global);
  SetPort(saved);
  return global;
}

// The thumb moves only once the mouse is released, and no action is called. The distance dragged
// is added to the old offset and turned back into a value by undoing ThumbOffset, with half a step
// added to round: 46 pixels into a travel of 100 with a range of 10 gives (46 * 10 * 2 + 100) /
// 200 = 5.
int16_t TrackThumb(ControlHandle c, Point start) {
  const int32_t from = ThumbOffset(c, c->value);
  const Point end = InWindow(c, mgr::TrackHeldMouse([](Point) {}));
  const int32_t moved = Vertical(c) ? end.v - start.v : end.h - start.h;
  const int32_t travel = LengthOf(c) - 3 * kScrollArrowSize;
  const int32_t at = std::clamp<int32_t>(from + moved, kScrollArrowSize, kScrollArrowSize + travel);
  const int32_t range = c->max - c->min;
  // The nearest value to where the thumb was let go.
  SetControlValue(c, int16_t(c->min + (int64_t(at - kScrollArrowSize) * range * 2 + travel) / (2 * travel)));
  return inThumb;
}

int16_t TrackPopup(ControlHandle c) {
  GrafPtr saved;
  GetPort(&saved);
  SetPort(c->owner);
  const Rect box = PopupBox(c);
  // The menu is placed by the box's top left corner in global coordinates; LocalToGlobal needs the
  // owner as the current port for that.
  Point place{box.top, box.left};
  LocalToGlobal(&place);
  SetPort(saved);
  HiliteControl(c, kControlMenuPart);
  const int32_t chosen = PopUpMenuSelect(c->menu, place.v, place.h, c->value);
  HiliteControl(c, 0);
  // The result has the menu ID in its high word and the item in its low word, and is 0 when
  // nothing was chosen: item 3 of menu 130 comes as 8519683, whose low 16 bits are 3.
  if (!chosen) return 0;
  SetControlValue(c, int16_t(chosen & 0xFFFF));
  return kControlMenuPart;
}
}  // namespace

// Returns the part if the mouse is released in the one it went down in, otherwise 0. A check box
// or radio button keeps its value; the caller sets the new one.
int16_t TrackControl(ControlHandle control, Point start, ControlActionProcPtr action) {
  const int16_t part = TestControl(control, start);
  if (!part) return 0;
  if (part == inThumb) return TrackThumb(control, start);
  if (part == kControlMenuPart) return TrackPopup(control);
  // OwnActionProc() is a marker that stands for the action stored in the control.
  if (action == OwnActionProc()) action = control->action;
  const bool repeats = part >= inUpButton && part <= inPageDown;
  // The part under the mouse is worked out anew at each step from the current value. When the
  // action pages the bar, the thumb moves towards the mouse, and once it lies under it the part is
  // inThumb and the paging stops. The action must not dispose of the control, which is still used
  // after it returns.
  const Point end = InWindow(control, mgr::TrackHeldMouse([&](Point global) {
    const bool inside = TestControl(control, InWindow(control, global)) == part;
    HiliteControl(control, inside ? part : 0);
    if (inside && repeats && action) action(control, part);
  }));
  HiliteControl(control, 0);
  // Tested against the geometry as it is now, so the result can be 0 after paging that brought the
  // thumb under the mouse, even though the action has run.
  return TestControl(control, end) == part ? part : 0;
}
