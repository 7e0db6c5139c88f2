#include "platform/win32/FrameWindow.h"

#include "platform/display/Display.h"
#include "platform/win32/Desktop.h"

#include <new>

namespace {

FrameState DisplayState(FrameWindow::State state) {
  switch (state) {
    case FrameWindow::State::kHidden: return FrameState::kHidden;
    case FrameWindow::State::kMinimized: return FrameState::kMinimized;
    case FrameWindow::State::kMaximized: return FrameState::kMaximized;
    case FrameWindow::State::kNormal: break;
  }
  return FrameState::kNormal;
}

// The default placement: the notional desktop's full-screen area.
FrameRect FullScreenArea() {
  return FrameRect{0, 0, GetSystemMetrics(SM_CXFULLSCREEN),
                   GetSystemMetrics(SM_CYFULLSCREEN) + GetSystemMetrics(SM_CYCAPTION)};
}

// Where a kept rectangle must lie: the installed display's desktop, else
// the full-screen area.
FrameRect ScreenArea() {
  const DisplayBackEnd* display = CurrentDisplay();
  const Point desktop = display ? display->DesktopSize() : Point{};
  if (desktop.h > 0 && desktop.v > 0) return FrameRect{0, 0, desktop.h, desktop.v};
  return FullScreenArea();
}

}  // namespace

FrameWindow::FrameWindow(std::string windowClass, std::string title, IniFile ini)
    : fClass(std::move(windowClass)), fTitle(std::move(title)), fIni(std::move(ini)) {
  f3D = fIni.GetInt("MDI", "3D", 1);
  fScrollBars = fIni.GetInt("MDI", "ScrollBars", 1);
  const FrameRect standard = FullScreenArea();
  fKept = FrameRect{fIni.GetInt("FRAME", "left", standard.left), fIni.GetInt("FRAME", "top", standard.top),
                    fIni.GetInt("FRAME", "right", standard.right), fIni.GetInt("FRAME", "bottom", standard.bottom)};
  PlaceKept();
  fWasMaximized = fIni.GetInt("FRAME", "Maximized", 0) != 0;
}

void FrameWindow::PlaceKept() {
  const FrameRect area = ScreenArea();
  const bool inside = fKept.left >= area.left && fKept.top >= area.top && fKept.right <= area.right &&
                      fKept.bottom <= area.bottom && fKept.left < fKept.right && fKept.top < fKept.bottom;
  // Outside the screen: the system's default placement.
  fRect = inside ? fKept : FullScreenArea();
}

FrameWindow::~FrameWindow() {
  // The owner that can say why the file was not written destroys the
  // frame itself first; a failure here goes unsaid.
  if (!fDestroyed) (void)Destroy();
}

FrameRect FrameWindow::GetClientRect() {
  TakeDisplayGeometry();
  const int32_t frame = GetSystemMetrics(SM_CXFRAME);
  const int32_t caption = GetSystemMetrics(SM_CYCAPTION);
  FrameRect r{0, 0, fRect.right - fRect.left - 2 * frame, fRect.bottom - fRect.top - 2 * frame - caption};
  if (r.right < 0) r.right = 0;
  if (r.bottom < 0) r.bottom = 0;
  return r;
}

void FrameWindow::Show(int16_t showCommand) {
  TakeDisplayGeometry();
  switch (showCommand) {
    case SW_HIDE: fState = State::kHidden; break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED: fState = State::kMinimized; break;
    case SW_SHOWMAXIMIZED: fState = State::kMaximized; break;
    case SW_RESTORE:
    case SW_SHOWNORMAL: fState = State::kNormal; break;
    default:
      // SW_SHOW and the rest show the window in its current size.
      if (fState == State::kHidden) fState = fWasMaximized ? State::kMaximized : State::kNormal;
      break;
  }
  if (fState == State::kMaximized) fWasMaximized = true;
  if (fState == State::kNormal) fWasMaximized = false;
  if (fOnDisplay)
    if (DisplayBackEnd* display = CurrentDisplay()) display->SetFrameState(DisplayState(fState));
}

void FrameWindow::ShowOnDisplay() {
  DisplayBackEnd* display = CurrentDisplay();
  if (!display) return;
  // The screen the kept rectangle must lie in is the display's now.
  if (fPlacedFromIni) PlaceKept();
  fPlacedFromIni = false;
  // The display places the client area: inside the frame and below the
  // caption.
  const int32_t frame = GetSystemMetrics(SM_CXFRAME);
  const int32_t caption = GetSystemMetrics(SM_CYCAPTION);
  const FrameRect client = GetClientRect();
  fOnDisplay = true;
  display->SetFrameTitle(fTitle);
  display->SetFrameOrigin({int16_t(fRect.top + frame + caption), int16_t(fRect.left + frame)});
  display->SetFrameSize({int16_t(client.bottom), int16_t(client.right)});
  display->SetFrameState(DisplayState(fState));
}

void FrameWindow::TakeDisplayGeometry() {
  DisplayBackEnd* display = fOnDisplay ? CurrentDisplay() : nullptr;
  // Not while hidden or minimised: the rectangle is the restored one.
  if (!display || fState == State::kHidden || fState == State::kMinimized || fState == State::kMaximized) return;
  const int32_t frame = GetSystemMetrics(SM_CXFRAME);
  const int32_t caption = GetSystemMetrics(SM_CYCAPTION);
  const Point origin = display->FrameOrigin();
  const Point size = display->FrameSize();
  fPlacedFromIni = false;
  fRect.left = origin.h - frame;
  fRect.top = origin.v - frame - caption;
  fRect.right = origin.h + size.h + frame;
  fRect.bottom = origin.v + size.v + frame;
}

OSErr FrameWindow::Destroy() {
  TakeDisplayGeometry();
  fDestroyed = true;
  // No memory for the settings (a start that ran out of it ends here): the
  // file stays as it was, -108 for the owner to say.
  try {
    fIni.SetInt("FRAME", "Maximized", fWasMaximized ? 1 : 0);
    fIni.SetInt("FRAME", "left", fRect.left);
    fIni.SetInt("FRAME", "top", fRect.top);
    fIni.SetInt("FRAME", "right", fRect.right);
    fIni.SetInt("FRAME", "bottom", fRect.bottom);
    return fIni.Save();
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
}
