// The program's frame window, headless: its title, class, show state and
// rectangle. Its geometry is kept in the program's INI file:
//
//   [MDI]    3D, ScrollBars (default 1 each)
//   [FRAME]  left, top, right, bottom (default: the full-screen area,
//            SM_CXFULLSCREEN wide and SM_CYFULLSCREEN plus one caption
//            high; a stored rectangle reaching outside the screen gives way
//            to the default placement), Maximized (written on shut-down)
//
// The screen a stored rectangle must lie in is the desktop of the display
// the frame is shown on (the X screen, whatever its size), and while there
// is none the full-screen area: a frame kept larger than that area comes
// back on a screen that holds it.
//
// The frame always starts minimised, whatever the show command.
//
// Put on a display (ShowOnDisplay, when start-up chose a window), the frame
// is the display's: its title, the place and size of its client area and
// its show state go to the display, and the place and size the user gives
// it there come back into its rectangle.
#pragma once

#include "platform/win32/IniFile.h"

#include <cstdint>
#include <string>

// Show commands.
enum : int16_t { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
                 SW_SHOW = 5, SW_MINIMIZE = 6, SW_RESTORE = 9 };

struct FrameRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const FrameRect&, const FrameRect&) = default;
};

class FrameWindow {
 public:
  enum class State { kHidden, kMinimized, kNormal, kMaximized };

  // Reads the INI keys; the frame starts minimised.
  FrameWindow(std::string windowClass, std::string title, IniFile ini);
  // Writes the geometry back (Destroy), when not destroyed yet.
  ~FrameWindow();
  FrameWindow(const FrameWindow&) = delete;
  FrameWindow& operator=(const FrameWindow&) = delete;

  const std::string& GetClass() const { return fClass; }
  const std::string& GetTitle() const { return fTitle; }
  State GetState() const { return fState; }
  bool IsVisible() const { return fState != State::kHidden; }
  bool IsMinimized() const { return fState == State::kMinimized; }
  // The frame's rectangle when restored.
  const FrameRect& GetRect() {
    TakeDisplayGeometry();
    return fRect;
  }
  void SetRect(const FrameRect& rect) {
    fRect = rect;
    fPlacedFromIni = false;
  }
  // The client area (the frame's rectangle less the frame and caption).
  FrameRect GetClientRect();
  bool Has3DLook() const { return f3D != 0; }
  bool HasScrollBars() const { return fScrollBars != 0; }

  // ShowWindow: SW_HIDE, SW_MINIMIZE, SW_RESTORE, SW_SHOW...
  void Show(int16_t showCommand);
  // Makes the installed display's frame this frame, as it stands; a frame
  // still where the INI file put it is placed again for the display's
  // desktop first.
  void ShowOnDisplay();
  bool IsOnDisplay() const { return fOnDisplay; }
  // Writes "Maximized", "left", "top", "right", "bottom" to [FRAME]:
  // noErr, or why the file could not be written (it then stays as it was).
  OSErr Destroy();
  bool IsDestroyed() const { return fDestroyed; }

 private:
  std::string fClass;
  std::string fTitle;
  IniFile fIni;
  State fState = State::kMinimized;
  bool fWasMaximized = false;
  FrameRect fRect;
  // The rectangle the INI file keeps, and whether fRect is still the
  // placement made of it (nothing moved the frame since).
  FrameRect fKept;
  bool fPlacedFromIni = true;
  int32_t f3D = 1;
  int32_t fScrollBars = 1;
  bool fDestroyed = false;
  bool fOnDisplay = false;

  // The rectangle from the display's frame, when on one.
  void TakeDisplayGeometry();
  // fRect from fKept: kept when it lies on the screen, else the default.
  void PlaceKept();
};
