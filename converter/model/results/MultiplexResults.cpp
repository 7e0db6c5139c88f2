/*
 * Holds the primer sets of a multiplex PCR experiment over several DNA sequences and shows the
 * selected set on them. An entry index leads to a set, an amplicon index to a pair within it, and
 * the pair's sequence index to the sequence it lies on; field values, texts and selection all take
 * that path. IMultiplexPCRResults has to run before sequences are added, since it makes the list
 * and enters this object as sequence 0. The amplicon count sizes both the statistics and the pairs
 * table. Selecting a set records each feature with its sequence, so that a later selection or
 * Clear can take it off again.
 */
#include "converter/model/results/MultiplexResults.h"

#include "converter/model/results/KindColumnModels.h"
#include "converter/model/results/OrderText.h"
#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/base/TextHelpers.h"
#include "platform/classlib/base/Failure.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// CDNAObjList

CDNAObjList::CDNAObjList(int32_t capacity) : fCapacity(std::max(capacity, 0)) { fItems.reserve(size_t(fCapacity)); }

// Starts at 1 because entry 0 is the results object that owns this list; deleting it here would
// destroy it a second time from within its own destructor.
CDNAObjList::~CDNAObjList() {
  for (size_t i = 1; i < fItems.size(); ++i) delete fItems[i];
}

// The capacity reported grows by 50; the storage grows geometrically.
void CDNAObjList::Append(CDNAObj* sequence) {
  // With a capacity of 50, the 51st sequence raises the reported figure to 100 before it is
  // stored.
  if (GetCount() >= fCapacity) fCapacity += kGrowBy;
  fItems.push_back(sequence);
}

void CDNAObjList::DropFrom(int32_t count) {
  // A count of 0 or less still keeps one entry, so the results object can't be freed through its
  // own list.
  const size_t keep = size_t(std::max(count, 1));
  while (fItems.size() > keep) {
    delete fItems.back();
    fItems.pop_back();
  }
}

CDNAObj* CDNAObjList::GetAt(int32_t i) const {
  return i >= 0 && i < GetCount() ? fItems[size_t(i)] : nullptr;
}

// ---------------------------------------------------------------------------
// Life cycle

CMultiplexPCRResults::CMultiplexPCRResults() = default;

// The later sequences go with the list (their features with them), the set
// features of this sequence with its own features.
CMultiplexPCRResults::~CMultiplexPCRResults() = default;

// Resets the counters and selection before the base set-up, then builds a fresh list. Replacing
// fSequences frees the later sequences of an earlier run, and this object has to be the first one
// appended because index 0 is the entry the list doesn't own.
void CMultiplexPCRResults::IMultiplexPCRResults() {
  fNumAmplicons = 0;
  fCurrentSequence = 0;
  fSelectedSetPair = 0;
  IPCRResults();
  fSequences = std::make_unique<CDNAObjList>(kSequenceListCapacity);
  fSequences->Append(this);
  fSetFeatures.clear();
  SetMaxTargets(kMaxTargetsPerSequence);
  fAmpliconStatistics.clear();
}

void CMultiplexPCRResults::Clear() {
  RemoveSetFeatures();
  fSelectedSetPair = 0;
  CPCRResults::Clear();
}

void CMultiplexPCRResults::MakePairsData() { SetPairsData(new CMultiplexData(this)); }

// The penalty column follows the 14 columns of each amplicon: with 3 amplicons it is column 43.
// The cast holds up to 2340 amplicons (column 32761), which is why SetNumAmplicons bounds the
// count.
void CMultiplexPCRResults::SortByDefaultColumn() { SortRowsByColumn(int16_t(fNumAmplicons * 14 + 1)); }

// Falls back to this object while the list doesn't exist yet, as during the first IPCRResults
// call, so callers get a sequence at any time.
CDNAObj* CMultiplexPCRResults::GetSequenceObject() {
  CDNAObj* current = fSequences ? fSequences->GetAt(fCurrentSequence) : nullptr;
  return current ? current : this;
}

const CDNAObj* CMultiplexPCRResults::GetSequenceObject() const {
  const CDNAObj* current = fSequences ? fSequences->GetAt(fCurrentSequence) : nullptr;
  return current ? current : this;
}

// ---------------------------------------------------------------------------
// Sequences

CDNAObj* CMultiplexPCRResults::AddSequence() {
  auto sequence = std::make_unique<CDNAObj>();
  sequence->IDNAObj();
  sequence->SetMaxTargets(kMaxTargetsPerSequence);
  // The unique_ptr keeps ownership until the list has stored the pointer, so a failure while
  // appending frees the new sequence instead of leaking it.
  fSequences->Append(sequence.get());
  fCurrentSequence = int16_t(fSequences->GetCount() - 1);
  return sequence.release();
}

void CMultiplexPCRResults::DropSequencesFrom(int32_t count) {
  if (!fSequences) return;
  fSequences->DropFrom(count);
  // Clamps the current index to the last entry left: with four sequences, current index 3 and a
  // count of 2, entries 0 and 1 remain and the current index becomes 1. An index still in the list
  // is unchanged.
  fCurrentSequence = int16_t(std::min<int32_t>(fCurrentSequence, fSequences->GetCount() - 1));
}

// The checked way to a sequence: an index without an entry raises paramErr. SequenceOf and
// AmpliconSelection return null instead, since a pair may name a sequence that isn't in the list.
CDNAObj& CMultiplexPCRResults::GetSequenceAt(int32_t index) const {
  CDNAObj* sequence = fSequences ? fSequences->GetAt(index) : nullptr;
  if (!sequence) RaiseFailure(paramErr);
  return *sequence;
}

void CMultiplexPCRResults::SetCurrentSequence(int16_t index) {
  // Called only for its range check; a bad index raises here and leaves the current sequence as it
  // was.
  GetSequenceAt(index);
  fCurrentSequence = index;
}

void CMultiplexPCRResults::GetSequenceFileName(int16_t index, StringPtr out) const {
  GetSequenceAt(index).GetFileName(out);
}

int32_t CMultiplexPCRResults::GetSequenceLength(int16_t index) const { return GetSequenceAt(index).GetLength(); }

const uint8_t* CMultiplexPCRResults::GetSequenceBases(int16_t index) const { return GetSequenceAt(index).GetCodes(); }

void CMultiplexPCRResults::SetTmProfileOf(const int16_t* profile, int16_t index) {
  GetSequenceAt(index).SetTmProfile(profile);
}

void CMultiplexPCRResults::SetGCProfileOf(const int16_t* profile, int16_t index) {
  GetSequenceAt(index).SetGCProfile(profile);
}

int32_t CMultiplexPCRResults::GetNumRequestsOf(int16_t index) const {
  // A sequence without requests still counts as one amplicon; MakeSearchRegions has a matching
  // case that returns regions without a target for it.
  return std::max(GetSequenceAt(index).CountAmpliconRequests(), 1);
}

const CDNAObj* CMultiplexPCRResults::SequenceOf(const CMultiplexPrimerPair& pair) const {
  return fSequences ? fSequences->GetAt(pair.GetSequenceIndex()) : nullptr;
}

// ---------------------------------------------------------------------------
// Amplicons and their statistics

void CMultiplexPCRResults::FreeAmpliconStatistics() { fAmpliconStatistics.clear(); }

void CMultiplexPCRResults::SetNumAmplicons(int16_t n) {
  // The count also comes from archive records; the table's column count
  // (14 n + 1) must stay a 16-bit number.
  if (n < 0 || n > CMultiplexData::kMaxAmplicons) RaiseFailure(paramErr);
  // The old records go first because they belong to the old amplicon numbering. The widths are
  // computed after fNumAmplicons is set, as their number depends on it, and the resize leaves n
  // null records that GetAmpliconStatistics fills on demand.
  FreeAmpliconStatistics();
  fNumAmplicons = n;
  if (GetPairsData()) GetPairsData()->ComputeColumnWidths();
  fAmpliconStatistics.resize(size_t(n));
}

void CMultiplexPCRResults::SetAmpliconStatistics(CSearchStatistics* statistics, int16_t ampliconIndex) {
  // Ownership is taken before the index check, so the record is freed even when the check raises.
  std::unique_ptr<CSearchStatistics> record(statistics);
  if (ampliconIndex < 0 || size_t(ampliconIndex) >= fAmpliconStatistics.size()) RaiseFailure(paramErr);
  fAmpliconStatistics[size_t(ampliconIndex)] = std::move(record);
}

CSearchStatistics& CMultiplexPCRResults::GetAmpliconStatistics(int16_t ampliconIndex) {
  if (ampliconIndex < 0 || size_t(ampliconIndex) >= fAmpliconStatistics.size()) RaiseFailure(paramErr);
  auto& record = fAmpliconStatistics[size_t(ampliconIndex)];
  if (!record) record = std::make_unique<CSearchStatistics>();
  return *record;
}

// ---------------------------------------------------------------------------
// Sets and their pairs

const CMultiplexPrimerSet* CMultiplexPCRResults::GetSet(int32_t i) const {
  // Entries count from 1, and 0 stands for no selection, so it gives null like any index past the
  // end.
  if (i < 1 || i > GetPairCount()) return nullptr;
  // Reads the listed entry directly: GetPair is overridden to return a member of the set and
  // itself calls GetSet, so using it here would recurse without end.
  return dynamic_cast<const CMultiplexPrimerSet*>(GetListedPair(i));
}

// The common gate for field values, texts and selection. A non-null result has both primers, which
// is why callers dereference them without a further check.
const CMultiplexPrimerPair* CMultiplexPCRResults::GetSetPair(int32_t i, int16_t j) const {
  const CMultiplexPrimerSet* set = GetSet(i);
  if (!set || j < 0 || j >= set->GetNumAmplicons()) return nullptr;
  const CMultiplexPrimerPair* pair = set->GetPair(j);
  // A member read back without both primers has no figures to show.
  if (!pair || !pair->GetForwardPrimer() || !pair->GetReversePrimer()) return nullptr;
  return pair;
}

CPrimerPair* CMultiplexPCRResults::GetPair(int32_t i) const {
  const CMultiplexPrimerSet* set = GetSet(i);
  return set && set->GetNumAmplicons() > 0 ? set->GetPair(0) : nullptr;
}

int32_t CMultiplexPCRResults::GetPairFieldValue(int32_t i, int16_t j, int16_t field) const {
  const CMultiplexPrimerPair* pair = GetSetPair(i, j);
  if (!pair) return 0;
  const CDNAObj* sequence = SequenceOf(*pair);
  switch (field) {
    case eForwardStartField: return pair->GetForwardStart();
    case eForwardLengthField: return pair->GetForwardLength();
    case eForwardTmField: return RoundToLong(pair->GetForwardTm());
    case eForwardGCField: return RoundToLong(pair->GetForwardGC());
    // A sequence field has a number as its value, the code of the eight bases at the primer's 5'
    // end, whereas GetPairFieldText gives the bases themselves. Primers that agree in those eight
    // bases get equal values.
    case eForwardSequenceField: return sequence ? sequence->GetOctamerCode(pair->GetForwardStart()) : 0;
    case eReverseStopField: return pair->GetReverseStop();
    case eReverseLengthField: return pair->GetReverseLength();
    case eReverseTmField: return RoundToLong(pair->GetReverseTm());
    case eReverseGCField: return RoundToLong(pair->GetReverseGC());
    case eReverseSequenceField: return sequence ? sequence->GetReverseOctamerCode(pair->GetReverseStop()) : 0;
    // Both ends are inclusive, hence the + 1: a forward start of 101 and a reverse stop of 300
    // give 200 bases.
    case eAmpliconLengthField: return pair->GetReverseStop() - pair->GetForwardStart() + 1;
    case eAmpliconTmField: return RoundToLong(pair->GetAmpliconTm());
    case eAmpliconGCField: return RoundToLong(pair->GetAmpliconGC());
    case eAnnealingTempField: return RoundToLong(pair->GetAnnealingTemp());
    case eSequenceIndexField: return pair->GetSequenceIndex();
    case eAmpliconIndexField: return pair->GetAmpliconIndex();
    case eForwardStopField: return pair->GetForwardStop();
    case eReverseStartField: return pair->GetReverseStart();
    default: return 0;
  }
}

void CMultiplexPCRResults::GetPairFieldText(int32_t i, int16_t j, int16_t field, StringPtr out) const {
  // A zero length byte is an empty Pascal string, so every early return below leaves a valid empty
  // text.
  out[0] = 0;
  const CMultiplexPrimerPair* pair = GetSetPair(i, j);
  if (!pair) return;
  switch (field) {
    case eForwardSequenceField:
    case eReverseSequenceField: {
      const CDNAObj* sequence = SequenceOf(*pair);
      if (!sequence) return;
      const CPrimerCandidate& primer =
          field == eForwardSequenceField ? *pair->GetForwardPrimer() : *pair->GetReversePrimer();
      // The last argument asks for the reverse complement, needed because the reverse primer is
      // read from the opposite strand.
      GetOligoBases(*sequence, primer.GetStart(), primer.GetStop(), field == eReverseSequenceField, out);
      return;
    }
    case eForwardStartField:
    case eForwardLengthField:
    case eForwardTmField:
    case eForwardGCField:
    case eReverseStopField:
    case eReverseLengthField:
    case eReverseTmField:
    case eReverseGCField:
    case eAmpliconLengthField:
    case eAmpliconTmField:
    case eAmpliconGCField:
    // Formats the same rounded number that GetPairFieldValue returns, so text and value can't
    // differ. The index and inner-end fields have a value but no text.
    case eAnnealingTempField: NumberToText(GetPairFieldValue(i, j, field), out); return;
    default: return;
  }
}

// ---------------------------------------------------------------------------
// Selection

CDNAObj* CMultiplexPCRResults::AmpliconSelection(int32_t i, int16_t j, int32_t& start, int32_t& end) const {
  start = end = 0;
  const CMultiplexPrimerPair* pair = GetSetPair(i, j);
  if (!pair) return nullptr;
  // Turns inclusive positions counted from 1 into a selection between bases: an amplicon from 101
  // to 300 becomes (100, 300), whose difference is its length of 200.
  start = pair->GetForwardStart() - 1;
  end = pair->GetReverseStop();
  return fSequences ? fSequences->GetAt(pair->GetSequenceIndex()) : nullptr;
}

void CMultiplexPCRResults::SelectPair(int32_t i) { SelectSetPair(i, 0); }

// The amplicon of a pair is selected on the pair's own sequence, which is
// not this object when the pair lies on another sequence of the experiment.
void CMultiplexPCRResults::SelectSetPair(int32_t i, int16_t j) {
  // The range the selection has while the selected set's selected pair is
  // shown; another pair of that set only moves the selection.
  int32_t start, end;
  const CDNAObj* shown = AmpliconSelection(fSelectedPair, fSelectedSetPair, start, end);
  if (!shown) shown = this;
  // The shortcut holds only while the selection on the shown sequence still matches the selected
  // pair. If it has been changed since, the same entry goes through the full path and its features
  // are rebuilt.
  if (i == fSelectedPair && shown->GetSelectionStart() == start && shown->GetSelectionEnd() == end) {
    if (i != 0 && j != fSelectedSetPair) {
      if (CDNAObj* sequence = AmpliconSelection(i, j, start, end)) sequence->SetSelection(start, end);
      fSelectedSetPair = j;
    }
    return;
  }
  fSelectedPair = i;
  fSelectedSetPair = j;
  // The old features come off before new ones are attached, since fSetFeatures describes one set
  // at a time. For entry 0 nothing is added afterwards.
  RemoveSetFeatures();
  if (i == 0) return;
  for (int16_t k = 0; k < fNumAmplicons; ++k) {
    const CMultiplexPrimerPair* pair = GetSetPair(i, k);
    // A set may have fewer usable pairs than there are amplicons; missing ones are skipped and the
    // rest are still shown.
    if (!pair) continue;
    CDNAObj* sequence = fSequences->GetAt(pair->GetSequenceIndex());
    if (!sequence) continue;
    auto* forward = new TPrimerFeature;
    forward->AttachToSequence(sequence);
    forward->SetStart(pair->GetForwardStart());
    forward->SetStop(pair->GetForwardStop());
    // The sequence is stored with the feature because the pairs of one set can lie on different
    // sequences, and RemoveSetFeatures must take each feature off the right one.
    fSetFeatures.push_back({sequence, forward});
    auto* reverse = new TReversePrimerFeature;
    reverse->AttachToSequence(sequence);
    reverse->SetStop(pair->GetReverseStop());
    reverse->SetStart(pair->GetReverseStart());
    fSetFeatures.push_back({sequence, reverse});
    if (k == j) sequence->SetSelection(pair->GetForwardStart() - 1, pair->GetReverseStop());
  }
}

void CMultiplexPCRResults::RemoveSetFeatures() {
  for (const CSetFeature& entry : fSetFeatures) {
    // A feature an undo has moved into the sequence's snapshot belongs to
    // that list now and goes with it.
    TFeatureList* features = entry.sequence->GetFeatureList();
    // The lookup compares identity, so only a feature still in the sequence's current list is
    // unlinked and then freed. Freeing one that has left the list would free it twice, as its new
    // list frees it too.
    if (features && features->GetIdentityItemNo(entry.feature) != kEmptyIndex) {
      entry.sequence->RemoveFeature(entry.feature);
      entry.feature->Free();
    }
  }
  fSetFeatures.clear();
}

// ---------------------------------------------------------------------------
// Order text and search regions

void CMultiplexPCRResults::AppendOrderText(int32_t i, CTextBuffer& text) const {
  const CMultiplexPrimerSet* set = GetSet(i);
  // The formatter takes the set by reference, so a missing entry has to fail here before it is
  // dereferenced.
  FailAssert(set != nullptr, "entry is a multiplex set");
  AppendMultiplexOrderText(*set, [this](int16_t index) -> const CDNAObj* { return fSequences->GetAt(index); }, text);
}

std::unique_ptr<CSearchRegions> CMultiplexPCRResults::MakeSearchRegions(int16_t sequenceIndex,
                                                                        int16_t requestIndex) const {
  const CDNAObj& sequence = GetSequenceAt(sequenceIndex);
  auto regions = std::make_unique<CSearchRegions>();
  regions->fSequenceIndex = sequenceIndex;
  regions->fAmpliconIndex = requestIndex;
  // Without requests the regions carry only the two indices, and the request index isn't checked
  // because there is nothing to look up. Ignore ranges and junctions aren't added in this case.
  if (sequence.CountAmpliconRequests() == 0) return regions;
  if (requestIndex < 0 || requestIndex >= sequence.CountAmpliconRequests()) RaiseFailure(paramErr);
  // Request indices count from 0 here but from 1 in GetRequestAt.
  const TAmpliconRequest& request = *sequence.GetRequestAt(requestIndex + 1);
  int32_t start, stop;
  request.GetTargetRange(start, stop);
  regions->SetTarget(start, stop);
  // A two-base mark: the forward range keeps its stop, the reverse range
  // loses its stop.
  request.GetRequiredForwardRange(start, stop);
  // For a mark at 200 and 201 the forward range becomes (-1, 201) and the reverse range below
  // (200, -1), -1 leaving that end open. A wider range such as 200 to 220 is passed on as it is.
  if (stop == start + 1) {
    regions->SetRequiredForward(-1, stop);
  } else {
    regions->SetRequiredForward(start, stop);
  }
  request.GetRequiredReverseRange(start, stop);
  if (stop == start + 1) {
    regions->SetRequiredReverse(start, -1);
  } else {
    regions->SetRequiredReverse(start, stop);
  }
  AddIgnoreRangesAndJunctions(sequence, *regions);
  return regions;
}
