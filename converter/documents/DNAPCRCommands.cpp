/*
 * Each command here takes its target in its I-method, which also gives ICommand the number, the
 * context and two flags, and does its work later in DoIt. The one-shot commands pass false for
 * both flags; the icon drop and the clearing of annotations pass true and bring their own UndoIt.
 * Those two also gather what they need while being set up, an alias or a snapshot of features, so
 * DoIt relies on the I-method having run.
 */
#include "converter/documents/DNAPCRCommands.h"

#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentNotebook.h"
#include "converter/import/FileTypes.h"
#include "converter/model/sequence/DNAObj.h"
#include "converter/documents/PPClientCommands.h"
#include "platform/classlib/DragDrop.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/TView.h"
#include "platform/toolbox/Memory.h"

#include <utility>
#include <vector>

void TZeroChangeCountCommand::IZeroChangeCountCommand(TOVDocument* document) {
  ICommand(0, document, false, false);
  fDocument = document;
}

void TZeroChangeCountCommand::DoIt() {
  // A command made by the default constructor alone has no document yet; it then does nothing.
  if (fDocument) fDocument->SetChangeCount(0);
}

void TChangedCommand::IChangedCommand(TOVDocument* document, int32_t change) {
  ICommand(0, document, false, false);
  fDocument = document;
  fChange = change;
}

void TChangedCommand::DoIt() {
  if (fDocument) fDocument->Changed(fChange, nullptr);
}

void TSwapParamPagesCommand::ISwapParamPagesCommand(TDNAPCRDocument* document) {
  ICommand(0, document, false, false);
  fDocument = document;
}

void TSwapParamPagesCommand::DoIt() {
  if (TDocumentNotebook* notebook = fDocument ? fDocument->GetNotebook() : nullptr) notebook->SwapParameterPages();
}

void TSavePrimerPairsAsTextCommand::ISavePrimerPairsAsTextCommand(TDNAPCRDocument* document) {
  ICommand(kCommandNumber, document, false, false);
  fDocument = document;
}

void TSavePrimerPairsAsTextCommand::DoIt() { fDocument->SavePrimerDataAsText(false); }

bool TSavePrimerPairsAsTextCommand::IsAvailable() const {
  const CStatus* status = fDocument ? fDocument->GetStatusObject() : nullptr;
  return status && status->GetStatus() == CStatus::eDoneCalculating;
}

TDropIconCommand::~TDropIconCommand() {
  // The command owns the alias and keeps it past DoIt, because a redo imports from it again.
  if (fAlias) DisposeHandle(fAlias);
}

void TDropIconCommand::IDropIconCommand(TDNAPCRDocument* document, DragRef drag, ItemReference item) {
  ICommand(kCommandNumber, document, true, true);
  fDocument = document;
  Size size = 0;
  FailOSErr(GetFlavorDataSize(drag, item, kFlavorTypeHFS, &size));
  std::vector<uint8_t> bytes(size_t(size > 0 ? size : 0));
  FailOSErr(GetFlavorData(drag, item, kFlavorTypeHFS, bytes.data(), &size, 0));
  HFSFlavor flavor;
  if (!UnflattenHFSFlavor(bytes.data(), size, &flavor)) RaiseFailure(paramErr);
  // Neither case is a failure: the command stays without an alias, HasAlias answers false and DoIt
  // returns early.
  if (!document->IsSequenceEmpty() || !IsImportableFileType(flavor.fileType)) return;
  FailOSErr(NewAlias(nullptr, &flavor.fileSpec, &fAlias));
  fDrag = drag;
}

void TDropIconCommand::DoIt() {
  // Done at the drop (a redo has no drag): the drop is settled as taken as
  // soon as the design holds the file's sequence, so that the drag's
  // source hears so whatever the import says after that (the features it
  // left out).
  const DragRef drag = std::exchange(fDrag, nullptr);
  if (!fAlias) return;
  // The callback holds the drag by value, since fDrag is already null by now. On a redo the held
  // drag is null too, and nothing is settled.
  fDocument->ImportSequenceFile(fAlias, [drag] {
    if (drag) SettleDrop(drag, true);
  });
}

void TDropIconCommand::UndoIt() { fDocument->ImportSequenceFile(nullptr); }

void TClearAnnotationsCommand::IClearAnnotationsCommand(TDNAPCRDocument* document) {
  ICommand(kCommandNumber, document, true, true);
  fDocument = document;
  // The index is kept, not a pointer, because the document can replace its sequence object while
  // this command waits to be undone.
  fSequenceIndex = document->GetShownSequenceIndex();
  FailNIL(Sequence());
  // The snapshot has to be taken before DoIt clears the sequence; undo has no other source for the
  // features.
  Sequence()->SaveFeatureState();
}

CDNAObj* TClearAnnotationsCommand::Sequence() const { return fDocument->GetSequenceAt(fSequenceIndex); }

void TClearAnnotationsCommand::DoIt() {
  CDNAObj* sequence = Sequence();
  if (!sequence) return;
  // Kept for undo and redo as well: a constraint that went with DoIt comes back with undo, and
  // either way the old results no longer fit.
  fConstrained = sequence->ClearAnnotations() ? 1 : 0;
  Announce();
}

void TClearAnnotationsCommand::UndoIt() { Swap(); }

void TClearAnnotationsCommand::RedoIt() { Swap(); }

// One exchange serves both directions. With 3 annotations, DoIt leaves 0 in the sequence and 3 in
// the snapshot; undo makes that 3 and 0, redo 0 and 3 again.
void TClearAnnotationsCommand::Swap() {
  CDNAObj* sequence = Sequence();
  if (!sequence) return;
  sequence->SwapFeatureState();
  Announce();
}

void TClearAnnotationsCommand::Announce() {
  fDocument->Changed(kFeaturesChange, fDocument);
  if (!fConstrained) return;
  // The status is set before the search is offered a start, so that the start finds the design
  // marked for calculation.
  if (CStatus* status = fDocument->GetStatusObject()) status->SetStatus(CStatus::eShouldCalculate);
  fDocument->StartSearchIfReady();
}

void TCloseDocumentCommand::ICloseDocumentCommand(TOVDocument* document) {
  ICommand(0, document, false, false);
  fDocument = document;
}

void TCloseDocumentCommand::DoIt() {
  // The document may be gone when this returns, so nothing after it may use fDocument.
  if (fDocument) fDocument->CloseAndFree();
}

void TRedrawCommand::IRedrawCommand(TView* view) { ICommand(0, view, false, false); }

void TRedrawCommand::DoIt() {
  // The view is kept only as the command's context; a context that is no view is left alone.
  if (auto* view = dynamic_cast<TView*>(GetContext())) view->ForceRedraw();
}

void RegisterDocumentCommands() {
  RegisterClass<TZeroChangeCountCommand>();
  RegisterClass<TChangedCommand>();
  RegisterClass<TSwapParamPagesCommand>();
  RegisterClass<TSavePrimerPairsAsTextCommand>();
  RegisterClass<TDropIconCommand>();
  RegisterClass<TClearAnnotationsCommand>();
  RegisterClass<TCloseDocumentCommand>();
  RegisterClass<TRedrawCommand>();
  RegisterClass<TFindPrimerPairCommand>();
}
