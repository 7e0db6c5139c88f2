// TOVWindow: the base of the program's document windows. The windows live
// in the main frame's client area, so their size limits and standard
// rectangle come from it; each open window has an item with its title in
// the Window menu (menu id 5); the window opened, selected or activated
// last is the current document window. New windows are staggered down and
// to the right and kept on the screen by the program's own rules
// (WindowPlacement.h).
#pragma once

#include "converter/notebook/WindowPlacement.h"
#include "platform/classlib/TView.h"
#include "platform/managers/Menus.h"

constexpr int16_t kWindowMenuID = 5;

class TOVWindow : public TWindow {
  CL_DECLARE_CLASS(TOVWindow, TWindow)

 public:
  // Minimum 80 x 80; maximum the main client area less two frame widths
  // (and the caption, in height); the standard rectangle the client area
  // inset by 4.
  TOVWindow();
  ~TOVWindow() override;

  // Forced onto the screen and staggered (the count's step of 16, 16) as
  // it asks, then opened, entered in the Window menu and made current.
  void Open() override;
  void Show(bool state, bool redraw) override;
  void Select() override;
  void Activate(bool entering) override;
  // Leaves the Window menu and the current window; the last window gone
  // sets the stagger count back to 0. The window is freed.
  void Close() override;
  // A new title renames the window's Window-menu item.
  void SetText(const std::string& text) override;

  virtual void ForceOnScreen();
  virtual void Stagger(Point step, int16_t& counter);
  virtual void AddToWindowMenu();
  // The first Window-menu item equal to the title (case and marks count).
  virtual bool FindInWindowMenu(int16_t& item, MenuHandle& menu) const;

  // Top-left the minimum size, bottom-right the maximum (v height, h width).
  const Rect& GetResizeLimits() const { return fResizeLimits; }
  void SetResizeLimits(const Rect& limits) { fResizeLimits = limits; }
  const Rect& GetStandardRect() const { return fStandardRect; }
  void SetStandardRect(const Rect& standard) { fStandardRect = standard; }

  // What the window asks for when it opens, and what was done.
  bool fWantsStagger = true;
  bool fWantsForceOnScreen = true;
  bool fStaggered = false;
  bool fForcedOnScreen = false;

 private:
  Rect fResizeLimits;
  Rect fStandardRect;
};

// The current document window; null when none.
TOVWindow* GetCurrentDocumentWindow();
// The count of staggered windows since the last document window closed.
int16_t& StaggerCount();
