#include "converter/model/search/CandidateChecks.h"

#include "converter/model/sequence/DNA.h"
#include "converter/model/search/FourMerIndex.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/params/SearchRegions.h"
#include "converter/model/params/SearchStatistics.h"
#include "converter/model/thermo/TemplateTables.h"
#include "platform/classlib/base/Failure.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <functional>
#include <thread>

namespace {

constexpr int16_t kBaseC = 2;
constexpr int16_t kBaseG = 3;

}  // namespace

CPrimerTests::CPrimerTests(const CTemplateTables& tables, const CFourMerIndex& index)
    : fTables(&tables), fTemplate(&tables.GetTemplate()), fIndex(&index) {
  BuildPlanes();
  fAhead.helperJob = [this](size_t h) { JudgeAheadItems(fHelperMarks[h], fAhead.work[h].work, nullptr); };
}

CPrimerTests::CPrimerTests(LaneOf lane)
    : fTables(lane.shared.fTables), fTemplate(lane.shared.fTemplate), fIndex(lane.shared.fIndex),
      fShared(&lane.shared) {
  fMarks.marks.assign(lane.shared.fMarks.marks.size(), 0);
}

void CPrimerTests::MakeLanes(size_t count) {
  CL_ASSERT(fShared == this && fParams && fRegions);
  // The kept outcomes are made ready here, on the engine's thread: the
  // lanes only read and write their bits.
  PrepareKeptCompares();
  while (fLanes.size() < count) fLanes.push_back(std::unique_ptr<CPrimerTests>(new CPrimerTests(LaneOf{*this})));
  for (const std::unique_ptr<CPrimerTests>& lane : fLanes) {
    lane->fParams = fParams;
    lane->fRegions = fRegions;
    lane->fThreePrimeGCLimit = fThreePrimeGCLimit;
    lane->fStatistics = nullptr;
  }
}

void CPrimerTests::CollectLaneWork() {
  for (const std::unique_ptr<CPrimerTests>& lane : fLanes) {
    fWork.compares += lane->fWork.compares;
    fWork.shiftChecks += lane->fWork.shiftChecks;
    fWork.skipped += lane->fWork.skipped;
    lane->fWork = CompareWork();
  }
}

void CPrimerTests::StartOnHelpers(size_t helpers, const std::function<void(size_t)>& job) {
  CL_ASSERT(!fAhead.inFlight && !fHelpersStarted);
  if (helpers == 0) return;
  MakeTeam(helpers);
  fTeam->Start(helpers, job);
  fHelpersStarted = true;
}

std::exception_ptr CPrimerTests::WaitForHelpers() {
  if (!fHelpersStarted) return nullptr;
  fHelpersStarted = false;
  return fTeam->Wait();
}

void CPrimerTests::MakeTeam(size_t helpers) {
  // A team that could not start all its threads is not made again for as
  // many: it works with those it has.
  if (!fTeam || fTeam->Asked() < helpers) fTeam = std::make_unique<CHelperTeam>(helpers);
}

void CPrimerTests::SetSearch(const CPCRParamRecord* params, const CSearchRegions* regions,
                             CSearchStatistics* statistics, bool threePrimeGCLimit) {
  CL_ASSERT(params && regions && statistics);
  fParams = params;
  fRegions = regions;
  fStatistics = statistics;
  fThreePrimeGCLimit = threePrimeGCLimit;
}

bool CPrimerTests::IsWithinTemplate(int32_t s, int32_t e) const {
  return s >= 1 && s < e && e <= fTemplate->GetLength();
}

bool CPrimerTests::TestForwardCandidate(int32_t s, int32_t e, double& gc, double& tm) {
  return TestChain(s, e, true, gc, tm);
}

bool CPrimerTests::TestReverseCandidate(int32_t s, int32_t e, double& gc, double& tm) {
  return TestChain(s, e, false, gc, tm);
}

bool CPrimerTests::TestChainBeforeCompares(int32_t s, int32_t e, bool forward, double& gc, double& tm) {
  return IsWithinTemplate(s, e) && IsOutsideIgnoreRanges(s, e) && TestAmbiguity(s, e) &&
         (forward ? TestForwardClamp(s, e) : TestReverseClamp(s, e)) && TestGC(s, e, gc) && TestTm(s, e, tm) &&
         TestGRun(s, e, forward ? kRunOfG : kRunOfC) && TestSelfComplementarity(s, e);
}

bool CPrimerTests::TestChain(int32_t s, int32_t e, bool forward, double& gc, double& tm) {
  ++fStatistics->fPrimersTested;
  const bool passed = TestChainBeforeCompares(s, e, forward, gc, tm) && TestSequenceCompare(s, e) &&
                      TestReverseSequenceCompare(s, e);
  if (passed && fThreePrimeGCLimit) return TestThreePrimeGCLimit(s, e, forward);
  return passed;
}

bool CPrimerTests::IsOutsideIgnoreRanges(int32_t s, int32_t e) const {
  const int32_t count = fRegions->GetIgnoreRangeCount();
  for (int32_t i = 0; i < count; ++i) {
    if (fRegions->fIgnoreStarts[i] <= e && fRegions->fIgnoreStops[i] >= s) return false;
  }
  return true;
}

bool CPrimerTests::TestAmbiguity(int32_t s, int32_t e) {
  const bool passed = IsWithinTemplate(s, e) && fTables->CountAmbiguous(s, e) <= fParams->fMaxAmbiguousResidues &&
                      fTables->CountGaps(s, e) == 0;
  return Bump(passed, fStatistics->fAmbiguousPassed);
}

// Every place first .. first + count - 1 must be G, C or S (weight 12).
// A clamp that reaches outside the template fails.
bool CPrimerTests::TestClamp(int32_t first, int32_t count) {
  bool passed = true;
  if (count > 0) {
    const int64_t last = int64_t(first) + count - 1;
    passed = first >= 1 && last <= fTemplate->GetLength();
    for (int32_t p = first; passed && p <= last; ++p) passed = fTemplate->GetGCWeight(p) == 12;
  }
  return Bump(passed, fStatistics->fClampPassed);
}

bool CPrimerTests::TestForwardClamp(int32_t s, int32_t e) {
  if (!IsWithinTemplate(s, e)) return false;
  const int32_t c = fParams->fGCClampResidues;
  return TestClamp(c > 0 ? int32_t(std::max<int64_t>(int64_t(e) - c + 1, 0)) : e, c);
}

bool CPrimerTests::TestReverseClamp(int32_t s, int32_t e) {
  if (!IsWithinTemplate(s, e)) return false;
  return TestClamp(s, fParams->fGCClampResidues);
}

// value = figure(s, e) when the stretch lies in the template (else 0);
// passes when min <= value <= max.
template <typename Figure>
bool CPrimerTests::TestWindow(int32_t s, int32_t e, double& value, Figure figure, double min, double max,
                              int32_t& counter) {
  if (!IsWithinTemplate(s, e)) {
    value = 0.0;
    return false;
  }
  value = figure(s, e);
  return Bump(min <= value && value <= max, counter);
}

bool CPrimerTests::TestGC(int32_t s, int32_t e, double& gc) {
  return TestWindow(s, e, gc, [this](int32_t a, int32_t b) { return fTables->GetGCPercent(a, b); },
                    fParams->fMinPrimerGC, fParams->fMaxPrimerGC, fStatistics->fGCPassed);
}

bool CPrimerTests::TestTm(int32_t s, int32_t e, double& tm) {
  return TestWindow(s, e, tm, [this](int32_t a, int32_t b) { return fTables->GetNNTm(a, b); },
                    fParams->fMinPrimerTm, fParams->fMaxPrimerTm, fStatistics->fTmPassed);
}

// The run counter starts at 1 whatever the first base is, so a limit of 0
// rejects every stretch.
bool CPrimerTests::TestGRun(int32_t s, int32_t e, int16_t base) {
  if (!IsWithinTemplate(s, e)) return false;
  const int32_t maxRun = fParams->fMaxPrimerGRepeats;
  int16_t prev = fTemplate->GetBaseCode(s);
  int32_t run = 1;
  for (int32_t p = s + 1; p <= e && run <= maxRun; ++p) {
    const int16_t c = fTemplate->GetBaseCode(p);
    if (c == prev && c == base) {
      ++run;
    } else {
      prev = c;
      run = 1;
    }
  }
  return Bump(run <= maxRun, fStatistics->fRepeatPassed);
}

// A hairpin at every fold point f: the bases after the fold (s + f + k)
// against the complements of those before it (s + f - k - 1).
bool CPrimerTests::TestSelfComplementarity(int32_t s, int32_t e) {
  if (!IsWithinTemplate(s, e)) return false;
  const int32_t n = e - s + 1;
  const int32_t maxRun = fParams->fMaxConsecutiveBasePairs;
  const int32_t maxTotal = fParams->fMaxTotalBasePairs;
  // Fold points outside 1 .. n - 1 compare nothing, so the range is cut
  // there (this also keeps hostile limits from making the loop endless).
  const int64_t firstFold = std::max<int64_t>(int64_t(maxRun) + 1, 1);
  const int64_t lastFold = std::min<int64_t>(int64_t(n) - maxRun, n - 1);
  bool passed = true;
  for (int32_t f = int32_t(std::min<int64_t>(firstFold, n)); passed && f <= lastFold; ++f) {
    int32_t total = 0, run = 0, last = -1;
    const int32_t reach = std::min(f, n - f);
    for (int32_t k = 0; k < reach; ++k) {
      if (fTemplate->GetBaseCode(s + f + k) != fTemplate->GetComplementCode(s + f - k - 1)) continue;
      ++total;
      run = k == last + 1 ? run + 1 : 1;
      last = k;
      if (run >= maxRun || total >= maxTotal) {
        passed = false;
        break;
      }
    }
  }
  return Bump(passed, fStatistics->fSelfComparePassed);
}

// The sequence compares.
//
// Literally, the primer is laid at every other occurrence occ of each of
// its 4-mers (offset i), primer place s + k facing template place
// occ - i + k, and an alignment fails on a run of fMaxConsecutiveMatch
// matches, on fMaxPercentMatch * n matches in all, or when its last run
// (the one nearest the primer's 3' end) reaches fMax3PrimeConsecutiveMatch.
// The compare fails when one alignment fails. An alignment depends only on
// its shift occ - (s + i), so each distinct shift is judged once. Since the
// total only grows and a run that reaches the limit stays in the mask, the
// early stops of the literal walk come down to: the final total reaches the
// limit, or the mask holds that many consecutive matches. An alignment
// without a single match never looks at those two limits.
//
// For primers of up to 64 bases the matches of one shift are a 64-bit mask
// (bit k: primer place s + k), made from the bit planes of the base codes
// in a few word operations; longer primers walk their places one by one.

bool CPrimerTests::TestSequenceCompare(int32_t s, int32_t e) const {
  return IsWithinTemplate(s, e) && PassesCompare(s, e, false);
}

// The primer's complement against places that read the complement of one
// of its 4-mers; runs grow toward s, the reverse primer's 3' end.
bool CPrimerTests::TestReverseSequenceCompare(int32_t s, int32_t e) {
  if (!IsWithinTemplate(s, e)) return false;
  return Bump(PassesCompare(s, e, true), fStatistics->fSequenceComparePassed);
}

void CPrimerTests::BuildPlanes() {
  const int32_t length = fTemplate->GetLength();
  const size_t words = (size_t(length) + 2 * kPlanePad) / 64 + 2;
  for (int j = 0; j < kPlaneCount; ++j) {
    fBasePlanes[j].assign(words, ~uint64_t(0));
    fComplementPlanes[j].assign(words, ~uint64_t(0));
  }
  for (int32_t p = 1; p <= length; ++p) {
    const size_t bit = size_t(p - 1 + kPlanePad);
    const uint64_t one = uint64_t(1) << (bit & 63);
    const int16_t base = fTemplate->GetBaseCode(p);
    const int16_t complement = fTemplate->GetComplementCode(p);
    for (int j = 0; j < kPlaneCount; ++j) {
      if (!((base >> j) & 1)) fBasePlanes[j][bit >> 6] &= ~one;
      if (!((complement >> j) & 1)) fComplementPlanes[j][bit >> 6] &= ~one;
    }
  }
  fMarks.marks.assign(size_t(length) * 2 + 1, 0);
  fMarks.mark = 0;
}

// Bits of the places place .. place + 63 (place >= 1 - kPlanePad, place +
// 63 <= length + 2 * kPlanePad).
uint64_t CPrimerTests::Window(const std::vector<uint64_t>& plane, int64_t place) {
  const uint64_t bit = uint64_t(place - 1 + kPlanePad);
  const size_t word = size_t(bit >> 6);
  const unsigned offset = unsigned(bit & 63);
  return (plane[word] >> offset) | ((plane[word + 1] << 1) << (63 - offset));
}

bool CPrimerTests::IsNewShift(ShiftMarks& marks, int64_t shift) const {
  uint32_t& mark = marks.marks[size_t(shift + fTemplate->GetLength())];
  if (mark == marks.mark) return false;
  mark = marks.mark;
  return true;
}

namespace {

// Bits set in m (without relying on a popcount instruction).
inline int32_t CountBits(uint64_t m) {
  m = m - ((m >> 1) & 0x5555555555555555ULL);
  m = (m & 0x3333333333333333ULL) + ((m >> 2) & 0x3333333333333333ULL);
  m = (m + (m >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return int32_t((m * 0x0101010101010101ULL) >> 56);
}

// Whether a run of `length` consecutive bits is set in m.
inline bool HoldsRun(uint64_t m, int32_t length) {
  if (length <= 1) return m != 0;
  if (length > 64) return false;
  int32_t reach = 1;  // bit k of m: places k .. k + reach - 1 all match
  while (2 * reach <= length) {
    m &= m >> reach;
    reach *= 2;
  }
  if (reach < length) m &= m >> (length - reach);
  return m != 0;
}

}  // namespace

// The limits of one compare as whole numbers of matches, for masks of 1 to
// 64 matches: total >= fMaxPercentMatch * n exactly when total >= fTotal.
struct CPrimerTests::MaskLimits {
  int32_t fTotal;     // 65: no count of 64 or fewer reaches the limit
  int32_t fRun;
  int32_t fLastRun;
};

CPrimerTests::MaskLimits CPrimerTests::LimitsFor(int32_t n) const {
  const double maxTotal = fParams->fMaxPercentMatch * n;
  int32_t total = 65;  // also for NaN, which no count reaches
  if (maxTotal <= 1.0)
    total = 1;
  else if (maxTotal <= 64.0)
    total = int32_t(std::ceil(maxTotal));
  return {total, fParams->fMaxConsecutiveMatch, fParams->fMax3PrimeConsecutiveMatch};
}

inline bool CPrimerTests::AlignmentFails(uint64_t matches, const MaskLimits& limits, bool complement) {
  if (matches == 0) return 0 >= limits.fLastRun;
  if (CountBits(matches) >= limits.fTotal || HoldsRun(matches, limits.fRun)) return true;
  // The last run met: toward the 3' end, the top bits forward and the low
  // bits for the complement.
  const int32_t lastRun = complement ? std::countr_one(matches >> std::countr_zero(matches))
                                     : std::countl_one(matches << std::countl_zero(matches));
  return lastRun >= limits.fLastRun;
}

// The literal alignment of one shift, for primers longer than 64 bases.
bool CPrimerTests::LongAlignmentFails(int32_t s, int32_t n, int64_t shift, bool complement) const {
  const int32_t length = fTemplate->GetLength();
  const double maxTotal = fParams->fMaxPercentMatch * n;
  const int32_t maxRun = fParams->fMaxConsecutiveMatch;
  int32_t total = 0, run = 0, last = -2;
  for (int32_t step = 0; step < n; ++step) {
    const int32_t k = complement ? n - 1 - step : step;
    const int64_t t = s + k + shift;
    if (t < 1 || t > length) continue;
    const int16_t own = complement ? fTemplate->GetComplementCode(s + k) : fTemplate->GetBaseCode(s + k);
    if (own != fTemplate->GetBaseCode(int32_t(t))) continue;
    ++total;
    run = k == (complement ? last - 1 : last + 1) ? run + 1 : 1;
    last = k;
    if (run >= maxRun || total >= maxTotal) return true;
  }
  return run >= fParams->fMax3PrimeConsecutiveMatch;
}

// The forward and the reverse chain of a scan judge the same stretches, so
// the outcomes of stretches of up to 64 bases are kept by start and length
// for as long as the three limits stay the same.
// An alignment of n bases holds at most n matches, so its total, its
// longest run and its last run all stay at or below n. When each limit lies
// beyond that (the match fraction limit above n, or not a number, which no
// count reaches), no alignment fails and there is nothing to walk.
bool CPrimerTests::CannotReject(int32_t n) const {
  const double maxTotal = fParams->fMaxPercentMatch * n;
  return !(maxTotal <= double(n)) && fParams->fMaxConsecutiveMatch > n && fParams->fMax3PrimeConsecutiveMatch > n;
}

CPrimerTests::CompareKey CPrimerTests::CurrentCompareKey() const {
  return {std::bit_cast<uint64_t>(double(fParams->fMaxPercentMatch)), fParams->fMaxConsecutiveMatch,
          fParams->fMax3PrimeConsecutiveMatch};
}

void CPrimerTests::PrepareKeptCompares() const {
  const CompareKey key = CurrentCompareKey();
  if (!fKnownCompares[0].empty() && !(key == fCompareKey)) {
    for (int kind = 0; kind < 2; ++kind) {
      fKnownCompares[kind].clear();
      fPassedCompares[kind].clear();
    }
  }
  if (fKnownCompares[0].empty()) {
    fCompareKey = key;
    for (int kind = 0; kind < 2; ++kind) {
      fKnownCompares[kind].assign(size_t(fTemplate->GetLength()) + 1, 0);
      fPassedCompares[kind].assign(size_t(fTemplate->GetLength()) + 1, 0);
    }
  }
}

bool CPrimerTests::PassesCompare(int32_t s, int32_t e, bool complement) const {
  const int32_t n = e - s + 1;
  if (CannotReject(n)) {
    ++fWork.skipped;
    return true;
  }
  if (n > 64) return PassesAtEveryShift(s, e, complement, fMarks, fWork);
  const CPrimerTests& shared = *fShared;
  shared.PrepareKeptCompares();
  const uint64_t bit = uint64_t(1) << (n - 1);
  uint64_t& known = shared.fKnownCompares[complement][size_t(s)];
  uint64_t& passed = shared.fPassedCompares[complement][size_t(s)];
  if (!(known & bit)) {
    known |= bit;
    if (PassesAtEveryShift(s, e, complement, fMarks, fWork)) passed |= bit;
  }
  return (passed & bit) != 0;
}

void CPrimerTests::StartComparesAhead(std::span<const std::pair<int32_t, int32_t>> stretches, int32_t threads) {
  CL_ASSERT(!fAhead.inFlight);
  std::vector<AheadItem>& items = fAhead.items;
  items.clear();
  for (const auto& [s, e] : stretches) {
    if (IsWithinTemplate(s, e) && IsJudgedAhead(int64_t(e) - s + 1)) items.push_back({s, e, 0});
  }
  if (items.empty()) return;
  PrepareKeptCompares();
  // The same stretch may be listed twice; it is judged once.
  std::sort(items.begin(), items.end(), [](const AheadItem& x, const AheadItem& y) {
    return x.s != y.s ? x.s < y.s : x.e < y.e;
  });
  items.erase(std::unique(items.begin(), items.end(),
                          [](const AheadItem& x, const AheadItem& y) { return x.s == y.s && x.e == y.e; }),
              items.end());
  // What each stretch still needs, read here on the engine's thread so that
  // the helpers never read the kept outcomes: the sequence compare unless it
  // is known, and the reverse compare (asked for only after the sequence
  // compare passed) unless it is known.
  std::erase_if(items, [this](AheadItem& item) {
    item.state = AheadNeeds(item.s, item.e);
    return !HasWork(item.state);
  });
  const size_t count = items.size();
  if (count == 0) return;
  const size_t helpers = std::min(size_t(std::max(threads, 1) - 1), count / 8);
  while (fHelperMarks.size() < helpers) {
    fHelperMarks.emplace_back();
    fHelperMarks.back().marks.assign(fMarks.marks.size(), 0);
  }
  if (helpers > 0) MakeTeam(helpers);
  fAhead.helpers = helpers;
  fAhead.work.assign(helpers, {});
  // Runs small against a run's work keep the hand-offs cheap; each thread
  // writes its outcomes side by side.
  fAhead.run = std::max<size_t>(1, count / ((helpers + 1) * 16));
  fAhead.next.store(0, std::memory_order_relaxed);
  fAhead.inFlight = true;
  if (helpers > 0) fTeam->Start(helpers, fAhead.helperJob);
}

void CPrimerTests::JudgeAheadItems(ShiftMarks& marks, CompareWork& work, const std::function<void()>& between) {
  std::vector<AheadItem>& items = fAhead.items;
  const size_t count = items.size();
  const size_t run = fAhead.run;
  for (size_t first = fAhead.next.fetch_add(run); first < count; first = fAhead.next.fetch_add(run)) {
    if (between)
      between();
    else
      CHelperTeam::HoldPoint();
    const size_t last = std::min(count, first + run);
    for (size_t i = first; i < last; ++i) {
      AheadItem& item = items[i];
      bool forwardPassed = (item.state & AheadItem::kForwardPassed) != 0;
      if (item.state & AheadItem::kNeedsForward) {
        forwardPassed = PassesAtEveryShift(item.s, item.e, false, marks, work);
        item.state |= forwardPassed ? AheadItem::kJudgedForward | AheadItem::kPassedForward : AheadItem::kJudgedForward;
      }
      if (forwardPassed && (item.state & AheadItem::kNeedsReverse)) {
        const bool reversePassed = PassesAtEveryShift(item.s, item.e, true, marks, work);
        item.state |= reversePassed ? AheadItem::kJudgedReverse | AheadItem::kPassedReverse : AheadItem::kJudgedReverse;
      }
    }
  }
}

uint8_t CPrimerTests::AheadNeeds(int32_t s, int32_t e) const {
  const uint64_t bit = uint64_t(1) << (e - s);
  const size_t at = size_t(s);
  uint8_t state = 0;
  if (!(fKnownCompares[0][at] & bit)) state |= AheadItem::kNeedsForward;
  else if (fPassedCompares[0][at] & bit) state |= AheadItem::kForwardPassed;
  if (!(fKnownCompares[1][at] & bit)) state |= AheadItem::kNeedsReverse;
  return state;
}

bool CPrimerTests::HasWork(uint8_t state) {
  const bool reverseAsked = (state & (AheadItem::kNeedsForward | AheadItem::kForwardPassed)) != 0;
  return (state & AheadItem::kNeedsForward) || (reverseAsked && (state & AheadItem::kNeedsReverse));
}

bool CPrimerTests::HasCompareToJudgeAhead(int32_t s, int32_t e) const {
  if (!IsWithinTemplate(s, e) || !IsJudgedAhead(int64_t(e) - s + 1)) return false;
  // Before the first judgement, or for other limits, nothing is known yet.
  const CompareKey key = CurrentCompareKey();
  if (fKnownCompares[0].empty() || !(key == fCompareKey)) return true;
  return HasWork(AheadNeeds(s, e));
}

void CPrimerTests::RunOnHelpers(size_t helpers, const std::function<void(size_t)>& job,
                                const std::function<void()>& own, const std::function<void()>& between,
                                const std::function<void()>& end) {
  CL_ASSERT(!fAhead.inFlight && !fHelpersStarted);
  if (helpers == 0) {
    own();
    return;
  }
  MakeTeam(helpers);
  fTeam->Run(helpers, job, own, between, end);
}

void CPrimerTests::FinishComparesAhead(const std::function<void()>& between) {
  if (!fAhead.inFlight) return;
  // A failure of this thread's share (raised by `between`) ends the
  // judgement for the others too; the judgement then stays in flight for
  // AbandonComparesAhead.
  const std::function<void()> own = [&] {
    try {
      JudgeAheadItems(fMarks, fWork, between);
    } catch (...) {
      fAhead.next.store(fAhead.items.size());
      throw;
    }
  };
  // While the helpers judge on, this thread waits a piece at a time and
  // runs `between` after each; when that fails, no thread takes more.
  if (fAhead.helpers > 0) {
    fTeam->Finish(own, between, [this] { fAhead.next.store(fAhead.items.size()); });
  } else {
    own();
  }
  KeepAheadOutcomes();
}

void CPrimerTests::AbandonComparesAhead() {
  if (!fAhead.inFlight) return;
  // No thread takes another run; the runs under way end, and what they
  // judged is kept. (Judging allocates nothing, so no job fails.)
  fAhead.next.store(fAhead.items.size());
  if (fAhead.helpers > 0) (void)fTeam->Wait();
  KeepAheadOutcomes();
}

void CPrimerTests::KeepAheadOutcomes() {
  fAhead.inFlight = false;
  for (const AheadWork& w : fAhead.work) {
    fWork.compares += w.work.compares;
    fWork.shiftChecks += w.work.shiftChecks;
  }
  for (const AheadItem& item : fAhead.items) {
    const uint64_t bit = uint64_t(1) << (item.e - item.s);
    const size_t at = size_t(item.s);
    if (item.state & AheadItem::kJudgedForward) fKnownCompares[0][at] |= bit;
    if (item.state & AheadItem::kPassedForward) fPassedCompares[0][at] |= bit;
    if (item.state & AheadItem::kJudgedReverse) fKnownCompares[1][at] |= bit;
    if (item.state & AheadItem::kPassedReverse) fPassedCompares[1][at] |= bit;
  }
}

bool CPrimerTests::PassesAtEveryShift(int32_t s, int32_t e, bool complement, ShiftMarks& marks,
                                      CompareWork& work) const {
  const int32_t n = e - s + 1;
  if (n < 4) return true;  // no 4-mer, no alignment
  ++work.compares;
  if (++marks.mark == 0) {
    std::fill(marks.marks.begin(), marks.marks.end(), 0);
    marks.mark = 1;
  }
  const bool wide = n > 64;
  const Planes& base = fShared->fBasePlanes;
  const Planes& own = complement ? fShared->fComplementPlanes : base;
  uint64_t primer[kPlaneCount] = {};
  if (!wide) {
    for (int j = 0; j < kPlaneCount; ++j) primer[j] = Window(own[j], s);
  }
  const uint64_t used = n >= 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1;  // (unused when wide)
  const MaskLimits limits = LimitsFor(n);
  for (int32_t i = 0; i <= n - 4; ++i) {
    const int32_t pos = s + i;
    const auto passes = [&](int32_t occ) {
      const int64_t shift = int64_t(occ) - pos;  // template place = primer place + shift
      if (!IsNewShift(marks, shift)) return true;
      ++work.shiftChecks;
      if (wide) return !LongAlignmentFails(s, n, shift, complement);
      uint64_t differ = 0;
      for (int j = 0; j < kPlaneCount; ++j) differ |= primer[j] ^ Window(base[j], s + shift);
      return !AlignmentFails(~differ & used, limits, complement);
    };
    const bool passed =
        complement ? fIndex->ForEachComplementOccurrence(pos, passes) : fIndex->ForEachForwardOccurrence(pos, passes);
    if (!passed) return false;
  }
  return true;
}

// Fewer than three C or G letters (S does not count) among the five 3'
// bases; places beyond the template count for nothing.
bool CPrimerTests::TestThreePrimeGCLimit(int32_t s, int32_t e, bool forward) {
  if (!IsWithinTemplate(s, e) || e - s >= 256) return false;
  const int32_t first = std::max(forward ? e - 4 : s, 1);
  const int32_t last = std::min(forward ? e : s + 4, fTemplate->GetLength());
  int32_t count = 0;
  for (int32_t p = first; p <= last; ++p) {
    const int16_t c = fTemplate->GetBaseCode(p);
    if (c == kBaseC || c == kBaseG) ++count;
  }
  return Bump(count < 3, fStatistics->fGCLimitPassed);
}
