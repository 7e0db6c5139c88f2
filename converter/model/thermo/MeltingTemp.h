// Nearest-neighbour melting temperature of oligos given as text, the
// concentration terms of the formula, and the thymine count of probes.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>

// Nearest-neighbour values of Breslauer, Frank, Bloecker and Marky (1986),
// indexed [base code of the first base][base code of the second base] with
// base codes 0 (not A, C, G or T), A=1, C=2, G=3, T=4. Entropy in units of
// 0.1 cal/K/mol and enthalpy in units of 100 cal/mol, signs dropped. The row
// and column of code 0 serve every pair with a gap or ambiguity code.
inline constexpr int32_t kNNEntropy[5][5] = {
    {215, 168, 210, 220, 215},
    {239, 240, 173, 208, 239},
    {208, 129, 266, 278, 208},
    {173, 135, 267, 266, 173},
    {169, 169, 135, 129, 240},
};
inline constexpr int32_t kNNEnthalpy[5][5] = {
    {78, 81, 105, 94, 78},
    {86, 91, 65, 78, 86},
    {78, 58, 110, 119, 78},
    {65, 56, 111, 110, 65},
    {60, 60, 56, 58, 91},
};
// Helix initiation entropy in units of 0.1 cal/K/mol, sign dropped.
constexpr int32_t kNNInitiationEntropy = 151;

// Salt term of the Tm in degrees for a salt concentration in mM:
// 16.6 * log10(Na / (1 + 0.7 * Na)) with Na in mol/l.
double ComputeSaltTerm(double saltMilliMolar);
// Oligo term of the entropy for an oligo concentration in nM:
// 1.987 * ln(conc / 4e9), that is R * ln(C / 4) with C in mol/l.
double ComputeOligoTerm(double oligoNanoMolar);

// Nearest-neighbour Tm in degrees C of an oligo given as letters. Letters
// that are no A, C, G, T (or U) use the row and column of code 0. 0 for an
// oligo of fewer than two letters, and when the entropy comes out as 0.
double CalcOligoTm(ConstStr255Param oligo, double saltTerm, double oligoTerm);

// The number of "T" and "t" letters of an oligo; 0 when it is shorter than
// two letters.
int16_t CountThymines(ConstStr255Param oligo);
