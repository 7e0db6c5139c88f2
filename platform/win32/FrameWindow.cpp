#include "platform/win32/FrameWindow.h"

#include "platform/display/Display.h"
#include "platform/win32/Desktop.h"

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

}  // namespace

FrameWindow::FrameWindow(std::string windowClass, std::string title, IniFile ini)
    : fClass(std::move(windowClass)), fTitle(std::move(title)), fIni(std::move(ini)) {
  f3D = fIni.GetInt("MDI", "3D", 1);
  fScrollBars = fIni.GetInt("MDI", "ScrollBars", 1);
  const FrameRect area{0, 0, GetSystemMetrics(SM_CXFULLSCREEN),
                       GetSystemMetrics(SM_CYFULLSCREEN) + GetSystemMetrics(SM_CYCAPTION)};
  FrameRect stored{fIni.GetInt("FRAME", "left", area.left), fIni.GetInt("FRAME", "top", area.top),
                   fIni.GetInt("FRAME", "right", area.right), fIni.GetInt("FRAME", "bottom", area.bottom)};
  const bool inside = stored.left >= area.left && stored.top >= area.top && stored.right <= area.right &&
                      stored.bottom <= area.bottom && stored.left < stored.right && stored.top < stored.bottom;
  // Outside the area: the system's default placement, the area itself here.
  fRect = inside ? stored : area;
  fWasMaximized = fIni.GetInt("FRAME", "Maximized", 0) != 0;
}

FrameWindow::~FrameWindow() {
  if (!fDestroyed) Destroy();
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
  fRect.left = origin.h - frame;
  fRect.top = origin.v - frame - caption;
  fRect.right = origin.h + size.h + frame;
  fRect.bottom = origin.v + size.v + frame;
}

void FrameWindow::Destroy() {
  TakeDisplayGeometry();
  fDestroyed = true;
  fIni.SetInt("FRAME", "Maximized", fWasMaximized ? 1 : 0);
  fIni.SetInt("FRAME", "left", fRect.left);
  fIni.SetInt("FRAME", "top", fRect.top);
  fIni.SetInt("FRAME", "right", fRect.right);
  fIni.SetInt("FRAME", "bottom", fRect.bottom);
  (void)fIni.Save();
}
