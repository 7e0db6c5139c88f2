/*
 * Carries out the undoable edits of a sequence's features: creating, deleting, renaming and
 * dragging them. An I... method ties a command or tracker to its editor and document, trackers
 * then follow the mouse, and DoIt changes the features and has windows told. Undo works in one of
 * three ways. Commands for targets, required regions and junctions save the features before the
 * change and exchange them with the current ones. Commands holding a single feature take it out of
 * the document and put it back, and fOut marks when the command must free it. Renames and drags
 * write the old name or ends back.
 */
#include "converter/editor/FeatureCommands.h"

#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/FloatingWindows.h"
#include "converter/editor/EditorViews.h"
#include "converter/editor/SeqCommands.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/Feature.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>

namespace {

// Every command here reaches its document this way, so an editor without a design document, or a
// document without PCR results, raises a failure before anything is changed.
TDNAPCRDocument* DocumentOf(TDNAEditor* editor) {
  FailNIL(editor);
  auto* document = dynamic_cast<TDNAPCRDocument*>(editor->GetDocument());
  FailNIL(document);
  FailNIL(document->GetPCRResults());
  return document;
}

// Saves the features of the sequence the editor's document shows, as a
// command is made, and answers that sequence's index.
int16_t SaveShownFeatures(TDNAEditor* editor) {
  // The snapshot has to be taken before DoIt touches the features, since undo exchanges it with
  // what is there then. The index is kept instead of a pointer, so that undo still addresses this
  // sequence when another one is shown, and can find out that it is gone.
  TDNAPCRDocument* document = DocumentOf(editor);
  FailNIL(document->GetShownSequence());
  document->GetShownSequence()->SaveFeatureState();
  return document->GetShownSequenceIndex();
}

// The length of the sequence the feature lies on.
int32_t LengthUnder(const TFeature& feature, TDNAPCRDocument* document) {
  // The feature's own sequence comes first, because the document may be showing a different one.
  // The answer 0, when there is neither, makes KeepOnBases leave the ends as they were asked for.
  const CDNAObj* sequence = feature.GetOwner() ? feature.GetOwner() : document->GetShownSequence();
  return sequence ? sequence->GetLength() : 0;
}

// Undo and Redo of the commands that exchange the features of the sequence
// at `index` (nothing once the design holds it no more).
void SwapFeaturesOf(TDNAEditor* editor, int16_t index) {
  // The exchange is symmetrical: the state taken out becomes the saved one, so a second call
  // brings back what the first removed. That is why the RedoIt methods relying on it just call
  // UndoIt.
  TDNAPCRDocument* document = DocumentOf(editor);
  CDNAObj* sequence = document->GetSequenceAt(index);
  if (!sequence) return;
  sequence->SwapFeatureState();
  document->FeaturesChanged(nullptr);
}

int32_t MaxPrimerLengthOf(TDNAPCRDocument* document) {
  CPCRParams* params = document->GetSearchParams();
  return params ? params->GetMaxPrimerLength() : 0;
}

// Keeps the ends a dragger asks for on the bases 1 .. n of the sequence: a
// feature moved whole past an end comes back inside with its length kept
// (cut to the sequence when it is longer), a moved end stops at the end of
// the sequence. A site or a junction stands at its start (its stop follows
// the start), so only the start has to lie on a base.
void KeepOnBases(const TFeature& feature, int32_t n, bool whole, int32_t& start, int32_t& stop) {
  // With no bases the range 1 .. n would be empty, and std::clamp requires its lower bound not to
  // exceed the upper.
  if (n < 1) return;
  const bool mark = feature.GetKind() == kSiteFeatureKind || feature.GetKind() == kJunctionFeatureKind;
  // For a site or junction the stop says nothing about where it stands, so its start is also
  // tested against the far end.
  const int32_t last = mark ? start : stop;
  if (whole) {
    // With n = 100, a feature asked for at -4 .. 5 shifts by 5 to 1 .. 10, and one at 96 .. 105
    // shifts by -5 to 91 .. 100. One at -4 .. 120 shifts to 1 .. 125, and the clamps below cut it
    // to 1 .. 100.
    const int32_t shift = start < 1 ? 1 - start : last > n ? n - last : 0;
    start += shift;
    stop += shift;
  }
  start = std::clamp(start, 1, n);
  if (!mark) stop = std::clamp(stop, 1, n);
}

}  // namespace

// The bound is inclusive: 2 refreshes the views 0, 1 and 2. Without a floating window manager
// nothing happens.
void RefreshFeatureWindows(int16_t last) {
  if (!gFloatingWndMgr) return;
  for (int16_t id = 0; id <= last; ++id) gFloatingWndMgr->RefreshView(id);
}

// ---- the site ---------------------------------------------------------------------------

void TCreateSiteFeatureCommand::ICreateSiteFeatureCommand(TDNAEditor* editor, TFeature* feature) {
  ICommand(kNewFeatureCommand, DocumentOf(editor), true, true);
  fEditor = editor;
  fFeature = feature;
}

// The command owns the feature only between an undo and a redo. At other times the document has
// it, and freeing it here would leave the document with a dangling pointer.
TCreateSiteFeatureCommand::~TCreateSiteFeatureCommand() {
  if (fOut && fFeature) fFeature->Free();
}

// Nothing is added here: the feature is expected to be in the document already when the command is
// made. Only undo and redo move it out and in.
void TCreateSiteFeatureCommand::DoIt() { RefreshFeatureWindows(0); }

void TCreateSiteFeatureCommand::UndoIt() {
  if (!fFeature) return;
  DocumentOf(fEditor)->RemoveFeature(fFeature);
  fOut = true;
}

void TCreateSiteFeatureCommand::RedoIt() {
  if (!fFeature) return;
  DocumentOf(fEditor)->AddFeature(fFeature);
  fOut = false;
}

// ---- the required ends and the junction ------------------------------------------------

void TCreateForwardEndFeatureCommand::ICreateForwardEndFeatureCommand(TDNAEditor* editor) {
  ICommand(kNewFeatureCommand, DocumentOf(editor), true, true);
  fEditor = editor;
  fSequenceIndex = SaveShownFeatures(editor);
}

void TCreateForwardEndFeatureCommand::MakeFeature(CDNAObj* sequence) {
  // With the caret after base 10, s is 10 and the call gets 10 and 11. The reverse command below
  // passes 11 and 12 for the same caret.
  const int32_t s = sequence->GetSelectionStart();
  sequence->SetRequiredForwardPrimer(s, s + 1, 1);
  DocumentOf(fEditor)->FeaturesChanged(nullptr);
}

void TCreateReverseEndFeatureCommand::MakeFeature(CDNAObj* sequence) {
  const int32_t s = sequence->GetSelectionStart();
  sequence->SetRequiredReversePrimer(s + 1, s + 2, 1);
  DocumentOf(fEditor)->FeaturesChanged(nullptr);
}

// The sequence passed in is not used; the editor works from its own selection. Undo still comes
// from the inherited exchange of saved features.
void TCreateJunctionCommand::MakeFeature(CDNAObj*) { fEditor->CreateFeatureFromSelection(); }

void TCreateForwardEndFeatureCommand::DoIt() {
  // Looked up anew by index, as the design may have dropped the sequence since the command was
  // made; then nothing is done.
  CDNAObj* sequence = DocumentOf(fEditor)->GetSequenceAt(fSequenceIndex);
  if (!sequence) return;
  MakeFeature(sequence);
  RefreshFeatureWindows(2);
}

void TCreateForwardEndFeatureCommand::UndoIt() { SwapFeaturesOf(fEditor, fSequenceIndex); }

void TCreateForwardEndFeatureCommand::RedoIt() { UndoIt(); }

// ---- delete and rename ------------------------------------------------------------------

void TDeleteFeatureCommand::IDeleteFeatureCommand(TDNAEditor* editor, TFeature* feature) {
  FailNIL(feature);
  ICommand(kDeleteFeatureCommand, DocumentOf(editor), true, true);
  fEditor = editor;
  fFeature = feature;
}

TDeleteFeatureCommand::~TDeleteFeatureCommand() { FreeFeatureIfOut(); }

// Clearing both fields makes a second call harmless: Commit may free the feature and the
// destructor then finds nothing left. A feature still in the document is only forgotten, not
// freed.
void TDeleteFeatureCommand::FreeFeatureIfOut() {
  if (fOut && fFeature) fFeature->Free();
  fFeature = nullptr;
  fOut = false;
}

void TDeleteFeatureCommand::DoIt() {
  if (!fFeature) return;
  DocumentOf(fEditor)->RemoveFeature(fFeature);
  // From here the command is the feature's owner, until an undo hands it back or a commit frees
  // it.
  fOut = true;
}

void TDeleteFeatureCommand::UndoIt() {
  if (!fFeature) return;
  DocumentOf(fEditor)->AddFeature(fFeature);
  fOut = false;
}

void TDeleteFeatureCommand::Commit() { FreeFeatureIfOut(); }

void TRenameFeatureCommand::IRenameFeatureCommand(TDNAEditor* editor, TFeature* feature, ConstStr255Param newName) {
  FailNIL(feature);
  fDocument = DocumentOf(editor);
  ICommand(kRenameFeatureCommand, fDocument, true, true);
  fFeature = feature;
  // Both names are copied into the command, so undo does not depend on the caller's string or on
  // the feature's current name. The command never owns the feature.
  PStrCopy(fNewName, newName);
  feature->GetName(fOldName);
}

void TRenameFeatureCommand::DoIt() {
  fFeature->Rename(fNewName);
  fDocument->FeaturesChanged(fFeature);
}

void TRenameFeatureCommand::UndoIt() {
  fFeature->Rename(fOldName);
  fDocument->FeaturesChanged(fFeature);
}

// ---- creation trackers ------------------------------------------------------------------

void TCreateGreenFeatureTracker::ICreateGreenFeatureTracker(TDNAEditor* editor, const VPoint& point) {
  TDNAPCRDocument* document = DocumentOf(editor);
  ITracker(kNewFeatureCommand, document, true, true, document, editor, ScrollerOf(editor), point);
  fEditor = editor;
  // Saved as the press begins, before the mouse is followed, so the snapshot holds the features
  // without the new one.
  fSequenceIndex = SaveShownFeatures(editor);
}

TTracker* TCreateGreenFeatureTracker::TrackMouse(TrackPhase phase, VPoint& anchor, VPoint& previous, VPoint& next,
                                                 bool moved) {
  fEditor->TrackSelection(phase, anchor, previous, next, moved);
  return this;
}

int32_t TCreateGreenFeatureTracker::MaxPrimerLength() const { return MaxPrimerLengthOf(DocumentOf(fEditor)); }

void TCreateGreenFeatureTracker::MakeFeature(CDNAObj* sequence, int32_t s, int32_t e) {
  // A selection s, e covers the bases s + 1 .. e, so 10, 15 makes a target of 11 .. 15.
  sequence->SetTarget(s + 1, e);
}

void TCreateForwardFeatureTracker::MakeFeature(CDNAObj* sequence, int32_t s, int32_t e) {
  const int32_t start = s + 1;
  // A required region may not be longer than the longest primer. With s = 10, e = 60 and a maximum
  // of 25, it becomes 11 .. 35; a shorter selection ends at e.
  sequence->SetRequiredForwardPrimer(start, std::min(start + MaxPrimerLength() - 1, e), 1);
}

void TCreateReverseFeatureTracker::MakeFeature(CDNAObj* sequence, int32_t s, int32_t e) {
  const int32_t start = s + 1;
  // The cut falls at the high end here too: the region keeps its lowest base and loses those
  // beyond the maximum.
  sequence->SetRequiredReversePrimer(start, std::min(start + MaxPrimerLength() - 1, e), 1);
}

void TCreateGreenFeatureTracker::DoIt() {
  TDNAPCRDocument* document = DocumentOf(fEditor);
  CDNAObj* sequence = document->GetSequenceAt(fSequenceIndex);
  if (!sequence) return;
  const int32_t s = sequence->GetSelectionStart(), e = sequence->GetSelectionEnd();
  // An insertion point (e equal to s) covers no base, so no feature is made and nobody is told.
  if (e < s + 1) return;
  MakeFeature(sequence, s, e);
  document->FeaturesChanged(nullptr);
  RefreshFeatureWindows(2);
}

void TCreateGreenFeatureTracker::UndoIt() { SwapFeaturesOf(fEditor, fSequenceIndex); }

void TCreateGreenFeatureTracker::RedoIt() { UndoIt(); }

void TFeatureTracker::IFeatureTracker(TDNAEditor* editor, const VPoint& point) {
  TDNAPCRDocument* document = DocumentOf(editor);
  ITracker(kNewFeatureCommand, document, true, true, document, editor, ScrollerOf(editor), point);
  fEditor = editor;
  fRelease = point;
}

TFeatureTracker::~TFeatureTracker() {
  if (fOut && fFeature) fFeature->Free();
}

TTracker* TFeatureTracker::TrackMouse(TrackPhase phase, VPoint& anchor, VPoint& previous, VPoint& next, bool moved) {
  fEditor->TrackSelection(phase, anchor, previous, next, moved);
  // Kept for the ORF tracker, which reads its direction from where the mouse was let go.
  fRelease = next;
  return this;
}

void TFeatureTracker::DoIt() {
  // May come back null, which is why undo and redo test it first. Undo here moves this one feature
  // instead of exchanging a saved state.
  fFeature = fEditor->CreateFeatureFromSelection();
  RefreshFeatureWindows(2);
}

void TFeatureTracker::UndoIt() {
  if (!fFeature) return;
  DocumentOf(fEditor)->RemoveFeature(fFeature);
  fOut = true;
}

void TFeatureTracker::RedoIt() {
  if (!fFeature) return;
  DocumentOf(fEditor)->AddFeature(fFeature);
  fOut = false;
}

void TOrfFeatureTracker::DoIt() {
  TFeatureTracker::DoIt();
  auto* orf = dynamic_cast<TOrfFeature*>(fFeature);
  // The selection has lost the direction of the drag, so the press and release are compared again.
  // They are compared as sequence positions, not pixels: a release further left but on a lower
  // line still counts as forward. Pressing at 40 and releasing at 25 gives a reverse ORF.
  if (orf && fEditor->PositionAt(fRelease) < fEditor->PositionAt(GetAnchor())) orf->SetForward(false);
}

// ---- draggers ---------------------------------------------------------------------------

void TFeatureBeginDragger::IDragger(CommandNumber number, TDNAEditor* editor, const VPoint& point, TFeature* feature,
                                    bool moveWhole) {
  FailNIL(feature);
  TDNAPCRDocument* document = DocumentOf(editor);
  ITracker(number, document, true, true, document, editor, ScrollerOf(editor), point);
  fEditor = editor;
  fFeature = feature;
  fMoveWhole = moveWhole;
  // The ends before the drag serve twice: undo restores them, and DoIt measures lengths and limits
  // from them.
  fOldStart = feature->GetStart();
  fOldStop = feature->GetStop();
}

void TFeatureBeginDragger::IFeatureBeginDragger(TDNAEditor* editor, const VPoint& point, TFeature* feature,
                                                bool moveWhole) {
  IDragger(kMoveFeatureCommand, editor, point, feature, moveWhole);
  // A still click leaves the feature where it is.
  fNewPosition = fOldStart - 1;
  // Positions are one less than the base they stand for, and DoIt adds the 1 back. A feature 10 ..
  // 14 starts with 9 and 13 here.
  fNewOtherPosition = fOldStop - 1;
}

void TFeatureEndDragger::IFeatureEndDragger(TDNAEditor* editor, const VPoint& point, TFeature* feature,
                                            bool moveWhole) {
  IDragger(kMoveFeatureCommand, editor, point, feature, moveWhole);
  // The roles are exchanged against the begin dragger: fNewPosition stands for the stop, and the
  // other position for the start.
  fNewPosition = fOldStop - 1;
  fNewOtherPosition = fOldStart - 1;
}

int32_t TFeatureBeginDragger::MaxPrimerLength() const { return MaxPrimerLengthOf(DocumentOf(fEditor)); }

bool TFeatureBeginDragger::IsRequiredRegion() const {
  return fFeature->GetKind() == kRequiredForwardFeatureKind || fFeature->GetKind() == kRequiredReverseFeatureKind;
}

TTracker* TFeatureBeginDragger::TrackMouse(TrackPhase phase, VPoint& anchor, VPoint& previous, VPoint& next,
                                           bool moved) {
  fEditor->SelectBaseAt(phase, anchor, previous, next, moved);
  if (moved) {
    fMoved = true;
    fNewPosition = fEditor->PositionAt(next);
    // The other end keeps its distance. Dragging 10 .. 14 to position 19 gives 23 here, and so the
    // feature 20 .. 24.
    if (fMoveWhole) fNewOtherPosition = fNewPosition + fOldStop - fOldStart;
  }
  // A press and release without a move is no command at all.
  return phase == trackEnd && !fMoved ? nullptr : this;
}

TTracker* TFeatureEndDragger::TrackMouse(TrackPhase phase, VPoint& anchor, VPoint& previous, VPoint& next,
                                         bool moved) {
  fEditor->SelectBaseAt(phase, anchor, previous, next, moved);
  if (moved) {
    fMoved = true;
    fNewPosition = fEditor->PositionAt(next);
    if (fMoveWhole) fNewOtherPosition = fNewPosition + fOldStart - fOldStop;
  }
  return phase == trackEnd && !fMoved ? nullptr : this;
}

void TFeatureBeginDragger::DoIt() {
  if (!fMoved) return;
  // The start has been pulled past the stop, leaving no base: for 10 .. 14, position 14 would mean
  // a start of 15. The deletion goes through the editor, and the ends stay untouched here.
  if (!fMoveWhole && fNewPosition >= fOldStop && fFeature->IsDragDeletable()) {
    fEditor->DeleteFeatureNow(fFeature);
    return;
  }
  // Holds the region to the longest primer by stopping the dragged start. With a stop of 50 and a
  // maximum of 20, the position is at least 30, so the region is at most 31 .. 50.
  if (!fMoveWhole && IsRequiredRegion()) fNewPosition = std::max(fOldStop - MaxPrimerLength(), fNewPosition);
  TDNAPCRDocument* document = DocumentOf(fEditor);
  int32_t start = fNewPosition + 1, stop = fMoveWhole ? fNewOtherPosition + 1 : fOldStop;
  KeepOnBases(*fFeature, LengthUnder(*fFeature, document), fMoveWhole, start, stop);
  fFeature->ChangeStart(start);
  fFeature->ChangeStop(stop);
  document->FeaturesChanged(fFeature);
}

void TFeatureEndDragger::DoIt() {
  if (!fMoved) return;
  if (!fMoveWhole && fNewPosition <= fOldStart && fFeature->IsDragDeletable()) {
    fEditor->DeleteFeatureNow(fFeature);
    return;
  }
  // The mirror of the begin dragger's limit; the 2 allows for positions being one below their
  // base. With a start of 31 and a maximum of 20, the position is at most 49 and the stop 50.
  if (!fMoveWhole && IsRequiredRegion()) fNewPosition = std::min(fOldStart + MaxPrimerLength() - 2, fNewPosition);
  TDNAPCRDocument* document = DocumentOf(fEditor);
  int32_t start = fMoveWhole ? fNewOtherPosition + 1 : fOldStart, stop = fNewPosition + 1;
  KeepOnBases(*fFeature, LengthUnder(*fFeature, document), fMoveWhole, start, stop);
  fFeature->ChangeStop(stop);
  fFeature->ChangeStart(start);
  document->FeaturesChanged(fFeature);
}

void TFeatureBeginDragger::UndoIt() {
  fFeature->ChangeStart(fOldStart);
  fFeature->ChangeStop(fOldStop);
  DocumentOf(fEditor)->FeaturesChanged(fFeature);
}

// Sets the stop before the start, the same order as this dragger's DoIt; the begin dragger does
// both the other way round.
void TFeatureEndDragger::UndoIt() {
  fFeature->ChangeStop(fOldStop);
  fFeature->ChangeStart(fOldStart);
  DocumentOf(fEditor)->FeaturesChanged(fFeature);
}

void RegisterFeatureCommandClasses() {
  RegisterClass<TCreateSiteFeatureCommand>();
  RegisterClass<TCreateForwardEndFeatureCommand>();
  RegisterClass<TCreateReverseEndFeatureCommand>();
  RegisterClass<TCreateJunctionCommand>();
  RegisterClass<TDeleteFeatureCommand>();
  RegisterClass<TRenameFeatureCommand>();
  RegisterClass<TCreateGreenFeatureTracker>();
  RegisterClass<TCreateForwardFeatureTracker>();
  RegisterClass<TCreateReverseFeatureTracker>();
  RegisterClass<TFeatureTracker>();
  RegisterClass<TOrfFeatureTracker>();
  RegisterClass<TFeatureBeginDragger>();
  RegisterClass<TFeatureEndDragger>();
}
