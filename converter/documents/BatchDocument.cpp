#include "converter/documents/BatchDocument.h"

#include "converter/archive/ArchiveDocument.h"
#include "converter/archive/DocRecords.h"
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/DNAPCRCommands.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentAlerts.h"
#include "converter/documents/DocumentFiles.h"
#include "converter/documents/PPClientCommands.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/documents/PreferencesDialog.h"
#include "converter/documents/ProgramResources.h"
#include "converter/documents/TextDocument.h"
#include "converter/documents/ToolDialogs.h"
#include "converter/import/FileTypes.h"
#include "converter/import/ImportFiles.h"
#include "converter/import/SequenceImport.h"
#include "converter/model/base/TextBuffer.h"
#include "converter/model/base/TextHelpers.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/DNAObj.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/ViewServer.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/Lists.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Seams.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <unordered_set>

int16_t gBatchUntitledCount = 1;
// A test starts from the numbering of a fresh program.
const SeamReset kUntitledCountSeam(kDocumentSeams, [] { gBatchUntitledCount = 1; });

namespace {

constexpr BatchMemberKind kKinds[] = {
    {1, "DNA PCR", 10001},          {2, "RT PCR", 10002},          {3, "Nested PCR", 10003},
    {4, "TaqMan\xA8", 10012},       {5, "Cycle Sequencing", 10006}, {6, "Sequencing Primer", 10013},
};
constexpr CommandNumber kDNAPCRCommand = 10001;
constexpr OSType kHFSFlavor = 0x68667320;  // 'hfs '
constexpr int16_t kTextBufferCapacity = 1000;

void SetText(StringPtr out, const std::string& text) { PStrFromBytes(out, text); }

// The name of entry `number` of a file of several that names it not: the
// file's name, cut so that the number follows it whole in a name's 255
// characters (a Mac Roman character is one byte).
std::string EntryName(ConstStr255Param fileName, int32_t number) {
  const std::string suffix = " " + std::to_string(number);
  return PStrToString(fileName).substr(0, 255 - suffix.size()) + suffix;
}

// Says on standard error, where nobody is asked, that a member's name lost
// characters the program's character set lacks.
void SayNameChanged(bool lost, ConstStr255Param name, ConstStr255Param fileName) {
  if (lost) SayOnStandardError(MacRomanToUTF8(TDNAPCRDocument::NamesChangedWords(1, name, fileName)));
}

// A member's design holds only what its file does, ready to be searched.
void ReadyToSearch(TDNAPCRDocument& document) {
  if (CStatus* status = document.GetStatusObject())
    if (document.HasSequence() && status->GetStatus() == CStatus::eNotReady)
      status->SetStatus(CStatus::eShouldCalculate);
}

// Appends bytes to a handle; a failure raises the Memory Manager's error.
void AppendToHandle(Handle h, const void* bytes, size_t count) {
  const Size old = GetHandleSize(h);
  SetHandleSize(h, old + Size(count));
  FailOSErr(MemError());
  if (count) std::memcpy(*h + old, bytes, count);
}

}  // namespace

const BatchMemberKind* FindBatchMemberKind(int16_t kind) {
  for (const BatchMemberKind& k : kKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

bool IsBatchFileType(OSType type) { return IsImportableFileType(type); }

const CDroppedFileKinds& DroppedSequenceFileKinds() {
  static const CDroppedFileKinds kinds{&IsImportableFileType, paramErr, kDropNotSequenceFileMessage,
                                       kDropFolderWithoutSequenceMessage, kDropFolderNotListedMessage};
  return kinds;
}

// ---- the member ---------------------------------------------------------------------------

TDocumentFuture::~TDocumentFuture() {
  if (fAlias) DisposeHandle(fAlias);
  if (fDocument) {
    fDocument->SetBatch(nullptr);
    fDocument->Free();
  }
}

void TDocumentFuture::IDocumentFuture(AliasHandle alias, TBatchPCRDocument* batch) {
  FailNIL(batch);
  fAlias = alias;
  fBatch = batch;
  batch->AddMember(this);
}

bool TDocumentFuture::HasDocument(const TOVDocument* document) const {
  return fDocument && static_cast<const TOVDocument*>(fDocument) == document;
}

CommandNumber TDocumentFuture::GetKindCommand() const {
  const BatchMemberKind* kind = FindBatchMemberKind(fKind);
  return kind ? kind->command : kDNAPCRCommand;
}

TDNAPCRDocument* TDocumentFuture::MakeDocument(CommandNumber command) {
  FailNIL(gApplication);
  TDocument* made = gApplication->DoMakeDocument(command, nullptr);
  FailNIL(made);
  auto* document = dynamic_cast<TDNAPCRDocument*>(made);
  if (!document) {
    made->Free();
    FailNIL(document);
  }
  return document;
}

TDNAPCRDocument* TDocumentFuture::GetDocument() {
  if (fDocument) return fDocument;
  if (fRecordID != -1) {
    CObjectOwner<TDNAPCRDocument> document(MakeDocument(GetKindCommand()));
    CRecordRef<CNeoPersist> record(GetRecord());
    FailNIL(record.Get());
    document->OpenFromRecord(record.Get());
    document->SetBatch(fBatch);
    document->AddDependent(fBatch);
    fDocument = document.HandOn();
    fNotStarted = false;
    return fDocument;
  }
  CObjectOwner<TDNAPCRDocument> document(MakeDocument(GetKindCommand()));
  document->SetBatch(fBatch);
  document->LoadParamsFrom(fBatch->fPreferences);
  document->AddDependent(fBatch);
  FSSpec spec;
  bool changed = false;
  if (const OSErr err = ResolveAlias(nullptr, fAlias, &spec, &changed))
    RaiseFailure(err, err == fnfErr ? kDropFileNotThereMessage : kNoMessage);
  CImportedSequence imported = ImportSequenceFile(spec);
  FailNIL(imported.source);
  document->LoadFromDataSource(*imported.source, imported.title);
  // Nobody is asked at each member's file: what it left out, and a name
  // that lost characters, go to standard error.
  TDNAPCRDocument::SayFeaturesLeftOut(*imported.source, imported.fileName);
  SayNameChanged(imported.titleLost, imported.title, imported.fileName);
  document->SetTitle(imported.title);
  ReadyToSearch(*document.Get());
  // The document keeps a copy of the alias: the member keeps its own, to
  // be made again from its file should its design be dropped.
  Handle copy = fAlias;
  FailOSErr(HandToHand(&copy));
  document->SetSequenceFileAlias(copy);
  fDocument = document.HandOn();
  fNotStarted = false;
  // The further entries of its file become members the first time it is
  // read, not again when it is read anew (its design was dropped).
  if (gImportFiles && gImportFiles->GetSize() > 0) {
    if (fEntriesMade)
      EmptyFurtherEntries();
    else
      MakeExtraMembers(imported);
    fEntriesMade = true;
  }
  return fDocument;
}

void TDocumentFuture::MakeExtraMembers(const CImportedSequence& file) {
  // The entries are freed whatever happens to the members made of them.
  CScopeExit empty([] { EmptyFurtherEntries(); });
  TBatchPCRDocument::CMemberChanges changes(*fBatch);
  for (ArrayIndex i = 1; i <= gImportFiles->GetSize(); ++i) {
    auto* source = dynamic_cast<MTempDataSource*>(static_cast<TObject*>(gImportFiles->At(i)));
    if (!source) continue;
    auto* member = new TDocumentFuture;
    member->IDocumentFuture(nullptr, fBatch);
    TDNAPCRDocument* document = member->MakeDocument(kDNAPCRCommand);
    member->fDocument = document;
    document->SetBatch(fBatch);
    document->AddDependent(fBatch);
    // A stored design names its sequence: an entry of no name (a FASTA
    // title line without a comma) is named by its file and its number in
    // the file (the list holds the entries after the first).
    Str255 name;
    source->GetSequenceName(name);
    const bool named = name[0] > 0;
    if (!named) PStrFromBytes(name, EntryName(file.fileName, int32_t(i) + 1));
    SayNameChanged(named ? source->EntryNameLost() : file.fileNameLost, name, file.fileName);
    document->LoadFromDataSource(*source, name);
    document->SetTitle(name);
    ReadyToSearch(*document);
  }
}

CNeoPersist* TDocumentFuture::GetRecord() const {
  if (fRecordID == -1 || !gDatabaseDocument) return nullptr;
  return gDatabaseDocument->FindDocument(NeoID(fRecordID));
}

void TDocumentFuture::Store() {
  try {
    // Storing needs the archive: without one the member stays as it is.
    if (!gDatabaseDocument) RaiseFailure(kBatchNeedsArchiveErr, kBatchNeedsArchiveMessage);
    TDNAPCRDocument* document = GetDocument();
    // A design of no bases (its file held none) has nothing to store.
    if (!document->HasSequence()) return;
    if (fRecordID == -1) {
      document->SaveToArchive(kRecordForBatch);
      document->GetRecordFor(kRecordForSave);
      fRecordID = document->GetArchiveRecordID();
    } else if (document->GetChangeCount() > 0) {
      document->SaveToArchive(kRecordForBatch);
    }
    fStatus = StatusValue();
  } catch (const COperationFailure&) {
    throw;
  } catch (const Failure& failure) {
    // The alert says which member was not stored.
    Str255 operation;
    GetIndString(operation, kBatchMessagesID, kMemberNotStoredOperation);
    throw COperationFailure(failure, WithParams(PStrToString(operation), {NameInWords()}));
  }
}

bool TDocumentFuture::NeedsStoring() const { return fDocument && fDocument->IsChanged(); }

void TDocumentFuture::DropDesign() {
  TDNAPCRDocument* document = fDocument;
  if (!document) return;
  fDocument = nullptr;
  fWindowShown = false;
  fNotStarted = false;
  document->SetBatch(nullptr);
  document->RemoveDependent(fBatch);
  // Its windows go with it, and a search under way is let go.
  document->CloseAndFree();
}

void TDocumentFuture::Finish() {
  Store();
  TDNAPCRDocument* document = fDocument;
  // A design the person opened stays open, and so does one of no bases,
  // which nothing stores (its row says it holds no sequence).
  if (fWindowShown || !document->HasSequence()) return;
  if (CPCRDocData* record = document->GetStoredRecord()) record->SetOpenDocument(nullptr);
  document->SetBatch(nullptr);
  document->RemoveDependent(fBatch);
  fDocument = nullptr;
  fWindowShown = false;
  // The document closes once the command runs (it may be the one whose
  // answer is being handled now).
  if (gApplication) {
    auto* close = new TCloseDocumentCommand;
    close->ICloseDocumentCommand(document);
    gApplication->PostCommand(close);
  } else {
    document->CloseAndFree();
  }
}

void TDocumentFuture::Show() {
  TDNAPCRDocument* document = GetDocument();
  if (!fWindowShown) {
    document->MakeWindows();
    Str255 title;
    document->GetTitle(title);
    if (title[0] == 0) {
      Str255 name;
      GetName(name);
      SetText(title, PStrToString(name) + " Primers Batch");
      document->SetTitle(title);
    }
    document->ShowWindows();
    fWindowShown = true;
  }
  document->BringWindowToFront();
}

int32_t TDocumentFuture::StatusValue() const {
  if (fDocument) {
    const CStatus* status = fDocument->GetStatusObject();
    return status ? status->GetStatus() : CStatus::eNotReady;
  }
  return fStatus;
}

void TDocumentFuture::GetName(StringPtr name) const {
  if (fDocument) {
    fDocument->GetSequenceName(name);
    return;
  }
  if (fRecordID != -1) {
    name[0] = 0;
    if (CNeoPersist* record = GetRecord()) {
      if (auto* data = dynamic_cast<COVDocData*>(record)) data->GetDNAFileName(name);
      record->decRefCnt();
    }
    return;
  }
  if (fAlias) {
    // Read from the alias, not from the file: a member whose file went
    // keeps its name in the table.
    std::string path;
    FailOSErr(GetAliasPath(fAlias, &path));
    SetText(name, UTF8ToMacRoman(path.substr(path.find_last_of('/') + 1)).substr(0, 255));
    return;
  }
  SetText(name, "???");
}

std::string TDocumentFuture::NameInWords() const {
  try {
    Str255 name;
    GetName(name);
    return PStrToString(name);
  } catch (const Failure&) {
    return "???";
  }
}

void TDocumentFuture::GetKindName(StringPtr name) const {
  const BatchMemberKind* kind = FindBatchMemberKind(fKind);
  SetText(name, kind ? kind->name : "");
}

void TDocumentFuture::GetStatusText(StringPtr text) const {
  // A member the run could not start reads so until it waits again or
  // the person starts its search.
  if (fNotStarted && StatusValue() <= CStatus::eShouldCalculate) {
    SetText(text, "Not Ready");
    return;
  }
  // A member whose file held no bases says so: it will never be searched.
  if (fDocument && !fDocument->HasSequence()) {
    SetText(text, "No Sequence");
    return;
  }
  switch (StatusValue()) {
    case CStatus::eNotReady:
      SetText(text, "Not Ready");
      break;
    case CStatus::eWaiting:
    case CStatus::eShouldCalculate:
      SetText(text, "Waiting");
      break;
    case CStatus::eCalculating:
      SetText(text, "Calculating");
      break;
    case CStatus::eDoneCalculating:
      SetText(text, "Done");
      break;
    default:
      break;  // the text is left as it is
  }
}

void TDocumentFuture::GetTargetText(StringPtr text) const {
  int32_t start = 0, stop = 0;
  if (fDocument) {
    if (CDNAObj* sequence = fDocument->GetSequence()) sequence->GetTargetRange(start, stop, 1);
  } else if (CNeoPersist* record = GetRecord()) {
    if (auto* data = dynamic_cast<COVDocData*>(record)) data->GetTarget(start, stop);
    record->decRefCnt();
  }
  if (start >= 1)
    SetText(text, std::to_string(start) + "-" + std::to_string(stop));
  else
    SetText(text, " - ");
}

void TDocumentFuture::GetPrimersText(StringPtr text) const {
  SetText(text, " - ");
  if (fDocument) {
    const CStatus* status = fDocument->GetStatusObject();
    if (status && status->GetStatus() == CStatus::eDoneCalculating && fDocument->GetPCRResults())
      SetText(text, std::to_string(fDocument->GetPCRResults()->GetPairCount()));
  } else if (CNeoPersist* record = GetRecord()) {
    if (auto* data = dynamic_cast<COVDocData*>(record)) SetText(text, std::to_string(data->GetNumPrimerPairs()));
    record->decRefCnt();
  }
}

bool TDocumentFuture::IsWaiting() const {
  if (fNotStarted) return false;
  const int32_t status = StatusValue();
  if (fDocument) return status == CStatus::eWaiting || status == CStatus::eShouldCalculate;
  return status >= CStatus::eNotReady && status <= CStatus::eShouldCalculate;
}

bool TDocumentFuture::IsDone() const { return StatusValue() == CStatus::eDoneCalculating; }

// ---- the batch ----------------------------------------------------------------------------

void FreeOpenDocuments(TApplication& application) {
  auto nextBatch = [&]() -> TDocument* {
    for (ArrayIndex i = 1; i <= application.GetDocumentCount(); ++i)
      if (dynamic_cast<TBatchPCRDocument*>(application.DocumentAt(i))) return application.DocumentAt(i);
    return nullptr;
  };
  while (TDocument* batch = nextBatch()) batch->Free();
  while (application.GetDocumentCount() > 0) application.DocumentAt(application.GetDocumentCount())->Free();
}

TBatchPCRDocument::~TBatchPCRDocument() {
  // The windows go first, while their views can still reach the batch.
  while (CountWindows() > 0) WindowAt(CountWindows() - 1)->Close();
  std::vector<TDocumentFuture*> members;
  members.swap(fMembers);
  for (TDocumentFuture* member : members) delete member;
  if (fPreferences) fPreferences->Free();
  fPreferences = nullptr;
}

void TBatchPCRDocument::IBatchPCRDocument() {
  auto* preferences = new TBatchPreferenceDocument;
  CObjectOwner<TBatchPreferenceDocument> owner(preferences);
  preferences->IBatchPreferenceDocument(nullptr);
  fPreferences = owner.HandOn();
  Str255 title;
  if (MakeUntitledName(title)) SetTitle(title);
}

bool TBatchPCRDocument::MakeUntitledName(StringPtr title) {
  PStrFromBytes(title, "Batch #<<<>>>");
  return ReplaceCounterMarker(title, gBatchUntitledCount);
}

void TBatchPCRDocument::MakeWindows() {
  EnsureProgramResource(kViewResourceType, kWindowViewID);
  TView* root = DoCreateViews(this, nullptr, kWindowViewID);
  FailNIL(root);
  if (auto* window = dynamic_cast<TWindow*>(root)) {
    Str255 title;
    GetTitle(title);
    window->SetTitle(PStrToString(title));
  }
}

void TBatchPCRDocument::ShowDocumentWindow() {
  for (int32_t i = 0; i < CountWindows(); ++i) {
    TWindow* window = WindowAt(i);
    if (!window->IsShown()) window->Show(true, true);
    window->Select();
  }
}

void TBatchPCRDocument::DoSetupMenus() {
  Inherited::DoSetupMenus();
  Enable(cSave, false);
  Enable(cSaveAs, false);
  Enable(cSaveCopy, false);
  Enable(kTargetRepeatInAllCommand, !IsEmpty());
  Enable(kFindAndExcludeInAllCommand, !IsEmpty());
}

bool TBatchPCRDocument::DoMenuCommand(CommandNumber command) {
  switch (command) {
    case kTargetRepeatInAllCommand: AskTargetRepeatInAll(); return true;
    case kFindAndExcludeInAllCommand: AskFindAndExcludeInAll(); return true;
    default: return Inherited::DoMenuCommand(command);
  }
}

void TBatchPCRDocument::AskTargetRepeatInAll() {
  TView* dialogView = nullptr;
  TWindow* window = MakeToolDialog(kTargetDialogViewID, dialogView);
  CScopeExit close([&window] { window->Close(); });
  auto* view = dynamic_cast<TDocumentTargetDialog*>(dialogView);
  FailNIL(view);
  if (PoseModally(window) != kOKItem) return;
  Str255 motif;
  int32_t repeats = 0;
  view->GetTargetAndRepeats(motif, repeats);
  TargetRepeatInAll(motif, int16_t(std::clamp<int32_t>(repeats, 0, 32767)), view->IsSearchFromStart());
}

void TBatchPCRDocument::AskFindAndExcludeInAll() {
  TView* dialogView = nullptr;
  TWindow* window = MakeToolDialog(kFindAndExcludeDialogViewID, dialogView);
  CScopeExit close([&window] { window->Close(); });
  auto* view = dynamic_cast<TDocumentExcludeDialog*>(dialogView);
  FailNIL(view);
  view->SetUpExcludeList();
  if (PoseModally(window) != kOKItem) return;
  double fraction = 0;
  int32_t windowLength = 0;
  view->GetSimilaritySettings(fraction, windowLength);
  std::vector<std::vector<uint8_t>> sequences;
  for (int32_t i = 1; i <= view->CountSequences(); ++i) {
    TTempDNADocument* other = view->SequenceAt(i);
    sequences.emplace_back(other->GetBases(), other->GetBases() + std::max<int32_t>(other->GetBaseCount(), 0));
  }
  FindAndExcludeInAll(sequences, windowLength, fraction);
}

void TBatchPCRDocument::DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) {
  switch (change) {
    case kResultsInvalidatedChange:
    case kFeaturesChange:
    case kSearchParamsEditedChange:
      // A member the run could not start and that the person changed
      // waits again (the member's document is the changed object; what
      // changed it, a page of its window, may be another).
      if (auto* document = dynamic_cast<TOVDocument*>(changedObject))
        for (TDocumentFuture* member : fMembers)
          if (member->HasDocument(document)) member->fNotStarted = false;
      if (!fRunning) RunNext();
      return;
    case kPrimersReceivedChange:
      if (changedObject && changedObject == static_cast<TObject*>(fRunningDocument)) RunNext();
      return;
    case kBatchMemberClosedChange:
      if (auto* document = dynamic_cast<TOVDocument*>(changedBy ? changedBy : changedObject)) FinishMemberOf(document);
      return;
    default:
      Inherited::DoUpdate(change, changedObject, changedBy);
  }
}

void TBatchPCRDocument::MemberWindowClosed(TOVDocument* member) { FinishMemberOf(member); }

void TBatchPCRDocument::MemberSearchFailed(TOVDocument* member) {
  if (!member || member != static_cast<TOVDocument*>(fRunningDocument)) return;
  if (fRunningMember) fRunningMember->fNotStarted = true;
  // The run goes on from the loop, as after an answer: the search may have
  // failed inside a reply's handling or on the way out of a failure.
  auto* next = new TChangedCommand;
  next->IChangedCommand(fRunningDocument, kPrimersReceivedChange);
  fRunningDocument->PostCommand(next);
}

TBatchPCRDocument::CMemberChanges::~CMemberChanges() noexcept(false) {
  if (--fBatch.fHeldChanges > 0) return;
  const bool added = fBatch.fAddedWhileHeld, removed = fBatch.fRemovedWhileHeld;
  fBatch.fAddedWhileHeld = fBatch.fRemovedWhileHeld = false;
  if (!fBatch.fBatchView) return;
  if (removed) fBatch.fBatchView->MembersRemoved();
  if (added) fBatch.fBatchView->MembersAdded();
}

void TBatchPCRDocument::AddMember(TDocumentFuture* member) {
  FailNIL(member);
  member->fBatch = this;
  fMembers.push_back(member);
  if (fHeldChanges > 0)
    fAddedWhileHeld = true;
  else if (fBatchView)
    fBatchView->MembersAdded();
}

void TBatchPCRDocument::RemoveMember(TDocumentFuture* member) {
  auto it = std::find(fMembers.begin(), fMembers.end(), member);
  if (it == fMembers.end()) return;
  fMembers.erase(it);
  if (fRunningMember == member) {
    fRunningMember = nullptr;
    fRunningDocument = nullptr;
  }
  if (fHeldChanges > 0)
    fRemovedWhileHeld = true;
  else if (fBatchView)
    fBatchView->MembersRemoved();
}

void TBatchPCRDocument::RemoveMembers(const std::vector<TDocumentFuture*>& members) {
  const std::unordered_set<TDocumentFuture*> leaving(members.begin(), members.end());
  CMemberChanges changes(*this);
  if (std::erase_if(fMembers, [&](TDocumentFuture* m) { return leaving.count(m) != 0; }) == 0) return;
  if (leaving.count(fRunningMember)) {
    fRunningMember = nullptr;
    fRunningDocument = nullptr;
  }
  fRemovedWhileHeld = true;
}

TDocumentFuture* TBatchPCRDocument::GetMemberAt(int32_t row) const {
  if (row < 1 || row > CountMembers()) return nullptr;
  return fMembers[size_t(row - 1)];
}

namespace {
// A row outside the members gives an empty text.
template <class Get>
void MemberText(const TBatchPCRDocument& batch, int32_t row, StringPtr text, Get get) {
  text[0] = 0;
  if (TDocumentFuture* member = batch.GetMemberAt(row)) get(*member, text);
}
}  // namespace

void TBatchPCRDocument::GetMemberName(int32_t row, StringPtr text) const {
  MemberText(*this, row, text, [](TDocumentFuture& m, StringPtr t) { m.GetName(t); });
}
void TBatchPCRDocument::GetMemberKindName(int32_t row, StringPtr text) const {
  MemberText(*this, row, text, [](TDocumentFuture& m, StringPtr t) { m.GetKindName(t); });
}
void TBatchPCRDocument::GetMemberStatusText(int32_t row, StringPtr text) const {
  MemberText(*this, row, text, [](TDocumentFuture& m, StringPtr t) { m.GetStatusText(t); });
}
void TBatchPCRDocument::GetMemberTargetText(int32_t row, StringPtr text) const {
  MemberText(*this, row, text, [](TDocumentFuture& m, StringPtr t) { m.GetTargetText(t); });
}
void TBatchPCRDocument::GetMemberPrimersText(int32_t row, StringPtr text) const {
  MemberText(*this, row, text, [](TDocumentFuture& m, StringPtr t) { m.GetPrimersText(t); });
}

int16_t TBatchPCRDocument::GetMemberKind(int32_t row) const {
  TDocumentFuture* member = GetMemberAt(row);
  return member ? member->GetKind() : 0;
}

bool TBatchPCRDocument::IsMemberUnopened(int32_t row) const {
  TDocumentFuture* member = GetMemberAt(row);
  return member && member->IsUnopened();
}

void TBatchPCRDocument::SetMemberKind(int16_t kind, int32_t row) {
  if (TDocumentFuture* member = GetMemberAt(row)) member->SetKind(kind);
  if (fBatchView) fBatchView->UpdateButtons();
}

void TBatchPCRDocument::ShowMemberAt(int32_t row) {
  if (TDocumentFuture* member = GetMemberAt(row)) member->Show();
}

void TBatchPCRDocument::SetKindOfUnopenedMembers(int16_t kind) {
  for (TDocumentFuture* member : fMembers)
    if (member->IsUnopened()) member->SetKind(kind);
  if (fBatchView) fBatchView->UpdateButtons();
}

int32_t TBatchPCRDocument::CountWaiting() const {
  return int32_t(std::count_if(fMembers.begin(), fMembers.end(), [](TDocumentFuture* m) { return m->IsWaiting(); }));
}

bool TBatchPCRDocument::HasDoneMember() const {
  return std::any_of(fMembers.begin(), fMembers.end(), [](TDocumentFuture* m) { return m->IsDone(); });
}

bool TBatchPCRDocument::AcceptsDrag(const std::vector<std::vector<OSType>>& itemFlavours) const {
  if (itemFlavours.empty()) return false;
  for (const std::vector<OSType>& flavours : itemFlavours)
    if (std::find(flavours.begin(), flavours.end(), kHFSFlavor) == flavours.end()) return false;
  return true;
}

void TBatchPCRDocument::AddMembersFromFiles() {
  // The chooser offers as many files as the batch has room for; a full
  // batch offers none.
  const int32_t room = GetMaxImportFiles() - CountMembers();
  if (room <= 0) return;
  auto* application = dynamic_cast<TAmpliScribeApplication*>(gApplication);
  if (!application) {
    AddMembersForFiles(ChooseFilesForCommand(kChooseSequenceFilesCommand));
    return;
  }
  std::vector<FSSpec> chosen;
  {
    CFileChoosingScope choosing(*application, room, std::to_string(room), "the batch");
    chosen = ChooseFilesForCommand(kChooseSequenceFilesCommand);
  }
  AddMembersForFiles(chosen);
}

void TBatchPCRDocument::AddMembersForFiles(const std::vector<FSSpec>& files) {
  CMemberChanges changes(*this);
  for (const FSSpec& file : files) {
    AliasHandle alias = nullptr;
    FailOSErr(NewAlias(nullptr, &file, &alias));
    auto* member = new TDocumentFuture;
    member->IDocumentFuture(alias, this);
  }
}

void TBatchPCRDocument::ToggleRunning() {
  if (fRunning) {
    fRunning = false;  // a search already sent goes on
  } else {
    fRunning = true;
    RunNext();
  }
  if (fBatchView) fBatchView->UpdateRunButton();
}

void TBatchPCRDocument::RunNext() {
  // A member that could not be stored stays open, unsaved: its window
  // shows, as a failed close shows it again, and the run goes on with the
  // next member before the failure is said.
  std::exception_ptr notStored;
  if (fRunningDocument) {
    fRunningDocument = nullptr;
    if (fRunningMember && fRunningMember->IsDone()) {
      TDocumentFuture* member = fRunningMember;
      fRunningMember = nullptr;
      try {
        member->Finish();
      } catch (const Failure&) {
        notStored = std::current_exception();
        member->Show();
      }
    }
  }
  // A member whose file cannot be imported is passed, not waiting any
  // more, and said once the run went on.
  std::vector<CNotImported> notImported;
  while (fRunning) {
    const auto next = std::find_if(fMembers.begin(), fMembers.end(), [](TDocumentFuture* m) { return m->IsWaiting(); });
    if (next == fMembers.end()) {
      fRunning = false;
      break;
    }
    TDocumentFuture* member = *next;
    try {
      fRunningDocument = member->GetDocument();
    } catch (const Failure& failure) {
      member->fNotStarted = true;
      Str255 name;
      member->GetName(name);
      notImported.push_back({PStrToString(name), failure.GetError(), failure.GetMessage()});
      continue;
    }
    fRunningMember = member;
    auto* find = new TFindPrimerPairCommand;
    find->IFindPrimerPairCommand(fRunningDocument);
    if (gApplication)
      gApplication->PostCommand(find);
    else
      find->Free();
    break;
  }
  if (fBatchView) fBatchView->UpdateRunButton();
  for (const CNotImported& failure : notImported) SayNotImported(failure);
  if (notStored) std::rethrow_exception(notStored);
}

void TBatchPCRDocument::SayNotImported(const CNotImported& failure) {
  Str255 operation, reason;
  GetIndString(operation, kBatchMessagesID, kMemberNotImportedOperation);
  reason[0] = 0;
  if (failure.message != kNoMessage && gApplication) gApplication->GetErrorMessageText(failure.message, reason);
  // The file's name whole, however long.
  ShowAlert(kErrorAlertID, {std::to_string(failure.error), PStrToString(reason),
                            WithParams(PStrToString(operation), {failure.name})});
}

void TBatchPCRDocument::MakeSummary() {
  gOrderText = NewHandle(0);
  FailNIL(gOrderText);
  Str255 title;
  GetTitle(title);
  SetText(gOrderTitle, PStrToString(title) + " Summary");
  // The members are walked over a copy: finishing one may change the list.
  const std::vector<TDocumentFuture*> members = fMembers;
  for (TDocumentFuture* member : members) {
    if (!member->IsDone()) continue;
    TDNAPCRDocument* document = member->GetDocument();
    CTextBuffer buffer(kTextBufferCapacity);
    document->WriteResultsReport(buffer);
    AppendToHandle(gOrderText, buffer.GetBytes(), size_t(buffer.GetLength()));
    member->Finish();
  }
  if (GetHandleSize(gOrderText) >= kMaxTextLength) SetHandleSize(gOrderText, kMaxTextLength - 1);
  if (gApplication) gApplication->PostCommandNumber(kTextDocumentCommand);
}

void TBatchPCRDocument::MakeBatchOrder() {
  Str255 title;
  GetTitle(title);
  SetText(gOrderTitle, PStrToString(title) + " Order");
  static const char kHead[] = "Please synthesize the following oligos for me and bill my account:\r\r";
  gOrderText = NewHandle(0);
  FailNIL(gOrderText);
  AppendToHandle(gOrderText, kHead, sizeof kHead - 1);
  const std::vector<TDocumentFuture*> members = fMembers;
  for (TDocumentFuture* member : members) {
    if (!member->IsDone()) continue;
    TDNAPCRDocument* document = member->GetDocument();
    if (CPCRResults* results = document->GetPCRResults()) {
      const int32_t best = results->GetBestPairIndex();
      if (best != 0) {
        CTextBuffer buffer(kTextBufferCapacity);
        results->AppendOrderText(best, buffer);
        AppendToHandle(gOrderText, buffer.GetBytes(), size_t(buffer.GetLength()));
      }
    }
    member->Finish();
  }
  static const char kTail[] = "\rThanks very much,\r\r";
  AppendToHandle(gOrderText, kTail, sizeof kTail - 1);
  AppendToHandle(gOrderText, gUserName + 1, gUserName[0]);
  if (gApplication) gApplication->PostCommandNumber(kTextDocumentCommand);
}

void TBatchPCRDocument::ShowPreferences() {
  if (fPreferences) ShowPreferencesDialogFor(fPreferences);
}

void TBatchPCRDocument::FinishMemberOf(TOVDocument* document) {
  for (TDocumentFuture* member : fMembers) {
    if (member->HasDocument(document)) {
      // A member whose window was shown keeps its document open (its
      // window is only hidden): Finish stores it and closes nothing.
      member->Finish();
      return;
    }
  }
}

TCommand* TBatchPCRDocument::MakeCloseCommand(CommandNumber command) {
  auto* close = new TBatchCloseCommand;
  close->IBatchCloseCommand(command, this, nullptr);
  return close;
}

TCommand* TBatchPCRDocument::MakeMemberCloseCommand(TOVDocument* member, CommandNumber command) {
  auto* close = new TBatchCloseCommand;
  close->IBatchCloseCommand(command, this, member);
  return close;
}

bool TBatchPCRDocument::AskAboutMember(TDocumentFuture& member, bool endRequested) {
  TDNAPCRDocument* design = member.GetOpenDocument();
  if (!design) return true;
  // What its window holds and gives only when left (a typed field) is
  // the design's before it is asked about.
  if (endRequested) design->GiveUpRefusedEdits();
  if (!design->CommitWindowEdits()) RaiseFailure(userCanceledErr);
  if (!member.NeedsStoring()) return true;
  Str255 title;
  design->GetTitle(title);
  switch (ShowAlert(kSaveChangesAlertID, title)) {
    case kSaveChangesSave:
      member.Store();
      return true;
    case kSaveChangesDiscard:
      DropMemberDesign(&member);
      return false;
    default:
      RaiseFailure(userCanceledErr);
  }
}

void TBatchPCRDocument::AskAboutMembersNotStored(bool endRequested) {
  // Over a copy: a member dropped with its design may leave the list.
  const std::vector<TDocumentFuture*> members = fMembers;
  for (TDocumentFuture* member : members) AskAboutMember(*member, endRequested);
}

void TBatchPCRDocument::CloseMember(TOVDocument* design, bool askToSave, bool endRequested) {
  const auto found =
      std::find_if(fMembers.begin(), fMembers.end(), [design](TDocumentFuture* m) { return m->HasDocument(design); });
  if (found == fMembers.end()) return;
  if (askToSave && !AskAboutMember(**found, endRequested)) return;
  // Hidden as its own window's close hides it: the design stays open in
  // the batch, and its row shows it again.
  for (int32_t i = 0; i < design->CountWindows(); ++i) design->WindowAt(i)->Show(false, true);
}

void TBatchPCRDocument::DropMemberDesign(TDocumentFuture* member) {
  if (member == fRunningMember) {
    // Its search goes with the design, and the run stops: it would start
    // the same member again.
    fRunningMember = nullptr;
    fRunningDocument = nullptr;
    fRunning = false;
  }
  member->DropDesign();
  if (!member->GetAlias() && member->GetRecordID() == -1) {
    // Made from an entry of a file: nothing is left to make it again. The
    // last command, which may hold it (a deletion undone), is committed
    // first.
    if (gApplication) gApplication->CommitLastCommand(this);
    RemoveMember(member);
    delete member;
  }
  if (fBatchView) {
    fBatchView->UpdateButtons();
    fBatchView->UpdateRunButton();
  }
}

int32_t TBatchPCRDocument::TargetRepeatInAll(ConstStr255Param motif, int16_t count, bool fromStart) {
  int32_t found = 0;
  const std::vector<TDocumentFuture*> members = fMembers;
  for (TDocumentFuture* member : members) {
    TDNAPCRDocument* document = member->GetDocument();
    CDNAObj* sequence = document->GetSequence();
    if (sequence) {
      const int32_t from = fromStart ? 0 : sequence->GetSelectionEnd();
      if (sequence->TargetRepeatRegion(motif, from, count)) {
        ++found;
        document->FeaturesChanged();
        if (CStatus* status = document->GetStatusObject()) status->SetStatus(CStatus::eShouldCalculate);
      }
    }
    member->Finish();
  }
  if (found == 0) {
    std::string repeated;
    for (int16_t i = 0; i < count; ++i) repeated += PStrToString(motif);
    Str255 text;
    SetText(text, repeated.substr(0, 255));
    ShowAlert(kNotFoundAlert, text);
  }
  return found;
}

int32_t TBatchPCRDocument::FindAndExcludeInAll(const std::vector<std::vector<uint8_t>>& sequences,
                                               int32_t window, double fraction) {
  std::string names;
  int32_t changed = 0;
  const std::vector<TDocumentFuture*> members = fMembers;
  for (TDocumentFuture* member : members) {
    TDNAPCRDocument* document = member->GetDocument();
    bool marked = false;
    if (CDNAObj* sequence = document->GetSequence()) {
      for (const std::vector<uint8_t>& codes : sequences)
        if (sequence->MarkSimilarRegions(codes, window, fraction, {})) marked = true;
    }
    if (marked) {
      document->FeaturesChanged();
      if (CStatus* status = document->GetStatusObject()) status->SetStatus(CStatus::eShouldCalculate);
      Str255 name;
      member->GetName(name);
      names += (changed ? ", " : "") + PStrToString(name);
      ++changed;
    }
    member->Finish();
  }
  if (changed == 0) {
    ShowAlert(kNothingSimilarAlert);
  } else {
    Str255 text;
    SetText(text, ((changed == 1 ? " " : "s ") + names).substr(0, 255));
    ShowAlert(kMembersChangedAlert, text);
  }
  return changed;
}

// ---- close, delete and drop ------------------------------------------------------------------

void TBatchCloseCommand::IBatchCloseCommand(CommandNumber number, TBatchPCRDocument* batch, TOVDocument* member) {
  ICloseDocCommand(number, member ? static_cast<TDocument*>(member) : batch);
  fBatch = batch;
  fMember = member;
}

void TBatchCloseCommand::DoIt() {
  FailNIL(fBatch);
  if (fMember) {
    fBatch->CloseMember(fMember, fAskToSave, fEndRequested);
    return;
  }
  if (fAskToSave) fBatch->AskAboutMembersNotStored(fEndRequested);
  TCloseDocCommand::DoIt();
}

TBatchDeleteCommand::~TBatchDeleteCommand() {
  // A deletion never undone frees its member with the command.
  if (IsDone() && !fCommitted) delete fMember;
}

void TBatchDeleteCommand::IBatchDeleteCommand(TBatchPCRDocument* batch, int32_t row) {
  ICommand(kBatchDeleteCommandNumber, batch, true, true);
  fBatch = batch;
  fMember = batch->GetMemberAt(row);
  FailNIL(fMember);
}

void TBatchDeleteCommand::DoIt() { fBatch->RemoveMember(fMember); }

void TBatchDeleteCommand::UndoIt() { fBatch->AddMember(fMember); }

void TBatchDeleteCommand::Commit() {
  if (IsDone() && !fCommitted) {
    delete fMember;
    fMember = nullptr;
  }
  fCommitted = true;
}

TBatchDropCommand::~TBatchDropCommand() {
  if (!fInBatch)
    for (TDocumentFuture* member : fMembers) delete member;
}

void TBatchDropCommand::IBatchDropCommand(TBatchPCRDocument* batch, const std::vector<HFSFlavor>& items) {
  ICommand(0, batch, true, true);
  fBatch = batch;
  TBatchPCRDocument::CMemberChanges changes(*batch);
  OfferDroppedFiles(items, DroppedSequenceFileKinds(), fRefusals, [this](const FSSpec& spec, OSType) {
    AddDroppedFile(spec);
  });
}

void TBatchDropCommand::AddDroppedFile(const FSSpec& spec) {
  // The member will read its file only when it is searched or shown: a
  // file it may not read is refused now, in the import's words.
  if (const OSErr err = FSpCheckReadable(&spec)) {
    const int32_t message = err == permErr  ? kUnreadableFileMessage
                            : err == fnfErr ? kDropFileNotThereMessage
                                            : kDropFileNotLookedUpMessage;
    fRefusals.Refused(spec.path, err, message);
    return;
  }
  AliasHandle alias = nullptr;
  FailOSErr(NewAlias(nullptr, &spec, &alias));
  auto* member = new TDocumentFuture;
  fMembers.push_back(member);
  member->IDocumentFuture(alias, fBatch);
}

void TBatchDropCommand::UndoIt() {
  fBatch->RemoveMembers(fMembers);
  fInBatch = false;
}

void TBatchDropCommand::RedoIt() {
  TBatchPCRDocument::CMemberChanges changes(*fBatch);
  for (TDocumentFuture* member : fMembers) fBatch->AddMember(member);
  fInBatch = true;
}

void TBatchDropCommand::Commit() {
  if (!fInBatch) {
    for (TDocumentFuture* member : fMembers) delete member;
    fInBatch = true;
  }
  fMembers.clear();
}
