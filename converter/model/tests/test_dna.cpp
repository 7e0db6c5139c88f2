#include "converter/model/sequence/DNA.h"
#include "converter/model/base/TextHelpers.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// IUPAC codes of a text of letters, plus the byte after the last base.
std::vector<uint8_t> Codes(const std::string& letters, uint8_t after = 0) {
  std::vector<uint8_t> codes;
  for (char c : letters) codes.push_back(GetIUPACIndex(uint8_t(c)));
  codes.push_back(after);
  return codes;
}

TEST(DNACodes, LetterRowsAgreeWithEachOther) {
  const std::string letters(kIUPACLetters, 16);
  EXPECT_EQ(letters, "-ACMGRSVTWYHKDBN");
  // Complementing twice gives the code back; the complement row of a code is
  // the letter of its complement (D pairs with H).
  const std::string complements(kIUPACLetters + kComplementLetterRow, 16);
  EXPECT_EQ(complements, "-TGKCYSBAWRDMHVN");
  for (int code = 0; code < 16; ++code) {
    const uint8_t comp = GetIUPACIndex(uint8_t(complements[size_t(code)]));
    EXPECT_EQ(kIUPACLetters[kComplementLetterRow + comp], letters[size_t(code)]) << code;
    // The bases of the complement are the complements of the bases (codes are bit sets of A=1 C=2 G=4 T=8).
    const int swapped = ((code & 1) << 3) | ((code & 2) << 1) | ((code & 4) >> 1) | ((code & 8) >> 3);
    EXPECT_EQ(comp, swapped) << code;
  }
  auto lower = [](std::string s) {
    for (char& c : s) c = char(std::tolower(uint8_t(c)));
    return s;
  };
  auto rna = [](std::string s) {
    for (char& c : s) c = c == 'T' ? 'U' : c == 't' ? 'u' : c;
    return s;
  };
  auto row = [](int start) { return std::string(kIUPACLetters + start, 16); };
  EXPECT_EQ(row(kLowerLetterRow), lower(letters));
  EXPECT_EQ(row(kLowerComplementLetterRow), lower(complements));
  EXPECT_EQ(row(kRNALetterRow), rna(letters));
  EXPECT_EQ(row(kRNAComplementLetterRow), rna(complements));
  EXPECT_EQ(row(kLowerRNALetterRow), lower(rna(letters)));
  EXPECT_EQ(row(kLowerRNAComplementLetterRow), lower(rna(complements)));
}

TEST(DNACodes, GeneticCodeAndAminoAcidNames) {
  ASSERT_EQ(kGeneticCode.bytes[0], 64);
  auto aminoAcid = [](const std::string& codon) {
    CDNA dna(Codes(codon).data(), 3);
    return char(kGeneticCode.bytes[1 + 16 * dna.GetTwoBitCode(1) + 4 * dna.GetTwoBitCode(2) + dna.GetTwoBitCode(3)]);
  };
  const struct {
    const char* codon;
    char aminoAcid;
  } codons[] = {{"ATG", 'M'}, {"TGG", 'W'}, {"TAA", '.'}, {"TAG", '.'}, {"TGA", '.'}, {"GCT", 'A'},
                {"TTT", 'F'}, {"AAA", 'K'}, {"CGA", 'R'}, {"AGA", 'R'}, {"GGG", 'G'}, {"CAT", 'H'}};
  for (const auto& c : codons) EXPECT_EQ(aminoAcid(c.codon), c.aminoAcid) << c.codon;

  ASSERT_EQ(kAminoAcidNames.bytes[0], 72);
  ASSERT_EQ(kReversedAminoAcidNames.bytes[0], 72);
  const std::string names(reinterpret_cast<const char*>(kAminoAcidNames.bytes + 1), 72);
  const std::string reversed(reinterpret_cast<const char*>(kReversedAminoAcidNames.bytes + 1), 72);
  for (size_t i = 0; i < 72; i += 3) EXPECT_EQ(reversed.substr(i, 3), std::string(names.rbegin() + long(72 - i - 3), names.rbegin() + long(72 - i)));
  EXPECT_EQ(names.substr(3 * 12, 3), "Met");  // entry 0 is the stop, M the twelfth code
}

TEST(DNA, CopiesTheCodesAndTheByteAfterThem) {
  std::vector<uint8_t> codes = Codes("ACGT", 0x5A);
  CDNA dna(codes.data(), 4);
  codes.assign(codes.size(), 0);  // the template keeps its own copy
  EXPECT_EQ(dna.GetLength(), 4);
  EXPECT_EQ(dna.GetCode(1), 1);  // position 1 is the first byte
  EXPECT_EQ(dna.GetCode(4), 8);
  EXPECT_EQ(dna.GetCode(5), 0x5A);

  CDNA empty(Codes("").data(), 0);
  EXPECT_EQ(empty.GetLength(), 0);
}

TEST(DNA, PerPositionLookups) {
  const std::string letters = "-ACMGRSVTWYHKDBN";
  CDNA dna(Codes(letters).data(), 16);
  const struct {
    char letter;
    int16_t base, complement, gc, twoBit, complementTwoBit;
  } rows[] = {{'-', 0, 0, 0, 0, 0},  {'A', 1, 4, 0, 0, 3}, {'C', 2, 3, 12, 1, 2}, {'M', 0, 0, 6, 0, 0},
              {'G', 3, 2, 12, 2, 1}, {'R', 0, 0, 6, 0, 0}, {'S', 0, 0, 12, 0, 0}, {'V', 0, 0, 8, 0, 0},
              {'T', 4, 1, 0, 3, 0},  {'W', 0, 0, 0, 0, 0}, {'Y', 0, 0, 6, 0, 0},  {'H', 0, 0, 4, 0, 0},
              {'K', 0, 0, 6, 0, 0},  {'D', 0, 0, 4, 0, 0}, {'B', 0, 0, 8, 0, 0},  {'N', 0, 0, 6, 0, 0}};
  for (int32_t p = 1; p <= 16; ++p) {
    const auto& r = rows[p - 1];
    SCOPED_TRACE(r.letter);
    EXPECT_EQ(dna.GetBaseLetter(p), r.letter);
    EXPECT_EQ(dna.GetBaseCode(p), r.base);
    EXPECT_EQ(dna.GetComplementCode(p), r.complement);
    EXPECT_EQ(dna.GetGCWeight(p), r.gc);
    EXPECT_EQ(dna.GetTwoBitCode(p), r.twoBit);
    EXPECT_EQ(dna.GetComplementTwoBitCode(p), r.complementTwoBit);
  }

  // A code byte that is no IUPAC code (255 from an unknown letter) reads like the gap.
  const uint8_t odd[] = {255, 16, 0};
  CDNA bad(odd, 2);
  for (int32_t p = 1; p <= 2; ++p) {
    EXPECT_EQ(bad.GetBaseLetter(p), '-');
    EXPECT_EQ(bad.GetBaseCode(p), 0);
    EXPECT_EQ(bad.GetGCWeight(p), 0);
    EXPECT_EQ(bad.GetComplementTwoBitCode(p), 0);
  }
}

TEST(DNA, FourMerCodes) {
  const struct {
    const char* bases;
    int16_t code, complement;
  } cases[] = {
      {"AAAA", 0, 255}, {"TTTT", 255, 0}, {"ACGT", 27, 228 /* TGCA */}, {"AANA", 0, 0b11110011 /* N counts as A; its complement as 0 */},
      {"CCCC", 85, 170}, {"GATC", 0b10001101, 0b01110010}, {"-RYK", 0, 0},
  };
  for (const auto& c : cases) {
    CDNA dna(Codes(std::string("G") + c.bases).data(), 5);  // read from position 2
    EXPECT_EQ(dna.GetFourMerCode(2), c.code) << c.bases;
    EXPECT_EQ(dna.GetComplementFourMerCode(2), c.complement) << c.bases;
  }
}

}  // namespace
