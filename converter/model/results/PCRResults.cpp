/*
 * Keeps the pairs a search found and answers every question about them by entry number: positions,
 * rounded values, cell texts, order text and search counters. Most per-entry calls go through
 * GetPair or GetListedPair to the active list, so the same number can mean another pair once the
 * optimal mode changes. The all-pairs list owns the pairs and the optimal list only borrows them,
 * which fixes how both are emptied. IPCRResults must run before pairs are added or read, because
 * the constructor leaves the lists null. Selecting an entry also moves the primer features and the
 * selection of the sequence.
 */
#include "converter/model/results/PCRResults.h"

#include "converter/model/results/OrderText.h"

#include "converter/model/thermo/MeltingTemp.h"
#include "converter/model/sequence/MolecularWeight.h"
#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/results/PrimerPairsData.h"
#include "converter/model/base/TextBuffer.h"
#include "converter/model/base/TextHelpers.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <vector>

namespace {

constexpr int32_t kListCapacity = 50;

// Text of a number into a length-prefixed string.
void Number(int32_t value, StringPtr out) { NumberToText(value, out); }

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle

CPCRResults::CPCRResults() = default;

// Destroying a list does not free its pairs, so they are deleted here through their owner. The
// list is still null when IPCRResults has not run.
CPCRResults::~CPCRResults() {
  // The optimal list only points to pairs of the all-pairs list.
  if (fAllPairs) fAllPairs->DeleteAll();
}

// The two Make calls are virtual, so they run here and not in the constructor, where an override
// in a derived class would not be reached. The pairs data must come before the sorted rows, which
// are given a pointer to it.
void CPCRResults::IPCRResults() {
  IDNAObj();
  fAllPairs = std::make_unique<CPrimerPairList>(kListCapacity);
  fOptimalPairs = std::make_unique<CPrimerPairList>(kListCapacity);
  MakePairsData();
  MakeSortedRows();
}

void CPCRResults::Clear() {
  CDNAObj::Clear();
  // The borrowed pointers go before the pairs they name are deleted, so the optimal list does not
  // point to deleted pairs at any moment.
  fOptimalPairs = std::make_unique<CPrimerPairList>(kListCapacity);
  if (fAllPairs) fAllPairs->DeleteAll();
  fSelectedPair = 0;
  // Both lists are empty by now, so it does not matter to the rebuild that the optimal mode is
  // reset only afterwards.
  RebuildRows();
  fOptimalMode = false;
}

void CPCRResults::MakePairsData() { SetPairsData(new CPrimerPairsData(this)); }

void CPCRResults::MakeSortedRows() {
  fSortedRows = std::make_unique<TPPDataSortedList>();
  fSortedRows->SetPairsData(fPairsData.get());
  SortByDefaultColumn();
}

void CPCRResults::SortByDefaultColumn() { SortRowsByColumn(15); }

void CPCRResults::SortRowsByColumn(int16_t c) {
  if (fSortedRows) fSortedRows->SortByColumn(c);
}

// The data must not be null: it is used before it is stored. Storing it deletes the model held
// until then.
void CPCRResults::SetPairsData(CPrimerPairsData* data) {
  data->ComputeColumnWidths();
  fPairsData.reset(data);
}

// Sorts again after the rebuild and then refits the sequence columns. ClearPairs and
// SetShowOptimalPairs call the row list's own RebuildRows instead and so skip both steps. Without
// a row list nothing happens, which lets Clear run before IPCRResults.
void CPCRResults::RebuildRows() {
  if (!fSortedRows) return;
  fSortedRows->RebuildRows();
  SortByDefaultColumn();
  if (fPairsData) fPairsData->UpdateSequenceColumnWidths();
}

// ---------------------------------------------------------------------------
// Pair bookkeeping

void CPCRResults::AddPair(CPrimerPair* pair) { fAllPairs->Append(pair); }

void CPCRResults::AddOptimalPair(CPrimerPair* pair) { fOptimalPairs->Append(pair); }

void CPCRResults::ClearPairs() {
  // The selection must not name an entry that is about to go.
  if (fSelectedPair != 0) SelectPair(0);
  // The optimal list still holds pointers to the deleted pairs until the next line replaces it, so
  // nothing may read its entries in between.
  fAllPairs->DeleteAll();
  fOptimalPairs = std::make_unique<CPrimerPairList>(kListCapacity);
  if (fSortedRows) fSortedRows->RebuildRows();
}

// Answers 0 before IPCRResults has run, when ActiveList would dereference a null pointer.
int32_t CPCRResults::GetPairCount() const {
  if (!fAllPairs || !fOptimalPairs) return 0;
  return ActiveList().GetCount();
}

// Entries count from 1 and the list from 0, so entry 1 is read at index 0. Entry 0 means no
// selection and must not be passed here.
CPrimerPair* CPCRResults::GetPair(int32_t i) const { return ActiveList().GetAt(i - 1); }

// The same lookup, but not virtual: it stays with the list entry even where a derived class lets
// GetPair answer another pair.
CPrimerPair* CPCRResults::GetListedPair(int32_t i) const { return ActiveList().GetAt(i - 1); }

void CPCRResults::SetStatistics(CSearchStatistics* statistics) { fStatistics.reset(statistics); }

// The tails are copied in. They count in the primer lengths, the sequence texts and the second Tm
// figure, but not in positions, GC, amplicon values or molecular weights.
void CPCRResults::SetPrimerTails(ConstStr255Param forwardTail, ConstStr255Param reverseTail) {
  PStrCopy(fForwardTail, forwardTail);
  PStrCopy(fReverseTail, reverseTail);
}

void CPCRResults::ResetForRecalculation() {
  // An empty sequence has nothing to calculate, so its status is left as it is.
  if (GetLength() == 0) return;
  SetStatus(eShouldCalculate);
  if (GetPairCount() > 0) {
    SelectPair(0);
    ClearPairs();
  }
}

// ---------------------------------------------------------------------------
// Best pairs, selection and optimal mode

int32_t CPCRResults::GetBestPairIndex() const {
  // The list's index is raised by one to an entry number, which leaves 0 free to mean that there
  // is no best pair. SelectPair takes that 0 as no selection.
  return fAllPairs->GetCount() == 0 ? 0 : fAllPairs->GetBestIndex() + 1;
}

int32_t CPCRResults::GetBestOptimalPairIndex() const {
  return fOptimalPairs->GetCount() == 0 ? 0 : fOptimalPairs->GetBestIndex() + 1;
}

bool CPCRResults::IsSelectionUnchanged(int32_t i) const {
  int32_t shownStart = 0, shownEnd = 0;
  if (fSelectedPair != 0) {
    // The selection is given by the boundaries between bases, so an amplicon from base 101 to 400
    // is the selection 100 to 400. Comparing it as well as the entry number means that choosing
    // the same entry again restores a selection that has been moved since.
    shownStart = GetForwardStartOf(fSelectedPair) - 1;
    shownEnd = GetReverseStop(fSelectedPair);
  }
  return i == fSelectedPair && GetSelectionStart() == shownStart && GetSelectionEnd() == shownEnd;
}

void CPCRResults::SelectPair(int32_t i) {
  // Leaving early when nothing would change spares the sequence needless updates of its features
  // and selection.
  if (IsSelectionUnchanged(i)) return;
  fSelectedPair = i;
  if (i != 0) {
    SetForwardPrimerRange(GetForwardStartOf(i), GetForwardStopOf(i));
    // Both ranges are passed with the 5' end first, which for the reverse primer is its stop, the
    // higher position.
    SetReversePrimerRange(GetReverseStop(i), GetReverseStart(i));
    SetPrimerFeaturesHighlighted(IsPairOptimal(i));
    SetSelection(GetForwardStartOf(i) - 1, GetReverseStop(i));
  } else {
    SetForwardPrimerRange(0, 0);
    SetReversePrimerRange(0, 0);
  }
}

void CPCRResults::SetShowOptimalPairs(bool flag) {
  if (flag == fOptimalMode) return;
  // The list entry itself: it is what the other list is searched for.
  CPrimerPair* remembered = fSelectedPair != 0 ? GetListedPair(fSelectedPair) : nullptr;
  // Deselecting must come before the mode changes, because the old number belongs to the old list.
  // The pair itself was fetched above for the same reason.
  SelectPair(0);
  fOptimalMode = flag;
  int32_t entry = 0;
  if (ActiveList().GetCount() > 0) {
    // IndexOf is used as an entry number, with 0 for a pair the list lacks. Entry 7 of all pairs
    // may thus become entry 2 of the optimal ones; a pair that is not optimal, or no earlier
    // selection, leads to the best entry of the new list.
    entry = remembered ? ActiveList().IndexOf(remembered) : 0;
    if (entry == 0) entry = flag ? GetBestOptimalPairIndex() : GetBestPairIndex();
  }
  SelectPair(entry);
  if (fSortedRows) fSortedRows->RebuildRows();
}

void CPCRResults::SelectPairAtPosition(int32_t position) {
  // This index counts from 0 and is negative when no pair covers the position, hence the added one
  // below.
  const int32_t index = ActiveList().FindPairContaining(position);
  if (index >= 0) {
    SelectPair(index + 1);
  } else if (position > 0 && position < GetLength()) {
    Str255 text;
    NumberToText(position, text);
    ShowAlert(kNoPairAtPositionAlert, text);
  } else {
    SysBeep(kBeepDuration);
  }
}

// ---------------------------------------------------------------------------
// Per-entry values

int32_t CPCRResults::GetForwardStartOf(int32_t i) const { return GetPair(i)->GetForwardStart(); }
int32_t CPCRResults::GetForwardStopOf(int32_t i) const { return GetPair(i)->GetForwardStop(); }
int32_t CPCRResults::GetReverseStart(int32_t i) const { return GetPair(i)->GetReverseStart(); }
int32_t CPCRResults::GetReverseStop(int32_t i) const { return GetPair(i)->GetReverseStop(); }

int32_t CPCRResults::GetForwardLengthOf(int32_t i) const {
  // Added in 64 bits and then pinned to the 32-bit range, so the sum cannot overflow. A primer of
  // 20 bases with a tail of 8 answers 28.
  return PinToLong(int64_t(GetPair(i)->GetForwardLength()) + GetForwardTailLength());
}

int32_t CPCRResults::GetReverseLengthOf(int32_t i) const {
  return PinToLong(int64_t(GetPair(i)->GetReverseLength()) + GetReverseTailLength());
}

// The pair keeps the exact value; only the answer is rounded, so 59.6 is shown and returned as 60.
int32_t CPCRResults::GetForwardTmOf(int32_t i) const { return RoundToLong(GetPair(i)->GetForwardTm()); }
int32_t CPCRResults::GetReverseTm(int32_t i) const { return RoundToLong(GetPair(i)->GetReverseTm()); }
int32_t CPCRResults::GetForwardGCOf(int32_t i) const { return RoundToLong(GetPair(i)->GetForwardGC()); }
int32_t CPCRResults::GetReverseGC(int32_t i) const { return RoundToLong(GetPair(i)->GetReverseGC()); }

// The key is taken at the position where the primer's own bases begin: the start for a forward
// primer and, below, the stop for a reverse one. The tail plays no part in it.
int32_t CPCRResults::GetForwardSortKey(int32_t i) const {
  return GetSequenceObject()->GetOctamerCode(GetForwardStartOf(i));
}

int32_t CPCRResults::GetReverseSortKey(int32_t i) const {
  return GetSequenceObject()->GetReverseOctamerCode(GetReverseStop(i));
}

// Measured between the outer ends of the two primers, so the primers' bases are included and their
// tails are not.
int32_t CPCRResults::GetAmpliconLengthOf(int32_t i) const { return SpanLength(GetForwardStartOf(i), GetReverseStop(i)); }
int32_t CPCRResults::GetAmpliconTmOf(int32_t i) const { return RoundToLong(GetPair(i)->GetAmpliconTm()); }
int32_t CPCRResults::GetAmpliconGCOf(int32_t i) const { return RoundToLong(GetPair(i)->GetAmpliconGC()); }
int32_t CPCRResults::GetAnnealingTempOf(int32_t i) const { return RoundToLong(GetPair(i)->GetAnnealingTemp()); }
// The penalty and the optimal flag belong to the entry itself, which for a
// multiplex set is not the pair GetPair answers.
double CPCRResults::GetPenaltyOf(int32_t i) const { return GetListedPair(i)->GetPenalty(); }
bool CPCRResults::IsPairOptimal(int32_t i) const { return GetListedPair(i)->IsOptimal(); }

int32_t CPCRResults::GetSelectedForwardMW() const {
  if (fSelectedPair == 0) return 0;
  return int32_t(
      GetSequenceObject()->GetStrandWeight(GetForwardStartOf(fSelectedPair), GetForwardStopOf(fSelectedPair)));
}

int32_t CPCRResults::GetSelectedReverseMW() const {
  // A forward sequencing primer has no reverse primer to weigh.
  if (fSelectedPair == 0 || !GetPair(fSelectedPair)->GetReversePrimer()) return 0;
  // The reverse primer lies on the complement strand, so that strand is weighed over the same
  // stretch, given from its lower to its higher position.
  return int32_t(
      GetSequenceObject()->GetComplementStrandWeight(GetReverseStart(fSelectedPair), GetReverseStop(fSelectedPair)));
}

// ---------------------------------------------------------------------------
// Sequence texts

void CPCRResults::ForwardText(ConstStr255Param tail, int32_t start, int32_t length, StringPtr out) const {
  // The primer's letters without blanks: a primer is one oligo, whatever
  // positions it spans.
  std::vector<char> bases(size_t(std::max(length, 0)) + 1);
  // The buffer begins as zeros and has one byte more than the letters need, so the text ends after
  // the last base. A negative length still leaves room for that zero.
  GetSequenceObject()->GetBasesText(length, start, 0, bases.data());
  PStrCopy(out, tail);
  Str255 letters;
  PStrFromBytes(letters, bases.data());
  PStrCat(out, letters);
}

void CPCRResults::ReverseText(ConstStr255Param tail, int32_t stop, int32_t length, StringPtr out) const {
  std::vector<char> bases(size_t(std::max(length, 0)) + 1);
  // Reading begins at stop and runs down: stop 400 with length 20 covers bases 400 to 381.
  GetSequenceObject()->GetReverseComplementText(length, stop, 0, bases.data());
  PStrCopy(out, tail);
  Str255 letters;
  PStrFromBytes(letters, bases.data());
  PStrCat(out, letters);
}

void CPCRResults::GetForwardSequence(int32_t i, StringPtr out) const {
  const CPrimerPair* pair = GetPair(i);
  // The pair's own length is passed, not GetForwardLengthOf, which includes the tail. With 20
  // bases and a tail of 8 the latter would read 28 bases from the sequence and then still put the
  // tail in front.
  ForwardText(fForwardTail, pair->GetForwardStart(), pair->GetForwardLength(), out);
}

void CPCRResults::GetReverseSequence(int32_t i, StringPtr out) const {
  const CPrimerPair* pair = GetPair(i);
  ReverseText(fReverseTail, pair->GetReverseStop(), pair->GetReverseLength(), out);
}

// The candidate need not belong to a listed pair: its own positions are used, with the tails of
// these results.
void CPCRResults::GetCandidateText(const CPrimerCandidate& candidate, bool reverse, StringPtr out) const {
  if (reverse) {
    ReverseText(fReverseTail, candidate.GetStop(), candidate.GetLength(), out);
  } else {
    ForwardText(fForwardTail, candidate.GetStart(), candidate.GetLength(), out);
  }
}

// ---------------------------------------------------------------------------
// Cell texts

void CPCRResults::GetForwardStartText(int32_t i, StringPtr out) const { Number(GetForwardStartOf(i), out); }
void CPCRResults::GetReverseStopText(int32_t i, StringPtr out) const { Number(GetReverseStop(i), out); }
void CPCRResults::GetForwardLengthText(int32_t i, StringPtr out) const { Number(GetForwardLengthOf(i), out); }
void CPCRResults::GetReverseLengthText(int32_t i, StringPtr out) const { Number(GetReverseLengthOf(i), out); }
void CPCRResults::GetForwardGCText(int32_t i, StringPtr out) const { Number(GetForwardGCOf(i), out); }
void CPCRResults::GetReverseGCText(int32_t i, StringPtr out) const { Number(GetReverseGC(i), out); }
void CPCRResults::GetAmpliconLengthText(int32_t i, StringPtr out) const { Number(GetAmpliconLengthOf(i), out); }
void CPCRResults::GetAmpliconTmText(int32_t i, StringPtr out) const { Number(GetAmpliconTmOf(i), out); }
void CPCRResults::GetAmpliconGCText(int32_t i, StringPtr out) const { Number(GetAmpliconGCOf(i), out); }
void CPCRResults::GetAnnealingTempText(int32_t i, StringPtr out) const { Number(GetAnnealingTempOf(i), out); }

void CPCRResults::TmText(int32_t roundedTm, ConstStr255Param tail, ConstStr255Param tailedOligo,
                         StringPtr out) const {
  Number(roundedTm, out);
  // Without a tail the tailed oligo is not looked at, so the callers may pass an empty string for
  // it.
  if (tail[0] == 0) return;
  // Computed anew at each call from the current salt and oligo concentrations, whereas the first
  // figure is the value stored with the pair.
  const double tailedTm = CalcOligoTm(tailedOligo, ComputeSaltTerm(fSaltConcentration),
                                      ComputeOligoTerm(fOligoConcentration));
  Str255 number;
  Number(RoundToLong(tailedTm), number);
  // The string literal begins with its length byte, 1. A rounded Tm of 60 and a tailed Tm of 67
  // give "60/67".
  PStrCat(out, reinterpret_cast<ConstStringPtr>("\x01/"));
  PStrCat(out, number);
}

void CPCRResults::GetForwardTmText(int32_t i, StringPtr out) const {
  Str255 tailed = {0};
  // The sequence is built only when there is a tail; otherwise the text stays empty and TmText
  // stops after the first figure.
  if (fForwardTail[0] != 0) GetForwardSequence(i, tailed);
  TmText(GetForwardTmOf(i), fForwardTail, tailed, out);
}

void CPCRResults::GetReverseTmText(int32_t i, StringPtr out) const {
  Str255 tailed = {0};
  if (fReverseTail[0] != 0) GetReverseSequence(i, tailed);
  TmText(GetReverseTm(i), fReverseTail, tailed, out);
}

void CPCRResults::PenaltyToText(double penalty, StringPtr out) {
  // x = penalty + 0.05, then its whole part and one decimal digit, both
  // truncated. A negative penalty keeps its sign in front of the figures of
  // its magnitude.
  const bool negative = penalty < 0.0;
  // Adding half a tenth before truncating rounds to one decimal: 2.96 becomes 3.01 and gives
  // "3.0", and -1.27 becomes 1.32 and gives "-1.3".
  const double x = std::fabs(penalty) + 0.05;
  const double whole = std::trunc(x);
  // The clamp keeps the decimal a single digit whatever small error the subtraction leaves.
  const int digit = std::clamp(int((x - whole) * 10.0), 0, 9);
  char text[64];
  // The whole part is printed as a double, so a large penalty cannot overflow an integer, and
  // snprintf cuts the text at the buffer's size.
  std::snprintf(text, sizeof text, "%s%.0f.%d", negative ? "-" : "", whole, digit);
  CopyCStringToPascal(text, out);
}

void CPCRResults::GetPenaltyText(int32_t i, StringPtr out) const { PenaltyToText(GetPenaltyOf(i), out); }

// ---------------------------------------------------------------------------
// Order text

void CPCRResults::AppendOrderText(int32_t i, CTextBuffer& text) const { AppendPairOrderText(*this, i, text); }

// ---------------------------------------------------------------------------
// Search regions

std::unique_ptr<CSearchRegions> CPCRResults::MakeSearchRegions(int16_t, int16_t) const {
  auto regions = std::make_unique<CSearchRegions>();
  const CDNAObj* sequence = GetSequenceObject();
  int32_t start, stop;
  // The same two variables receive each range in turn, so each must be passed on to the regions
  // before the next is read.
  sequence->GetTargetRange(start, stop, 1);
  regions->SetTarget(start, stop);
  // A two-base mark stands for the place between its bases: the forward
  // primer must end at its first base, the reverse primer start at it.
  sequence->GetRequiredForwardRange(start, stop, 1);
  if (stop == start + 1) {
    // For a mark on bases 120 and 121 this passes -1 and 120: the end is fixed and the start left
    // open. A longer mark such as 100 to 130 is passed unchanged.
    regions->SetRequiredForward(-1, stop - 1);
  } else {
    regions->SetRequiredForward(start, stop);
  }
  sequence->GetRequiredReverseRange(start, stop, 1);
  if (stop == start + 1) {
    // The mirror case: the same mark passes 120 and -1, which fixes the start and leaves the stop
    // open.
    regions->SetRequiredReverse(start, -1);
  } else {
    regions->SetRequiredReverse(start, stop);
  }
  AddIgnoreRangesAndJunctions(*sequence, *regions);
  return regions;
}

void CPCRResults::AddIgnoreRangesAndJunctions(const CDNAObj& sequence, CSearchRegions& regions) {
  CFeatureIterator it(&sequence);
  // More is tested before the body runs, so the feature is not used once the iterator has reached
  // its end.
  for (TFeature* feature = it.FirstFeature(); it.More(); feature = it.NextFeature()) {
    if (feature->GetKind() == kIgnoreFeatureKind) regions.AddIgnoreRange(feature->GetStart(), feature->GetStop());
    if (feature->GetKind() == kJunctionFeatureKind) regions.AddJunction(feature->GetStart());
  }
}

// ---------------------------------------------------------------------------
// Counters and limiting queries

int32_t CPCRResults::Counter(int32_t CSearchStatistics::*field) const { return fStatistics ? (*fStatistics).*field : 0; }

// These getters differ only in the field they name; Counter does the null check for them. An
// answer of 0 can therefore mean an empty count or no statistics at all.
int32_t CPCRResults::GetPrimersTested() const { return Counter(&CSearchStatistics::fPrimersTested); }
int32_t CPCRResults::GetAmbiguousPassed() const { return Counter(&CSearchStatistics::fAmbiguousPassed); }
int32_t CPCRResults::GetClampPassed() const { return Counter(&CSearchStatistics::fClampPassed); }
int32_t CPCRResults::GetGCPassed() const { return Counter(&CSearchStatistics::fGCPassed); }
int32_t CPCRResults::GetTmPassed() const { return Counter(&CSearchStatistics::fTmPassed); }
int32_t CPCRResults::GetRepeatPassed() const { return Counter(&CSearchStatistics::fRepeatPassed); }
int32_t CPCRResults::GetSelfComparePassed() const { return Counter(&CSearchStatistics::fSelfComparePassed); }
int32_t CPCRResults::GetSequenceComparePassed() const { return Counter(&CSearchStatistics::fSequenceComparePassed); }
int32_t CPCRResults::GetPairsTested() const { return Counter(&CSearchStatistics::fPairsTested); }
int32_t CPCRResults::GetDistancePassed() const { return Counter(&CSearchStatistics::fDistancePassed); }
int32_t CPCRResults::GetIgnoreRegionsPassed() const { return Counter(&CSearchStatistics::fIgnoreRegionsPassed); }
int32_t CPCRResults::GetMatchingTmPassed() const { return Counter(&CSearchStatistics::fMatchingTmPassed); }
int32_t CPCRResults::GetAmpliconTmPassed() const { return Counter(&CSearchStatistics::fAmpliconTmPassed); }
int32_t CPCRResults::GetAmpliconSeqPassed() const { return Counter(&CSearchStatistics::fAmpliconSeqPassed); }
int32_t CPCRResults::GetDontPairPassed() const { return Counter(&CSearchStatistics::fDontPairPassed); }
int32_t CPCRResults::GetNestedSetsTested() const { return Counter(&CSearchStatistics::fNestedSetsTested); }
int32_t CPCRResults::GetNestedSetsFound() const { return Counter(&CSearchStatistics::fNestedSetsFound); }
int32_t CPCRResults::GetProbesTested() const { return Counter(&CSearchStatistics::fProbesTested); }
int32_t CPCRResults::GetProbeStartPassed() const { return Counter(&CSearchStatistics::fProbeStartPassed); }
int32_t CPCRResults::GetProbeTmPassed() const { return Counter(&CSearchStatistics::fProbeTmPassed); }

bool CPCRResults::IsLimiting(int32_t CSearchStatistics::*entered, int32_t CSearchStatistics::*passed,
                             int32_t factor) const {
  if (!fStatistics) return false;
  // The product is taken in 64 bits so that a large count cannot overflow. With factor 10 and 100
  // entered, 9 passed is limiting (100 > 90) and 10 passed is not. A test that nothing entered is
  // not limiting.
  return int64_t((*fStatistics).*entered) > int64_t(factor) * int64_t((*fStatistics).*passed);
}

// The limiting queries form a chain: what passed one test is what entered the next. A test added
// to the search between two others therefore changes the entered counter of the one after it.
bool CPCRResults::IsAmbiguousTestLimiting() const {
  return IsLimiting(&CSearchStatistics::fPrimersTested, &CSearchStatistics::fAmbiguousPassed, 10);
}
bool CPCRResults::IsClampTestLimiting() const {
  return IsLimiting(&CSearchStatistics::fAmbiguousPassed, &CSearchStatistics::fClampPassed, 10);
}
// The factor drops to 5 here, so 501 candidates entering and 100 passing is already limiting.
bool CPCRResults::IsGCTestLimiting() const {
  return IsLimiting(&CSearchStatistics::fClampPassed, &CSearchStatistics::fGCPassed, 5);
}
bool CPCRResults::IsTmTestLimiting() const {
  return IsLimiting(&CSearchStatistics::fGCPassed, &CSearchStatistics::fTmPassed, 5);
}
// A new chain starts with the pairs tested, since pairs and single primers are counted separately.
// Its queries all use factor 4.
bool CPCRResults::IsDistanceTestLimiting() const {
  return IsLimiting(&CSearchStatistics::fPairsTested, &CSearchStatistics::fDistancePassed, 4);
}
bool CPCRResults::IsIgnoreRegionTestLimiting() const {
  return IsLimiting(&CSearchStatistics::fDistancePassed, &CSearchStatistics::fIgnoreRegionsPassed, 4);
}
bool CPCRResults::IsMatchingTmTestLimiting() const {
  return IsLimiting(&CSearchStatistics::fIgnoreRegionsPassed, &CSearchStatistics::fMatchingTmPassed, 4);
}
bool CPCRResults::IsAmpliconTmTestLimiting() const {
  return IsLimiting(&CSearchStatistics::fMatchingTmPassed, &CSearchStatistics::fAmpliconTmPassed, 4);
}
bool CPCRResults::IsAmpliconSeqTestLimiting() const {
  return IsLimiting(&CSearchStatistics::fAmpliconTmPassed, &CSearchStatistics::fAmpliconSeqPassed, 4);
}
