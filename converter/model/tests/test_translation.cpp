#include "converter/model/sequence/Translation.h"

#include "converter/model/base/DNACodes.h"
#include "converter/model/tests/SequenceCodes.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

std::string Forward(std::string_view seq, int32_t origin, int32_t count, int32_t first) {
  const auto codes = CodesOf(seq);
  Str255 out;
  TranslateFrame(codes, origin, count, first, out);
  return PStrToString(out);
}

std::string Reverse(std::string_view seq, int32_t origin, int32_t count, int32_t first) {
  const auto codes = CodesOf(seq);
  Str255 out;
  TranslateReverseFrame(codes, origin, count, first, out);
  return PStrToString(out);
}

char Complement(char base) { return base == 'A' ? 'T' : base == 'C' ? 'G' : base == 'G' ? 'C' : 'A'; }

// The standard genetic code, written by amino acid.
std::map<std::string, std::string> StandardCode() {
  const struct {
    const char* name;
    const char* codons;
  } table[] = {{"Phe", "TTT TTC"},         {"Leu", "TTA TTG CTT CTC CTA CTG"}, {"Ile", "ATT ATC ATA"},
               {"Met", "ATG"},             {"Val", "GTT GTC GTA GTG"},         {"Ser", "TCT TCC TCA TCG AGT AGC"},
               {"Pro", "CCT CCC CCA CCG"}, {"Thr", "ACT ACC ACA ACG"},         {"Ala", "GCT GCC GCA GCG"},
               {"Tyr", "TAT TAC"},         {"Ter", "TAA TAG TGA"},             {"His", "CAT CAC"},
               {"Gln", "CAA CAG"},         {"Asn", "AAT AAC"},                 {"Lys", "AAA AAG"},
               {"Asp", "GAT GAC"},         {"Glu", "GAA GAG"},                 {"Cys", "TGT TGC"},
               {"Trp", "TGG"},             {"Arg", "CGT CGC CGA CGG AGA AGG"}, {"Gly", "GGT GGC GGA GGG"}};
  std::map<std::string, std::string> code;
  for (const auto& row : table) {
    std::istringstream codons(row.codons);
    for (std::string codon; codons >> codon;) code[codon] = row.name;
  }
  return code;
}

TEST(Translation, EveryPlainCodonHasItsStandardNameOnBothStrands) {
  const auto code = StandardCode();
  ASSERT_EQ(code.size(), 64u);
  for (const auto& [codon, name] : code) {
    // Forward: the name spread over the codon, then the two overhang blanks.
    EXPECT_EQ(Forward(codon, 1, 3, 1), name + "  ") << codon;
    // Complementary strand: the reverse complement reads the codon from its
    // highest position down, so the name shows backwards.
    const std::string revcomp{Complement(codon[2]), Complement(codon[1]), Complement(codon[0])};
    EXPECT_EQ(Reverse(revcomp, 3, 3, 1), std::string(name.rbegin(), name.rend())) << codon;
  }
}

TEST(Translation, CodonNamesFollowTheSharedGeneticCode) {
  const std::string letters = "ABCDEFGHIKLMNPQRSTVWXYZ";
  for (int i = 0; i < 64; ++i) {
    const char aminoAcid = char(kGeneticCode.bytes[1 + i]);
    const std::string name(kCodonNames + 3 * i, 3);
    if (aminoAcid == '.') {
      EXPECT_EQ(name, "Ter") << i;
    } else {
      const size_t entry = letters.find(aminoAcid) + 1;
      EXPECT_EQ(name, std::string(reinterpret_cast<const char*>(kAminoAcidNames.bytes) + 1 + 3 * entry, 3)) << i;
    }
  }
}

TEST(Translation, AmbiguousCodonsShowTheNameAllTheirCodonsShare) {
  const struct {
    const char* codon;
    const char* name;
  } cases[] = {{"ATN", "..."}, {"GCN", "Ala"}, {"ATH", "Ile"}, {"TTR", "Leu"}, {"YTR", "Leu"}, {"TAR", "Ter"},
               {"TRA", "Ter"}, {"MGR", "Arg"}, {"RAY", "..."}, {"NNN", "..."}, {"acu", "Thr"}, {"AT-", "..."},
               {"-GG", "..."}};
  for (const auto& c : cases) EXPECT_EQ(Forward(c.codon, 1, 3, 1), std::string(c.name) + "  ") << c.codon;
  // A byte that is no IUPAC code allows no codon either.
  EXPECT_EQ(std::string(CodonNameOfCodes(200, 1, 4), 3), "...");
  // The complementary strand marks every position of an ambiguous codon.
  EXPECT_EQ(Reverse("CNT", 3, 3, 1), "...");
}

TEST(Translation, FrameLayout) {
  const struct {
    const char* seq;
    bool reverse;
    int32_t origin, count, first;
    const char* text;
  } cases[] = {
      {"ATGAAA", false, 1, 6, 1, "MetLys  "},
      {"ATGAAA", false, 1, 6, 2, "etLys   "},  // starts inside Met
      {"ATGAAA", false, 3, 6, 1, "  Glu  "},   // blanks before the origin
      {"ATGAAAT", false, 1, 7, 1, "MetLys  "},  // a base after the last codon
      {"ATGAAAT", false, 1, 1, 7, "  "},
      {"ATGAAA", false, 1, 1, 6, "s  "},
      {"ATGAAA", false, -1, 6, 1, " Ter  "},  // a codon before base 1 is blank
      {"CATTTT", true, 6, 6, 1, "teMsyL"},
      {"CATTTT", true, 4, 6, 1, " nsA  "},  // below base 1 and above the origin: blanks
      {"CATTTT", true, 8, 6, 1, "  syL "},  // codons above the last base: blanks
      {"CATTTT", true, 6, 3, 4, "syL"},
      {"CATTTT", true, 2, 6, 4, "    "},  // above the origin: one blank for each of 3 .. 6
  };
  for (const auto& c : cases) {
    const std::string got = c.reverse ? Reverse(c.seq, c.origin, c.count, c.first)
                                      : Forward(c.seq, c.origin, c.count, c.first);
    EXPECT_EQ(got, c.text) << c.seq << (c.reverse ? " reverse " : " forward ") << c.origin << "," << c.count << ","
                           << c.first;
  }
}

TEST(Translation, TextsCopyOnlyTheRequestedPositionsWithGroups) {
  const auto codes = CodesOf("ATGAAATTTCAT");
  char buffer[64];
  GetFrameTranslationText(codes, 1, 9, 1, 3, buffer);
  EXPECT_STREQ(buffer, "Met Lys Phe ");
  GetFrameTranslationText(codes, 1, 100, 11, 0, buffer);  // clipped to the last base
  EXPECT_STREQ(buffer, "is");
  GetFrameTranslationText(codes, 1, 5, 13, 0, buffer);  // past the end
  EXPECT_STREQ(buffer, "");
  GetReverseFrameTranslationText(codes, 12, 12, 1, 6, buffer);
  EXPECT_STREQ(buffer, "siHehP syLteM ");
  GetFrameTranslationText({}, 1, 5, 1, 3, buffer);
  EXPECT_STREQ(buffer, "");
}

TEST(Translation, LongFramesAreCutAt255ButTextsCoverEveryPosition) {
  std::string seq;
  for (int i = 0; i < 120; ++i) seq += "ATG";
  std::string expected;
  for (int i = 0; i < 120; ++i) expected += "Met";

  // The Pascal text holds the first 255 characters of the stretch; starting
  // inside a codon must not leave blanks where names belong.
  EXPECT_EQ(Forward(seq, 1, 360, 1), expected.substr(0, 255));
  EXPECT_EQ(Forward(seq, 1, 358, 2), expected.substr(1, 255));
  std::string glycines;
  for (int i = 0; i < 120; ++i) glycines += "ylG";
  EXPECT_EQ(Reverse(std::string(360, 'C'), 360, 360, 1), glycines.substr(0, 255));

  const auto codes = CodesOf(seq);
  std::string buffer(400, '\x7f');
  GetFrameTranslationText(codes, 1, 360, 1, 0, buffer.data());
  EXPECT_EQ(std::string(buffer.c_str()), expected);
  GetReverseFrameTranslationText(codes, 1, 360, 1, 0, buffer.data());
  EXPECT_EQ(std::string(buffer.c_str()), std::string(360, ' '));  // nothing below the origin's codon
}

}  // namespace
