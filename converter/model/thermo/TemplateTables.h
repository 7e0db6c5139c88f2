// CTemplateTables: the running-sum tables of a search template, from which
// %GC, ambiguity counts and nearest-neighbour and amplicon melting
// temperatures of any stretch come in constant time. A primer engine owns
// one over its template, sets the two concentration terms and builds the
// tables at the start of every search.
//
// Positions s and e are 1-based with s <= e, N = e - s + 1; the caller keeps
// them within the template and builds the tables before asking (queries do
// no checks: the engines ask millions of times per search).
#pragma once

#include "converter/model/sequence/DNA.h"
#include "converter/model/thermo/MeltingTemp.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class CTemplateTables {
 public:
  // The template must outlive the tables. The terms start at the values for
  // 50 mM salt and 50 nM oligo; no tables are built yet.
  explicit CTemplateTables(const CDNA& dna);
  CTemplateTables(const CTemplateTables&) = delete;
  CTemplateTables& operator=(const CTemplateTables&) = delete;

  // Salt concentration in mM, oligo concentration in nM (see MeltingTemp.h).
  void SetSaltTerm(double saltMilliMolar);
  void SetOligoTerm(double oligoNanoMolar);
  double GetSaltTerm() const { return fSaltTerm; }
  double GetOligoTerm() const { return fOligoTerm; }

  // Builds the five tables for the template as it is now; FreeTables drops
  // them.
  void BuildTables();
  void FreeTables();
  bool HasTables() const { return fGCWeightSums != nullptr; }

  // (sum of G+C weights) / (12 * N) * 100.
  double GetGCPercent(int32_t s, int32_t e) const {
    return double(Span(fGCWeightSums.get(), s - 1, e)) / (12.0 * (e - s + 1)) * 100.0;
  }
  double GetAmpliconGCPercent(int32_t s, int32_t e) const { return GetGCPercent(s, e); }
  // Positions whose base code is 0 (gap or ambiguity code).
  int32_t CountAmbiguous(int32_t s, int32_t e) const { return fAmbiguousCounts[e] - fAmbiguousCounts[s - 1]; }
  // Positions holding the gap code 0.
  int32_t CountGaps(int32_t s, int32_t e) const { return fGapCounts[e] - fGapCounts[s - 1]; }

  // Nearest-neighbour Tm in degrees C over the N - 1 neighbour pairs:
  // dS = -0.1 * (sum S + 151) + oligo term, dH = -100 * sum H,
  // Tm = dH / dS - 273.15 + salt term.
  double GetNNTm(int32_t s, int32_t e) const {
    const int32_t sumS = Span(fEntropySums.get(), s - 1, e - 1);
    const int32_t sumH = Span(fEnthalpySums.get(), s - 1, e - 1);
    const double dS = -0.1 * (sumS + kNNInitiationEntropy) + fOligoTerm;
    const double dH = -100.0 * sumH;
    return dH / dS - 273.15 + fSaltTerm;
  }
  // GetNNTm plus 1 for every T of the stretch with the thymine correction.
  double GetProbeTm(int32_t s, int32_t e, bool thymineCorrection) const;
  // Amplicon Tm: 81.5 + salt term + 0.41 * %GC - 675 / N.
  double GetSimpleTm(int32_t s, int32_t e) const {
    return 81.5 + fSaltTerm + 0.41 * GetGCPercent(s, e) - 675.0 / (e - s + 1);
  }

  // Called once per profile position to give other threads their time; it
  // may raise a Failure to stop the work.
  using TimeSlice = std::function<void()>;
  // values[i] = RoundToLong(GetNNTm(i, i + L - 1)) for i = 1 .. length - L
  // with L the optimal primer length; values[0] and entries beyond are left
  // alone. values must hold at least length - L + 1 entries. Nothing is
  // written for an L below 1.
  void ComputeTmProfile(std::span<int16_t> values, int32_t optimalLength, const TimeSlice& slice) const;
  // The same with GetGCPercent.
  void ComputeGCProfile(std::span<int16_t> values, int32_t optimalLength, const TimeSlice& slice) const;

  const CDNA& GetTemplate() const { return *fTemplate; }

 private:
  // The running sums are kept modulo 2^32: a difference of two entries is
  // the exact sum of its range, however long the template.
  static int32_t Span(const uint32_t* sums, int32_t before, int32_t last) {
    return int32_t(sums[last] - sums[before]);
  }
  template <typename Value>
  void ComputeProfile(std::span<int16_t> values, int32_t optimalLength, const TimeSlice& slice, Value value) const;

  const CDNA* fTemplate;
  double fSaltTerm;
  double fOligoTerm;
  // length + 1 entries each, indexed by position; entry 0 is 0.
  std::unique_ptr<int32_t[]> fGapCounts;
  std::unique_ptr<uint32_t[]> fGCWeightSums;
  std::unique_ptr<int32_t[]> fAmbiguousCounts;
  std::unique_ptr<uint32_t[]> fEntropySums;  // pairs (j, j + 1) for j = 1 .. length - 1
  std::unique_ptr<uint32_t[]> fEnthalpySums;
};
