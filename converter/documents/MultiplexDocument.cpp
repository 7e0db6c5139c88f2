/*
 * Connects a multiplex design to import, search and the archive, leaving the sequences themselves
 * in the results object. An import loads each entry that holds bases through Revert, which
 * supplies the room, and undoes the whole file if one entry is refused. A search request flattens
 * the sequences' targets into one list of amplicons. Its length is kept in the results, and the
 * replies are then sized and matched by that number, so WriteFindRequest or ReadFromRecord has to
 * set it before any set or statistics are read. Archive methods accept only a multiplex record and
 * raise a failure for another kind.
 */
#include "converter/documents/MultiplexDocument.h"

#include "converter/archive/AssayDocRecords.h"
#include "converter/archive/ResultRecords.h"
#include "converter/documents/AssayKindKit.h"
#include "converter/documents/DNAPCRCommands.h"
#include "converter/documents/DocumentAlerts.h"
#include "converter/documents/DocumentFiles.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/documents/PrimerRequests.h"
#include "converter/documents/RequestProtocol.h"
#include "converter/import/ImportDataSource.h"
#include "converter/import/ImportFiles.h"
#include "converter/import/TempDNADocument.h"
#include "converter/import/SequenceImport.h"
#include "converter/model/results/MultiplexResults.h"
#include "converter/model/results/PrimerPairsData.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/search/PrimerPairRecord.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TAppleEvent.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Aliases.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/Seams.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <vector>

// Shared by all multiplex documents of the program, since MakeUntitledName passes it on for the
// number in the title.
int16_t gMultiplexUntitledCount = 1;
// A test starts from the numbering of a fresh program.
const SeamReset kUntitledCountSeam(kDocumentSeams, [] { gMultiplexUntitledCount = 1; });

namespace {

// Narrows the general record to the multiplex kind. A null record fails the same cast as one of
// another kind, so both raise kNotArchiveErr and callers need no check of their own.
CMultiplexPCRDBData& MultiplexRecord(CPCRDocData* record) {
  auto* multiplex = dynamic_cast<CMultiplexPCRDBData*>(record);
  if (!multiplex) RaiseFailure(kNotArchiveErr);
  return *multiplex;
}

}  // namespace

// The base is initialised first, so the values set here stand over whatever it gave the same
// fields.
void TMultiplexPCRDocument::IMultiplexPCRDocument() {
  IDNAPCRDocument();
  SetDefaultSettings();
  fOpenCommand = kChooseSeveralFilesCommand;
  fAutoFind = 0;
  fPrimerDataWindowID = 9;
  fInterimResultsWindowID = 15;
  fDocumentType = kDocumentType;
}

// Shared by initialisation and ResetParams, so a new document and a reset one get the same values.
void TMultiplexPCRDocument::SetDefaultSettings() {
  fThreePrimeEndPreference = kDefaultThreePrimeEndPreference;
  fMinAmpliconSpacing = kDefaultMinAmpliconSpacing;
  fMaxTmDiffBetweenSets = kDefaultMaxTmDiffBetweenSets;
}

// The results must exist and be of the multiplex kind: a null pointer from the cast raises a
// failure here. Code that may run without results has to cast for itself, as GetSequenceAt does.
CMultiplexPCRResults& TMultiplexPCRDocument::MultiplexResults() const {
  auto* results = dynamic_cast<CMultiplexPCRResults*>(fResults);
  FailNIL(results);
  return *results;
}

// ---------------------------------------------------------------------------
// Sequences.

int16_t TMultiplexPCRDocument::GetSequenceCount() const { return int16_t(MultiplexResults().GetSequenceCount()); }

int16_t TMultiplexPCRDocument::GetCurrentSequence() const { return MultiplexResults().GetCurrentSequence(); }

void TMultiplexPCRDocument::SetCurrentSequence(int16_t index) {
  // Committed while the old sequence is still current. After the index changes, the command would
  // belong to a sequence that is no longer shown.
  if (gApplication) gApplication->CommitLastCommand(this);
  MultiplexResults().SetCurrentSequence(index);
  Changed(kResultsInvalidatedChange, this);
}

// Answers null for absent results or an index outside 0 to count - 1, so a caller can probe
// without a failure. The object stays the property of the results.
CDNAObj* TMultiplexPCRDocument::GetSequenceAt(int16_t index) const {
  const auto* results = dynamic_cast<const CMultiplexPCRResults*>(fResults);
  return results && index >= 0 && index < results->GetSequenceCount() ? &results->GetSequenceAt(index) : nullptr;
}

void TMultiplexPCRDocument::GetSequenceName(int16_t index, StringPtr name) const {
  MultiplexResults().GetSequenceFileName(index, name);
}

int16_t TMultiplexPCRDocument::GetMaxImportFiles() const { return int16_t(kMaxSequences - GetSequenceCount()); }

int16_t TMultiplexPCRDocument::GetOpenCommand() const {
  return GetSequenceCount() == 1 && fResults->GetLength() == 0 ? kChooseSeveralFilesCommand : kChooseOneFileCommand;
}

// Tells whether a drop is accepted, not whether bases are absent. With 16 sequences it is still
// true; the drop makes 17, and from then on it is false.
bool TMultiplexPCRDocument::IsSequenceEmpty() const { return GetSequenceCount() <= kMaxSequences; }

// Doubles as the way to make room during an import: TakeImportedFile has it called before each
// entry's bases go in. On an empty design the first entry fills the existing sequence, and each
// later one finds bases there and gets an appended sequence.
void TMultiplexPCRDocument::Revert() {
  if (fResults->GetLength() == 0) {
    TDNAPCRDocument::Revert();
    return;
  }
  MultiplexResults().AddSequence();
  // The change is posted as a command instead of announced at once, so it is handled after the
  // code now running, which may be the load that asked for the room.
  auto* changed = new TChangedCommand;
  changed->IChangedCommand(this, kResultsInvalidatedChange);
  PostCommand(changed);
}

void TMultiplexPCRDocument::ResetDocument() {
  // Only new results drop the sequences after the first.
  if (GetSequenceCount() > 1) DoMakeResults();
  // Runs last so that it resets the results that stay, not ones about to be replaced.
  TDNAPCRDocument::ResetDocument();
}

OSErr TMultiplexPCRDocument::ImportSequenceFile(AliasHandle alias, const std::function<void()>& taken) {
  // The entries are freed whatever happens to the sequences made of them.
  CScopeExit empty([] { EmptyFurtherEntries(); });
  // Cleared before the base starts, so an import that takes nothing leaves zeros and no figures of
  // an earlier file can be reported.
  fEntriesTaken = {};
  return TDNAPCRDocument::ImportSequenceFile(alias, taken);
}

// Works in two passes: it first collects the entries with bases and their names, then loads them
// one by one under an undo. False with whyNone set means nothing was there to load; a refused
// entry leaves by exception instead.
bool TMultiplexPCRDocument::TakeImportedFile(const CImportedSequence& imported, ConstStr255Param fileName,
                                             std::string& whyNone) {
  // The file's entries that hold bases, in its order, each with the name
  // its sequence takes: the first entry the title of the document read (its
  // name, else the file's), a further entry its own name, else the file's.
  struct CEntry {
    MTempDataSource* source;
    Str255 name;
    bool lost;  // the name lost characters (ImportNames.h)
  };
  // The sources are only borrowed. They belong to the import and its list of further entries,
  // which ImportSequenceFile empties after this method has returned.
  std::vector<CEntry> entries;
  // Counts every entry read, with or without bases, starting with the file's first. It serves only
  // to choose and fill the message when none holds bases.
  int32_t read = 1;
  if (imported.source->GetBaseCount() > 0) {
    entries.push_back({imported.source, {0}, imported.titleLost});
    PStrCopy(entries.back().name, imported.title);
  }
  // The list counts from 1 and holds the entries after the first; a null list means that the file
  // had just one.
  for (ArrayIndex i = 1; gImportFiles && i <= gImportFiles->GetSize(); ++i) {
    auto* source = dynamic_cast<MTempDataSource*>(static_cast<TObject*>(gImportFiles->At(i)));
    if (!source) continue;
    ++read;
    if (source->GetBaseCount() < 1) continue;
    entries.push_back({source, {0}, source->EntryNameLost()});
    source->GetSequenceName(entries.back().name);
    // The flag has to follow the name: once the file's name stands in for a missing one, what
    // counts is whether the file's name lost characters.
    if (entries.back().name[0] == 0) {
      PStrCopy(entries.back().name, fileName);
      entries.back().lost = imported.fileNameLost;
    }
  }
  if (entries.empty()) {
    whyNone = read > 1 ? ImportWords(kNoEntryHoldsBasesWords, {GroupedDigits(read)}) : "it did not contain a sequence";
    return false;
  }

  // The file is taken whole or not at all: a sequence refused takes the
  // ones made before it away again, and the first sequence's bases with
  // them when the design had none.
  const int32_t before = GetSequenceCount();
  const int16_t current = GetCurrentSequence();
  const bool wasEmpty = fResults->GetLength() == 0;
  Str255 firstName;
  fResults->GetFileName(firstName);
  // Runs only when a failure leaves the method. Take an empty design and a file of three entries
  // whose third is refused: before is 1, the second sequence is dropped, and the reset then clears
  // the bases the first entry had put into sequence 0. Its former name goes back after the reset.
  // A design that had bases only needs its current sequence selected again.
  CUndoOnFailure restore([&] {
    MultiplexResults().DropSequencesFrom(before);
    if (wasEmpty) {
      ResetDocument();
      fResults->SetFileName(firstName);
    } else {
      MultiplexResults().SetCurrentSequence(current);
    }
    Changed(kResultsInvalidatedChange, this);
  });
  CEntriesTaken took;
  took.held = int32_t(entries.size());
  for (size_t k = 0; k < entries.size(); ++k) {
    // A design that holds 16 still takes a file's first sequence (a drop
    // on it), and none after it.
    if (k > 0 && GetSequenceCount() >= kMaxSequences) continue;
    try {
      // Revert makes room once the entry was checked whole.
      LoadFromDataSource(*entries[k].source, entries[k].name, [this] { Revert(); });
    } catch (const Failure& failure) {
      // A lone entry's failure goes on unchanged, since nothing else of the file could have been
      // taken. With several, the wrapper adds the number of entries, the refused one's place
      // counted from 1 among those with bases, and its name.
      if (entries.size() < 2) throw;
      throw CImportRefusal(failure, ImportWords(kNoSequenceTakenWords, {GroupedDigits(took.held),
                                                                        GroupedDigits(int32_t(k) + 1),
                                                                        PStrToString(entries[k].name)}));
    }
    ++took.took;
    // The test uses the count before it is raised, so only the first damaged name is copied while
    // all of them are counted.
    if (entries[k].lost && took.namesLost++ == 0) PStrCopy(took.lostName, entries[k].name);
  }
  // Stored only after every load succeeded; a failure leaves the zeros set at the start of the
  // import.
  fEntriesTaken = took;
  return true;
}

void TMultiplexPCRDocument::TellImportLeftOut(const CImportedSequence& imported, ConstStr255Param fileName) {
  TDNAPCRDocument::TellImportLeftOut(imported, fileName);
  TellImportWords(kSequencesLeftOutAlert, SequencesLeftOutWords(fEntriesTaken.took, fEntriesTaken.held, fileName));
  // A GenBank or EMBL file gives its first record alone.
  if (const auto* read = dynamic_cast<const TTempDNADocument*>(imported.document.get()))
    TellImportWords(kSequencesLeftOutAlert, RecordsLeftOutWords(read->GetRecordCount(), fileName));
}

// The figures come from fEntriesTaken and not from the sequence passed in, because one file may
// have given several sequences with damaged names.
void TMultiplexPCRDocument::TellNamesChanged(const CImportedSequence&, ConstStr255Param fileName) {
  TellImportWords(kNamesChangedAlert,
                  NamesChangedWords(fEntriesTaken.namesLost, fEntriesTaken.lostName, fileName));
}

// With 2 of 5 taken, 3 are left out and the plural words are used; with 15 of 16 the singular
// ones. The parameters are taken, held, file name and left out, in the order the resource text
// expects them.
std::string TMultiplexPCRDocument::SequencesLeftOutWords(int32_t took, int32_t held, ConstStr255Param fileName) {
  if (took >= held) return {};
  Str255 words;
  GetIndString(words, kSequencesLeftOutWordsID, held - took == 1 ? kLastSequenceLeftOutWords : kSequencesLeftOutWords);
  return WithParams(PStrToString(words),
                    {GroupedDigits(took), GroupedDigits(held), PStrToString(fileName), GroupedDigits(held - took)});
}

// The number left out is records - 1, so a file of two records selects the singular words.
std::string TMultiplexPCRDocument::RecordsLeftOutWords(int32_t records, ConstStr255Param fileName) {
  if (records < 2) return {};
  Str255 words;
  GetIndString(words, kSequencesLeftOutWordsID, records == 2 ? kLastRecordLeftOutWords : kRecordsLeftOutWords);
  return WithParams(PStrToString(words),
                    {"1", GroupedDigits(records), PStrToString(fileName), GroupedDigits(records - 1)});
}

// ---------------------------------------------------------------------------
// Kind.

bool TMultiplexPCRDocument::MakeUntitledName(StringPtr title) {
  return MakeName(title, "Multiplex #<<<>>>", gMultiplexUntitledCount);
}

// The sequences belong to the results, so replacing these drops them all at once. ResetDocument
// and ReadFromRecord rely on that.
void TMultiplexPCRDocument::DoMakeResults() {
  AdoptResults(MakeInitialised(&CMultiplexPCRResults::IMultiplexPCRResults));
}

// Without preferences the three settings of this kind keep their present values, while
// LoadKindParams is still called, with null.
void TMultiplexPCRDocument::LoadParamsFrom(TOVPreferenceDocument* preferences) {
  LoadKindParams(*this, preferences ? preferences->GetMultiplexPCRParams() : nullptr);
  if (!preferences) return;
  fThreePrimeEndPreference = preferences->GetThreePrimeEndChoice();
  fMinAmpliconSpacing = preferences->GetMinAmpliconSpacing();
  fMaxTmDiffBetweenSets = preferences->GetMaxTmDiffBetweenSets();
}

void TMultiplexPCRDocument::ResetParams() {
  fParams->SetMultiplexDefaults();
  SetDefaultSettings();
}

CPenaltyParams TMultiplexPCRDocument::GetPenaltySet() const {
  return PreferredPenaltySet(kPrefMultiplex);
}

std::vector<int16_t> TMultiplexPCRDocument::GetNotebookPages() const {
  // No alternative parameters page (0).
  return {8002, 8004, 3007, 3005, 8008, 3009, 8006, 0};
}

void TMultiplexPCRDocument::GetExportName(StringPtr name) const { MakeExportName(*this, name, 18, " Multiplex"); }

// ---------------------------------------------------------------------------
// Requests and replies.

std::vector<const CDNAObj*> TMultiplexPCRDocument::GetSearchedSequences() const {
  // The pointers refer to objects of the results and hold only as long as those sequences are not
  // dropped or replaced.
  std::vector<const CDNAObj*> sequences;
  for (int16_t i = 0; i < GetSequenceCount(); ++i) sequences.push_back(&MultiplexResults().GetSequenceAt(i));
  return sequences;
}

AEEventID TMultiplexPCRDocument::GetFindEventID() const { return kFindMultiplexEvent; }

// The nested loops fix the numbering of the amplicons: if sequence 0 has three requests and
// sequence 1 has one, items 0 to 2 belong to the first, item 3 to the second, and the amplicon
// count becomes 4. A sequence's length and bases are repeated for each of its requests.
void TMultiplexPCRDocument::WriteFindRequest(TAppleEvent& request) {
  CMultiplexPCRResults& results = MultiplexResults();
  std::vector<SequenceRequestItem> items;
  for (int16_t i = 0; i < results.GetSequenceCount(); ++i) {
    const int32_t requests = results.GetNumRequestsOf(i);
    for (int32_t j = 0; j < requests; ++j)
      items.push_back({results.GetSequenceLength(i), results.GetSequenceBases(i),
                       results.MakeSearchRegions(i, int16_t(j))});
  }
  WriteSequenceLists(request, items);
  // The count is kept in 16 bits, so a longer list must fail before the narrowing below.
  if (items.size() > size_t(INT16_MAX)) RaiseFailure(paramErr);
  results.SetNumAmplicons(int16_t(items.size()));
}

void TMultiplexPCRDocument::WriteKindRequestExtras(TAppleEvent& request) {
  CMultiplexLimits limits;
  limits.SetCompositionChoice(fThreePrimeEndPreference);
  limits.fMinLengthDifference = fMinAmpliconSpacing;
  limits.fMaxTmSpread = fMaxTmDiffBetweenSets;
  uint8_t block[CMultiplexLimits::kSize];
  limits.Write(block);
  request.WritePtr(keyMultiplexLimits, typeMultiplexLimits, block, CMultiplexLimits::kSize);
}

// The record size follows from the count of the last request or stored record: 4 amplicons make
// 240 bytes. Changing the count between a request and its reply would misread the sets.
CPrimerPair* TMultiplexPCRDocument::ReadPrimerPair(const AEDescList& list, int16_t index) {
  const int16_t amplicons = MultiplexResults().GetNumAmplicons();
  // A reply to a request that wrote no amplicon holds no set.
  if (amplicons < 1) RaiseFailure(errAEWrongDataType);
  return ReadSetRecord(list, index, std::make_unique<CMultiplexPrimerSet>(amplicons),
                       int32_t(amplicons) * CMultiplexPrimerPairRecord::kSize);
}

void TMultiplexPCRDocument::ReadProfiles(const TAppleEvent& reply) {
  CMultiplexPCRResults& results = MultiplexResults();
  for (const AEKeyword key : {keyTmProfiles, keyGCProfiles}) {
    const AEDescList list = reply.ReadList(key);
    // Surplus items are ignored, and sequences without an item keep the profile they had.
    const int32_t items = std::min(CountListItems(list), results.GetSequenceCount());
    std::vector<int16_t> values;
    for (int32_t i = 1; i <= items; ++i) {
      // List items count from 1, sequences from 0.
      const auto sequence = int16_t(i - 1);
      ReadProfileItem(list, i, results.GetSequenceLength(sequence), values);
      // An empty item leaves that sequence's profile as it is.
      if (values.empty()) continue;
      if (key == keyTmProfiles)
        results.SetTmProfileOf(values.data(), sequence);
      else
        results.SetGCProfileOf(values.data(), sequence);
    }
  }
}

// Items match amplicons in the order WriteFindRequest wrote them, and those beyond the amplicon
// count are ignored. Each record read is released to the results, which own it from then on.
void TMultiplexPCRDocument::ReadSearchStatistics(const TAppleEvent& reply) {
  CMultiplexPCRResults& results = MultiplexResults();
  const AEDescList list = reply.ReadList(keyStatisticsList);
  const int32_t items = std::min<int32_t>(CountListItems(list), results.GetNumAmplicons());
  for (int32_t i = 1; i <= items; ++i) results.SetAmpliconStatistics(ReadStatisticsItem(list, i).release(), int16_t(i - 1));
}

// ---------------------------------------------------------------------------
// Archive exchange.

CPCRDocData* TMultiplexPCRDocument::DoMakeDocRecord() {
  return MakeRecord(&CMultiplexPCRDBData::IMultiplexPCRDBData);
}

CResultsData* TMultiplexPCRDocument::DoMakeResultsRecord() {
  return MakeRecord(&CMultiplexPCRResultsData::IMultiplexPCRResultsData);
}

void TMultiplexPCRDocument::ReadFromRecord(CPCRDocData* record) {
  // Checked before anything is changed, so a record of another kind leaves the document as it was.
  CMultiplexPCRDBData& stored = MultiplexRecord(record);
  // The record brings its own sequences: none of an earlier reading stays.
  if (GetSequenceCount() > 1) DoMakeResults();
  fThreePrimeEndPreference = stored.GetThreePrimeEndPreference();
  fMinAmpliconSpacing = stored.GetMinAmpliconSpacing();
  fMaxTmDiffBetweenSets = stored.GetMaxTmDiffBetweenSets();
  MultiplexResults().SetNumAmplicons(stored.GetNumAmplicons());
  TDNAPCRDocument::ReadFromRecord(record);
  // Done after the base's reading, when the table's rows are in place; results without a table are
  // passed over.
  if (CPrimerPairsData* table = fResults->GetPairsData()) table->ComputeColumnWidths();
}

// Counterpart of ReadFromRecord, which takes the settings and the amplicon count back from the
// same fields.
void TMultiplexPCRDocument::WriteKindExtras(CPCRDocData* record) {
  CMultiplexPCRDBData& stored = MultiplexRecord(record);
  stored.SetThreePrimeEndPreference(fThreePrimeEndPreference);
  stored.SetMinAmpliconSpacing(fMinAmpliconSpacing);
  stored.SetMaxTmDiffBetweenSets(fMaxTmDiffBetweenSets);
  stored.SetNumAmplicons(MultiplexResults().GetNumAmplicons());
  stored.SetNumSequences(GetSequenceCount());
}

// A reason found by the base wins; the settings are only looked at when it has none.
TDNAPCRDocument::EUnstorable TMultiplexPCRDocument::WhyUnstorable() const {
  const EUnstorable why = TDNAPCRDocument::WhyUnstorable();
  if (why != EUnstorable::kNone) return why;
  if (!CMultiplexPCRDBData::HoldsSettings(fThreePrimeEndPreference, fMinAmpliconSpacing, fMaxTmDiffBetweenSets))
    return EUnstorable::kKindSettings;
  return EUnstorable::kNone;
}

// Compares what was read with the lengths in the record itself. A position equal to the length
// passes: with 500 bases 500 is accepted and 501 raises kNotArchiveErr. A pair of another kind or
// with a negative sequence index fails as well.
void TMultiplexPCRDocument::CheckPrimersAgainstSequence(CPCRDocData* record) {
  CMultiplexPCRDBData& stored = MultiplexRecord(record);
  // The smaller of the two counts keeps the loop within both the record and the results.
  const int32_t count = std::min(stored.GetNumPrimerPairs(), fResults->GetPairCount());
  for (int32_t s = 1; s <= count; ++s) {
    const auto* pair = dynamic_cast<const CMultiplexPrimerPair*>(fResults->GetPair(s));
    if (!pair || pair->GetSequenceIndex() < 0) RaiseFailure(kNotArchiveErr);
    const int32_t length = stored.GetSequenceLength(pair->GetSequenceIndex());
    if (pair->GetForwardStart() > length || pair->GetForwardStop() > length || pair->GetReverseStart() > length ||
        pair->GetReverseStop() > length)
      RaiseFailure(kNotArchiveErr);
  }
}
