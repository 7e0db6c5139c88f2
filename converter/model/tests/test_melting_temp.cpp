/*
 * Checks melting temperatures computed from an oligo's text and from the tables of a template
 * against a second implementation, ReferenceTm, which shares no code with them. The reference
 * takes molar concentrations, while the tested functions take ready terms made from millimolar
 * salt and nanomolar oligo, so the tests convert between the two. Random oligos and stretches come
 * from generators with fixed seeds. The Template helper keeps the letters beside the tables, so
 * that the same stretch can go to both sides. The last test covers search switches that are shared
 * by the whole program and have to be put back to 0.
 */
#include "converter/model/sequence/DNA.h"
#include "converter/model/thermo/MeltingTemp.h"
#include "converter/model/base/SearchSwitches.h"
#include "converter/model/thermo/TemplateTables.h"
#include "converter/model/base/TextHelpers.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// ---- An independent nearest-neighbour Tm, written from the published model ----
//
// Breslauer et al. (1986): dH in kcal/mol and dS in cal/K/mol (e.u.) per
// dinucleotide, the ten unique stacks with their complements. Any pair with a
// letter other than A, C, G, T (or U) takes the values of the "any base" row
// or column.
struct Stack {
  // Both are kept as positive magnitudes; ReferenceTm puts in the minus signs.
  double dH, dS;
};

// Reduces a letter to one of five: A, C, G, T or the star for anything else, such as N, a gap or a
// question mark. The cast matters because toupper is undefined for negative char values.
char Base(char c) {
  c = char(std::toupper(uint8_t(c)));
  if (c == 'U') c = 'T';
  return (c == 'A' || c == 'C' || c == 'G' || c == 'T') ? c : '*';
}

Stack Lookup(char a, char b) {
  // Built once, on the first call. The table must hold all 25 pairs of the five letters that Base
  // returns: 16 plain pairs and 9 with a star.
  static const std::map<std::string, Stack> kStacks = [] {
    const std::map<std::string, Stack> unique = {
        {"AA", {9.1, 24.0}}, {"AT", {8.6, 23.9}},  {"TA", {6.0, 16.9}},  {"CA", {5.8, 12.9}},
        {"GT", {6.5, 17.3}}, {"CT", {7.8, 20.8}},  {"GA", {5.6, 13.5}},  {"CG", {11.9, 27.8}},
        {"GC", {11.1, 26.7}}, {"GG", {11.0, 26.6}},
    };
    auto complement = [](char c) { return c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'C' ? 'G' : 'C'; };
    std::map<std::string, Stack> all = unique;
    // CA, for example, also fills TG. AT, TA, CG and GC are their own partners, so the other six
    // stacks add one entry each and ten become sixteen.
    for (const auto& [s, v] : unique) all[{complement(s[1]), complement(s[0])}] = v;  // 5'-XY-3' pairs with 5'-Y'X'-3'
    // The row and column for a letter that is no plain base.
    const std::map<std::string, Stack> any = {
        {"**", {7.8, 21.5}}, {"*A", {8.1, 16.8}}, {"*C", {10.5, 21.0}}, {"*G", {9.4, 22.0}}, {"*T", {7.8, 21.5}},
        {"A*", {8.6, 23.9}}, {"C*", {7.8, 20.8}}, {"G*", {6.5, 17.3}}, {"T*", {6.0, 16.9}},
    };
    all.insert(any.begin(), any.end());
    return all;
  }();
  // Braces make a string of the two letters; parentheses would read the first as a repeat count. A
  // missing pair throws instead of passing as zero.
  return kStacks.at(std::string{a, b});
}

constexpr double R = 1.987;

double ReferenceTm(const std::string& oligo, double saltMolar, double oligoMolar) {
  // A single letter has no neighbour, and the tested function returns 0 for it as well.
  if (oligo.size() < 2) return 0.0;
  double dH = 0.0, dS = 15.1;  // initiation
  for (size_t i = 0; i + 1 < oligo.size(); ++i) {
    const Stack s = Lookup(Base(oligo[i]), Base(oligo[i + 1]));
    dH += s.dH;
    dS += s.dS;
  }
  // The factor 1000 turns kcal into cal, the unit of dS and R. For GC at 50 nM this is -11100 /
  // (-41.8 - 36.16) - 273.15, about -130.8, and 50 mM salt then takes off another 21.8.
  const double tm = (-1000.0 * dH) / (-dS + R * std::log(oligoMolar / 4.0)) - 273.15;
  return tm + 16.6 * std::log10(saltMolar / (1.0 + 0.7 * saltMolar));
}

struct PStr {
  Str255 s;
  explicit PStr(const std::string& text) { PStrFromBytes(s, text); }
};

// Adds a 0 after the last code. Callers pass the number of letters as the length, which leaves
// that extra code out.
std::vector<uint8_t> Codes(const std::string& letters) {
  std::vector<uint8_t> codes;
  for (char c : letters) codes.push_back(GetIUPACIndex(uint8_t(c)));
  codes.push_back(0);
  return codes;
}

std::string RandomOligo(std::mt19937& rng, const std::string& alphabet, int length) {
  // The distribution includes its upper bound, hence the minus one, and the alphabet must not be
  // empty. A letter repeated in the alphabet is drawn more often.
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::string s;
  for (int i = 0; i < length; ++i) s += alphabet[pick(rng)];
  return s;
}

const double kSaltsMM[] = {10, 50, 100, 1000};
const double kOligosNM[] = {50, 250, 1000};

TEST(MeltingTemp, ConcentrationTerms) {
  // 50 mM is 0.05 molar, and 1 + 0.7 * 0.05 = 1.035. For the oligo term, 50 nM divided by 4 is
  // 1.25e-8 molar.
  EXPECT_DOUBLE_EQ(ComputeSaltTerm(50), 16.6 * std::log10(0.05 / 1.035));
  EXPECT_DOUBLE_EQ(ComputeOligoTerm(50), 1.987 * std::log(1.25e-8));
  CDNA dna(Codes("ACGT").data(), 4);
  CTemplateTables tables(dna);
  // Fresh tables start at 50 mM and 50 nM, and the terms can be read and set before the tables are
  // built.
  EXPECT_DOUBLE_EQ(tables.GetSaltTerm(), ComputeSaltTerm(50));
  EXPECT_DOUBLE_EQ(tables.GetOligoTerm(), ComputeOligoTerm(50));
  tables.SetSaltTerm(100);
  tables.SetOligoTerm(250);
  EXPECT_DOUBLE_EQ(tables.GetSaltTerm(), ComputeSaltTerm(100));
  EXPECT_DOUBLE_EQ(tables.GetOligoTerm(), ComputeOligoTerm(250));
}

TEST(MeltingTemp, CalcOligoTmAgreesWithTheReferenceModel) {
  std::mt19937 rng(20240611);
  // Plain bases, then every letter an oligo text may hold (IUPAC codes in both
  // cases, U, "?", and characters without a base).
  for (const std::string& alphabet : {std::string("ACGT"), std::string("ACGTacgtNnRYKMSWBDHVuU?-X")}) {
    for (double salt : kSaltsMM) {
      for (double conc : kOligosNM) {
        const double saltTerm = ComputeSaltTerm(salt), oligoTerm = ComputeOligoTerm(conc);
        for (int length = 2; length <= 40; ++length) {
          const std::string oligo = RandomOligo(rng, alphabet, length);
          PStr p(oligo);
          EXPECT_NEAR(CalcOligoTm(p.s, saltTerm, oligoTerm), ReferenceTm(oligo, salt / 1000, conc * 1e-9), 1e-9)
              << oligo << " salt " << salt << " conc " << conc;
        }
      }
    }
  }
}

TEST(MeltingTemp, CalcOligoTmEdgeCases) {
  // The expected values below count in tenths: GC has 111 and 267, and the initiation is 151. ANC
  // adds the pair of A with any base (86, 239) and of any base with C (105, 210). For AA an oligo
  // term of 39.1 cancels the entropy of 24.0 + 15.1 exactly.
  const double saltTerm = ComputeSaltTerm(50), oligoTerm = ComputeOligoTerm(50);
  for (const char* tooShort : {"", "A", "N"}) EXPECT_EQ(CalcOligoTm(PStr(tooShort).s, saltTerm, oligoTerm), 0.0);
  // Two letters: one neighbour pair plus the initiation.
  EXPECT_DOUBLE_EQ(CalcOligoTm(PStr("GC").s, saltTerm, oligoTerm),
                   -100.0 * 111 / (-0.1 * (267 + 151) + oligoTerm) - 273.15 + saltTerm);
  // An N uses the row and column of code 0.
  EXPECT_DOUBLE_EQ(CalcOligoTm(PStr("ANC").s, saltTerm, oligoTerm),
                   -100.0 * (86 + 105) / (-0.1 * (239 + 210 + 151) + oligoTerm) - 273.15 + saltTerm);
  // No entropy left: 0 rather than a division by zero.
  EXPECT_EQ(CalcOligoTm(PStr("AA").s, saltTerm, 0.1 * (240 + 151)), 0.0);
}

TEST(MeltingTemp, CountThymines) {
  // Lower case counts, U does not, and a text of one letter gives 0 even when it is a T.
  const struct {
    const char* oligo;
    int16_t count;
  } cases[] = {{"", 0}, {"T", 0}, {"TtA", 2}, {"UUAC", 0}, {"TTTTTTTTTT", 10}, {"ACGN", 0}};
  for (const auto& c : cases) EXPECT_EQ(CountThymines(PStr(c.oligo).s), c.count) << c.oligo;
}

// ---- Template tables ----

struct Template {
  // Members are built in the order they are declared, so dna must stay ahead of tables, which is
  // constructed from it.
  std::string letters;
  CDNA dna;
  CTemplateTables tables;
  explicit Template(const std::string& s) : letters(s), dna(Codes(s).data(), int32_t(s.size())), tables(dna) {
    tables.BuildTables();
  }
};

TEST(TemplateTables, NNTmOfEveryStretchAgreesWithTheReferenceModel) {
  std::mt19937 rng(7);
  // A plain template and one with gaps and every ambiguity code.
  for (const std::string& alphabet : {std::string("ACGT"), std::string("ACGTACGTACGT-MRSVWYHKDBN")}) {
    Template t(RandomOligo(rng, alphabet, 300));
    // The highest start is 261, so that the longest stretch, 40 bases, still ends at 300.
    std::uniform_int_distribution<int32_t> start(1, 300 - 40 + 1);
    // The order of the concentrations matters: the loops end at 1000 mM and 1000 nM, and the check
    // after them expects these settings, as 1.0 and 1e-6 molar.
    for (double salt : kSaltsMM) {
      for (double conc : kOligosNM) {
        t.tables.SetSaltTerm(salt);
        t.tables.SetOligoTerm(conc);
        for (int32_t n = 2; n <= 40; ++n) {
          const int32_t s = (n == 2) ? 1 : start(rng);  // also a stretch at position 1
          // Positions count from 1 and include both ends, while the string counts from 0.
          const std::string oligo = t.letters.substr(size_t(s - 1), size_t(n));
          const double reference = ReferenceTm(oligo, salt / 1000, conc * 1e-9);
          EXPECT_NEAR(t.tables.GetNNTm(s, s + n - 1), reference, 1e-9) << oligo;
          EXPECT_NEAR(CalcOligoTm(PStr(oligo).s, t.tables.GetSaltTerm(), t.tables.GetOligoTerm()), reference, 1e-9);
        }
      }
    }
    // The last stretch of the template.
    EXPECT_NEAR(t.tables.GetNNTm(281, 300), ReferenceTm(t.letters.substr(280), 1.0, 1e-6), 1e-9);
  }
}

// G+C weights in twelfths, written out per letter.
int GCTwelfths(char c) {
  // Twelfths keep the shares whole: B is C, G or T, so two of three, or 8; D is one of three, or
  // 4; N is two of four, or 6.
  switch (c) {
    case 'C': case 'G': case 'S': return 12;
    case 'B': case 'V': return 8;
    case 'M': case 'R': case 'Y': case 'K': case 'N': return 6;
    case 'D': case 'H': return 4;
    default: return 0;  // A, T, W and the gap
  }
}

TEST(TemplateTables, CompositionAndSimpleTmOnIUPACTemplates) {
  std::mt19937 rng(11);
  Template t(RandomOligo(rng, "-ACMGRSVTWYHKDBN", 500));
  std::uniform_int_distribution<int32_t> pos(1, 500);
  for (double salt : kSaltsMM) {
    t.tables.SetSaltTerm(salt);
    const double saltTerm = 16.6 * std::log10(salt / 1000 / (1 + 0.7 * salt / 1000));
    for (int k = 0; k < 200; ++k) {
      int32_t s = pos(rng), e = pos(rng);
      // The first two rounds force a stretch that begins at position 1 and one that ends at the
      // last base, the places where a difference of running sums could slip.
      if (k == 0) s = 1;
      if (k == 1) e = 500;
      if (s > e) std::swap(s, e);
      const std::string stretch = t.letters.substr(size_t(s - 1), size_t(e - s + 1));
      int twelfths = 0, ambiguous = 0, gaps = 0;
      for (char c : stretch) {
        twelfths += GCTwelfths(c);
        // A gap counts as ambiguous too, so it appears in both counts. It also stays in the length
        // by which GC is divided.
        ambiguous += std::string("ACGT").find(c) == std::string::npos;
        gaps += c == '-';
      }
      const double n = double(stretch.size());
      const double gc = twelfths / (12.0 * n) * 100.0;
      EXPECT_NEAR(t.tables.GetGCPercent(s, e), gc, 1e-9) << stretch;
      EXPECT_EQ(t.tables.GetAmpliconGCPercent(s, e), t.tables.GetGCPercent(s, e));
      EXPECT_NEAR(t.tables.GetSimpleTm(s, e), 81.5 + saltTerm + 0.41 * gc - 675.0 / n, 1e-9) << stretch;
      EXPECT_EQ(t.tables.CountAmbiguous(s, e), ambiguous) << stretch;
      EXPECT_EQ(t.tables.CountGaps(s, e), gaps) << stretch;
    }
  }

  // BDHV, for instance, sums to 8 + 4 + 4 + 8 = 24 twelfths over four letters, which is 50
  // percent.
  const struct {
    const char* stretch;
    double gc;
  } fixed[] = {{"GCGC", 100}, {"ATAT", 0}, {"NNNN", 50}, {"SSWW", 50}, {"BDHV", 50}, {"G", 100}};
  for (const auto& f : fixed) EXPECT_DOUBLE_EQ(Template(f.stretch).tables.GetGCPercent(1, int32_t(std::strlen(f.stretch))), f.gc);

  // A 200-base amplicon loses 675 / 200 = 3.375 degrees to its length.
  Template amplicon(std::string(100, 'A') + std::string(100, 'G'));
  EXPECT_DOUBLE_EQ(amplicon.tables.GetSimpleTm(1, 200), 81.5 + ComputeSaltTerm(50) + 0.41 * 50 - 3.375);
}

TEST(TemplateTables, ProbeTmAddsOneDegreePerThymineWithTheCorrection) {
  Template t("GATTACATTUGN");  // U is read as T
  // Bases 2 to 11 hold five thymines, at 3, 4, 8, 9 and at 10, where the U stands.
  const double nn = t.tables.GetNNTm(2, 11);
  EXPECT_EQ(t.tables.GetProbeTm(2, 11, false), nn);
  EXPECT_DOUBLE_EQ(t.tables.GetProbeTm(2, 11, true), nn + 5);
}

TEST(TemplateTables, TmAndGCProfiles) {
  std::mt19937 rng(3);
  Template t(RandomOligo(rng, "ACGTN", 60));
  const int32_t L = 20;
  // Slot i belongs to the stretch starting at base i, so slot 0 is spare. The value -999 marks
  // slots that were not written.
  std::vector<int16_t> tm(61, -999), gc(61, -999);
  int slices = 0;
  const CTemplateTables::TimeSlice slice = [&] { ++slices; };
  t.tables.ComputeTmProfile(tm, L, slice);
  t.tables.ComputeGCProfile(gc, L, slice);
  // The callback runs once per start in each profile: starts 1 to 40, twice, make 80. Slots from
  // 41 on keep their mark.
  EXPECT_EQ(slices, 2 * (60 - L));
  EXPECT_EQ(tm[0], -999);
  EXPECT_EQ(gc[0], -999);
  for (int32_t i = 1; i <= 60 - L; ++i) {
    EXPECT_EQ(tm[size_t(i)], RoundToLong(t.tables.GetNNTm(i, i + L - 1)));
    EXPECT_EQ(gc[size_t(i)], RoundToLong(t.tables.GetGCPercent(i, i + L - 1)));
  }
  for (size_t i = 60 - L + 1; i < tm.size(); ++i) EXPECT_EQ(tm[i], -999);

  // A length the template cannot hold, or none at all, writes nothing.
  std::vector<int16_t> none(61, -999);
  t.tables.ComputeTmProfile(none, 60, slice);
  t.tables.ComputeTmProfile(none, 0, slice);
  t.tables.ComputeGCProfile(none, -5, slice);
  EXPECT_EQ(none, std::vector<int16_t>(61, -999));
  // A time slice may stop the work with a failure.
  EXPECT_THROW(t.tables.ComputeTmProfile(tm, L, [] { RaiseFailure(userCanceledErr); }), Failure);
  // Too small an array for the template is refused before anything is written.
  std::vector<int16_t> small(10, -999);
  EXPECT_THROW(t.tables.ComputeGCProfile(small, L, slice), Failure);
}

TEST(TemplateTables, BuildAndFree) {
  Template t("ACGTACGT");
  EXPECT_TRUE(t.tables.HasTables());
  t.tables.FreeTables();
  EXPECT_FALSE(t.tables.HasTables());
  t.tables.BuildTables();
  EXPECT_TRUE(t.tables.HasTables());
  Template one("G");
  // With no neighbour pair the enthalpy is 0, which leaves -273.15 plus the salt term. CalcOligoTm
  // differs here and returns 0 for one letter.
  EXPECT_NEAR(one.tables.GetNNTm(1, 1), 0.0 / (-15.1 + ComputeOligoTerm(50)) - 273.15 + ComputeSaltTerm(50), 1e-12);
}

TEST(SearchSwitches, StartOffAndKeepTheLowByte) {
  // These three checks need every switch untouched, so a test that sets one must reset it before
  // it ends.
  EXPECT_EQ(GetProbeTmTCorrection(), 0);
  EXPECT_EQ(GetMGBTmAltParameters(), 0);
  EXPECT_EQ(GetPrimer3PrimeGCLimit(), 0);
  const struct {
    void (*set)(int32_t);
    uint8_t (*get)();
  } switches[] = {{SetProbeTmTCorrection, GetProbeTmTCorrection},
                  {SetMGBTmAltParameters, GetMGBTmAltParameters},
                  {SetPrimer3PrimeGCLimit, GetPrimer3PrimeGCLimit}};
  for (const auto& sw : switches) {
    // Just the low byte is kept: 0x1FF and -1 both read back as 255, and 0x102 as 2.
    for (int32_t v : {1, 255, 0x1FF, 0x102, -1}) {
      sw.set(v);
      EXPECT_EQ(sw.get(), uint8_t(v & 0xFF)) << v;
    }
    sw.set(0);
  }
  // The switches are independent of each other.
  SetPrimer3PrimeGCLimit(1);
  EXPECT_EQ(GetMGBTmAltParameters(), 0);
  EXPECT_EQ(GetProbeTmTCorrection(), 0);
  SetPrimer3PrimeGCLimit(0);
}

}  // namespace
