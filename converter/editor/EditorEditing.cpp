// The sequence editor's editing: the mouse with its tools, the keys, the
// Edit menu, renaming features in place, drag and drop of bases as text;
// and its printing. Every change runs as a command or tracker (SeqCommands.h,
// FeatureCommands.h) so that Undo and Redo restore it.
#include "converter/documents/DNAEditorParameters.h"
#include "converter/documents/DNAPCRCommands.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/editor/DNAEditorDrawObj.h"
#include "converter/editor/DNALine.h"
#include "converter/editor/EditorViews.h"
#include "converter/editor/FeatureCommands.h"
#include "converter/editor/SeqCommands.h"
#include "converter/model/base/TextHelpers.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/Feature.h"
#include "platform/classlib/Clipboard.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/RegionHolder.h"
#include "platform/classlib/TApplication.h"
#include "platform/quickdraw/Regions.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

#include <algorithm>

namespace {

// Character codes as DoKeyEvent reads them from the low byte of an event's message. The arrows lie
// below 32, so IsCharacterKey does not count them as characters, while delete at 127 does count.
constexpr uint8_t kBackspaceKey = 8;
constexpr uint8_t kLeftArrowKey = 28;
constexpr uint8_t kRightArrowKey = 29;
constexpr uint8_t kUpArrowKey = 30;
constexpr uint8_t kDownArrowKey = 31;
constexpr uint8_t kDeleteKey = 127;

// Compared with GetCurrentTool when the mouse is pressed. CreateFeatureFromSelection also hands
// the same number to the sequence as the kind to create, so a value cannot be changed here alone.
// 3 and 9 have no name and take the default case of DoMouseCommand.
enum : int32_t {
  kSelectTool = 0,
  kSiteTool = 1,
  kOrfTool = 2,
  kForwardRegionTool = 4,
  kForwardEndTool = 5,
  kReverseRegionTool = 6,
  kReverseEndTool = 7,
  kTargetTool = 8,
  kJunctionTool = 10,
  kEraseTool = 11,
};

// Makes a command or tracker of class T, initialised by `init`, or frees
// it when the initialisation fails.
template <class T, class Init>
T* Make(Init init) {
  CObjectOwner<T> made(new T);
  init(*made.Get());
  return made.HandOn();
}

}  // namespace

// Null when the view belongs to another kind of document, so callers test the result before using
// it.
TDNAPCRDocument* TDNAEditor::GetDesignDocument() const { return dynamic_cast<TDNAPCRDocument*>(GetDocument()); }

CDNALine* TDNAEditor::LineAt(const VPoint& p) const { return fDrawObject ? fDrawObject->LineAt(p) : nullptr; }

// The name is a Pascal string, so its first byte is the length and 0 means an empty name. The
// selection tool and the eraser pass over such sites.
bool TDNAEditor::IsUnnamedSite(const TFeature* feature) {
  return feature && feature->GetKind() == kSiteFeatureKind && feature->GetNameRef()[0] == 0;
}

// ---- the mouse --------------------------------------------------------------------------

void TDNAEditor::DoMouseCommand(const VPoint& where, const EventRecord& event) {
  CDNAObj* sequence = GetSequence();
  TDNAPCRDocument* document = GetDesignDocument();
  if (!sequence || !document || !fDrawObject) return;
  const bool hasSequence = sequence->GetLength() > 0;
  if (Focus()) HideCaret();
  // Both edits end before the position and the hit tests below, because ending a rename can post a
  // command that renames or deletes a feature.
  EndFeatureRename();
  EndTyping();
  const int32_t p = PositionAt(where);
  const int32_t tool = GetCurrentTool();
  // With an empty sequence the tool is ignored and the press is handled as with the selection
  // tool.
  if (hasSequence && tool != kSelectTool) {
    // A tool's tracker starts from the point pressed: no selection made
    // before (a Shift-click's among them) is extended.
    fExtend = 0;
    fAnchorStart = fAnchorEnd = p;
    switch (tool) {
      case kSiteTool: {
        sequence->SetInsertionPoint(p);
        // The feature is made first and handed to the command. When none could be made, nothing is
        // posted and there is no step to undo.
        if (TFeature* site = CreateFeatureFromSelection())
          PostCommand(Make<TCreateSiteFeatureCommand>([&](auto& c) { c.ICreateSiteFeatureCommand(this, site); }));
        break;
      }
      case kTargetTool:
        sequence->SetInsertionPoint(p);
        TrackFrom(Make<TCreateGreenFeatureTracker>([&](auto& t) { t.ICreateGreenFeatureTracker(this, where); }));
        break;
      case kForwardRegionTool:
        sequence->SetInsertionPoint(p);
        TrackFrom(Make<TCreateForwardFeatureTracker>([&](auto& t) { t.ICreateGreenFeatureTracker(this, where); }));
        break;
      case kReverseRegionTool:
        sequence->SetInsertionPoint(p);
        TrackFrom(Make<TCreateReverseFeatureTracker>([&](auto& t) { t.ICreateGreenFeatureTracker(this, where); }));
        break;
      case kForwardEndTool:
        // An insertion point p lies between bases p and p + 1, counted from 1. A press at position
        // 10 puts this tool at 11, just behind base 11, where the reverse end tool stays at 10,
        // just in front of it.
        sequence->SetInsertionPoint(p + 1);
        PostCommand(Make<TCreateForwardEndFeatureCommand>([&](auto& c) { c.ICreateForwardEndFeatureCommand(this); }));
        break;
      case kReverseEndTool:
        sequence->SetInsertionPoint(p);
        // The initialiser is the one the forward end uses; only the class made here tells the two
        // apart. The junction tool does the same.
        PostCommand(Make<TCreateReverseEndFeatureCommand>([&](auto& c) { c.ICreateForwardEndFeatureCommand(this); }));
        break;
      case kOrfTool:
        sequence->SetInsertionPoint(p);
        TrackFrom(Make<TOrfFeatureTracker>([&](auto& t) { t.IFeatureTracker(this, where); }));
        break;
      case kJunctionTool:
        sequence->SetInsertionPoint(p);
        PostCommand(Make<TCreateJunctionCommand>([&](auto& c) { c.ICreateForwardEndFeatureCommand(this); }));
        break;
      case kEraseTool: DeleteFeatureAt(where); break;
      default:
        // Tool numbers without a case of their own track a plain feature from the pressed point.
        sequence->SetInsertionPoint(p);
        TrackFrom(Make<TFeatureTracker>([&](auto& t) { t.IFeatureTracker(this, where); }));
        break;
    }
    return;
  }
  CDNALine* line = LineAt(where);
  if (!line) return;
  const bool extend = (event.modifiers & shiftKey) != 0;
  // The selected bases dragged elsewhere as text.
  if (CanDragAt(where)) {
    // While this is set, DragWithin leaves the selection alone, so the bases being dragged stay
    // selected. The scope exit clears it even when the drag ends in a failure.
    fDragSource = true;
    fDragSourceStart = sequence->GetSelectionStart();
    fDragSourceEnd = sequence->GetSelectionEnd();
    CScopeExit done([this] { fDragSource = false; });
    DragFromView(this, event);
    return;
  }
  // Read by TrackSelection for as long as the mouse is tracked, together with the two anchors,
  // which hold the selection as it was before this press.
  fExtend = extend ? 1 : 0;
  const TLineFeature::Parts parts = line->HitFeatureParts(where, extend);
  if (!parts.feature || IsUnnamedSite(parts.feature) || !(parts.onName || parts.onBegin || parts.onEnd)) {
    fAnchorStart = sequence->GetSelectionStart();
    fAnchorEnd = sequence->GetSelectionEnd();
    TrackFrom(Make<TSeqSelectionTracker>([&](auto& t) { t.ISeqSelectionTracker(this, where); }));
  } else if (parts.onName) {
    // GetStart counts bases from 1 and the insertion point from 0: for a feature starting at base
    // 5 the caret goes to 4, just in front of it.
    sequence->SetInsertionPoint(parts.feature->GetStart() - 1);
    RefreshHighlight();
    // EndFeatureRename needs both this pointer and an open field. If the field could not be
    // opened, it drops the pointer and changes nothing.
    fRenamingFeature = parts.feature;
    StartFloatEdit(parts.feature->GetNameRef(), parts.rect);
  } else if (parts.onBegin) {
    TrackFrom(Make<TFeatureBeginDragger>([&](auto& t) { t.IFeatureBeginDragger(this, where, parts.feature, extend); }));
  } else {
    TrackFrom(Make<TFeatureEndDragger>([&](auto& t) { t.IFeatureEndDragger(this, where, parts.feature, extend); }));
  }
}

void TDNAEditor::ShowSelection(int32_t a, int32_t b) {
  // The highlight is drawn by inverting a region, so it has to be taken off with the old region
  // before that is rebuilt, then put on with the new one. Changing the selection between other
  // steps would leave inverted pixels behind.
  const uint8_t state = GetHighlightState();
  ChangeHighlight(state, CDrawObject::kHighlightOff);
  GetSequence()->SetSelection(a, b);
  UpdateHighlightRegion();
  ChangeHighlight(CDrawObject::kHighlightOff, state);
  if (TDocument* document = GetDocument()) document->Changed(kSequenceSelectionChange, this);
}

void TDNAEditor::TrackSelection(TrackPhase phase, const VPoint& anchor, const VPoint&, const VPoint& next,
                                bool moved) {
  // The press itself counts as a move: a click places the caret.
  const bool first = phase == trackBegin;
  CDNAObj* sequence = GetSequence();
  if (!sequence || (!moved && !first) || !Focus()) return;
  const int32_t n = sequence->GetLength();
  const int32_t x = PositionAt(anchor);
  int32_t y = PositionAt(next);
  // Below the last line while dragging downwards: the end.
  if (next.v > anchor.v && y < x && y == 0) y = n;
  // Above the top of the view the selection reaches back to the start, whatever column the mouse
  // is in.
  if (next.v < 1) y = 0;
  int32_t a = std::min(x, y), b = std::max(x, y);
  // Extending keeps the far edge of the old selection. With 10 to 20 selected, a Shift-click at 25
  // gives 10 to 25 and one at 5 gives 5 to 20. Pressing at 25 and dragging to 28 gives 10 to 28;
  // pressing at 5 and dragging to 23 crosses over and gives 20 to 23. A press inside the old
  // selection matches no case and starts afresh.
  if (fExtend) {
    const int32_t A = fAnchorStart, B = fAnchorEnd;
    if (x == y) {
      if (y < A) {
        a = y;
        b = B;
      } else if (B < y) {
        a = A;
        b = y;
      }
    } else if (x < A) {
      a = std::min(y, B);
      b = std::max(y, B);
    } else if (B < x) {
      a = std::min(y, A);
      b = std::max(y, A);
    }
  }
  // An unchanged range is not drawn again while the mouse moves, but the press always goes
  // through.
  if (a == sequence->GetSelectionStart() && b == sequence->GetSelectionEnd() && !first) return;
  ShowSelection(a, b);
}

void TDNAEditor::SelectBaseAt(TrackPhase, const VPoint&, const VPoint&, const VPoint& next, bool moved) {
  CDNAObj* sequence = GetSequence();
  if (!sequence || !moved || !Focus()) return;
  const int32_t p = PositionAt(next);
  if (sequence->GetSelectionStart() == p && sequence->GetSelectionEnd() == p) return;
  ShowSelection(p, p + 1);
}

// ---- features ---------------------------------------------------------------------------

TFeature* TDNAEditor::CreateFeatureFromSelection() {
  CDNAObj* sequence = GetSequence();
  TDNAPCRDocument* document = GetDesignDocument();
  if (!sequence || !document) return nullptr;
  // The selection counts positions from 0 and features count bases from 1: a selection of 4 to 10
  // becomes the six bases 5 to 10. At a bare insertion point of 10 the range passed is 11 to 10,
  // which holds no base.
  TFeature* feature =
      sequence->CreateFeature(uint32_t(GetCurrentTool()), sequence->GetSelectionStart() + 1, sequence->GetSelectionEnd());
  if (feature) document->FeaturesChanged(feature);
  return feature;
}

void TDNAEditor::DeleteFeatureNow(TFeature* feature) {
  if (!feature) return;
  // The document's last command is committed before the deletion is posted. DeleteFeatureAt posts
  // its deletion without this step.
  if (gApplication) gApplication->CommitLastCommand(GetDocument());
  PostCommand(Make<TDeleteFeatureCommand>([&](auto& c) { c.IDeleteFeatureCommand(this, feature); }));
}

void TDNAEditor::DeleteFeatureAt(const VPoint& where) {
  if (CDNALine* line = LineAt(where)) {
    TFeature* feature = line->FeatureAt(where);
    if (feature && !IsUnnamedSite(feature))
      PostCommand(Make<TDeleteFeatureCommand>([&](auto& c) { c.IDeleteFeatureCommand(this, feature); }));
  }
  // Runs after each use of the eraser, also when it hit nothing.
  RefreshFeatureWindows(2);
}

void TDNAEditor::EndFeatureRename() {
  if (!fRenamingFeature) return;
  TFeature* feature = fRenamingFeature;
  // Cleared before the field is closed: closing it commits commands, moves the target and updates
  // the window, and a call that comes back here meanwhile must find nothing left to end.
  fRenamingFeature = nullptr;
  // Without a field there is no text to take (not an emptied name).
  if (!IsFloatEditing()) return;
  Str255 text;
  EndFloatEdit(text);
  // EndFloatEdit drops control characters from the text, so a name made only of those counts as
  // empty too.
  if (text[0] == 0) {
    // Deleted as one undoable step; its name comes back with Undo.
    DeleteFeatureNow(feature);
  } else if (!EqualString(text, feature->GetNameRef(), false, true)) {
    // The comparison ignores letter case but not accents, so "Abc" typed over "abc" posts no
    // command.
    PostCommand(Make<TRenameFeatureCommand>([&](auto& c) { c.IRenameFeatureCommand(this, feature, text); }));
  }
}

void TDNAEditor::Close() {
  // The order matters: ending the rename may post one more command that refers to this view, and
  // the commit then settles it before the view closes.
  EndFeatureRename();
  if (gApplication) gApplication->CommitLastCommand(GetDocument());
  TFloatOwnerView::Close();
}

// ---- typing -----------------------------------------------------------------------------

void TDNAEditor::EndTyping() {
  // A closed command takes no more keys, so the next one typed starts a new command and with it a
  // separate undo step. The pointer itself stays until it is replaced or forgotten.
  if (fTypingCommand) fTypingCommand->Close();
}

void TDNAEditor::ForgetTypingCommand(TCommand* command) {
  // Only the current typing command clears the pointer; an older one passed here leaves its
  // successor in place.
  if (command && command == fTypingCommand) fTypingCommand = nullptr;
}

bool TDNAEditor::DoKeyEvent(const EventRecord& event) {
  CDNAObj* sequence = GetSequence();
  if (!sequence || !GetDesignDocument()) return TFloatOwnerView::DoKeyEvent(event);
  const auto key = uint8_t(event.message & charCodeMask);
  if (sequence->IsLocked()) {
    // A locked sequence takes no key: a character (backspace and delete
    // among them) is refused with the beep, the others pass on.
    if (IsCharacterKey(event)) return RefuseKey();
    // Arrow keys come this way too, so MoveCaret is not reached for a locked sequence.
    return TFloatOwnerView::DoKeyEvent(event);
  }
  switch (key) {
    case kLeftArrowKey:
    case kRightArrowKey:
    case kUpArrowKey:
    case kDownArrowKey:
      if (!Focus()) return TFloatOwnerView::DoKeyEvent(event);
      // Typing ends before the caret moves, so that keys typed at the new place do not join the
      // command begun at the old one.
      EndTyping();
      MoveCaret(key);
      return true;
    case kBackspaceKey:
      // Selected bases go through the Clear command as a step of their own. At a bare caret the
      // backspace joins the running typing command, so typing and correcting are undone together.
      if (sequence->GetSelectionStart() != sequence->GetSelectionEnd()) {
        EndTyping();
        DoMenuCommand(kClearCommand);
        return true;
      }
      return TypeKey(key);
    case kDeleteKey: {
      EndTyping();
      const int32_t s = sequence->GetSelectionStart(), e = sequence->GetSelectionEnd();
      // Without a selection the base after the caret is selected and cleared: at position 4 the
      // selection becomes 4 to 5, which is base 5.
      if (s == e) sequence->SetSelection(s, e + 1);
      DoMenuCommand(kClearCommand);
      return true;
    }
    default:
      if (!IsCharacterKey(event)) return TFloatOwnerView::DoKeyEvent(event);
      // A letter that is no base (a digit, a blank) is refused.
      return TypeKey(key) || RefuseKey();
  }
}

bool TDNAEditor::IsCharacterKey(const EventRecord& event) {
  const auto key = uint8_t(event.message & charCodeMask);
  if (event.modifiers & cmdKey) return false;
  // Backspace is named because its code lies below 32.
  return key >= 32 || key == kBackspaceKey;
}

bool TDNAEditor::RefuseKey() {
  SysBeep(CPCRResults::kBeepDuration);
  // The beep is the whole answer: true tells the caller that the key is used up, so it is not
  // handed on.
  return true;
}

bool TDNAEditor::TypeKey(uint8_t key) {
  CDNAObj* sequence = GetSequence();
  TDNAPCRDocument* document = GetDesignDocument();
  if (!sequence || !document || sequence->IsLocked()) return false;
  // Backspace is let through by name, since it is no base code but edits within a typing command.
  if (key != kBackspaceKey && GetIUPACIndex(key) == kNotIUPAC) return false;
  // Keys are added to the open command instead of each posting its own, which makes a run of
  // typing one undo step.
  if (fTypingCommand && !fTypingCommand->IsClosed()) {
    fTypingCommand->AddKey(key);
    return true;
  }
  // Stored before it is posted, so that ForgetTypingCommand recognises the command if it is called
  // during the posting.
  fTypingCommand = Make<TSeqTypingCommand>([&](auto& c) { c.ISeqTypingCommand(this, document, key); });
  PostCommand(fTypingCommand);
  return true;
}

void TDNAEditor::MoveCaret(uint8_t key) {
  CDNAObj* sequence = GetSequence();
  CDNAEditorParameters* params = GetParams();
  if (!sequence || !params) return;
  HideCaret();
  const int32_t s = sequence->GetSelectionStart(), e = sequence->GetSelectionEnd(), n = sequence->GetLength();
  const int32_t L = params->GetResiduesPerLine();
  // Stays -1 when the move would leave the sequence, and then the selection is not touched.
  int32_t to = -1;
  // Left and right step out from the edges of a selection: from 10 to 20, left goes to 9 and right
  // to 21.
  if (key == kLeftArrowKey && s > 0) to = s - 1;
  if (key == kRightArrowKey && e != n) to = e + 1;
  // With 60 residues per line, up takes 70 to 10 and does nothing at 60 or before. With 100 bases,
  // down takes 39 to 99 and does nothing from 40 on.
  if (key == kUpArrowKey && L < s) to = s - L;
  if (key == kDownArrowKey && e < n - L) to = e + L;
  if (to >= 0) {
    sequence->SetInsertionPoint(to);
    RefreshHighlight();
    if (TDNAPCRDocument* document = GetDesignDocument()) document->SelectionChanged();
    RevealCaret(true);
  }
  // The caret was hidden above, and a zero time makes the next idle call draw it at once instead
  // of waiting out the blink.
  fNextBlink = 0;
}

// ---- menus ------------------------------------------------------------------------------

bool TDNAEditor::DoMenuCommand(CommandNumber command) {
  CDNAObj* sequence = GetSequence();
  TDNAPCRDocument* document = GetDesignDocument();
  if (!sequence || !document) return TFloatOwnerView::DoMenuCommand(command);
  HideCaret();
  switch (command) {
    case kCutCommand:
    case kCopyCommand:
      PostCommand(Make<TSeqCutCopyCommand>([&](auto& c) { c.ISeqCutCopyCommand(command, document); }));
      return true;
    case kPasteCommand:
      PostCommand(Make<TSeqPasteCommand>([&](auto& c) { c.ISeqPasteCommand(document); }));
      return true;
    case kClearCommand:
      // Clearing is a replacement by no bases. The lock is not tested here; DoSetupMenus and
      // DoKeyEvent test it beforehand.
      PostCommand(Make<TSeqClearReplaceCommand>([&](auto& c) { c.ISeqClearReplaceCommand(document, nullptr, 0); }));
      return true;
    case kSelectAllCommand:
      // Only the selection changes, so this runs directly and leaves no step to undo.
      sequence->SelectAll();
      RefreshHighlight();
      document->SelectionChanged();
      return true;
    case kCopyComplementCommand:
      PostCommand(Make<TSeqCopyComplementCommand>([&](auto& c) { c.ISeqCopyComplementCommand(document); }));
      return true;
    default: return TFloatOwnerView::DoMenuCommand(command);
  }
}

void TDNAEditor::DoSetupMenus() {
  // The inherited setup goes first, so that the settings below have the last word.
  TFloatOwnerView::DoSetupMenus();
  CDNAObj* sequence = GetSequence();
  TDNAPCRDocument* document = GetDesignDocument();
  if (!sequence || !document) return;
  Enable(TClearAnnotationsCommand::kCommandNumber, document->HasAnnotations());
  const bool hasSequence = document->HasSequence();
  Enable(kFindPatternCommand, hasSequence);
  Enable(kTargetRepeatCommand, hasSequence);
  Enable(kExcludeSimilarCommand, hasSequence);
  Enable(kSelectAllCommand, hasSequence);
  // Copying needs just a selection and works on a locked sequence. Cut and Clear need it unlocked
  // as well, while Paste needs no selection but text on the clipboard.
  const bool selection = sequence->GetSelectionStart() != sequence->GetSelectionEnd();
  Enable(kCopyCommand, selection);
  Enable(kCopyComplementCommand, selection);
  const bool locked = sequence->IsLocked();
  Enable(kCutCommand, selection && !locked);
  Enable(kClearCommand, selection && !locked);
  Enable(kPasteCommand, !locked && gClipboardMgr && gClipboardMgr->CanPaste(kFlavorTypeText));
}

// ---- drag and drop ----------------------------------------------------------------------

bool TDNAEditor::CanDragAt(const VPoint& where) {
  CDNAObj* sequence = GetSequence();
  if (!sequence || !fDrawObject || sequence->IsLocked() || GetCurrentTool() != kSelectTool) return false;
  if (!GetDragDropBehavior(this)) return false;
  // Shift extends the selection, so a press with it held does not start a drag.
  if (sequence->GetSelectionStart() == sequence->GetSelectionEnd() || (GetHeldModifiers() & shiftKey)) return false;
  // The view must be focused before the point is converted to the QuickDraw coordinates the region
  // is in.
  if (!Focus()) return false;
  RgnHandle region = GetDragRegion();
  const bool inside = region && PtInRgn(ViewToQDPt(where), region);
  if (region) DisposeRgn(region);
  const CDNALine* line = LineAt(where);
  return inside && line && line->CanStartDragAt(where);
}

// Makes a new region on each call, and the caller must dispose of it. The result is null without a
// sequence or a draw object.
RgnHandle TDNAEditor::GetDragRegion() {
  CDNAObj* sequence = GetSequence();
  if (!sequence || !fDrawObject) return nullptr;
  RgnHandle region = NewRgn();
  FailNIL(region);
  fDrawObject->GetSelectionRegion(sequence, sequence->GetSelectionStart() + 1, sequence->GetSelectionEnd(), region);
  return region;
}

void TDNAEditor::AddDragFlavors(DragRef drag, ItemReference item) {
  // No data is given here, only a promise of text; ProvideDragFlavor supplies the bases when the
  // receiver asks for them.
  FailOSErr(AddDragItemFlavor(drag, item, kFlavorTypeText, nullptr, 0, 0));
}

void TDNAEditor::ProvideDragFlavor(DragRef drag, ItemReference item, FlavorType type) {
  CDNAObj* sequence = GetSequence();
  if (type != kFlavorTypeText || !sequence) return;
  const int32_t s = sequence->GetSelectionStart(), e = sequence->GetSelectionEnd();
  // The dragged range is selected just long enough to copy it, since the selection may have
  // changed since the drag began. The length has to be read before the old selection is put back.
  sequence->SetSelection(fDragSourceStart, fDragSourceEnd);
  std::unique_ptr<char[]> text = sequence->CopySelectionText();
  const int32_t length = sequence->GetSelectionLength();
  sequence->SetSelection(s, e);
  FailOSErr(SetDragItemFlavorData(drag, item, kFlavorTypeText, text.get(), text ? length : 0, 0));
}

bool TDNAEditor::CanAcceptDrag(DragRef drag) {
  TDNAPCRDocument* document = GetDesignDocument();
  return document && document->CanAcceptDrag(drag);
}

void TDNAEditor::DragEnter(DragRef) {
  EndFeatureRename();
  EndTyping();
  // Makes RefreshHighlight do nothing while a drag is over the view; DragWithin updates the
  // highlight itself.
  fDragOver = 1;
  if (CDNAObj* sequence = GetSequence()) {
    // For a drag that began in this view these are the same numbers again, because DragWithin does
    // not move the selection then.
    fDragSourceStart = sequence->GetSelectionStart();
    fDragSourceEnd = sequence->GetSelectionEnd();
  }
}

void TDNAEditor::DragWithin(DragRef, const VPoint& where) {
  CDNAObj* sequence = GetSequence();
  if (fDragSource || !sequence || sequence->GetLength() == 0 || !fDrawObject || !Focus()) return;
  const int32_t p = PositionAt(where);
  const int32_t s = sequence->GetSelectionStart(), e = sequence->GetSelectionEnd();
  if (p != s || s != e) {
    HideCaret();
    // The insertion point shows where the bases would go.
    const uint8_t state = GetHighlightState();
    // Taken off while the region still covers the old selection. It is not put on again, as only
    // an insertion point is left to show.
    ChangeHighlight(state, CDrawObject::kHighlightOff);
    sequence->SetInsertionPoint(p);
    UpdateHighlightRegion();
    if (TDNAPCRDocument* document = GetDesignDocument()) document->SelectionChanged();
    // Zero lets the test below pass in this same call, so the caret shows at its new place without
    // delay.
    fNextBlink = 0;
  }
  const uint32_t now = TickCount();
  if (now > fNextBlink) {
    fDrawObject->ToggleCaret(sequence);
    // 30 ticks are about half a second, the same rhythm as in DoIdle.
    fNextBlink = now + 30;
  }
}

void TDNAEditor::DragLeave(DragRef) { fDragOver = 0; }

TCommand* TDNAEditor::DoMakeDragDropCommand(CommandNumber number, DragRef drag) {
  TDNAPCRDocument* document = GetDesignDocument();
  if (!document) return nullptr;
  TCommand* command = nullptr;
  if (number == cDragMoved) {
    command = Make<TSeqDragCommand>([&](auto& c) { c.ISeqDragCommand(document); });
  } else if (number == cDrop) {
    // Only the first item of the drag is looked at. If it offers no text, the document decides
    // what to do with the drop.
    const ItemReference item = ItemAt(drag, 1);
    if (item && ItemHasFlavor(drag, item, kFlavorTypeText))
      command = Make<TSeqDropCommand>([&](auto& c) { c.ISeqDropCommand(document, drag, item); });
    else
      command = document->DoMakeDropCommand(number, drag);
  } else if (number == cDragEnded) {
    // The end of a drag makes no command: the region is rebuilt and the view drawn again.
    UpdateHighlightRegion();
    ForceRedraw();
    return nullptr;
  } else {
    return nullptr;
  }
  if (TView* super = GetSuperView()) super->ForceRedraw();
  return command;
}

// ---- printing ---------------------------------------------------------------------------

void TDNAEditor::WithPrintLayout(const std::function<void()>& step) {
  CDNAEditorParameters* params = GetParams();
  // Without parameters or lines there is no size to change, but the step still runs.
  if (!params || !fDrawObject) {
    step();
    return;
  }
  const int16_t size = params->GetFontSize();
  // The guard is set up before the size changes, so the screen size and its layout come back even
  // if the step fails.
  CScopeExit restore([this, params, size] {
    params->SetFontSize(size);
    Layout();
  });
  params->SetFontSize(kPrintFontSize);
  Layout();
  step();
}

VRect TDNAEditor::GetPrintExtent() {
  VRect extent = TFloatOwnerView::GetPrintExtent();
  fPrintLineBottoms.clear();
  WithPrintLayout([&] {
    int32_t widest = 0;
    for (const CDNALine* line = fDrawObject ? fDrawObject->GetFirstLine() : nullptr; line; line = line->GetNext()) {
      // Text 400 wide with a number box of 40 needs 450, and the widest line sets the width for
      // the job.
      widest = std::max(widest, line->TextRect().Width() + line->NumberBoxWidth() + 10);
      // Collected from the first line to the last, which gives the ascending order that the search
      // in BreakFollowing relies on.
      fPrintLineBottoms.push_back(line->GetBottom());
    }
    if (widest > 0) extent.right = extent.left + widest;
    // The job ends with the last line's bottom, so that the last line is
    // printed whole.
    if (!fPrintLineBottoms.empty() && fPrintLineBottoms.back() <= extent.bottom)
      extent.bottom = fPrintLineBottoms.back();
  });
  return extent;
}

int32_t TDNAEditor::BreakFollowing(bool vertical, int32_t previousBreak, int32_t proposed) {
  // Breaks across the width are left as proposed; only breaks between rows are fitted to the
  // lines.
  if (!vertical) return proposed;
  // The bottom of the last line that ends at the proposed break or above
  // it; a break within the first line after the previous one stays.
  auto after = std::upper_bound(fPrintLineBottoms.begin(), fPrintLineBottoms.end(), proposed);
  if (after == fPrintLineBottoms.begin()) return proposed;
  // With bottoms at 100, 200 and 300, a break proposed at 250 moves up to 200, so that no line is
  // cut. If the previous break was already at 200 and 290 is proposed, 290 stays, since every page
  // has to advance.
  const int32_t bottom = *std::prev(after);
  return bottom > previousBreak ? bottom : proposed;
}
