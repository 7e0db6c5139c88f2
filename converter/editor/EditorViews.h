// The view layers under the sequence editor:
//
//   TView
//    └ TFeatureEditorView   the current annotation tool and its cursor id
//       └ TFloatOwnerView   can open a floating, centred one-line text field
//          │                over a rectangle of itself (renaming a feature
//          │                in place) and take the text back
//          └ TDNAEditor     the sequence on laid-out lines through its
//                           drawing object, the selection's highlight region
//   TTEView
//    └ TFloatTEView         the floating field: widens as text is typed; one
//                           instance for the whole program, lent to whichever
//                           owner edits
//
// The editor keeps almost no state of its own: the bases, the selection and
// the features live in the sequence the document shows (GetShownSequence),
// the look in the document's CDNAEditorParameters (GetEditorParams).
//
// Highlight states: 1 off, 2 dim (the window is not active: the selection
// is outlined 2 pixels wide), 4 on (inverted).
#pragma once

#include "platform/classlib/DragDrop.h"
#include "platform/classlib/TTEView.h"
#include "platform/classlib/TTracker.h"
#include "platform/classlib/TView.h"

#include <cstdint>
#include <functional>
#include <vector>

class CDNAEditorDrawObj;
class CDNAEditorParameters;
class CDNALine;
class CDNAObj;
class TDNAPCRDocument;
class TFeature;
class TFloatTEView;
class TSeqTypingCommand;

class TFeatureEditorView : public TView {
  CL_DECLARE_CLASS(TFeatureEditorView, TView)

 public:
  // Tools: 0 select, 1 site, 2 ORF, 3 underline, 4 required forward
  // region, 5 its end, 6 required reverse region, 7 its end, 8 target, 9
  // exclude, 10 junction, 11 erase.
  TFeatureEditorView() = default;
  int32_t GetCurrentTool() const { return fCurrentTool; }
  void SetCurrentTool(int32_t tool) { fCurrentTool = tool; }
  // The colour cursor of the tool (-1: none).
  int16_t GetCursorID() const { return fCursorID; }
  void SetCursorID(int16_t id) { fCursorID = id; }
  // No tool cursor; the application asks for the cursor again at once.
  void ResetCursor();

  // Where a drag of the selection may start: cursor 370, held over the
  // drag region; else with a tool cursor that colour cursor inside the
  // cursor region (the arrow outside), the drag region taken out of the
  // cursor region. Answers whether it set a cursor.
  bool DoSetCursor(const VPoint& where, RgnHandle cursorRegion) override;
  // The region a drag starts from (the caller disposes of it; null: none)
  // and whether one may start at the point; none by default.
  virtual RgnHandle GetDragRegion() { return nullptr; }
  virtual bool CanDragAt(const VPoint&) { return false; }

 private:
  int32_t fCurrentTool = 0;
  int16_t fCursorID = -1;
};

// The floating field of in-place renaming.
class TFloatTEView : public TTEView {
  CL_DECLARE_CLASS(TFloatTEView, TTEView)

 public:
  TFloatTEView() = default;
  // A view made from a description gets its centred, unwrapped, styled
  // record before its text is set.
  void SetText(const std::string& text) override;
  using TTEView::SetText;
  void DoPostCreate(TDocument* document) override;
  // The field grows by 4 pixels on each side per character typed (shrinks
  // per character removed), so it stays centred.
  bool DoKeyEvent(const EventRecord& event) override;

 private:
  void MakeRecord();
};

// Builds the one shared floating field from view description 2009 (a
// start-up step); the instance lives until the program ends.
void CreateSharedFloatTEView();
TFloatTEView* GetSharedFloatTEView();

class TFloatOwnerView : public TFeatureEditorView {
  CL_DECLARE_CLASS(TFloatOwnerView, TFeatureEditorView)

 public:
  // Loads the floating text's style (text style 2001).
  TFloatOwnerView();
  // Gives the floating field back first.
  ~TFloatOwnerView() override;

  // False while a floating edit is open.
  bool WantsToBeTarget() override;
  bool IsTargetOrHasTarget() const;

  // The floating field's text, at most 255 characters; empty when none.
  void GetFloatText(StringPtr text) const;
  // Opens the field with the text over the rectangle, all of it selected.
  void StartFloatEdit(ConstStr255Param text, const VRect& rect);
  // Takes the text back and closes the field; nothing without one.
  void EndFloatEdit(StringPtr text);
  // Sets up and shows the shared field (only when none is open): centred,
  // unwrapped, 5 pixels wider than the rectangle on each side, the owner's
  // text in its style.
  void MakeFloatView(bool selectAll, const VRect& rect);
  // The user ended the edit in the field (Return or Enter), as a click
  // elsewhere ends it: the text is taken back and the field closes.
  virtual void FinishFloatEdit();
  // Takes the field out of the owner, which becomes the target again.
  void RemoveFloatView();
  TFloatTEView* GetSharedFloatView() const { return GetSharedFloatTEView(); }
  void ClearFloatView() { fFloatView = nullptr; }
  bool IsFloatEditing() const { return fFloatView != nullptr; }
  TFloatTEView* GetFloatView() const { return fFloatView; }

  void SetFloatTextSize(int16_t size) { fTextStyle.tsSize = size; }
  const TextStyle& GetFloatTextStyle() const { return fTextStyle; }

 protected:
  // The owner's own highlight goes off while the field edits.
  virtual void FloatEditStarted() {}
  // The field stands over what it covered as it opened (the old name):
  // where it has narrowed since, that area is erased, so that nothing of
  // the old text shows beside the field. The owner's Draw calls it after
  // drawing its contents.
  void EraseBesideFloatView(const VRect& area);

 private:
  TFloatTEView* fFloatView = nullptr;
  // The field's frame as it opened.
  VRect fFloatOpenFrame;
  TextStyle fTextStyle;
  Str255 fText = {0};
};

class TDNAEditor : public TFloatOwnerView, public MDragDropView {
  CL_DECLARE_CLASS(TDNAEditor, TFloatOwnerView)

 public:
  TDNAEditor() = default;
  // Frees the highlight region and the drawing object with its lines.
  ~TDNAEditor() override;

  // Makes the highlight region, the drawing object and the layout, and
  // shows the selection.
  void DoPostCreate(TDocument* document) override;
  // The lines that meet the area, then the selection's highlight.
  void Draw(const VRect& area) override;
  // The document's sequence, features or layout changed (results
  // invalidated 2000, pair 2003, features 2004, layout 2016): laid out and
  // drawn again. Where 2000 brings another sequence to show, the typing run
  // and a rename in place end first.
  void DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) override;
  // The highlight follows the window's activation (on or dim).
  void Activate(bool entering) override;
  // Lays out some of the lines an edit left waiting (LayOutWaitingLines)
  // and readies the room of the next edit's snapshot of the features
  // (CDNAObj::ReadyFeatureSnapshot); blinks the caret every 30 ticks while
  // the window is active, no field edits and the selection is an insertion
  // point.
  bool DoIdle(IdlePhase phase) override;
  // Lays out at most kIdleLayoutLines of the lines waiting after an edit
  // (those not shown); once none waits, the view's size follows the exact
  // height.
  void LayOutWaitingLines();
  static constexpr int32_t kIdleLayoutLines = 2000;
  // Scrolls so that the selected bases show (at least 250 pixels of their
  // rectangles' height, or all of it), wherever in the view they lie and
  // clear of the floating windows in front of the view; nothing for an
  // insertion point.
  virtual void RevealSelection(bool redraw);
  // Scrolls the scroller around the view so that the first `minToSee`
  // rows of `box` (all of it when shorter) lie in the part of the
  // scroller that no floating window covers over the box's columns; a box
  // there already stays where it is.
  void RevealClearOfFloatingWindows(const VRect& box, int32_t minToSee, bool redraw);
  // Scrolls so that the caret's line shows, when the selection is an
  // insertion point: after a key typed or an arrow. Only the lines up to
  // the caret's are laid out for it.
  void RevealCaret(bool redraw);

  // The drawing object's layout of the document's sequence.
  void Layout();
  // Highlight off, layout, size, redraw, the highlight region again and
  // the highlight back.
  void Relayout();
  // As Relayout, with the selection revealed before the highlight comes
  // back.
  void RelayoutAndReveal();
  // The highlight region again (unless a drag is over the view).
  void RefreshHighlight();
  // The region of the selected bases s + 1 .. e.
  void UpdateHighlightRegion();
  void NewHighlightRegion();
  RgnHandle GetHighlightRegion() const { return fHighlightRegion; }
  void HideCaret();
  // The view's size follows the laid-out text (the class library's
  // AdjustFrame with CalcMinFrame); the scroller around it scrolls over all
  // of it, and as far below it as the last reveal needed.
  virtual void ComputeSize(bool redraw);
  // In a scroller that grew or shrank (with its page), the editor takes
  // the scroller's width by its size rules and its size again
  // (ComputeSize): at least as tall as the scroller, which scrolls over
  // all of it.
  void Resize(const VRect& oldSuperExtent, const VRect& newSuperExtent, bool invalidate) override;
  // The size again when the lines laid out since it was set changed the
  // height they are counted at.
  void FollowLaidOutHeight(bool redraw);
  // The minimum frame: CalcMinFrameBottom; the width stays.
  void CalcMinFrame(VRect& frame) override;
  // The frame's bottom becomes the larger of the enclosing view's height
  // and the last line's bottom (32-bit: a long sequence's lines reach far
  // past 32,767 pixels).
  void CalcMinFrameBottom(VRect& frame) const;
  // Before the editor goes with its window or page: an open rename ends
  // (and is posted), the last command of the document is committed while
  // the editor can still be told, then the class library's Close.
  void Close() override;
  // Repaints the highlight for a change of state (when the view can focus).
  virtual void ChangeHighlight(uint8_t fromState, uint8_t toState);
  // The next region inversion uses the system's highlight colour.
  void SetHighlightMode();

  // The drag cursor where a press would drag the selection (CanDragAt), or
  // a tool cursor (1000 and above); then over the selected bases or
  // with a tool other than select nothing more; otherwise the line under
  // the point sets the cursor (the text cursor, or a feature part's), held
  // over its rectangle minus the selection. The arrow below the last line.
  bool DoSetCursor(const VPoint& where, RgnHandle cursorRegion) override;

  int32_t PositionAt(const VPoint& p) const;
  CDNAEditorDrawObj* GetDrawObject() const { return fDrawObject; }
  // The sequence the document shows (in a multiplex design the one its
  // pop-up names) and the display settings (null without them).
  CDNAObj* GetSequence() const;
  CDNAEditorParameters* GetParams() const;
  // The highlight state the view draws in now.
  uint8_t GetHighlightState() const;

  // ---- editing (EditorEditing.cpp)
  // Every click ends a rename and a typing run; then by the current tool
  // (with a sequence) a feature is made or a tracker follows the mouse;
  // with the select tool a click on a feature's name renames it in place,
  // on a handle drags it, elsewhere selects.
  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;
  // Arrows move the caret, backspace and delete clear, IUPAC letters type.
  // A character key the editor does not take (a letter that is no base,
  // or any character while the sequence is locked) beeps, as a refused key
  // of the primer fields does; other keys the editor does not take pass on.
  bool DoKeyEvent(const EventRecord& event) override;
  // Cut, Copy, Paste, Clear, Select All and Copy Complement.
  bool DoMenuCommand(CommandNumber command) override;
  void DoSetupMenus() override;
  // A letter (or backspace) for the open typing run, or a new run; false
  // when the key is no sequence letter or the sequence is locked.
  bool TypeKey(uint8_t key);
  // Arrow keys 28-31: left, right, up, down a line.
  void MoveCaret(uint8_t key);
  // The selection follows the mouse of a tracker (from the anchor, or
  // extending the selection the click started from with Shift).
  virtual void TrackSelection(TrackPhase phase, const VPoint& anchor, const VPoint& previous, const VPoint& next,
                              bool moved);
  // The base under the mouse is shown selected (the draggers).
  virtual void SelectBaseAt(TrackPhase phase, const VPoint& anchor, const VPoint& previous, const VPoint& next,
                            bool moved);
  // The next key starts a new typing run.
  void EndTyping();
  // Said by a typing command that goes away.
  void ForgetTypingCommand(TCommand* command);
  TSeqTypingCommand* GetTypingCommand() const { return fTypingCommand; }
  // Takes the name of an in-place rename: an empty one deletes the
  // feature (undoably), a changed one renames it.
  void EndFeatureRename();
  // Return or Enter in the rename field: the rename ends as a click
  // elsewhere ends it.
  void FinishFloatEdit() override { EndFeatureRename(); }
  // Commits the last command, then posts the feature's deletion.
  void DeleteFeatureNow(TFeature* feature);
  // The erase tool: deletes the feature under the point (not an unnamed
  // site).
  void DeleteFeatureAt(const VPoint& where);
  // A feature of the current tool's kind over the selected bases; the
  // document is told.
  TFeature* CreateFeatureFromSelection();
  CDNALine* LineAt(const VPoint& p) const;
  TFeature* GetRenamingFeature() const { return fRenamingFeature; }
  void SetRenamingFeature(TFeature* feature) { fRenamingFeature = feature; }
  static bool IsUnnamedSite(const TFeature* feature);
  TDNAPCRDocument* GetDesignDocument() const;

  // Drag and drop of bases as text.
  bool CanDragAt(const VPoint& where) override;
  RgnHandle GetDragRegion() override;
  void AddDragFlavors(DragRef drag, ItemReference item) override;
  void ProvideDragFlavor(DragRef drag, ItemReference item, FlavorType type) override;
  bool CanAcceptDrag(DragRef drag) override;
  void DragEnter(DragRef drag) override;
  void DragWithin(DragRef drag, const VPoint& where) override;
  void DragLeave(DragRef drag) override;
  TCommand* DoMakeDragDropCommand(CommandNumber number, DragRef drag) override;
  bool IsDragOver() const { return fDragOver != 0; }

  // Printing: at the printed font size the widest line gives the width and
  // the last line's bottom the height, and pages break between lines.
  static constexpr int16_t kPrintFontSize = 10;
  VRect GetPrintExtent() override;
  int32_t BreakFollowing(bool vertical, int32_t previousBreak, int32_t proposed) override;
  // Runs `step` with the lines laid out at the printed font size; the
  // screen's size and layout come back afterwards.
  void WithPrintLayout(const std::function<void()>& step);

 protected:
  // The drawing object this editor draws with (the owner takes it).
  virtual CDNAEditorDrawObj* MakeDrawObject();
  void SetDrawObject(CDNAEditorDrawObj* drawObject);
  void FloatEditStarted() override;

 private:
  void Relayout(bool reveal);
  // A key that types a character (delete, backspace and every printing
  // character, without the command key): the arrows, Home, End, the page
  // keys, Tab, Return, Enter and Escape are none.
  static bool IsCharacterKey(const EventRecord& event);
  // The application's beep for a refused key; answers that the key was
  // handled.
  static bool RefuseKey();
  // Highlight off, the selection (a, b), its region, highlight back; the
  // document announces the change with this view as the changed object.
  void ShowSelection(int32_t a, int32_t b);
  CDNAEditorDrawObj* fDrawObject = nullptr;
  // The sequence shown when the editor last heard of the document's
  // sequences.
  const CDNAObj* fShown = nullptr;
  RgnHandle fHighlightRegion = nullptr;
  // The view point at QuickDraw's (0, 0) when the highlight region was
  // made.
  VPoint fRegionOrigin = {};
  // How far below the last line the scroller may go, so that the last
  // lines can be shown above a floating window over the scroller's bottom.
  int32_t fRevealRoom = 0;
  uint32_t fNextBlink = 0;
  uint8_t fDragOver = 0;
  TFeature* fRenamingFeature = nullptr;
  TSeqTypingCommand* fTypingCommand = nullptr;
  int32_t fDragSourceStart = 0;
  int32_t fDragSourceEnd = 0;
  uint8_t fExtend = 0;
  int32_t fAnchorStart = 0;
  int32_t fAnchorEnd = 0;
  // A drag of this editor's bases is under way.
  bool fDragSource = false;
  // The lines' bottoms in the print layout of the job under way.
  std::vector<int32_t> fPrintLineBottoms;
};
