#include "converter/documents/AlleleSpecificPCRDocument.h"

#include "converter/archive/AssayDocRecords.h"
#include "converter/archive/ResultRecords.h"
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/DocumentAlerts.h"
#include "converter/documents/DocumentFiles.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/documents/PrimerRequests.h"
#include "converter/documents/RequestProtocol.h"
#include "converter/import/ImportNames.h"
#include "converter/model/params/PenaltyParams.h"
#include "converter/model/results/ASPResults.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/search/PrimerPairRecord.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TAppleEvent.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/Streams.h"
#include "platform/classlib/base/TFile.h"
#include "platform/toolbox/Aliases.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Seams.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

int16_t gAlleleSpecificUntitledCount = 1;
// A test starts from the numbering of a fresh program.
const SeamReset kUntitledCountSeam(kDocumentSeams, [] { gAlleleSpecificUntitledCount = 1; });

namespace {

constexpr char kExcludedConsensusName[] = "Excluded Consensus";
constexpr size_t kExportNameLimit = 24;
// Letters of the IUPAC codes 0 .. 15.
constexpr char kAlignedLetters[] = "-ACMGRSVTWYHKDBN";

// Frees a class-library object when the scope ends unless released.
struct FreeObject {
  void operator()(TObject* object) const { object->Free(); }
};
template <class T>
using Owned = std::unique_ptr<T, FreeObject>;

}  // namespace

TAlleleSpecificPCRDocument::TAlleleSpecificPCRDocument() = default;

TAlleleSpecificPCRDocument::~TAlleleSpecificPCRDocument() {
  delete fExcludedConsensus;
  fExcludedConsensus = nullptr;
  if (fAlignment) {
    fAlignment->FreeAll();
    fAlignment->Free();
    fAlignment = nullptr;
  }
}

void TAlleleSpecificPCRDocument::IAlleleSpecificPCRDocument() {
  IDNAPCRDocument();
  Owned<TAlignmentSortedList> list(new TAlignmentSortedList);
  list->IAlignmentSortedList();
  auto consensus = std::make_unique<CDNAObj>();
  consensus->IDNAObj();
  Str255 name;
  PStrFromBytes(name, kExcludedConsensusName);
  consensus->SetFileName(name);
  fAlignment = list.release();
  fExcludedConsensus = consensus.release();
  SetSingleLineLayout();
  fDocumentType = kDocumentType;
}

CASPCRResults* TAlleleSpecificPCRDocument::ASPResults() const { return static_cast<CASPCRResults*>(fResults); }

// ---------------------------------------------------------------------------
// The alignment.

void TAlleleSpecificPCRDocument::AddAlignedSequence(TAlignedDNAObject* sequence) {
  FailNIL(sequence);
  std::unique_ptr<TAlignedDNAObject> owned(sequence);
  FailNIL(fAlignment);
  if (GetAlignedSequenceCount() >= kMaxAlignedSequences) RaiseFailure(kBadAlignmentErr);
  fAlignment->Insert(owned.release());
}

int32_t TAlleleSpecificPCRDocument::GetAlignedSequenceCount() const {
  return fAlignment ? int32_t(fAlignment->GetSize()) : 0;
}

TAlignedDNAObject* TAlleleSpecificPCRDocument::GetAlignedSequence(int16_t n) const {
  if (n < 1 || n > GetAlignedSequenceCount()) return nullptr;
  return fAlignment->SequenceAt(n);
}

char TAlleleSpecificPCRDocument::GetAlignedBase(int16_t n, int32_t column) const {
  const TAlignedDNAObject* sequence = GetAlignedSequence(n);
  const uint8_t code = sequence ? sequence->CodeAt(column) : 0;
  return code < 16 ? kAlignedLetters[code] : '-';
}

void TAlleleSpecificPCRDocument::GetAlignedSequenceName(int16_t n, StringPtr name) const {
  name[0] = 0;
  if (const TAlignedDNAObject* sequence = GetAlignedSequence(n)) sequence->GetName(name);
}

bool TAlleleSpecificPCRDocument::IsAlignedSequenceIncluded(int16_t n) const {
  const TAlignedDNAObject* sequence = GetAlignedSequence(n);
  return sequence && sequence->IsIncluded();
}

void TAlleleSpecificPCRDocument::SetAlignmentName(ConstStr255Param name) { PStrCopy(fAlignmentName, name); }

void TAlleleSpecificPCRDocument::GetAlignmentName(StringPtr name) const { PStrCopy(name, fAlignmentName); }

int32_t TAlleleSpecificPCRDocument::GetDifferenceCount() const {
  return fResults ? ASPResults()->GetDifferenceCount() : 0;
}

CDNAObj* TAlleleSpecificPCRDocument::GetConsensus() const { return fResults; }

void TAlleleSpecificPCRDocument::ClearAlignment() {
  if (fAlignment) fAlignment->FreeAll();
  fAlignmentLength = 0;
  fIncludedCount = 0;
  fExcludedCount = 0;
}

// ---------------------------------------------------------------------------
// Consensus sequences and differences.

void TAlleleSpecificPCRDocument::BuildConsensus(bool included, CDNAObj& out) const {
  // Sequence by sequence: the codes are OR-ed column by column, and a gap
  // (or the end of a shorter sequence) marks the column a gap for good.
  const int32_t length = fAlignmentLength;
  std::vector<uint8_t> codes(size_t(length) + 1, 0);
  std::vector<uint8_t> gap(size_t(length) + 1, 1);
  bool any = false;
  for (int32_t i = 1; fAlignment && i <= int32_t(fAlignment->GetSize()); ++i) {
    const TAlignedDNAObject* sequence = fAlignment->SequenceAt(i);
    if (sequence->IsIncluded() != included) continue;
    if (!any) std::fill(gap.begin(), gap.end(), 0);
    any = true;
    const int32_t n = std::min(length, sequence->GetLength());
    const uint8_t* bases = sequence->GetSequence().GetCodes();
    for (int32_t x = 0; x < n; ++x) {
      if (bases[x] == 0)
        gap[size_t(x)] = 1;
      else
        codes[size_t(x)] |= bases[x];
    }
    for (int32_t x = n; x < length; ++x) gap[size_t(x)] = 1;
  }
  for (int32_t x = 0; x < length; ++x)
    if (gap[size_t(x)]) codes[size_t(x)] = 0;
  out.SetSequenceCodes(codes.data(), length);
  out.SetInsertionPoint(0);
}

void TAlleleSpecificPCRDocument::ComputeConsensus() {
  FailNIL(fResults);
  BuildConsensus(true, *fResults);
  NameSequence(*fResults, fAlignmentName);
}

void TAlleleSpecificPCRDocument::ComputeExcludedConsensus() {
  FailNIL(fExcludedConsensus);
  BuildConsensus(false, *fExcludedConsensus);
  Str255 name;
  PStrFromBytes(name, kExcludedConsensusName);
  fExcludedConsensus->SetFileName(name);
}

void TAlleleSpecificPCRDocument::ComputeAlleleDifferences() {
  const bool both = fIncludedCount >= 1 && fExcludedCount >= 1;
  ASPResults()->ComputeAlleleDifferences(both ? fExcludedConsensus : nullptr);
}

// ---------------------------------------------------------------------------
// Including, excluding and sorting.

void TAlleleSpecificPCRDocument::SetSequenceIncluded(int16_t n, bool include) {
  TAlignedDNAObject* sequence = GetAlignedSequence(n);
  if (!sequence) RaiseFailure(paramErr);
  FailNIL(fResults);
  // Only a change of the flag moves the counters; setting the flag it
  // already has changes nothing.
  if (sequence->IsIncluded() == include) return;
  sequence->SetIncluded(include);
  fIncludedCount += include ? 1 : -1;
  fExcludedCount += include ? -1 : 1;
  CASPCRResults& results = *ASPResults();
  results.SetHasAlleles(fExcludedCount > 0);
  ComputeConsensus();
  ComputeExcludedConsensus();
  ComputeAlleleDifferences();
  results.BuildGapMaps();
  InvalidateResults();
  Changed(kAlignmentDisplayChange, this);
  Changed(kInclusionChange, this);
  results.SetStatus(CStatus::eShouldCalculate);
}

void TAlleleSpecificPCRDocument::SortByColumn(int32_t column) {
  if (column > fAlignmentLength || !fAlignment) return;
  fSortColumn = column;
  fAlignment->SortByColumn(column);
  Changed(kAlignmentDisplayChange, this);
  Changed(kAlignmentChange, this);
}

// ---------------------------------------------------------------------------
// Importing an alignment file.

void TAlleleSpecificPCRDocument::ChooseAlignmentFile() {
  AliasHandle alias = PoseAlignmentFileDialog();
  if (!alias) return;
  CHandleOwner aliasOwner(alias);
  try {
    ImportAlignmentFile(alias);
  } catch (const CAlignmentRefusal& refusal) {
    // Said with the file's name and why; the design stays as it was.
    FSSpec spec;
    bool wasChanged = false;
    Str255 file = {0}, why;
    if (ResolveAlias(nullptr, alias, &spec, &wasChanged) == noErr) PStrCopy(file, ImportedFileName(spec).Get());
    PStrFromBytes(why, refusal.GetWhy());
    ShowAlert(kAlignmentRefusedAlert, file, why);
  }
}

// The application's open dialog of the alignment file command (text and
// layout files, the alignment filter): an alias of the first chosen file,
// or none when the user cancelled.
AliasHandle TAlleleSpecificPCRDocument::PoseAlignmentFileDialog() {
  const std::vector<FSSpec> chosen = ChooseFilesForCommand(kAlignmentFileCommand);
  if (chosen.empty()) return nullptr;
  AliasHandle alias = nullptr;
  FailOSErr(NewAlias(nullptr, &chosen.front(), &alias));
  return alias;
}

CLostNames TAlleleSpecificPCRDocument::ReadAlignmentFile(AliasHandle alias) {
  FSSpec spec;
  bool wasChanged = false;
  FailOSErr(ResolveAlias(nullptr, alias, &spec, &wasChanged));
  const auto makeFile = [&spec] {
    auto* file = new TFile(kTextFileType, kMainCreator);
    file->Specify(spec);
    return file;
  };
  Owned<TPreflightTempAlignmentDocument> preflight(new TPreflightTempAlignmentDocument);
  preflight->ITempAlignmentDocument(makeFile(), nullptr);
  const int16_t format = preflight->DecideFormat();
  preflight.reset();
  // Refused with the code a caller reads and words that say what the
  // readers look for.
  if (format == kAlignmentUnknown) RaiseAlignmentRefusal(kNoAlignmentFormWords, {std::to_string(kBadAlignmentErr)});

  Owned<TTempAlignmentDocument> reader;
  if (format == kAlignmentStrandscope)
    reader.reset(new TStrandscopeTempAlignmentDocument);
  else if (format == kAlignmentPhylip)
    reader.reset(new TPhylipTempAlignmentDocument);
  else
    reader.reset(new TTempAlignmentDocument);
  reader->ITempAlignmentDocument(makeFile(), this);
  reader->ReadAlignmentFile();
  Str255 title;
  reader->GetTitle(title);
  SetAlignmentName(title);
  return reader->GetNamesLost();
}

void TAlleleSpecificPCRDocument::ImportAlignmentFile(AliasHandle alias) {
  FailNIL(alias);
  FailNIL(fAlignment);
  FailNIL(fResults);
  Handle copy = alias;
  FailOSErr(HandToHand(&copy));
  if (AliasHandle previous = GetSequenceFileAlias()) DisposeHandle(previous);
  SetSequenceFileAlias(copy);

  // A failed import leaves the document as it was: the sequences a reader
  // had already handed over go again, and the name with them.
  std::vector<TObject*> before;
  for (int32_t i = 1; i <= GetAlignedSequenceCount(); ++i) before.push_back(fAlignment->At(i));
  Str255 name;
  PStrCopy(name, fAlignmentName);
  CLostNames lost;
  {
    CUndoOnFailure restore([&] {
      for (int32_t i = GetAlignedSequenceCount(); i >= 1; --i) {
        TObject* item = fAlignment->At(i);
        if (std::find(before.begin(), before.end(), item) != before.end()) continue;
        fAlignment->Delete(item);
        item->Free();
      }
      PStrCopy(fAlignmentName, name);
    });
    lost = ReadAlignmentFile(alias);
    if (GetAlignedSequenceCount() > 0 &&
        fAlignment->SequenceAt(1)->GetLength() > CASPCRResults::kMaxAlignedLength)
      RaiseAlignmentRefusal(kTooManyColumnsWords, {GroupedDigits(fAlignment->SequenceAt(1)->GetLength())});
  }

  // Every imported sequence starts included. The counters are counted from
  // the flags, so that they stay true should an import ever reach a
  // document that already holds sequences.
  fIncludedCount = 0;
  fExcludedCount = 0;
  for (int32_t i = 1; i <= GetAlignedSequenceCount(); ++i)
    ++(fAlignment->SequenceAt(i)->IsIncluded() ? fIncludedCount : fExcludedCount);
  if (GetAlignedSequenceCount() == 0) return;
  fAlignmentLength = fAlignment->SequenceAt(1)->GetLength();
  fResults->SetLocked(true);
  ComputeConsensus();
  ComputeExcludedConsensus();
  Changed(kAlignmentChange, this);
  fResults->SetStatus(CStatus::eShouldCalculate);
  StartSearchIfReady();
  TellImportWords(kNamesChangedAlert, NamesChangedWords(lost.count, lost.first, fAlignmentName));
}

// ---------------------------------------------------------------------------
// The stored alignment.

Handle TAlleleSpecificPCRDocument::MakeAlignmentData() const {
  const int32_t count = GetAlignedSequenceCount();
  const int64_t size = int64_t(count) * (int64_t(fAlignmentLength) + 38) + 41;
  if (size > INT32_MAX) RaiseFailure(memFullErr);
  Handle data = NewHandleClear(Size(size));
  if (!data) RaiseFailure(memFullErr);
  CHandleOwner dataOwner(data);
  THandleStream stream(data);
  stream.WriteLong(count);
  stream.WriteLong(fAlignmentLength);
  Str255 name;
  PStrCopy(name, fAlignmentName);
  if (name[0] > kAlignmentNameMax) name[0] = uint8_t(kAlignmentNameMax);
  stream.WriteString(name);
  for (int32_t i = 1; i <= count; ++i) fAlignment->SequenceAt(i)->WriteTo(stream);
  return dataOwner.HandOn();
}

void TAlleleSpecificPCRDocument::ReadAlignmentData(Handle data) {
  if (!data) RaiseFailure(eofErr);
  FailNIL(fAlignment);
  THandleStream stream(data);
  const int32_t count = stream.ReadLong();
  const int32_t length = stream.ReadLong();
  // Counts come from the file: checked before anything is made from them.
  if (count < 0 || count > kMaxAlignedSequences || length < 0 || length > CASPCRResults::kMaxAlignedLength)
    RaiseFailure(kBadAlignmentErr);
  Str255 name;
  stream.ReadString(name, kAlignmentNameMax);
  ClearAlignment();
  PStrCopy(fAlignmentName, name);
  fAlignmentLength = length;
  for (int32_t i = 0; i < count; ++i) {
    auto sequence = std::make_unique<TAlignedDNAObject>();
    sequence->IAlignedDNAObject();
    sequence->ReadFrom(stream);
    ++(sequence->IsIncluded() ? fIncludedCount : fExcludedCount);
    AddAlignedSequence(sequence.release());
  }
}

void TAlleleSpecificPCRDocument::WriteKindExtras(CPCRDocData* record) {
  auto* stored = dynamic_cast<CASPDBData*>(record);
  if (!stored) RaiseFailure(paramErr);
  stored->SetAlignmentData(MakeAlignmentData());
}

void TAlleleSpecificPCRDocument::ReadFromRecord(CPCRDocData* record) {
  Inherited::ReadFromRecord(record);
  auto* stored = dynamic_cast<CASPDBData*>(record);
  ReadAlignmentData(stored ? stored->GetAlignmentData() : nullptr);
  // The stored consensus, its pairs and features lie on the alignment's
  // columns: an alignment of another length does not belong to them.
  if (fAlignmentLength != record->GetLength())
    RaiseStoredDesignFailure(kBadAlignmentErr, *record, kAlignmentNotSequenceWords,
                             {GroupedDigits(fAlignmentLength), GroupedDigits(record->GetLength())});
  CASPCRResults& results = *ASPResults();
  results.SetLocked(true);
  results.SetHasAlleles(fExcludedCount > 0);
  ComputeConsensus();
  ComputeExcludedConsensus();
  ComputeAlleleDifferences();
  results.BuildGapMaps();
}

// ---------------------------------------------------------------------------
// The base's operations.

bool TAlleleSpecificPCRDocument::MakeUntitledName(StringPtr title) {
  PStrFromBytes(title, "Allele Specific PCR #<<<>>>");
  return ReplaceCounterMarker(title, gAlleleSpecificUntitledCount);
}

void TAlleleSpecificPCRDocument::LoadParamsFrom(TOVPreferenceDocument* preferences) {
  const CPCRParamRecord* params = preferences ? preferences->GetAlleleSpecificParams() : nullptr;
  if (!params) {
    ResetParams();
    SetParams(*fParams);
    return;
  }
  SetParams(*params);
  fDiscriminationWindow = preferences->GetASPExtra();
}

void TAlleleSpecificPCRDocument::ResetParams() {
  fParams->SetAlleleSpecificDefaults();
  fDiscriminationWindow = 8;
}

void TAlleleSpecificPCRDocument::DoMakeResults() {
  auto results = std::make_unique<CASPCRResults>();
  results->IASPCRResults();
  results->SetHasAlleles(fExcludedCount > 0);
  AdoptResults(results.release());
}

void TAlleleSpecificPCRDocument::ResetDocument() {
  Inherited::ResetDocument();
  ClearAlignment();
  fAlignmentName[0] = 0;
  if (fExcludedConsensus) fExcludedConsensus->SetSequenceCodes(nullptr, 0);
  if (fResults) {
    ASPResults()->SetHasAlleles(false);
    ASPResults()->ComputeAlleleDifferences(nullptr);
  }
}

CPenaltyParams TAlleleSpecificPCRDocument::GetPenaltySet() const {
  if (gPreferenceDocument)
    if (const CPenaltyParams* set = gPreferenceDocument->GetAlleleSpecificPenalty()) return *set;
  CPenaltyParams weights;
  weights.SetAlleleSpecificDefaults();
  return weights;
}

std::vector<int16_t> TAlleleSpecificPCRDocument::GetNotebookPages() const {
  return {5000, 5104, 3007, 3005, 3008, 3009, 3006, 3004};
}

void TAlleleSpecificPCRDocument::FindPrimers() {
  if (fIncludedCount > 0) Inherited::FindPrimers();
}

AEEventID TAlleleSpecificPCRDocument::GetFindEventID() const {
  return fExcludedCount == 0 ? kFindDNAPCREvent : kFindAlleleSpecificEvent;
}

void TAlleleSpecificPCRDocument::WriteFindRequest(TAppleEvent& request) {
  if (fExcludedCount == 0) {
    Inherited::WriteFindRequest(request);
    return;
  }
  int32_t count = 0;
  const std::unique_ptr<uint8_t[]> bases = ASPResults()->CopyUngappedBases(count);
  std::vector<SequenceRequestItem> items;
  items.push_back({count, bases.get(), fResults->MakeSearchRegions(0, 0)});
  WriteSequenceLists(request, items);
}

void TAlleleSpecificPCRDocument::WriteKindRequestExtras(TAppleEvent& request) {
  if (fExcludedCount == 0) return;
  CASPCRResults& results = *ASPResults();
  const int32_t length = results.GetLength();
  if (results.GetGapMapSize() != length + 1) results.BuildGapMaps();
  if (results.GetDifferenceMaskSize() != length + 1) ComputeAlleleDifferences();
  request.WritePtr(keyGapMap, typeShortArray, results.GetUngappedToGappedMap(), Size(length + 1) * 2);
  request.WritePtr(keyDifferenceMask, typeByteArray, results.GetAlleleDifferences(), Size(length + 1));
  request.WriteLong(keyMaxResults, fDiscriminationWindow);
}

CPrimerPair* TAlleleSpecificPCRDocument::ReadPrimerPair(const AEDescList& list, int16_t index) {
  // While no sequence is excluded the search is the DNA PCR one ('FTPP'),
  // whose answer holds plain pair records: each becomes an allele-specific
  // pair that covers no difference.
  if (ListItemSize(list, index, typePairRecord) == CPrimerPairRecord::kSize) {
    uint8_t bytes[CPrimerPairRecord::kSize];
    ReadListBlock(list, index, typePairRecord, bytes, CPrimerPairRecord::kSize);
    CASPPrimerPairRecord record;
    record.CPrimerPairRecord::Read(bytes, RecordOrder::kHost);
    auto pair = std::make_unique<CASPPrimerPair>();
    pair->FromRecord(record);
    return pair.release();
  }
  return ReadSetRecord(list, index, std::make_unique<CASPPrimerPair>(), CASPPrimerPairRecord::kSize);
}

void TAlleleSpecificPCRDocument::ReceivePrimers(const AppleEvent& reply) {
  Inherited::ReceivePrimers(reply);
  Changed(kAlignmentDisplayChange, this);
}

void TAlleleSpecificPCRDocument::PairSelectionChanged() {
  Inherited::PairSelectionChanged();
  Changed(kAlignmentDisplayChange, this);
}

CPCRDocData* TAlleleSpecificPCRDocument::DoMakeDocRecord() { return static_cast<CASPDBData*>(CASPDBData::getOne()); }

CResultsData* TAlleleSpecificPCRDocument::DoMakeResultsRecord() {
  return static_cast<CASPResultsData*>(CASPResultsData::getOne());
}

OSErr TAlleleSpecificPCRDocument::SetProperty(const AEDesc& value, DescType property) {
  if (property == FourCharCode("seqf")) return errAENotModifiable;
  return Inherited::SetProperty(value, property);
}

void TAlleleSpecificPCRDocument::GetExportName(StringPtr name) const {
  Str255 sequenceName = {0};
  GetSequenceName(sequenceName);
  PStrFromBytes(name, PStrToString(sequenceName).substr(0, kExportNameLimit) + " ASP");
}
