/*
 * Sums tabulated neighbour values over the letters of a Pascal string and turns them into a Tm.
 * The salt and oligo terms are computed beforehand and passed in, so one pair of terms can serve
 * many oligos.
 */
#include "converter/model/thermo/MeltingTemp.h"

#include "converter/model/base/DNACodes.h"
#include "converter/model/base/TextHelpers.h"

#include <cmath>

// 50 mM gives 16.6 * log10(0.05 / 1.035), about -21.8 degrees.
double ComputeSaltTerm(double saltMilliMolar) {
  const double na = saltMilliMolar / 1000.0;
  return 16.6 * std::log10(na / (1.0 + 0.7 * na));
}

double ComputeOligoTerm(double oligoNanoMolar) { return 1.987 * std::log(oligoNanoMolar / 4000000000.0); }

double CalcOligoTm(ConstStr255Param oligo, double saltTerm, double oligoTerm) {
  const int n = oligo[0];
  if (n < 2) return 0.0;
  int32_t sumS = kNNInitiationEntropy;
  int32_t sumH = 0;
  int16_t prev = kWideCodeTables.baseCode[GetIUPACIndex(oligo[1])];
  for (int i = 2; i <= n; ++i) {
    const int16_t next = kWideCodeTables.baseCode[GetIUPACIndex(oligo[i])];
    sumS += kNNEntropy[prev][next];
    sumH += kNNEnthalpy[prev][next];
    prev = next;
  }
  // The tables hold scaled values without sign; the factors restore both.
  const double dS = -0.1 * sumS + oligoTerm;
  const double dH = -100.0 * sumH;
  if (dS == 0.0) return 0.0;
  return dH / dS - 273.15 + saltTerm;
}

int16_t CountThymines(ConstStr255Param oligo) {
  if (oligo[0] < 2) return 0;
  int16_t count = 0;
  for (int i = 1; i <= oligo[0]; ++i)
    if (oligo[i] == 'T' || oligo[i] == 't') ++count;
  return count;
}
