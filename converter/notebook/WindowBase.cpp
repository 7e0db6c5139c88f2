/*
 * Keeps the Window menu, the current document window and the stagger count in step as document
 * windows open, change title and close. Open sizes and places the window before entering it in the
 * menu, and Close takes the entry out again. A menu item is tied to its window by the title text
 * alone, so a lookup must run while the two still match. The current window and the count are
 * shared by all TOVWindow objects.
 */
#include "converter/notebook/WindowBase.h"

#include "platform/managers/Screen.h"
#include "platform/managers/Windows.h"
#include "platform/toolbox/Seams.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/win32/Desktop.h"

#include <algorithm>

namespace {

TOVWindow* gCurrentWindow = nullptr;
int16_t gStaggerCount = 0;

const SeamReset kWindowBaseSeam(kNotebookSeams, [] {
  gCurrentWindow = nullptr;
  gStaggerCount = 0;
});

// Cut to 255 bytes, the most a Str255 length byte can count. Titles are inserted and looked up
// through the same cut, so long ones still match.
void ToPString(const std::string& text, Str255 out) { PStrFromBytes(out, std::string_view(text).substr(0, 255)); }

}  // namespace

TOVWindow* GetCurrentDocumentWindow() { return gCurrentWindow; }

int16_t& StaggerCount() { return gStaggerCount; }

TOVWindow::TOVWindow() {
  const Rect client = GetMainFrameClientRect();
  const int32_t frame = GetSystemMetrics(SM_CXFRAME);
  const int32_t caption = GetSystemMetrics(SM_CYCAPTION);
  const int32_t maxWidth = (client.right - client.left) - 2 * frame;
  const int32_t maxHeight = (client.bottom - client.top) - 2 * frame - caption;
  // Rect order is top, left, bottom, right, so heights come first. A client 1024 wide and 768 high
  // with frame 4 and caption 19 allows a height of 741 and a width of 1016; the floor of 80 keeps
  // the maximum from falling below the minimum.
  fResizeLimits = Rect{80, 80, int16_t(std::max<int32_t>(maxHeight, 80)), int16_t(std::max<int32_t>(maxWidth, 80))};
  fStandardRect = client;
  InsetRect(&fStandardRect, 4, 4);
}

TOVWindow::~TOVWindow() {
  // Covers a window freed without Close, which would leave the pointer dangling.
  if (gCurrentWindow == this) gCurrentWindow = nullptr;
}

void TOVWindow::Open() {
  // Forced first, so that the first window after the count went back to 0
  // gets the full height.
  if (fWantsForceOnScreen) ForceOnScreen();
  if (fWantsStagger) Stagger(Point{16, 16}, gStaggerCount);
  Inherited::Open();
  AddToWindowMenu();
  gCurrentWindow = this;
}

void TOVWindow::Show(bool state, bool redraw) {
  Inherited::Show(state, redraw);
  if (state) AddToWindowMenu();
}

void TOVWindow::Select() {
  Inherited::Select();
  gCurrentWindow = this;
}

void TOVWindow::Activate(bool entering) {
  Inherited::Activate(entering);
  // Deactivation changes nothing, so the window stays current until another takes over or it
  // closes.
  if (entering && gCurrentWindow != this) gCurrentWindow = this;
}

void TOVWindow::Close() {
  int16_t item;
  MenuHandle menu;
  if (FindInWindowMenu(item, menu)) DeleteMenuItem(menu, item);
  if (gCurrentWindow == this) gCurrentWindow = nullptr;
  Inherited::Close();  // frees this window
  // Only globals and locals may be used from here on.
  MenuHandle windows = GetMenuHandle(kWindowMenuID);
  if (!windows || CountMItems(windows) == 0) gStaggerCount = 0;
}

void TOVWindow::SetText(const std::string& text) {
  if (text != GetText()) {
    int16_t item;
    MenuHandle menu;
    // Looked up under the old title, so this must precede the inherited SetText.
    if (FindInWindowMenu(item, menu)) {
      Str255 title;
      ToPString(text, title);
      SetMenuItemText(menu, item, title);
    }
  }
  Inherited::SetText(text);
}

void TOVWindow::AddToWindowMenu() {
  int16_t item;
  MenuHandle menu;
  if (FindInWindowMenu(item, menu) || !menu) return;
  Str255 title;
  ToPString(GetText(), title);
  InsertMenuItem(menu, title, CountMItems(menu));
}

// Sets menu even when it answers false, which lets AddToWindowMenu tell a missing item from a
// missing menu; item is set only on success.
bool TOVWindow::FindInWindowMenu(int16_t& item, MenuHandle& menu) const {
  menu = GetMenuHandle(kWindowMenuID);
  if (!menu) return false;
  Str255 title;
  ToPString(GetText(), title);
  const int16_t count = CountMItems(menu);
  for (int16_t i = 1; i <= count; ++i) {
    Str255 text;
    GetMenuItemText(menu, i, text);
    if (EqualString(text, title, true, true)) {
      item = i;
      return true;
    }
  }
  return false;
}

void TOVWindow::ForceOnScreen() {
  fForcedOnScreen = true;
  const Rect f = ToRect(GetFrame());  // on the screen
  if (FitsSmallScreen(f, GetScreenBounds())) return;
  const Point size = ForcedWindowSize(f, fStandardRect, kMenuBarHeight, gStaggerCount, fResizeLimits);
  SetFrame(Rect{f.top, f.left, int16_t(f.top + size.v), int16_t(f.left + size.h)}, true);
}

// The counter goes up even when the window did not move, so the next one gets the next position.
void TOVWindow::Stagger(Point step, int16_t& counter) {
  fStaggered = true;
  const Point place = StaggeredLocation(ToRect(GetFrame()), fStandardRect, step, counter);
  if (place.v != GetFrame().top || place.h != GetFrame().left) Locate(place, false);
  ++counter;
}
