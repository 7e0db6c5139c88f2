/*
 * Estimates the melting temperature of a probe by adding up nearest-neighbour enthalpy and
 * entropy, one end term per terminal base and a binder bonus, then correcting for salt. The two
 * public Tm functions differ only in the MgSet they hand to ComputeTm, which checks the codes,
 * picks a regime from the salt conditions, and takes the correction from a formula in sodium or
 * from MgSaltCorrection's grid. Letters must pass through EncodeOligoBases first, since each table
 * is indexed by code - 1; MGBProbeTmOfLetters does that on a private copy. The tables are
 * constants and no state is kept between calls.
 */
#include "converter/model/thermo/MGBTm.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kGasConstant = 1.987;
constexpr double kMGBATractBonus = 1.787172519;
// Floor for both salts, so that log10 never sees a zero concentration; ComputeTm also uses it to
// settle ties between regimes.
constexpr double kTinyConcentration = 1e-14;

// Nearest-neighbour tables, indexed [first base][second base] with rows and
// columns A, C, G, T (oligo code - 1).
using NNTable = double[4][4];

// Sodium set: the unified values of SantaLucia (1998), cal/mol and cal/K/mol.
constexpr NNTable kNaEnthalpy = {
    {-7900, -8400, -7800, -7200},
    {-8500, -8000, -10600, -7800},
    {-8200, -9800, -8000, -8400},
    {-7200, -8200, -8500, -7900},
};
constexpr NNTable kNaEntropy = {
    {-22.2, -22.4, -21.0, -20.4},
    {-22.7, -19.9, -27.2, -21.0},
    {-22.2, -24.4, -19.9, -22.4},
    {-21.3, -22.2, -22.7, -22.2},
};

constexpr NNTable kMGBMgEnthalpy = {
    {-7848.149736, -8454.769827, -6389.315578, -8184.491174},
    {-7530.587908, -7858.3913, -8083.611101, -6389.315578},
    {-8715.696056, -8954.301519, -7858.3913, -8454.769827},
    {-7231.831033, -8715.696056, -7530.587908, -7848.149736},
};
constexpr NNTable kMGBMgEntropy = {
    {-22.251, -22.652, -17.274, -22.988},
    {-20.343, -20.071, -20.68, -17.274},
    {-23.959, -22.041, -20.071, -22.652},
    {-21.767, -23.959, -20.343, -22.251},
};
// Added to the entropy sum, so in cal/K/mol. A positive term makes the negative denominator
// smaller in size and so raises the Tm. Unlike the sodium tables, a pair and its reverse
// complement differ here (AA 3.41, TT 3.31), so the probe must be read 5' to 3'.
constexpr NNTable kMGBTerms = {
    {3.407506222, 1.441885745, 0.664524726, 3.060091908},
    {0.607476337, 0.90513791, -1.104146165, 2.25315143},
    {2.542327963, 1.819880026, 1.288047464, 2.004729958},
    {2.462867141, 2.870499201, -0.000084998, 3.3130226},
};

// Alternative set: the entries with G differ.
constexpr NNTable kMGBAltMgEnthalpy = {
    {-7848.149736, -8454.769827, -6562.921, -8184.491174},
    {-7530.587908, -7858.3913, -6031.869, -6389.315578},
    {-10067.28, -13168.97, -8075.379, -9112.775},
    {-7231.831033, -8715.696056, -6897.993, -7848.149736},
};
constexpr NNTable kMGBAltMgEntropy = {
    {-22.251, -22.652, -17.249, -22.988},
    {-20.343, -20.071, -14.028, -17.274},
    {-27.422, -34.021, -20.16, -23.474},
    {-21.767, -23.959, -18.286, -22.251},
};
// The TG entry is the same as in kMGBTerms; the other six entries with G differ.
constexpr NNTable kMGBAltTerms = {
    {3.407506222, 1.441885745, 0.75, 3.060091908},
    {0.607476337, 0.90513791, -0.721, 2.25315143},
    {1.282, 2.172, 1.298, 2.397},
    {2.462867141, 2.870499201, -0.000084998, 3.3130226},
};

// Initiation per terminal base, A, C, G, T.
using InitTable = double[4];
// Applied once for each end of the oligo; A and T share one value, C and G the other.
constexpr InitTable kNaInitEnthalpy = {2300, 100, 100, 2300};
constexpr InitTable kNaInitEntropy = {4.1, -2.8, -2.8, 4.1};
constexpr InitTable kMgInitEnthalpy = {-1058.65748, -5431.818926, -5431.818926, -1058.65748};
constexpr InitTable kMgInitEntropy = {-7.0977, -19.002, -19.002, -7.0977};
constexpr InitTable kAltMgInitEnthalpy = {-1058.65748, -4841.954, -4841.954, -1058.65748};
constexpr InitTable kAltMgInitEntropy = {-7.0977, -17.621, -17.621, -7.0977};

// Holds references, so the tables must outlive it. The sodium tables are left out because both
// sets share them; the binder terms apply in each regime.
struct MgSet {
  const NNTable& enthalpy;
  const NNTable& entropy;
  const InitTable& initEnthalpy;
  const InitTable& initEntropy;
  const NNTable& terms;
};
constexpr MgSet kStandardSet{kMGBMgEnthalpy, kMGBMgEntropy, kMgInitEnthalpy, kMgInitEntropy, kMGBTerms};
constexpr MgSet kAlternativeSet{kMGBAltMgEnthalpy, kMGBAltMgEntropy, kAltMgInitEnthalpy, kAltMgInitEntropy, kMGBAltTerms};

// Salt correction grid (degrees C): rows by sodium (none, then kNaGrid),
// columns by magnesium (none, then kMgGrid).
constexpr double kMgGrid[5] = {0.00004, 0.0002, 0.001, 0.005, 0.025};
constexpr double kNaGrid[6] = {0.02, 0.04, 0.11, 0.21, 0.41, 1.0};
constexpr double kMgSaltCorrection[7][6] = {
    {-22.9, -22.9, -13.7, -4.9, -0.6, -0.1},
    {-17.3, -17.3, -11.7, -4.9, -0.3, 0.3},
    {-11.7, -11.7, -9.7, -4.9, 0.0, 0.7},
    {-3.2, -3.2, -3.2, -2.4, 0.3, 1.1},
    {1.1, 1.1, 1.1, 1.1, 1.3, 1.5},
    {4.7, 4.5, 4.3, 4.1, 4.1, 4.1},
    {9.6, 9.03, 8.56, 8.1, 7.83, 7.56},
};

bool IsReference(double mg, double na) { return mg == 0.005 && na == 0.04; }

// Index of the first grid value above x, or the grid size when none.
template <int N>
int GridIndex(const double (&grid)[N], double x) {
  // A value equal to a grid point passes it and lands at the start of the next interval with
  // fraction 0: mg 0.005 gives 4, not 3.
  int i = 0;
  while (i < N && !(grid[i] > x)) ++i;
  return i;
}

// Fraction of x between the grid points i - 1 and i (log-linear), or between
// 0 and the first point (linear) for i = 0.
template <int N>
double GridFraction(const double (&grid)[N], int i, double x) {
  // Linear here because the interval starts at 0, which has no logarithm.
  if (i == 0) return x / grid[0];
  return (std::log10(x) - std::log10(grid[i - 1])) / (std::log10(grid[i]) - std::log10(grid[i - 1]));
}

// Row 6 extended beyond 1.0 M sodium, in log10 na, for column k.
double ExtendSodium(int k, double na) {
  const double (&t)[7][6] = kMgSaltCorrection;
  // Continues the slope of the last interval, so the result meets t[6][k] at 1.0 M. For k = 0 the
  // slope is 4.9 over 0.387 decades, and 10 M sodium gives about 22.3.
  return t[6][k] + (t[6][k] - t[5][k]) / (std::log10(1.0) - std::log10(0.41)) * (std::log10(na) - std::log10(1.0));
}

// Column 5 extended beyond 0.025 M magnesium, in log10 mg, for row k.
double ExtendMagnesium(int k, double mg) {
  const double (&t)[7][6] = kMgSaltCorrection;
  return t[k][5] + (t[k][5] - t[k][4]) / (std::log10(0.025) - std::log10(0.005)) * (std::log10(mg) - std::log10(0.025));
}

// One binder window ending `shift` bases before the 3' end: the terms of the
// five pairs of its six last bases, the A-tract bonus of the three bases
// before them, and cccBonus when the oligo ends in CCC.
double BinderWindow(const uint8_t* b, int n, int shift, const NNTable& terms, double cccBonus) {
  // Reads down to b[last - 6], so the caller must ensure n >= 7 + shift. With n = 7 and shift 0
  // the pairs run over b[1] to b[6], while the A test reads b[0] to b[2] and so overlaps them by
  // two bases.
  const int last = n - 1 - shift;  // 3' base of the window
  double w = 0.0;
  for (int k = last - 5; k <= last - 1; ++k) w += terms[b[k] - 1][b[k + 1] - 1];
  // Packs three yes/no tests into decimal digits, 5' base first: A, A, C gives 110. A lone A in
  // the third place gives 1 and falls to the default, without a bonus.
  const int p = 100 * (b[last - 6] == kOligoA) + 10 * (b[last - 5] == kOligoA) + (b[last - 4] == kOligoA);
  switch (p) {
    case 10:
    case 100:
      w += kMGBATractBonus;
      break;
    case 11:
    case 101:
    case 110:
      // Two A's in any arrangement: 1.377 + 1.787, about 3.16. Three A's give about 3.97.
      w += kGasConstant * std::log(2.0) + kMGBATractBonus;
      break;
    case 111:
      w += kGasConstant * std::log(3.0) + kMGBATractBonus;
      break;
    default:
      break;
  }
  // Tests the end of the oligo, not of the window, so both windows see the same answer and differ
  // only in the amount.
  if (b[n - 1] == kOligoC && b[n - 2] == kOligoC && b[n - 3] == kOligoC) w += cccBonus;
  return w;
}

double ComputeTm(double mg, double na, double conc, int16_t count, const uint8_t* b, const MgSet& set) {
  const int n = count;
  if (n < 2 || b == nullptr) return 0.0;
  // Codes become table indices below, so a bad one must be turned away before any lookup.
  for (int i = 0; i < n; ++i)
    if (b[i] < kOligoA || b[i] > kOligoT) return 0.0;

  enum class Regime { kReference, kMagnesium, kSodium };
  Regime regime;
  // Tested before the floor is applied and by exact equality; a value that is a rounding step away
  // takes the magnesium path, where the grid gives nearly 0 as well.
  if (IsReference(mg, na)) {
    regime = Regime::kReference;
  } else {
    mg = std::max(mg, kTinyConcentration);
    na = std::max(na, kTinyConcentration);
    // Magnesium counts a hundredfold: 0.005 against na 0.1 compares 0.5 with 0.1 and picks
    // magnesium, while mg 0 with na 0.05 picks sodium. With both salts at the floor, magnesium
    // wins.
    regime = mg * 100.0 + kTinyConcentration > na ? Regime::kMagnesium : Regime::kSodium;
  }
  const bool sodium = regime == Regime::kSodium;
  // The reference regime also uses the magnesium tables; it only goes without a salt correction.
  const NNTable& h = sodium ? kNaEnthalpy : set.enthalpy;
  const NNTable& s = sodium ? kNaEntropy : set.entropy;
  const InitTable& initH = sodium ? kNaInitEnthalpy : set.initEnthalpy;
  const InitTable& initS = sodium ? kNaInitEntropy : set.initEntropy;

  double dH = initH[b[0] - 1] + initH[b[n - 1] - 1];
  double dS = initS[b[0] - 1] + initS[b[n - 1] - 1];
  for (int i = 0; i + 1 < n; ++i) {
    dH += h[b[i] - 1][b[i + 1] - 1];
    dS += s[b[i] - 1][b[i + 1] - 1];
  }

  double bonus = 0.0;
  // The length tests are what keeps BinderWindow inside the oligo: 7 bases for shift 0, 8 for
  // shift 1.
  if (n >= 7) bonus = BinderWindow(b, n, 0, set.terms, 3.0);
  if (n >= 8) bonus = std::max(bonus, BinderWindow(b, n, 1, set.terms, 2.0));

  // Both dH and the denominator are normally negative, giving kelvins before the subtraction. At
  // 200 nM the concentration part is 1.987 * ln(1e-7), about -32.0.
  const double tm0 = dH / (kGasConstant * std::log(conc / 2.0) + dS + bonus) - 273.15;
  switch (regime) {
    case Regime::kReference:
      return tm0;
    case Regime::kSodium:
      // Magnesium counts as 20 times its concentration in sodium; 0.1 M sodium alone lowers the Tm
      // by 15 degrees.
      return tm0 + 15.0 * std::log10(na + 20.0 * mg);
    case Regime::kMagnesium:
      break;
  }
  return tm0 + MgSaltCorrection(mg, na);
}

}  // namespace

bool EncodeOligoBases(int32_t n, uint8_t* letters) {
  if (n < 1 || letters == nullptr) return false;
  // A bad letter does not stop the loop, so the rest is still encoded. Encoding an array twice
  // fails, because the codes 1 to 4 are not letters.
  bool ok = true;
  for (int32_t i = 0; i < n; ++i) {
    switch (letters[i]) {
      case 'A':
      case 'a':
        letters[i] = kOligoA;
        break;
      case 'C':
      case 'c':
        letters[i] = kOligoC;
        break;
      case 'G':
      case 'g':
        letters[i] = kOligoG;
        break;
      case 'T':
      case 't':
        letters[i] = kOligoT;
        break;
      default:
        ok = false;
        break;
    }
  }
  return ok;
}

double ComputeMGBProbeTm(double mg, double na, double conc, int16_t n, const uint8_t* codes) {
  return ComputeTm(mg, na, conc, n, codes, kStandardSet);
}

double ComputeMGBProbeTmAlt(double mg, double na, double conc, int16_t n, const uint8_t* codes) {
  return ComputeTm(mg, na, conc, n, codes, kAlternativeSet);
}

double MgSaltCorrection(double mg, double na) {
  if (IsReference(mg, na)) return 0.0;
  const double (&t)[7][6] = kMgSaltCorrection;
  const int i = GridIndex(kMgGrid, mg);
  const int j = GridIndex(kNaGrid, na);
  const bool mgAbove = i == 5;
  const bool naAbove = j == 6;
  if (!mgAbove && !naAbove) {
    const double fi = GridFraction(kMgGrid, i, mg);
    const double fj = GridFraction(kNaGrid, j, na);
    // Interpolates along magnesium in the two sodium rows, then between them. For mg 0.005 and na
    // 0.1: i = 4, fi = 0, j = 2, fj about 0.906, a = 0.0, c = 0.3, result about 0.27.
    const double a = t[j][i] + fi * (t[j][i + 1] - t[j][i]);
    const double c = t[j + 1][i] + fi * (t[j + 1][i + 1] - t[j + 1][i]);
    return a + fj * (c - a);
  }
  if (!mgAbove) {
    const double fi = GridFraction(kMgGrid, i, mg);
    // Extends the two neighbouring columns in sodium first, then interpolates between them in
    // magnesium.
    const double xi = ExtendSodium(i, na);
    return xi + fi * (ExtendSodium(i + 1, na) - xi);
  }
  if (!naAbove) {
    const double fj = GridFraction(kNaGrid, j, na);
    const double yj = ExtendMagnesium(j, mg);
    return yj + fj * (ExtendMagnesium(j + 1, mg) - yj);
  }
  // Both above the grid: the mean of the two corner extrapolations.
  const double x4 = ExtendSodium(4, na);
  const double x5 = ExtendSodium(5, na);
  // Sodium first, then magnesium; y below takes the opposite order. Both expand to the same
  // bilinear expression, so they differ only by rounding.
  const double x = x5 + (x5 - x4) / (std::log10(0.025) - std::log10(0.005)) * (std::log10(mg) - std::log10(0.025));
  const double y5 = ExtendMagnesium(5, mg);
  const double y6 = ExtendMagnesium(6, mg);
  const double y = y6 + (y6 - y5) / (std::log10(1.0) - std::log10(0.41)) * (std::log10(na) - std::log10(1.0));
  return (x + y) / 2.0;
}

double MGBProbeTmOfLetters(int32_t n, const char* letters, bool alternative) {
  // Cut to the buffer size before the copy; the first 255 letters are kept.
  n = std::min<int32_t>(n, 255);
  if (n < 1) return 0.0;
  uint8_t buffer[255];
  std::copy(letters, letters + n, buffer);
  if (!EncodeOligoBases(n, buffer)) return 0.0;
  const int16_t count = int16_t(n);
  const double tm = alternative ? ComputeMGBProbeTmAlt(kMGBEngineMg, kMGBEngineNa, kMGBEngineProbeConc, count, buffer)
                                : ComputeMGBProbeTm(kMGBEngineMg, kMGBEngineNa, kMGBEngineProbeConc, count, buffer);
  // Written as >= so that a NaN also becomes 0.
  return tm >= 0.0 ? tm : 0.0;
}
