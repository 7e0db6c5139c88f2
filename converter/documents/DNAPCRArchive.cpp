// The DNA PCR document's exchange with archive records: reading a stored
// document record into the document (from the archive or from an export
// file), and writing the document into a record of the archive or of a new
// export file.
//
// The object database has one current database for the whole program:
// every operation here makes the database it works on current first and
// the archive's current again afterwards (ArchiveDatabaseScope).
#include "converter/archive/ArchiveDocument.h"
#include "converter/archive/DocRecords.h"
#include "converter/archive/ExportDocument.h"
#include "converter/archive/ResultRecords.h"
#include "converter/archive/StoredFields.h"
#include "converter/documents/ArchiveNamesDialog.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentAlerts.h"
#include "converter/documents/DocumentFiles.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/ProgramResources.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/search/PrimerPair.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/base/TFile.h"
#include "platform/classlib/ViewServer.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace {

constexpr size_t kExportNameLimit = 20;
constexpr size_t kBatchNameLimit = 25;
// What an export's name adds to the sequence's name.
constexpr std::string_view kExportSuffix = " Primers";

// Makes a database document's database current for its lifetime, then the
// archive's (when there is an archive document).
class ArchiveDatabaseScope {
 public:
  explicit ArchiveDatabaseScope(TOVDatabaseParent* document) {
    if (document) document->MakeDatabaseCurrent();
  }
  ~ArchiveDatabaseScope() {
    if (gDatabaseDocument) gDatabaseDocument->MakeDatabaseCurrent();
  }
  ArchiveDatabaseScope(const ArchiveDatabaseScope&) = delete;
  ArchiveDatabaseScope& operator=(const ArchiveDatabaseScope&) = delete;
};

std::string Text(ConstStr255Param s) { return PStrToString(s); }

// A design-document record: class 21 or one of its subclasses.
CPCRDocData* AsDesignRecord(CNeoPersist* record) { return dynamic_cast<CPCRDocData*>(record); }

// The words of a save and of an export refused for what keeps the design
// from being stored: items of kSaveFailureWordsID and kExportFailureWordsID.
struct UnstorableWords {
  TDNAPCRDocument::EUnstorable why;
  int16_t save;
  int16_t exported;
};
using Why = TDNAPCRDocument::EUnstorable;
constexpr UnstorableWords kUnstorableWords[] = {
    {Why::kNoSequenceName, kSaveNoSequenceNameWords, kExportNoSequenceNameWords},
    {Why::kNoBases, kSaveNoSequenceWords, kExportNoSequenceWords},
    {Why::kClockBefore1991, kSaveClockWords, kExportClockWords},
    {Why::kKindSettings, kSaveKindSettingsWords, kExportKindSettingsWords},
};

const UnstorableWords* WordsFor(Why why) {
  for (const UnstorableWords& words : kUnstorableWords)
    if (words.why == why) return &words;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// A stored design that cannot be read.

void RaiseStoredDesignFailure(OSErr error, const COVDocData& record, int16_t item,
                              std::initializer_list<std::string_view> params) {
  Str255 name, words;
  record.GetDocumentName(name);
  EnsureProgramResource(FourCharCode("STR#"), kDesignNotOpenedWordsID);
  GetIndString(words, kDesignNotOpenedWordsID, item);
  throw CStoredDesignFailure(error, Text(name), WithParams(Text(words), params));
}

void ShowStoredDesignFailure(const CStoredDesignFailure& failure) {
  Str255 name, why;
  PStrFromBytes(name, failure.GetDesign());
  PStrFromBytes(why, failure.GetWhy());
  ShowAlert(kDesignNotOpenedAlert, name, why);
}

// ---------------------------------------------------------------------------
// Attaching and releasing the stored record.

void TDNAPCRDocument::AttachRecord(CPCRDocData* record, bool takeReference) {
  if (record == fStoredRecord) {
    if (!takeReference) record->decRefCnt();  // the reference it came with is one too many
    return;
  }
  ReleaseStoredRecord();
  if (takeReference) record->incRefCnt();
  fStoredRecord = record;
  record->SetOpenDocument(this);
}

void TDNAPCRDocument::ReleaseStoredRecord() {
  CPCRDocData* record = fStoredRecord;
  fStoredRecord = nullptr;
  if (!record) return;
  if (record->GetOpenDocument() == this) record->SetOpenDocument(nullptr);
  // What the design read from the record, or wrote into it, goes with it:
  // the record stays in the archive's cache as the archive's list holds
  // it, without the blocks of a design no longer open.
  record->DropBlocks();
  record->decRefCnt();
}

int32_t TDNAPCRDocument::GetArchiveRecordID() const { return fStoredRecord ? int32_t(fStoredRecord->fID) : 0; }

void TDNAPCRDocument::GetRecordName(StringPtr name) const {
  if (fStoredRecord)
    fStoredRecord->GetUserName(name);
  else
    PStrCopy(name, gUserName);
}

// ---------------------------------------------------------------------------
// Reading.

void TDNAPCRDocument::DiscardPartialRead(const CPCRParamRecord& params, ConstStr255Param title) {
  ResetDocument();
  SetParams(params);
  SetTitle(title);
}

void TDNAPCRDocument::ImportFromExportDocument(TExportDocument* exportDocument) {
  if (!exportDocument) return;
  CPCRParamRecord params;
  params.CopyFrom(*GetParamRecord());
  Str255 title;
  GetTitle(title);
  {
    // On a failure nothing half-read stays behind, and the export document
    // goes: the caller must not close it again.
    CUndoOnFailure undo([&] {
      DiscardPartialRead(params, title);
      exportDocument->Close();
      exportDocument->Free();
    });
    ArchiveDatabaseScope scope(exportDocument);
    CPCRDocData* record = AsDesignRecord(exportDocument->GetSelectedDocument());
    if (!record) RaiseFailure(kNotArchiveErr);
    ReadFromRecord(record);
    CheckPrimersAgainstSequence(record);
    TFile* file = exportDocument->GetFile();
    if (file) SetTitle(file->GetFileSpec().name);
  }
  PostZeroChangeCount();
}

void TDNAPCRDocument::ReadFromRecord(CPCRDocData* record) {
  FailNIL(record);
  FailNIL(fResults);
  Str255 text;
  record->GetDocumentName(text);
  SetTitle(text);
  record->GetDNAFileName(text);
  fResults->SetFileName(text);
  const int32_t length = record->GetLength();
  fResults->SetStatus(record->GetDocStatus());
  if (length > 0) {
    record->CheckSequence(length);
    std::unique_ptr<uint8_t[]> bases(new uint8_t[size_t(length)]);
    record->GetSequence(bases.get(), length);
    fResults->SetSequenceCodes(bases.get(), length);
  } else {
    fResults->SetSequenceCodes(nullptr, 0);
  }
  SetParams(record->GetSearchParams());
  const int32_t pairs = record->GetNumPrimerPairs();
  record->LoadPairs(*fResults);
  if (pairs > 0) fResults->SelectPair(record->GetSelectedPrimerPair());
  fResults->RebuildRows();
  record->LoadFeatures(*fResults);
}

void TDNAPCRDocument::CheckPrimersAgainstSequence(CPCRDocData* record) {
  FailNIL(record);
  const int32_t count = record->GetNumPrimerPairs();
  const int32_t length = record->GetLength();
  for (int32_t i = 1; i <= count && i <= fResults->GetPairCount(); ++i) {
    const CPrimerPair* pair = fResults->GetPair(i);
    if (!pair) continue;
    const bool forwardOutside =
        pair->GetForwardPrimer() && (pair->GetForwardStart() > length || pair->GetForwardStop() > length);
    const bool reverseOutside =
        pair->GetReversePrimer() && (pair->GetReverseStart() > length || pair->GetReverseStop() > length);
    if (forwardOutside || reverseOutside)
      RaiseStoredDesignFailure(kNotArchiveErr, *record, kPairBeyondSequenceWords,
                               {GroupedDigits(i), GroupedDigits(length)});
  }
}

void TDNAPCRDocument::LoadFromCurrentArchiveRecord(int32_t) {
  if (!gDatabaseDocument) return;
  gDatabaseDocument->MakeDatabaseCurrent();
  CPCRDocData* record = AsDesignRecord(gDatabaseDocument->GetSelectedDocument());
  if (!record) return;
  OpenRecord(record);
}

void TDNAPCRDocument::OpenFromRecord(CNeoPersist* record) {
  if (!gDatabaseDocument) return;
  gDatabaseDocument->MakeDatabaseCurrent();
  CPCRDocData* designRecord = AsDesignRecord(record);
  if (!designRecord) return;
  OpenRecord(designRecord);
}

void TDNAPCRDocument::OpenRecord(CPCRDocData* record) {
  CPCRParamRecord params;
  params.CopyFrom(*GetParamRecord());
  Str255 title;
  GetTitle(title);
  AttachRecord(record, true);
  CUndoOnFailure discard([&] { DiscardPartialRead(params, title); });
  ReadFromRecord(record);
  CheckPrimersAgainstSequence(record);
  // The design holds its own copy of every block it read: the record's go,
  // so that an open design counts its stored blocks once in the cache (an
  // export of it, which counts the blocks of its new record, has room).
  record->DropBlocks();
  fResults->SetLocked(true);
  PostZeroChangeCount();
}

// ---------------------------------------------------------------------------
// Writing.

CPCRDocData* TDNAPCRDocument::DoMakeDocRecord() {
  CRecordRef<CPCRDocData> record(new CPCRDocData);
  record->IPCRDocData();
  return record.HandOn();
}

CResultsData* TDNAPCRDocument::DoMakeResultsRecord() {
  CRecordRef<CResultsData> record(new CResultsData);
  record->IResultsData();
  return record.HandOn();
}

void TDNAPCRDocument::GetExportName(StringPtr name) const {
  Str255 sequenceName = {0};
  GetSequenceName(sequenceName);
  std::string text = Text(sequenceName).substr(0, kExportNameLimit);
  text += " Primers";
  PStrFromBytes(name, text);
}

CPCRDocData* TDNAPCRDocument::GetRecordFor(int32_t purpose) {
  if (purpose == kRecordForSave && fStoredRecord) return fStoredRecord;
  CPCRDocData* record = DoMakeDocRecord();
  if (purpose == kRecordForNew || purpose == kRecordForSave || purpose == kRecordForSaveAs ||
      purpose == kRecordForBatch) {
    // The new record carries the reference its making gave.
    AttachRecord(record, false);
  }
  return record;
}

void TDNAPCRDocument::WriteRecord(CPCRDocData* record) {
  FailNIL(record);
  FailNIL(fResults);
  record->StampModificationDate();
  Str255 text;
  fResults->GetFileName(text);
  // A stored string holds 254 characters: the design's names are kept to
  // that (NameSequence); a longer one reaching here is cut, never refused
  // by the stream.
  if (text[0] > kLongestStoredString) text[0] = uint8_t(kLongestStoredString);
  record->SetDNAFileName(text);
  record->SetLength(fResults->GetLength());
  record->SetDocStatus(int16_t(fResults->GetStatus()));
  record->SetSequence(fResults->GetCodes(), fResults->GetLength());
  int32_t targetStart = -1, targetStop = -1;
  fResults->GetTargetRange(targetStart, targetStop, 1);
  record->SetTarget(targetStart, targetStop);
  record->StoreFeatures(*fResults);
  record->SetSearchParams(*GetParamRecord());
  // Every found pair is stored with its optimal flag: the results show all
  // pairs while they are written, without announcing it.
  const bool showedOptimal = fResults->IsShowingOptimalPairs();
  SetIgnoredChange(kPairListsChange);
  CScopeExit restore([this, showedOptimal] {
    SetShowOptimalPairs(showedOptimal);
    ClearIgnoredChange();
  });
  SetShowOptimalPairs(false);
  record->StorePairs(*fResults);
  WriteKindExtras(record);
}

namespace {

// Walks the names of the archive's stored designs until `stop` answers true
// for one; answers whether it did.
bool AnyStoredName(const std::function<bool(ConstStr255Param)>& stop) {
  if (!gDatabaseDocument) return false;
  Str255 stored;
  for (int32_t row = 1;; ++row) {
    auto* record = dynamic_cast<COVDocData*>(gDatabaseDocument->GetNthDocument(row));
    if (!record) return false;
    record->GetDocumentName(stored);
    if (stop(stored)) return true;
  }
}

// Names ordered as a person's save compares them: case ignored, diacritics
// not.
struct CStoredNameOrder {
  bool operator()(const std::string& a, const std::string& b) const {
    Str255 x, y;
    PStrFromBytes(x, a);
    PStrFromBytes(y, b);
    return RelString(x, y, false, true) < 0;
  }
};

// The name of a new batch member's record: the export name and " Batch",
// cut to the batch's 25 characters; when a stored design has that name
// already, its end is replaced by " #2", " #3", ... (the lowest number that
// gives a name of no stored design), so that the members of a file whose
// entries share a name, or of a file run twice, can be told apart. One walk
// over the archive, then each name tried in log time.
std::string FreeBatchName(ConstStr255Param exportName) {
  const std::string name = (Text(exportName) + " Batch").substr(0, kBatchNameLimit);
  std::set<std::string, CStoredNameOrder> taken;
  AnyStoredName([&taken](ConstStr255Param stored) {
    taken.insert(Text(stored));
    return false;
  });
  if (!taken.contains(name)) return name;
  for (int32_t number = 2;; ++number) {
    const std::string end = " #" + std::to_string(number);
    std::string numbered = name.substr(0, kBatchNameLimit - end.size()) + end;
    if (!taken.contains(numbered)) return numbered;
  }
}

}  // namespace

bool TDNAPCRDocument::NameIsTaken(ConstStr255Param name) const {
  return AnyStoredName([name](ConstStr255Param stored) { return EqualString(stored, name, false, true); });
}

TDNAPCRDocument::EUnstorable TDNAPCRDocument::WhyUnstorable() const {
  FailNIL(fResults);
  if (fResults->GetLength() <= 0) return EUnstorable::kNoBases;
  Str255 sequenceName;
  fResults->GetFileName(sequenceName);
  if (sequenceName[0] == 0) return EUnstorable::kNoSequenceName;
  // The record takes its dates from the clock, and the archive's check of
  // every record it opens refuses one of 1990 or before: such a date is
  // never stored, nor another in its place.
  uint32_t now = 0;
  GetDateTime(&now);
  if (!IsYearAfter1990(now)) return EUnstorable::kClockBefore1991;
  return EUnstorable::kNone;
}

bool TDNAPCRDocument::SaveToArchive(int32_t command) {
  if (!gDatabaseDocument) return false;
  // What the archive's check would refuse is said before anything is
  // asked or written.
  if (const UnstorableWords* words = WordsFor(WhyUnstorable()))
    RaiseFailure(paramErr, (int32_t(kSaveFailureWordsID) << 16) | words->save);
  // An archive still owed the rollback of an earlier failed change (one
  // that could not be opened again then) is put back now, before the names
  // are checked against it.
  gDatabaseDocument->RevertIfOwed();
  gDatabaseDocument->MakeDatabaseCurrent();
  Str255 name, user;
  GetExportName(name);
  GetRecordName(user);
  bool ok = false;
  bool isNew = false;
  int32_t purpose = command;
  if (command == kRecordForBatch) {
    ok = true;
    isNew = fStoredRecord == nullptr;
    if (isNew) PStrFromBytes(name, FreeBatchName(name));
    purpose = kRecordForSave;
  } else if (command == kRecordForSave && fStoredRecord) {
    ok = true;
  } else {
    ok = AskArchiveNames(name, user);
    if (ok && NameIsTaken(name)) {
      ShowAlert(kDuplicateNameAlert);
      ok = false;
    }
    isNew = true;
  }
  if (!ok) return false;

  // A save that fails on the way leaves nothing of itself behind, in the
  // archive's file or in memory, for a later save to store: the archive is
  // put back as its file holds it and the document holds the record it
  // held before. The failure then says why, and that the design is open.
  gDatabaseDocument->ChangeAndCommit(
      kSaveFailureWordsID,
      [&] {
        CPCRDocData* record = GetRecordFor(purpose);
        record->SetIsNew(isNew);
        if (isNew) {
          record->SetDocumentName(name);
          record->SetUserName(user);
          Changed(kSelectedPairChange, this);
        }
        WriteRecord(record);
        if (isNew) {
          gDatabaseDocument->AddRecord(record);
          record->setDirty(kNeoChanged);
        } else {
          // A re-saved record: its index entries follow its new values.
          gDatabaseDocument->UpdateRecord(record);
        }
        // The archive took a reference of its own when the record was
        // added; the one the record was made with is the document's
        // (fStoredRecord).
        gDatabaseDocument->CommitRecords();
      },
      this);
  // Committed: the design is saved, whatever showing the archive's new list
  // meets. The blocks the save wrote are in the file now and the design
  // holds its own copy: the record lets them go.
  if (fStoredRecord) fStoredRecord->DropBlocks();
  SetChangeCount(0);
  gDatabaseDocument->ListChanged();
  return true;
}

COVDocData* TDNAPCRDocument::GetHeldRecord() const { return fStoredRecord; }

void TDNAPCRDocument::HoldRecordAgain(COVDocData* record, bool named) {
  CPCRDocData* design = AsDesignRecord(record);
  if (!design) {
    record->decRefCnt();
    return;
  }
  AttachRecord(design, false);
  if (!named) design->SetOpenDocument(nullptr);
}

bool TDNAPCRDocument::AskArchiveNames(StringPtr documentName, StringPtr userName) {
  // The names dialog: the names are shown cut to 28 and 18 characters; OK
  // with an empty name shows alert 1012 and asks again.
  if (documentName[0] > 28) documentName[0] = 28;
  if (userName[0] > 18) userName[0] = 18;
  for (;;) {
    if (!PoseNamesDialog(documentName, userName)) return false;
    if (documentName[0] > 0 && userName[0] > 0) return true;
    ShowAlert(kEmptyNameAlert);
  }
}

std::string TDNAPCRDocument::ExportedName(size_t* sequenceNameLength) const {
  Str255 sequenceName = {0};
  GetSequenceName(sequenceName);
  const std::string whole = Text(sequenceName);
  if (sequenceNameLength) *sequenceNameLength = whole.size();
  return FitNameBeforeSuffix(whole, kExportSuffix, DatabaseFileExtension(kExportFileType)) + std::string(kExportSuffix);
}

void TDNAPCRDocument::DoExport() {
  // The file's name and the stored design's: the sequence's name, cut
  // where a name that long would not fit the file system's 255 bytes or a
  // stored string, then " Primers" (kept whole).
  PStrFromBytes(gExportFileName, ExportedName(nullptr));
  // The new file is written beside the file of its name and replaces it
  // when the export document closes. A failure of making it names the file.
  auto* exportDocument = dynamic_cast<TOVDatabaseParent*>(MakeDocumentForCommand(kNewExportCommand, nullptr));
  FailNIL(exportDocument);
  // Freed on every path; closed here, or abandoned (the new file deleted,
  // nothing committed) when writing fails.
  CObjectOwner<TOVDatabaseParent> owner(exportDocument);
  CUndoOnFailure abandon([exportDocument] { exportDocument->Abandon(); });
  const FSSpec place = exportDocument->GetFilePlace();
  fExportedTo = FSSpec{};
  try {
    // What the record's check would refuse is said, nothing of the design
    // written.
    if (const UnstorableWords* words = WordsFor(WhyUnstorable()))
      RaiseFailure(paramErr, (int32_t(kExportFailureWordsID) << 16) | words->exported);
    ArchiveDatabaseScope scope(exportDocument);
    {
      CRecordRef<CPCRDocData> record(GetRecordFor(kRecordForExport));
      record->SetDocumentName(gExportFileName);
      Str255 user;
      GetRecordName(user);
      record->SetUserName(user);
      WriteRecord(record.Get());
      exportDocument->AddRecord(record.Get());
      record->setDirty(kNeoChanged);
    }
    exportDocument->CommitChanges();
    exportDocument->Close();
    fExportedTo = place;
  } catch (const Failure& failure) {
    // Once the new file stands in its place the export is done: what failed
    // after it (the preference flag) is said as it is.
    if (exportDocument->IsFileInPlace()) throw;
    throw CDatabaseFileFailure(failure, place);
  }
}

namespace {

std::string ExportWords(FileNotWrittenItem item) {
  Str255 words;
  GetIndString(words, kExportFailureWordsID, item);
  return PStrToString(words);
}

}  // namespace

void TDNAPCRDocument::ExportFromMenu() {
  const uint32_t sizeLimitRefusals = FileSizeLimitRefusals();
  try {
    DoExport();
    // A name cut to fit is said, with the file it gave.
    size_t whole = 0;
    const std::string name = ExportedName(&whole);
    const size_t kept = name.size() - kExportSuffix.size();
    if (kept < whole && !fExportedTo.path.empty())
      ShowAlert(kExportNameCutAlert,
                {UTF8ToMacRoman(fExportedTo.path), GroupedDigits(int64_t(whole)), GroupedDigits(int64_t(kept))});
  } catch (const CDatabaseFileFailure& failure) {
    // Said here, with the file: nothing of a failed export reaches its
    // place, so a file standing there is the earlier export, as it was.
    const FSSpec& place = failure.GetFile();
    // A design refused before it was written carries its own words.
    std::string why = failure.GetMessage() >> 16 == kExportFailureWordsID
                          ? ExportWords(FileNotWrittenItem(failure.GetMessage() & 0xFFFF))
                          : FileNotWrittenWords(place, failure.GetError(), FileSizeLimitRefusals() != sizeLimitRefusals);
    if (FSpCheckRegularFile(&place) == noErr) why += " " + ExportWords(kEarlierKeptWords);
    // The file's whole path: a long one is never cut.
    ShowAlert(kExportFailedAlert, {UTF8ToMacRoman(place.path), std::to_string(failure.GetError()), why});
  }
}

MArchiveNamesDialog* FindArchiveNamesDialog(TView* root) {
  if (!root) return nullptr;
  if (auto* names = dynamic_cast<MArchiveNamesDialog*>(root)) return names;
  for (int32_t i = 0; i < root->CountSubViews(); ++i)
    if (MArchiveNamesDialog* names = FindArchiveNamesDialog(root->SubViewAt(i))) return names;
  return nullptr;
}

bool TDNAPCRDocument::PoseNamesDialog(StringPtr documentName, StringPtr userName) {
  // The dialog's window goes when the run ends, answered or not.
  TView* root = DoCreateViews(nullptr, nullptr, kArchiveNamesView);
  FailNIL(root);
  CObjectOwner<TView> window(root);
  MArchiveNamesDialog* names = FindArchiveNamesDialog(root);
  FailNIL(names);
  names->SetNames(documentName, userName);
  if (names->PoseNames() != kOKItem) return false;
  names->GetNames(documentName, userName);
  return true;
}
