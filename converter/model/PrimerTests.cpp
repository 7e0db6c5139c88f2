#include "converter/model/PrimerTests.h"

#include "converter/model/DNA.h"
#include "converter/model/FourMerIndex.h"
#include "converter/model/PCRParamRecord.h"
#include "converter/model/SearchRegions.h"
#include "converter/model/SearchStatistics.h"
#include "converter/model/SearchSwitches.h"
#include "converter/model/TemplateTables.h"
#include "platform/classlib/Failure.h"

#include <algorithm>

namespace {

constexpr int16_t kBaseC = 2;
constexpr int16_t kBaseG = 3;

}  // namespace

CPrimerTests::CPrimerTests(const CTemplateTables& tables, const CFourMerIndex& index)
    : fTables(&tables), fTemplate(&tables.GetTemplate()), fIndex(&index) {}

void CPrimerTests::SetSearch(const CPCRParamRecord* params, const CSearchRegions* regions,
                             CSearchStatistics* statistics) {
  CL_ASSERT(params && regions && statistics);
  fParams = params;
  fRegions = regions;
  fStatistics = statistics;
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

bool CPrimerTests::TestChain(int32_t s, int32_t e, bool forward, double& gc, double& tm) {
  ++fStatistics->fPrimersTested;
  const bool passed = IsWithinTemplate(s, e) && IsOutsideIgnoreRanges(s, e) && TestAmbiguity(s, e) &&
                      (forward ? TestForwardClamp(s, e) : TestReverseClamp(s, e)) && TestGC(s, e, gc) &&
                      TestTm(s, e, tm) && TestGRun(s, e, forward ? kRunOfG : kRunOfC) &&
                      TestSelfComplementarity(s, e) && TestSequenceCompare(s, e) &&
                      TestReverseSequenceCompare(s, e);
  if (passed && GetPrimer3PrimeGCLimit() == 1) return TestThreePrimeGCLimit(s, e, forward);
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

// The primer laid over every other place that shares one of its 4-mers.
bool CPrimerTests::TestSequenceCompare(int32_t s, int32_t e) const {
  if (!IsWithinTemplate(s, e)) return false;
  const int32_t n = e - s + 1;
  const int32_t length = fTemplate->GetLength();
  const double maxTotal = fParams->fMaxPercentMatch * n;
  const int32_t maxRun = fParams->fMaxConsecutiveMatch;
  const int32_t max3PrimeRun = fParams->fMax3PrimeConsecutiveMatch;
  for (int32_t i = 0; i <= n - 4; ++i) {
    const bool passed = fIndex->ForEachForwardOccurrence(s + i, [&](int32_t occ) {
      const int64_t shift = int64_t(occ) - i - s;  // template place t = (s + k) + shift
      int32_t total = 0, run = 0, last = -2;
      for (int32_t k = 0; k < n; ++k) {
        const int64_t t = s + k + shift;
        if (t < 1 || t > length) continue;
        if (fTemplate->GetBaseCode(s + k) != fTemplate->GetBaseCode(int32_t(t))) continue;
        ++total;
        run = k == last + 1 ? run + 1 : 1;
        last = k;
        if (run >= maxRun || total >= maxTotal) return false;
      }
      return run < max3PrimeRun;
    });
    if (!passed) return false;
  }
  return true;
}

// The primer's complement laid over every place that reads the complement
// of one of its 4-mers; runs grow toward s, the reverse primer's 3' end.
bool CPrimerTests::TestReverseSequenceCompare(int32_t s, int32_t e) {
  if (!IsWithinTemplate(s, e)) return false;
  const int32_t n = e - s + 1;
  const int32_t length = fTemplate->GetLength();
  const double maxTotal = fParams->fMaxPercentMatch * n;
  const int32_t maxRun = fParams->fMaxConsecutiveMatch;
  const int32_t max3PrimeRun = fParams->fMax3PrimeConsecutiveMatch;
  bool passed = true;
  for (int32_t i = 0; passed && i <= n - 4; ++i) {
    passed = fIndex->ForEachComplementOccurrence(s + i, [&](int32_t occ) {
      const int64_t shift = int64_t(occ) - i - s;
      int32_t total = 0, run = 0, last = -2;
      for (int32_t k = n - 1; k >= 0; --k) {
        const int64_t t = s + k + shift;
        if (t < 1 || t > length) continue;
        if (fTemplate->GetComplementCode(s + k) != fTemplate->GetBaseCode(int32_t(t))) continue;
        ++total;
        run = k == last - 1 ? run + 1 : 1;
        last = k;
        if (run >= maxRun || total >= maxTotal) return false;
      }
      return run < max3PrimeRun;
    });
  }
  return Bump(passed, fStatistics->fSequenceComparePassed);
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
