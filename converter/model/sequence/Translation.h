// Reading-frame translation of a sequence held as IUPAC codes, laid out one
// character per base so that a frame can be drawn under the bases it covers.
//
// The sequence is a span of codes: position p (1 .. size) is codes[p - 1].
// A codon shows its three-letter name spread over its three bases ("Met"
// under ATG); positions before the frame's origin and after its last whole
// codon are blanks. The complementary strand's frames are read from right to
// left, so each name appears backwards ("teM").
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <span>

// Three-letter names of the 64 codons ("Ter" for a stop), indexed by
// 16 * (b1 - 1) + 4 * (b2 - 1) + (b3 - 1) with the base codes A=1, C=2, G=3,
// T=4 of the codon's bases: the order of kGeneticCode.
inline constexpr char kCodonNames[64 * 3 + 1] =
    "LysAsnLysAsnThrThrThrThrArgSerArgSerIleIleMetIle"
    "GlnHisGlnHisProProProProArgArgArgArgLeuLeuLeuLeu"
    "GluAspGluAspAlaAlaAlaAlaGlyGlyGlyGlyValValValVal"
    "TerTyrTerTyrSerSerSerSerTerCysTrpCysLeuPheLeuPhe";

// The name of a codon given as three IUPAC codes (3 characters, not
// terminated). An ambiguous codon has the name shared by every codon its
// codes allow, or "..." when they differ; a codon with a gap (or a byte that
// is no IUPAC code) allows no codon and is "..." as well.
const char* CodonNameOfCodes(uint8_t first, uint8_t second, uint8_t third);

// The frame through `origin` (the first base of one of its codons) for the
// positions first .. first + count - 1, cut at 255 characters. Where the
// stretch runs past the last whole codon the text ends in blanks, and it may
// run up to two characters past the requested positions.
void TranslateFrame(std::span<const uint8_t> codes, int32_t origin, int32_t count, int32_t first, StringPtr out);

// The frame of the complementary strand whose codons start at `origin` (the
// highest position of a codon) and run downward, one character for each
// position first .. min(first + count - 1, size), cut at 255 characters.
// Positions above the origin are blanks, an ambiguous codon shows "." at each
// of its positions, and a codon that would reach below base 1 or above the
// last base shows blanks.
void TranslateReverseFrame(std::span<const uint8_t> codes, int32_t origin, int32_t count, int32_t first, StringPtr out);

// NUL-terminated text of the frame's characters for the positions
// first .. min(first + count - 1, size), with one blank after every position
// that is a multiple of groupSize (0: none). The buffer must hold the
// characters, the blanks and the NUL. Unlike TranslateFrame the text is not
// limited to 255 characters: every position gets its own character.
void GetFrameTranslationText(std::span<const uint8_t> codes, int32_t origin, int32_t count, int32_t first,
                             int32_t groupSize, char* buffer);
void GetReverseFrameTranslationText(std::span<const uint8_t> codes, int32_t origin, int32_t count, int32_t first,
                                    int32_t groupSize, char* buffer);
