// The read-only code tables of every calculation on bases.
//
// A base is held as its IUPAC code: a byte 0..15, the index of its letter in
// "-ACMGRSVTWYHKDBN" (0 is the gap "-" or any character that is no base
// letter, 15 is N). The letters A, C, G and T have the codes 1, 2, 4 and 8;
// every ambiguity code is the OR of the bases it stands for.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstddef>
#include <cstdint>

constexpr int kIUPACCodeCount = 16;

// Plain base code: A=1, C=2, G=3, T=4; 0 for the gap and every ambiguity code.
inline constexpr int16_t kBaseCodes[kIUPACCodeCount] = {0, 1, 2, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
// Base code of the complementary base: A=4, C=3, G=2, T=1; 0 otherwise.
inline constexpr int16_t kComplementBaseCodes[kIUPACCodeCount] = {0, 4, 3, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
// Expected G+C content in twelfths (12 = certainly G or C).
inline constexpr int16_t kGCWeights[kIUPACCodeCount] = {0, 0, 12, 6, 12, 6, 12, 8, 0, 0, 6, 4, 6, 4, 8, 6};
// Two-bit codes of 4-mer codes: A=0, C=1, G=2, T=3; every other code counts as A.
inline constexpr int16_t kTwoBitCodes[kIUPACCodeCount] = {0, 0, 1, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
// Two-bit code of the complementary base: A=3, C=2, G=1, T=0; 0 otherwise.
inline constexpr int16_t kComplementTwoBitCodes[kIUPACCodeCount] = {0, 3, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Eight rows of 16 letters, each indexed by the IUPAC code: letters,
// complement letters, the same two in lower case, then the four RNA rows
// (U for T).
enum : int {
  kLetterRow = 0,
  kComplementLetterRow = 16,
  kLowerLetterRow = 32,
  kLowerComplementLetterRow = 48,
  kRNALetterRow = 64,
  kRNAComplementLetterRow = 80,
  kLowerRNALetterRow = 96,
  kLowerRNAComplementLetterRow = 112,
};
inline constexpr char kIUPACLetters[8 * kIUPACCodeCount + 1] =
    "-ACMGRSVTWYHKDBN"
    "-TGKCYSBAWRDMHVN"
    "-acmgrsvtwyhkdbn"
    "-tgkcysbawrdmhvn"
    "-ACMGRSVUWYHKDBN"
    "-UGKCYSBAWRDMHVN"
    "-acmgrsvuwyhkdbn"
    "-ugkcysbawrdmhvn";

// A length-prefixed string constant.
template <size_t N>
struct CPStringConstant {
  unsigned char bytes[N];
  consteval CPStringConstant(const char (&text)[N]) : bytes() {
    static_assert(N - 1 <= 255);
    bytes[0] = uint8_t(N - 1);
    for (size_t i = 0; i + 1 < N; ++i) bytes[i + 1] = uint8_t(text[i]);
  }
  operator ConstStr255Param() const { return bytes; }
};

// One-letter amino-acid codes indexed by 16 * b1 + 4 * b2 + b3 (two-bit codes
// of the codon's bases); "." is a stop codon.
inline constexpr CPStringConstant kGeneticCode{"KNKNTTTTRSRSIIMIQHQHPPPPRRRRLLLLEDEDAAAAGGGGVVVV.Y.YSSSS.CWCLFLF"};
// Three-letter names: entry 0 ("...") for a stop codon, then the amino acids
// in the order of their one-letter codes A B C D E F G H I K L M N P Q R S T
// V W X Y Z.
inline constexpr CPStringConstant kAminoAcidNames{
    "...AlaAsxCysAspGluPheGlyHisIleLysLeuMetAsnProGlnArgSerThrValTrpXaaTyrGlx"};
// The same entries each written backwards, for text drawn right to left on
// the reverse strand.
inline constexpr CPStringConstant kReversedAminoAcidNames{
    "...alAxsAsyCpsAulGehPylGsiHelIsyLueLteMnsAorPnlGgrAreSrhTlaVprTaaXryTxlG"};

// The per-code columns widened to every byte value, so that a code byte
// outside 0..15 (for example the 255 that GetIUPACIndex gives for a
// character without a base) reads like the gap: base codes 0, letter "-".
// Lookups stay single unchecked loads.
struct CWideCodeTables {
  int16_t baseCode[256];
  int16_t complementBaseCode[256];
  int16_t gcWeight[256];
  int16_t twoBitCode[256];
  int16_t complementTwoBitCode[256];
  char letter[256];

  consteval CWideCodeTables() : baseCode(), complementBaseCode(), gcWeight(), twoBitCode(), complementTwoBitCode(), letter() {
    for (int c = 0; c < 256; ++c) {
      const int code = c < kIUPACCodeCount ? c : 0;
      baseCode[c] = kBaseCodes[code];
      complementBaseCode[c] = kComplementBaseCodes[code];
      gcWeight[c] = kGCWeights[code];
      twoBitCode[c] = kTwoBitCodes[code];
      complementTwoBitCode[c] = kComplementTwoBitCodes[code];
      letter[c] = kIUPACLetters[kLetterRow + code];
    }
  }
};
inline constexpr CWideCodeTables kWideCodeTables;
