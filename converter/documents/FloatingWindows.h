// Floating windows: the fixed set of palettes and information windows that
// start-up builds once and that the active document shows, hides and
// refreshes through the manager, by ids 0 to 16.
//
//   ids   window
//   0-2   feature palettes (view resources 2120, 2121, 2121; content 'FEAT')
//   3     primer-pair data window
//   4     (no window)
//   5-9   nested PCR, sequencing primer, TaqMan, TaqMan MGB, multiplex data
//   10-15 search summaries: DNA PCR, sequencing, TaqMan, TaqMan MGB, nested,
//         multiplex
//   16    secondary structure
//
// Show and hide requests made while one event is handled meet in one
// pending TFloatingWndCmd per window, run by the command queue; opposite
// requests cancel out. While the manager is modal (a modal dialog owns the
// loop) requests take effect at once.
#pragma once

#include "platform/classlib/Printing.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/TView.h"

#include <array>
#include <functional>
#include <string>

class CDrawObject;
class CPCRResults;
class TFloatingWndCmd;

constexpr int16_t kFloatingWindowCount = 17;

class TFloatingWndMgr : public TObject {
  CL_DECLARE_CLASS(TFloatingWndMgr, TObject)

 public:
  TFloatingWndMgr() = default;
  TFloatingWndMgr(const TFloatingWndMgr&) = delete;
  TFloatingWndMgr& operator=(const TFloatingWndMgr&) = delete;

  struct Entry {
    TWindow* window = nullptr;
    TView* contentView = nullptr;
    bool hiddenByUser = false;
    bool openedOnce = false;
    TFloatingWndCmd* pending = nullptr;
  };

  // Stores the window and content view of entry `id`, clearing its marks
  // and pending command.
  void SetEntry(int16_t id, TWindow* window, TView* contentView);
  const Entry& GetEntry(int16_t id) const;
  void ShowFloatingWindow(int16_t id, bool show, bool forced);
  // Set: every pending command runs at once, in id order.
  void SetModal(bool modal);
  bool IsModal() const { return fModal; }
  bool IsShown(int16_t id) const;
  // Whether the entry's window shows once the request waiting for it (if
  // any) is carried out.
  bool WillBeShown(int16_t id) const;
  void MarkClosedByUser(int16_t id);
  // Hands the item to the entry's content view when it is a floating view.
  void Register(int16_t id, TObject* item, bool registering);
  // Whether the entry's content view shows that item.
  bool IsRegistered(int16_t id, const TObject* item) const;
  // An item that goes (a design that closes) leaves the entry when its
  // view shows it: the window is hidden at once, a request still waiting
  // for it dropped, and the item unregistered. An entry that shows another
  // item stays as it is.
  void Leave(int16_t id, TObject* item);
  // The content view's Refresh when it is a floating view, else 0.
  int32_t RefreshView(int16_t id);
  // Carries a request out now.
  void DoShow(int16_t id, bool show, bool forced);

 private:
  friend class TFloatingWndCmd;
  Entry& At(int16_t id);
  std::array<Entry, kFloatingWindowCount> fEntries;
  bool fModal = false;
};

extern TFloatingWndMgr* gFloatingWndMgr;

// Makes the window of view resource `viewID`, finds its subview
// `contentID` and stores both as entry `id`.
void CreateFloatingWindow(TFloatingWndMgr* manager, int16_t id, int16_t viewID, IDType contentID);
// Moves a window to the bottom and/or right of its screen, kept inside the
// main frame window's client area, without redrawing: the screen and the
// client area as they are when it is called (the frame's size then).
void PlaceFloatingWindow(TWindow* window, bool alignToBottom, bool alignToRight);
// Where PlaceFloatingWindow puts a window of `size` (v height, h width)
// now at `where`: each aligned side on the `screen` rectangle's, then
// moved in where that lies beyond the `client` area's.
Point FloatingWindowPlace(const Rect& screen, const Rect& client, Point size, Point where, bool alignToBottom,
                          bool alignToRight);

// The structure drawings of the document kinds live above this layer: the
// start-up of the structure window installs the maker of a document type's
// drawing (for a view and results) and the hand-over that gives a made
// drawing to the structure window's content view, which owns it from then
// on (a drawing no view takes is freed).
using StructureDrawingMaker = CDrawObject* (*)(int16_t documentType, TView* view, CPCRResults* results);
using StructureDrawingTaker = void (*)(TView* contentView, CDrawObject* drawing);
void InstallSecondaryStructureHooks(StructureDrawingMaker make, StructureDrawingTaker take);
// A new drawing of the type's structures; null before the start-up installs
// the maker.
CDrawObject* MakeSecondaryStructureDrawing(int16_t documentType, TView* view, CPCRResults* results);
// Gives the drawing to the view; only with both hooks installed, as the
// hand-over is what frees a drawing.
void GiveSecondaryStructureDrawing(TView* contentView, CDrawObject* drawing);

class TFloatingWndCmd : public TCommand {
  CL_DECLARE_CLASS(TFloatingWndCmd, TCommand)

 public:
  TFloatingWndCmd() = default;
  // Command number 0, no context, not undoable, no change.
  void IFloatingWndCmd(int16_t id, bool show, bool forced);
  void DoIt() override;

  int16_t fID = 0;
  bool fShow = false;
  bool fForced = false;
  bool fActive = true;  // false: cancelled
  bool fDone = false;
};

// The base of the information windows: activation skips the floating and
// window-level steps, and the window never counts as active.
class TQVFloatWindow : public TFloatWindow {
  CL_DECLARE_CLASS(TQVFloatWindow, TFloatWindow)

 public:
  TQVFloatWindow() = default;
  void Activate(bool entering) override { TView::Activate(entering); }
  bool IsActive() const override { return false; }
};

// The base of content views of floating windows.
class TFloatingView : public TView {
  CL_DECLARE_CLASS(TFloatingView, TView)

 public:
  TFloatingView() = default;
  virtual int32_t Refresh() { return 0; }
  virtual void RegisterItem(TObject* item, bool registering);
  // The item registered with the view (a document), or null.
  virtual TObject* GetRegisteredItem() const { return nullptr; }
};

// Debugger messages of the floating-window code ("Problem ShowCmdDone",
// ...), kept for tests and for a debugger; nothing is shown.
const std::vector<std::string>& GetDebuggerMessages();
void ClearDebuggerMessages();
void DebuggerMessage(const std::string& text);

// The program's print handler: the page header and the page-break item.
class TKTWStdPrintHandler : public TStdPrintHandler {
  CL_DECLARE_CLASS(TKTWStdPrintHandler, TStdPrintHandler)

 public:
  TKTWStdPrintHandler() = default;
  void DoSetupMenus() override;
  // Print and Print One Copy print, then say where the pages went: the
  // alert names how many pages and the folder that holds them. Page Setup
  // shows what printing uses (the paper, its margins and where the pages
  // go) in dialog 2210, none of it to change.
  bool DoMenuCommand(CommandNumber command) override;
  // Font 21, plain, size 9, baseline 8 points above the page interior:
  // "-n-" centred, the title from the left, today's short date to the right.
  void DrawPageHeader() override;

  // Points between the header's baseline and what the page prints below it.
  static constexpr int16_t kHeaderGap = 8;
  // The page setup's view and its list of words.
  static constexpr int16_t kPageSetupView = 2210;

 protected:
  // Sets the header's font in the print port and gives its metrics.
  FontInfo UseHeaderFont();
  // The header line with its baseline at `baseline`, across the page
  // interior.
  void DrawHeaderAt(int16_t baseline);

 private:
  void ShowPageSetup();
};
