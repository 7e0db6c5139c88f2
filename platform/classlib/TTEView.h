// The class library's text view on TextEdit:
//
//   TView
//    └ TTEView        a TextEdit record in a view: typing, clicks, the
//                     clipboard's cut, copy, paste and clear with undo,
//                     styles and justification, the caret's blink
//
// A TTEView lays its text out across its width (or breaks lines only at
// returns) and draws through TextEdit whenever it is focused. Placed in a
// scroller it grows with its text, the scroller follows the insertion
// point as keys move it, and Home, End, Page Up, Page Down and the wheel
// scroll it (TScroller); every edit
// the user makes is a command of its own that can be undone: typing runs
// as one command until another command follows.
#pragma once

#include "platform/classlib/DragDrop.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/TView.h"
#include "platform/managers/TextEdit.h"

#include <string>
#include <vector>

// Command numbers of text editing.
constexpr CommandNumber cTyping = 90;
constexpr CommandNumber cStyleChange = 130;
constexpr CommandNumber cJustChange = 730;

class TTEView : public TView, public MDragDropView {
  CL_DECLARE_CLASS(TTEView, TView)

 public:
  TTEView() = default;
  ~TTEView() override;

  // A styled or plain record, lines broken by wrapping or at returns only,
  // at most `maxChars` characters (kTEMaxLength at most). A text view made
  // from a view description (only IView, then its text set) gets a plain
  // wrapping record of its frame's size when its text is first set, at
  // the latest once the tree stands (DoPostCreate).
  void ITEView(TDocument* document, TView* superView, IDType identifier, const VRect& frame, bool styled,
               int16_t justification, int32_t maxChars, bool wrap);

  TEHandle GetHTE() const { return fHTE; }
  bool IsStyled() const { return fHTE && fHTE->styled; }
  int32_t GetMaxChars() const { return fMaxChars; }
  void SetMaxChars(int32_t maxChars);
  // Breaks lines at the view's width, or only at returns.
  void SetWrap(bool wrap, bool redraw);

  // The text (Mac Roman); SetText cuts it to the most characters.
  std::string GetTEText() const;
  void SetText(const std::string& text) override;
  void SetText(const std::string& text, bool redraw);
  int32_t GetTextLength() const { return fHTE ? fHTE->teLength : 0; }

  void GetSelection(int16_t* selStart, int16_t* selEnd) const;
  void SetSelection(int32_t selStart, int32_t selEnd, bool redraw);

  // The ground the text is drawn on (white until set).
  RGBColor GetBackColor() const { return fHTE ? fHTE->backColor : RGBColor{0xFFFF, 0xFFFF, 0xFFFF}; }
  void SetBackColor(const RGBColor& color, bool redraw);

  int16_t GetJustification() const { return fHTE ? fHTE->just : int16_t(teFlushDefault); }
  void SetJustification(int16_t just, bool redraw);

  // Applies `mode` of `style` to characters start .. end - 1 (an empty
  // range: to what is typed next there).
  void SetStyle(int32_t start, int32_t end, const TextStyle& style, int16_t mode, bool redraw);
  // An undoable command that applies the style to the selection.
  TCommand* DoMakeStyleCommand(CommandNumber number, const TextStyle& style, int16_t mode);

  // ---- the view's part
  void Draw(const VRect& area) override;
  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;
  bool DoKeyEvent(const EventRecord& event) override;
  bool DoMenuCommand(CommandNumber command) override;
  void DoSetupMenus() override;
  bool DoIdle(IdlePhase phase) override;
  bool WantsToBeTarget() override { return true; }
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;
  void FrameChanged(const VRect& oldFrame, const VRect& newFrame, bool invalidate) override;
  void Activate(bool entering) override;
  void DoPostCreate(TDocument* document) override;

  // ---- dragging text (with a TDragDropBehavior, DragDrop.h): a click in
  // the selection drags a copy of it ('TEXT', its bytes given when a
  // receiver asks); a 'TEXT' drop inserts its text where it is let go, as
  // an edit that can be undone. The text dragged stays where it was.
  bool CanDragAt(const VPoint& where) override;
  RgnHandle GetDragRegion() override;
  void AddDragFlavors(DragRef drag, ItemReference item) override;
  void ProvideDragFlavor(DragRef drag, ItemReference item, FlavorType type) override;
  TCommand* DoMakeDragDropCommand(CommandNumber number, DragRef drag) override;

  // The record's port and rectangles follow the view's place in its
  // window: false (and nothing drawn) when the view cannot draw.
  bool FocusTE() const;

  // The text and styles as they stand, for undo.
  struct State {
    std::string text;
    std::vector<TEStyleRun> runs;
    int16_t selStart = 0, selEnd = 0;
  };
  State GetState() const;
  void SetState(const State& state);

  // Takes back the changes this view's edits marked on its document (the
  // edits made since the view was made, those undone not counted): an
  // edit given up, its text put back as it was, changes nothing. The
  // view's edits that may still be undone or redone no longer move the
  // document's change count; what is typed next is a new edit.
  void WithdrawChangeMarks();

 private:
  friend class TTECommand;
  // Makes the record for the view's frame (freeing one it had).
  void MakeRecord(bool styled, int16_t justification, bool wrap);
  void MakeRecordIfNone();
  // The view's text changed: the view's text follows the record's, and in
  // a scroller the view's height follows the text.
  void SyncText();
  // In a scroller the view is as tall as its text, at least as tall as
  // the scroller, and the scroller's vertical limit shows all of it.
  void FitToScroller();
  // Scrolls so that the insertion point (the selection's end) shows.
  void RevealSelection();
  // Runs an edit as a command of its own (number) that can be undone.
  void DoEditCommand(CommandNumber number, void (*edit)(TTEView*), bool causesChange);
  // Puts the selection on the clipboard.
  void CopyToClipboard();
  void PasteFromClipboard();

  TEHandle fHTE = nullptr;
  int32_t fMaxChars = kTEMaxLength;
  // The typing command open now (the application's last command), and
  // every command that edits this view (they forget it when it goes).
  class TTECommand* fTyping = nullptr;
  std::vector<class TTECommand*> fCommands;
  // The changes marked by this view's edits that stand.
  int32_t fChangeMarks = 0;
};

// An edit of a text view: DoIt makes the edit, UndoIt and RedoIt swap the
// text and selection before and after it.
class TTECommand : public TCommand {
  CL_DECLARE_CLASS(TTECommand, TCommand)

 public:
  TTECommand() = default;
  ~TTECommand() override;
  void ITECommand(CommandNumber number, TTEView* view, void (*edit)(TTEView*), bool causesChange);
  void DoIt() override;
  void UndoIt() override;
  void RedoIt() override;
  // Typing: a key added to the open command.
  void AddKey(const EventRecord& event);
  TTEView* GetView() const { return fView; }

 protected:
  // The edit itself; by default the function given.
  virtual void Edit();

 private:
  friend class TTEView;
  friend class TTEDropCommand;
  TTEView* fView = nullptr;
  void (*fEdit)(TTEView*) = nullptr;
  TTEView::State fBefore, fAfter;
};

// A style given to the selection.
class TTEStyleCommand : public TTECommand {
  CL_DECLARE_CLASS(TTEStyleCommand, TTECommand)

 public:
  TTEStyleCommand() = default;
  void ITEStyleCommand(CommandNumber number, TTEView* view, const TextStyle& style, int16_t mode);

 protected:
  void Edit() override;

 private:
  TextStyle fStyle;
  int16_t fMode = 0;
};

// Text dropped on the view: inserted at an offset and selected.
class TTEDropCommand : public TTECommand {
  CL_DECLARE_CLASS(TTEDropCommand, TTECommand)

 public:
  TTEDropCommand() = default;
  void ITEDropCommand(CommandNumber number, TTEView* view, std::string text, int16_t offset);

 protected:
  void Edit() override;

 private:
  std::string fText;
  int16_t fOffset = 0;
};
