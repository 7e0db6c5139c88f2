// The class library's controls and simple views:
//
//   TView
//    ├ TControl        value in a range, dimmed and hilited states, an event
//    │  │              number; a click is tracked while the button is held
//    │  │              and hits when it is released inside
//    │  ├ TButton      a push button (mButtonHit; a dismissing button sends
//    │  │              mDismiss)
//    │  ├ TCheckBox    toggles its value (mCheckBoxHit)
//    │  ├ TRadio       turns on, and its sibling radios off (mRadioHit)
//    │  ├ TScrollBar   arrows and page parts step its value while held,
//    │  │              the thumb follows the mouse; may steer a scroller
//    │  └ TPopup       a pop-up menu of items; its value is the chosen item
//    │                 (mPopupHit)
//    ├ TStaticText     text in a font, justified, on lines broken at CR
//    └ TIcon           an icon family by resource id, in colour when
//                      preferred and present, else black and white
//
// Controls draw themselves with QuickDraw in the plain black-and-white
// look; a dimmed control draws grey and ignores clicks.
#pragma once

#include "platform/classlib/TView.h"
#include "platform/managers/Controls.h"

#include <functional>
#include <string>
#include <vector>

class TScroller;

// Mouse tracking of a click: from its start, while the button is held,
// `step` sees each place of the mouse (view coordinates of `view`, and
// whether the button is still held: false at the release), until the
// release. Answers where the mouse was released.
VPoint TrackMouseInView(TView* view, const VPoint& start,
                        const std::function<void(const VPoint& where, bool stillDown)>& step);

class TControl : public TView {
  CL_DECLARE_CLASS(TControl, TView)

 public:
  TControl() = default;
  void IControl(TDocument* document, TView* superView, IDType identifier, const VRect& frame);

  int32_t GetValue() const { return fValue; }
  // Kept within the minimum and maximum.
  virtual void SetValue(int32_t value, bool redraw);
  int32_t GetMinimum() const { return fMinimum; }
  int32_t GetMaximum() const { return fMaximum; }
  void SetMinimum(int32_t minimum, bool redraw);
  void SetMaximum(int32_t maximum, bool redraw);

  bool IsDimmed() const { return fDimmed; }
  virtual void DimState(bool dimmed, bool redraw);
  bool IsHilited() const { return fHilited; }
  virtual void HiliteState(bool hilited, bool redraw);

  EventNumber GetEventNumber() const { return fEventNumber; }
  void SetEventNumber(EventNumber eventNumber) { fEventNumber = eventNumber; }

  // Tracks the click: hilited while the mouse is inside; released inside,
  // DoHit. A dimmed control ignores it.
  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;
  // The control was hit: the base sends its event number from itself.
  virtual void DoHit();

 protected:
  int32_t fValue = 0;
  int32_t fMinimum = 0;
  int32_t fMaximum = 1;
  bool fDimmed = false;
  bool fHilited = false;
  EventNumber fEventNumber = mButtonHit;
};

class TButton : public TControl {
  CL_DECLARE_CLASS(TButton, TControl)

 public:
  TButton() = default;
  // The default button draws a heavy outline; a dismissing button sends
  // mDismiss instead of its event number.
  bool fDefault = false;
  bool fDismisses = false;
  void Draw(const VRect& area) override;
  void DoHit() override;
};

class TCheckBox : public TControl {
  CL_DECLARE_CLASS(TCheckBox, TControl)

 public:
  TCheckBox() { fEventNumber = mCheckBoxHit; }
  void Draw(const VRect& area) override;
  void DoHit() override;
};

class TRadio : public TControl {
  CL_DECLARE_CLASS(TRadio, TControl)

 public:
  TRadio() { fEventNumber = mRadioHit; }
  void Draw(const VRect& area) override;
  void DoHit() override;
};

// Scroll bar parts: the Control Manager's (inUpButton, inDownButton,
// inPageUp, inPageDown, inThumb), or none.
inline constexpr int16_t kNoPart = 0;

class TScrollBar : public TControl {
  CL_DECLARE_CLASS(TScrollBar, TControl)

 public:
  TScrollBar() { fEventNumber = mScrollBarHit; }
  // Vertical when taller than wide.
  bool IsVertical() const { return GetExtent().Height() >= GetExtent().Width(); }
  // The part under a point (view coordinates).
  int16_t PartAt(const VPoint& where) const;
  // The steps of the arrows and of the page parts, without a scroller.
  int32_t fArrowStep = 1;
  int32_t fPageStep = 10;
  // Ticks between steps while an arrow or page part is held (the first
  // step comes at once).
  uint32_t fRepeatTicks = 4;

  // Scrollers the bar steers: they scroll by its steps and to its thumb.
  void AddScroller(TScroller* scroller);
  void RemoveScroller(TScroller* scroller);
  const std::vector<TScroller*>& GetScrollers() const { return fScrollers; }

  // The click: on the thumb, the thumb follows the mouse and the scrollers
  // scroll to the value where it is let go; on an arrow or page part,
  // ActionStep at once and again every fRepeatTicks while the button is
  // held and the mouse stays on that part (StillOnBar).
  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;
  // One step of a held part: the scrollers scroll by the part (the value
  // follows), or without scrollers the value moves by the step; kept within
  // the bounds.
  virtual void ActionStep(int16_t part);
  // Whether a point (view coordinates) still counts as on the bar while a
  // part is held; by default inside it.
  virtual bool StillOnBar(const VPoint& where) const;
  void Draw(const VRect& area) override;

 private:
  VRect ArrowRect(bool up) const;
  VRect ThumbRect() const;
  std::vector<TScroller*> fScrollers;
};

// A pop-up menu's choice, asked of the menu layer: the item (1-based)
// chosen from `items` with `current` marked, the menu put so that the
// current item lies at `where` (the pop-up's top-left, global), or 0 when
// nothing was. The application's start-up installs ChooseFromPopUpMenu;
// tests may script it.
using PopupChooser = std::function<int16_t(const std::vector<std::string>& items, int16_t current, Point where)>;
void SetPopupChooser(PopupChooser chooser);
// The installed chooser's answer for a pop-up menu that is no TPopup (a
// table cell's); 0 when none is installed or nothing was chosen.
int16_t ChoosePopupItem(const std::vector<std::string>& items, int16_t current, Point where);
// The drawn choice: a pop-up menu of the items (their text as it is, with
// no menu metacharacters), tracked by the Menu Manager while the button is
// held.
int16_t ChooseFromPopUpMenu(const std::vector<std::string>& items, int16_t current, Point where);

class TPopup : public TControl {
  CL_DECLARE_CLASS(TPopup, TControl)

 public:
  TPopup() { fEventNumber = mPopupHit; }
  // The items (Mac Roman); the value is the current item, 1-based.
  void SetItems(const std::vector<std::string>& items, bool redraw);
  const std::vector<std::string>& GetItems() const { return fItems; }
  int16_t GetCurrentItem() const { return int16_t(fValue); }
  void SetCurrentItem(int16_t item, bool redraw) { SetValue(item, redraw); }
  // Asks the chooser; an item chosen other than the current one becomes
  // current and hits.
  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;
  void Draw(const VRect& area) override;

 private:
  std::vector<std::string> fItems;
};

class TStaticText : public TView {
  CL_DECLARE_CLASS(TStaticText, TView)

 public:
  TStaticText() = default;
  void SetText(const std::string& text) override;
  // Sets the text and redraws it when asked.
  void SetText(const std::string& text, bool redraw);
  int16_t fFont = 0;  // the system font
  int16_t fSize = 12;
  uint8_t fFace = 0;
  int16_t fJustification = 0;  // 0 left, 1 centre, -1 right
  // Whether the text wraps at its words within the view's width, as the
  // Dialog Manager's static texts do (WrapText); otherwise it breaks only
  // at returns and is cut at the view's right edge.
  bool fWrap = false;
  // Whether a line that passes the view's width is cut to fit it with an
  // ellipsis (0xC9) at its end, as window titles are; otherwise the view's
  // right edge cuts it without a mark. Not for a wrapping text.
  bool fEndMark = false;
  // The height of the lines the text is drawn in, in the view's font (a
  // label taller than its view is cut at its bottom).
  int32_t LinesHeight() const;
  // Wraps the text at its words and grows it to the height of its lines
  // when they need more than its place: each view that holds it grows by
  // as much, and what lies below it there moves down, so that the buttons
  // of a dialog stay below the whole text however long the name it shows.
  void GrowToItsLines();
  void Draw(const VRect& area) override;

 private:
  // The lines, in the current port's font.
  std::vector<std::string> Lines() const;
};

struct IconSuite;

// An icon: the family of resource id `fIconID` (the view's text when it
// is made from a description), drawn centred in the view. Preferring
// colour loads every member, so the colour one that suits the screen is
// drawn where the family has it; otherwise only the black-and-white
// members are loaded. A missing or damaged family draws nothing.
class TIcon : public TView {
  CL_DECLARE_CLASS(TIcon, TView)

 public:
  TIcon() = default;
  ~TIcon() override;
  // Loads the icon its text names (a decimal id), when it has one.
  void DoPostCreate(TDocument* document) override;
  int16_t GetIconID() const { return fIconID; }
  bool GetPreferColor() const { return fPreferColor; }
  void SetPreferColor(bool prefer) { fPreferColor = prefer; }
  // Loads family `id`, redrawn when asked.
  virtual void SetIcon(int16_t id, bool redraw);
  // Whether a family is loaded, and whether it holds a colour member.
  bool HasIcon() const { return fIcon != nullptr; }
  bool HasColorIcon() const;
  void Draw(const VRect& area) override;

 private:
  int16_t fIconID = -1;
  bool fPreferColor = true;
  IconSuite* fIcon = nullptr;
};
