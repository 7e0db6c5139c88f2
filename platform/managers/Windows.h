// Window Manager: windows on one virtual screen, each drawing into a port of
// its own (its content's pixels, kept while covered), in one front-to-back
// list of three layers: modal dialog boxes in front, floating windows next,
// document windows behind them. The screen (Screen.h) composites the
// windows in that order.
//
// A window's place is its content's top-left corner in global coordinates;
// its frame (Win32-style: a sizing border of kFrameWidth pixels and a
// caption of kCaptionHeight, kSmallCaptionHeight for floating windows)
// lies around the content. Dialog boxes (variants 1, 2, 3 and 5) have a
// border and, when movable or given a title, a caption; a plain box has a
// one-pixel line only.
//
// Update regions are kept in content coordinates (0,0 the content's
// top-left pixel) so that they follow the window when it moves. Activate
// and update events are answered to the Event Manager when the queue is
// read; their message is the window's event number (WindowEventNumber),
// from which WindowFromEventMessage finds the window again.
#pragma once

#include "platform/quickdraw/QuickDraw.h"

#include <cstdint>
#include <string>

// Metrics of the window frames (the desktop's sizing frame and caption
// heights, as the program's start-up reads them from the system).
inline constexpr int16_t kFrameWidth = 4;          // SM_CXFRAME
inline constexpr int16_t kCaptionHeight = 19;      // SM_CYCAPTION
inline constexpr int16_t kSmallCaptionHeight = 15; // the floating windows' caption
inline constexpr int16_t kMenuBarHeight = 20;
// The close box in a caption, and the corner of the border that grows.
inline constexpr int16_t kCaptionBoxSize = 13;
inline constexpr int16_t kGrowCorner = 16;

// Window definitions (procID).
enum : int16_t {
  documentProc = 0,
  dBoxProc = 1,
  plainDBox = 2,
  altDBoxProc = 3,
  noGrowDocProc = 4,
  movableDBoxProc = 5,
  zoomDocProc = 8,
  zoomNoGrow = 12,
  rDocProc = 16,
  floatProc = 1985,
  floatGrowProc = 1987,
  floatZoomProc = 1989,
  floatZoomGrowProc = 1991,
};

// windowKind values.
enum : int16_t { dialogKind = 2, userKind = 8 };

// FindWindow's parts.
enum : int16_t {
  inDesk = 0,
  inMenuBar = 1,
  inSysWindow = 2,
  inContent = 3,
  inDrag = 4,
  inGrow = 5,
  inGoAway = 6,
  inZoomIn = 7,
  inZoomOut = 8,
};

struct ControlRecord;
using ControlHandle = ControlRecord*;

struct WindowRecord : GrafPort {
  int16_t windowKind = userKind;
  int16_t procID = documentProc;
  bool visible = false;
  bool hilited = false;
  bool goAwayFlag = false;
  std::string title;  // Mac Roman
  // The content's top-left corner on the screen.
  Point place;
  // Needing an update, in content coordinates.
  RgnHandle updateRgn = nullptr;
  // The head of the window's control list (NewControl puts a control at
  // the head; each control links to the next).
  ControlHandle controlList = nullptr;
  int32_t refCon = 0;
  // The visible region saved by BeginUpdate for EndUpdate.
  RgnHandle savedVisRgn = nullptr;
  uint32_t eventNumber = 0;
  bool ownsStorage = true;

  WindowRecord() = default;
  WindowRecord(const WindowRecord&) = delete;
  WindowRecord& operator=(const WindowRecord&) = delete;
  virtual ~WindowRecord() = default;
};
using WindowPtr = WindowRecord*;
using WindowPeek = WindowRecord*;
using WindowRef = WindowRecord*;

// `behind` of NewWindow: in front of every window of its layer.
inline WindowPtr InFront() { return reinterpret_cast<WindowPtr>(intptr_t(-1)); }

// A window whose content is `bounds` (global), white and wholly in need of
// an update. `behind`: InFront(), null (behind every window of its layer)
// or a window of its layer. `storage`: null, or room for a WindowRecord the
// caller keeps (CloseWindow then leaves it to the caller). Null when there
// is no memory.
WindowPtr NewWindow(void* storage, const Rect* bounds, ConstStr255Param title, bool visible, int16_t procID,
                    WindowPtr behind, bool goAwayFlag, int32_t refCon);
WindowPtr NewCWindow(void* storage, const Rect* bounds, ConstStr255Param title, bool visible, int16_t procID,
                     WindowPtr behind, bool goAwayFlag, int32_t refCon);
// Takes the window off the screen and frees what it holds (and the record,
// unless the caller gave its storage).
void CloseWindow(WindowPtr window);
void DisposeWindow(WindowPtr window);

// The front visible window, the front visible document window, and the
// window behind `window` in the list (visible or not; null after the last).
// GetWindowList is the front of the list.
WindowPtr FrontWindow();
WindowPtr FrontNonFloatingWindow();
WindowPtr GetWindowList();
WindowPtr GetNextWindow(WindowPtr window);

bool IsFloatingVariant(int16_t procID);
bool IsDialogBoxVariant(int16_t procID);

void ShowWindow(WindowPtr window);
void HideWindow(WindowPtr window);
// Shows or hides without changing the order or the highlighting.
void ShowHide(WindowPtr window, bool show);
void HiliteWindow(WindowPtr window, bool hilite);
// Brings the window to the front of its layer; a document window becomes
// the highlighted one, the one before it is unhighlighted, and both are
// told (deactivate, then activate).
void SelectWindow(WindowPtr window);
// To the front of its layer, without highlighting or activation.
void BringToFront(WindowPtr window);
// Behind `behind` (null: the back of its layer).
void SendBehind(WindowPtr window, WindowPtr behind);

void SetWTitle(WindowPtr window, ConstStr255Param title);
void GetWTitle(WindowPtr window, Str255 title);
void SetWRefCon(WindowPtr window, int32_t refCon);
int32_t GetWRefCon(WindowPtr window);

// Moves the content's top-left corner to h, v (global); `front` selects.
void MoveWindow(WindowPtr window, int16_t h, int16_t v, bool front);
// A new content size; the new area is white and, with `update`, in need of
// an update. Sizes below 1 pixel count as 1.
void SizeWindow(WindowPtr window, int16_t width, int16_t height, bool update);
// Follows the mouse from `start` while its button is held; when it is
// released inside `limit` the window moves by the mouse's travel. Selects
// the window unless the command key is held.
void DragWindow(WindowPtr window, Point start, const Rect* limit);
// Follows the mouse from `start` while its button is held and answers the
// new content size (height in the high word, width in the low), kept within
// `sizeRect` (top, left: the least height and width; bottom, right: the
// most); 0 when the size did not change.
int32_t GrowWindow(WindowPtr window, Point start, const Rect* sizeRect);

// Which part of the screen the global point lies in, and the window.
int16_t FindWindow(Point where, WindowPtr* window);

// The rectangles of a window on the screen: its whole frame and its
// content (global).
Rect WindowStructureRect(WindowPtr window);
Rect WindowContentRect(WindowPtr window);

// Update regions of the current port's window, in local coordinates.
void InvalRect(const Rect* r);
void InvalRgn(RgnHandle rgn);
void ValidRect(const Rect* r);
void ValidRgn(RgnHandle rgn);
// Between them, drawing into the window reaches only what needed the
// update; BeginUpdate empties the update region.
void BeginUpdate(WindowPtr window);
void EndUpdate(WindowPtr window);

// The mouse's place in the current port's local coordinates.
void GetMouse(Point* where);

// The event number of update and activate events, and back.
uint32_t WindowEventNumber(WindowPtr window);
WindowPtr WindowFromEventMessage(uint32_t message);
