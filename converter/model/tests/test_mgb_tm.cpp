#include "converter/model/thermo/MGBTm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Encode(const std::string& letters) {
  std::vector<uint8_t> codes(letters.begin(), letters.end());
  EXPECT_TRUE(EncodeOligoBases(int32_t(codes.size()), codes.data()));
  return codes;
}

double EngineTm(const std::string& letters, bool alternative) {
  const std::vector<uint8_t> b = Encode(letters);
  const int16_t n = int16_t(b.size());
  return alternative ? ComputeMGBProbeTmAlt(kMGBEngineMg, kMGBEngineNa, kMGBEngineProbeConc, n, b.data())
                     : ComputeMGBProbeTm(kMGBEngineMg, kMGBEngineNa, kMGBEngineProbeConc, n, b.data());
}

TEST(MGBTm, EncodeOligoBases) {
  uint8_t good[] = "AcGt";
  EXPECT_TRUE(EncodeOligoBases(4, good));
  EXPECT_EQ(std::vector<uint8_t>(good, good + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
  uint8_t bad[] = "ANT";
  EXPECT_FALSE(EncodeOligoBases(3, bad));
  EXPECT_EQ(std::vector<uint8_t>(bad, bad + 3), (std::vector<uint8_t>{1, 'N', 4}));
  uint8_t empty[] = "A";
  EXPECT_FALSE(EncodeOligoBases(0, empty));
  EXPECT_EQ(empty[0], 'A');
}

TEST(MGBTm, SaltCorrectionGrid) {
  struct Case {
    double mg, na, expected;
  };
  // Reference values worked out by hand from the grid (interpolation in
  // log10 between grid points, linear below the first point, extrapolated
  // in log10 above the last).
  const Case cases[] = {
      {0.005, 0.04, 0.0},            // reference conditions
      {0.005, 0.11, 0.3},            // grid point
      {0.005, 0.1, 0.2717348476},    // the engine's conditions: rows 0.04 / 0.11
      {0.0, 0.0, -22.9},             // corner of no salt at all
      {0.00001, 0.01, -20.1},        // linear below both first points
      {0.0001, 0.05, -8.9375522102},
      {0.025, 1.0, 7.56},            // top corner of the grid
      {0.003, 2.0, 10.8820991205},   // sodium above the grid
      {0.1, 0.3, 2.9665097975},      // magnesium above the grid
      {0.1, 3.0, 11.3042256592},     // both above
  };
  for (const Case& c : cases) EXPECT_NEAR(MgSaltCorrection(c.mg, c.na), c.expected, 1e-9) << c.mg << " " << c.na;
  EXPECT_EQ(MgSaltCorrection(0.005, 0.04), 0.0);
  EXPECT_EQ(MgSaltCorrection(0.005, 0.11), 0.3);
}

TEST(MGBTm, ProbeTmUnderEngineConditions) {
  struct Case {
    const char* probe;
    double standard, alternative;
  };
  // Independent reference computation of the model (nearest-neighbour sums,
  // binder windows, magnesium regime with the salt correction of 5 mM Mg /
  // 100 mM Na, 200 nM probe).
  const Case cases[] = {
      {"ACGTTGCAAGTCCAGTCA", 68.4987997618, 73.6038011372},
      {"TTTTTTTTTTTTTTTTTT", 59.3794088047, 59.3794088047},
      {"CCTGAGGACATCAAGCCC", 76.5328610909, 78.6205181296},  // CCC end
      {"GAAACAGCTATGACCATG", 66.4737586247, 67.1963651496},
      {"AATATTATAATTAAT", 53.5607293566, 53.5607293566},     // A-tract patterns
      {"GGCGCCGCGGCCGCGG", 81.7495903643, 87.3016777982},
      {"GGCTGCTGCAGTCT", 67.8517157291, 71.7087303453},      // p = 1 adds nothing
      {"AAAGCTTCCC", 57.5361579594, 59.2839915358},          // p = 111 and CCC
      {"TACGCAAACCC", 64.5673745509, 65.4927173573},         // p = 111 in window 2
      {"TAGCATCC", 40.9278619840, 43.7990469040},             // both windows just fit
      {"ATGACCC", 37.2787053465, 35.7722320915},              // window 1 only
      {"ATGCCC", 13.5830988785, 16.7498326131},               // no window
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(EngineTm(c.probe, false), c.standard, 1e-7) << c.probe;
    EXPECT_NEAR(EngineTm(c.probe, true), c.alternative, 1e-7) << c.probe;
  }
}

TEST(MGBTm, RegimesAndDegenerateOligos) {
  const std::vector<uint8_t> b = Encode("ACGTTGCAAGTCCAGTCA");
  const int16_t n = int16_t(b.size());
  // Sodium regime (mg * 100 below na) and the reference regime.
  EXPECT_NEAR(ComputeMGBProbeTm(0.0001, 0.5, 200e-9, n, b.data()), 70.81852716390492, 1e-7);
  EXPECT_NEAR(ComputeMGBProbeTm(0.005, 0.04, 200e-9, n, b.data()), 68.22706491419791, 1e-7);
  // Nothing to melt, and codes that are no bases.
  EXPECT_EQ(ComputeMGBProbeTm(0.005, 0.1, 200e-9, 1, b.data()), 0.0);
  const uint8_t withGap[] = {1, 2, 0, 4, 1, 2, 3, 4};
  EXPECT_EQ(ComputeMGBProbeTm(0.005, 0.1, 200e-9, 8, withGap), 0.0);
}

TEST(MGBTm, BinderWindowsReadOnlyTheProbe) {
  // A heap copy of exactly n codes: ASan catches any read before b[0].
  for (const char* probe : {"AC", "ACG", "ACGTA", "ACGTAC", "ACGTACG", "ACGTACGT"}) {
    const std::vector<uint8_t> encoded = Encode(probe);
    std::unique_ptr<uint8_t[]> exact(new uint8_t[encoded.size()]);
    std::memcpy(exact.get(), encoded.data(), encoded.size());
    const double tm = ComputeMGBProbeTm(kMGBEngineMg, kMGBEngineNa, kMGBEngineProbeConc, int16_t(encoded.size()), exact.get());
    EXPECT_TRUE(tm == tm) << probe;  // a number, not NaN
  }
}

TEST(MGBTm, EngineLetters) {
  const std::string probe = "ACGTTGCAAGTCCAGTCA";
  EXPECT_NEAR(MGBProbeTmOfLetters(int32_t(probe.size()), probe.c_str(), false), 68.4987997618, 1e-7);
  EXPECT_NEAR(MGBProbeTmOfLetters(int32_t(probe.size()), probe.c_str(), true), 73.6038011372, 1e-7);
  EXPECT_EQ(MGBProbeTmOfLetters(5, "ACNGT", false), 0.0);  // an N gives 0
  EXPECT_EQ(MGBProbeTmOfLetters(3, "ACG", false), 0.0);    // negative Tm gives 0
  const std::string longProbe(300, 'A');
  EXPECT_EQ(MGBProbeTmOfLetters(300, longProbe.c_str(), false), MGBProbeTmOfLetters(255, longProbe.c_str(), false));
}

TEST(MGBTm, AlternativeSetChangesOnlyGContainingProbes) {
  // Without G and with A or T at both ends no alternative value applies; a
  // G anywhere changes the Tm. (A terminal C is the one exception: the
  // alternative initiation of C and G applies to it.)
  for (const char* probe : {"TTTTTTTTTTTTTTTTTT", "AATATTATAATTAAT", "ACACACCATCATCCAT", "TCCATCCATCATCCACA"})
    EXPECT_EQ(EngineTm(probe, false), EngineTm(probe, true)) << probe;
  for (const char* probe : {"AACACACCATGATCCAT", "GACACCATCATCCACAT", "ACACACCATCATCCAG"})
    EXPECT_NE(EngineTm(probe, false), EngineTm(probe, true)) << probe;
  EXPECT_NE(EngineTm("ACACACACAACATCAC", false), EngineTm("ACACACACAACATCAC", true));
}

}  // namespace
