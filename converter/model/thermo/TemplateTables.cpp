/*
 * Turns a template into running sums, so that a query over a stretch is one subtraction instead of
 * a loop. BuildTables reads the template once and fills five arrays that the inline queries in the
 * class use; the two concentration terms are independent of them and can change without a rebuild.
 * The profile functions slide a window of fixed length along the template and store one rounded
 * query result per start position.
 */
#include "converter/model/thermo/TemplateTables.h"

#include "converter/model/thermo/MeltingTemp.h"
#include "converter/model/base/TextHelpers.h"
#include "platform/classlib/base/Failure.h"

#include <new>

namespace {

template <typename T>
std::unique_ptr<T[]> NewTable(int32_t length) {
  // One entry more than the length, for the 0 that stands before position 1. The entries after it
  // are uninitialised until the caller fills them.
  std::unique_ptr<T[]> table(new (std::nothrow) T[size_t(length) + 1]);
  FailNIL(table.get());
  table[0] = 0;
  return table;
}

}  // namespace

CTemplateTables::CTemplateTables(const CDNA& dna)
    : fTemplate(&dna), fSaltTerm(ComputeSaltTerm(50.0)), fOligoTerm(ComputeOligoTerm(50.0)) {}

void CTemplateTables::SetSaltTerm(double saltMilliMolar) { fSaltTerm = ComputeSaltTerm(saltMilliMolar); }
void CTemplateTables::SetOligoTerm(double oligoNanoMolar) { fOligoTerm = ComputeOligoTerm(oligoNanoMolar); }

void CTemplateTables::BuildTables() {
  // The old tables go first, so two sets are never held at once.
  FreeTables();
  const CDNA& dna = *fTemplate;
  const int32_t length = dna.GetLength();
  auto gc = NewTable<uint32_t>(length);
  auto gaps = NewTable<int32_t>(length);
  auto ambiguous = NewTable<int32_t>(length);
  for (int32_t i = 1; i <= length; ++i) {
    gc[i] = gc[i - 1] + uint32_t(dna.GetGCWeight(i));
    gaps[i] = gaps[i - 1] + (dna.GetCode(i) == 0);
    ambiguous[i] = ambiguous[i - 1] + (dna.GetBaseCode(i) == 0);
  }
  auto entropy = NewTable<uint32_t>(length);
  auto enthalpy = NewTable<uint32_t>(length);
  // Entry i covers the pairs up to (i, i + 1). A stretch 3 to 6 is therefore entry 5 minus entry
  // 2: the pairs 3-4, 4-5 and 5-6.
  for (int32_t i = 1; i < length; ++i) {
    const int16_t first = dna.GetBaseCode(i), second = dna.GetBaseCode(i + 1);
    entropy[i] = entropy[i - 1] + uint32_t(kNNEntropy[first][second]);
    enthalpy[i] = enthalpy[i - 1] + uint32_t(kNNEnthalpy[first][second]);
  }
  // The last entry stands for no pair; it repeats the sum before it.
  if (length >= 1) {
    entropy[length] = entropy[length - 1];
    enthalpy[length] = enthalpy[length - 1];
  }
  // Members are set only after the last allocation, so a failure on the way leaves no half-built
  // set and HasTables stays false.
  fGCWeightSums = std::move(gc);
  fGapCounts = std::move(gaps);
  fAmbiguousCounts = std::move(ambiguous);
  fEntropySums = std::move(entropy);
  fEnthalpySums = std::move(enthalpy);
}

void CTemplateTables::FreeTables() {
  fGapCounts.reset();
  fGCWeightSums.reset();
  fAmbiguousCounts.reset();
  fEntropySums.reset();
  fEnthalpySums.reset();
}

double CTemplateTables::GetProbeTm(int32_t s, int32_t e, bool thymineCorrection) const {
  double tm = GetNNTm(s, e);
  if (thymineCorrection) {
    constexpr uint8_t kT = 8;
    // Walks the stretch, so unlike the other queries this one takes time in proportion to its
    // length.
    for (int32_t p = s; p <= e; ++p)
      if (fTemplate->GetCode(p) == kT) tm += 1.0;
  }
  return tm;
}

template <typename Value>
void CTemplateTables::ComputeProfile(std::span<int16_t> values, int32_t optimalLength, const TimeSlice& slice,
                                     Value value) const {
  if (optimalLength < 1) return;
  const int32_t last = fTemplate->GetLength() - optimalLength;
  // Length 100 with L = 20 fills entries 1 to 80, the last from positions 80 to 99.
  if (last < 1) return;
  CL_ASSERT(values.size() > size_t(last));
  for (int32_t i = 1; i <= last; ++i) {
    // Runs before the entry is computed; if it raises, the entries already written stay.
    if (slice) slice();
    values[size_t(i)] = int16_t(RoundToLong(value(i, i + optimalLength - 1)));
  }
}

void CTemplateTables::ComputeTmProfile(std::span<int16_t> values, int32_t optimalLength,
                                       const TimeSlice& slice) const {
  ComputeProfile(values, optimalLength, slice, [this](int32_t s, int32_t e) { return GetNNTm(s, e); });
}

void CTemplateTables::ComputeGCProfile(std::span<int16_t> values, int32_t optimalLength,
                                       const TimeSlice& slice) const {
  ComputeProfile(values, optimalLength, slice, [this](int32_t s, int32_t e) { return GetGCPercent(s, e); });
}
