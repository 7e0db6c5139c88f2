// Melting temperature of probes that carry a minor-groove binder (MGB) at
// their 3' end.
//
// A nearest-neighbour model (sodium or magnesium parameter set, chosen by the
// salt conditions) plus an entropy bonus that the binder adds and that
// depends on the last bases of the probe, plus a salt correction that covers
// magnesium as well as sodium. An alternative parameter set changes the
// magnesium values and binder terms that involve G.
//
// An oligo is an array of n base codes A=1, C=2, G=3, T=4 (EncodeOligoBases),
// b[0] .. b[n - 1], b[n - 1] being the 3' end.
#pragma once

#include <cstdint>

// Base codes of the oligo arrays (distinct from the IUPAC codes of a
// template): A=1, C=2, G=3, T=4.
enum : uint8_t { kOligoA = 1, kOligoC = 2, kOligoG = 3, kOligoT = 4 };

// Replaces, in place, each of the n letters by its code (A or a 1, C or c 2,
// G or g 3, T or t 4). Any other character stays as it is and makes the
// result false; n < 1 gives false.
bool EncodeOligoBases(int32_t n, uint8_t* letters);

// Tm in degrees C of the oligo of n codes at magnesium mg and sodium na (M)
// and probe concentration conc (M).
//
// The binder bonus is the larger of two windows over the 3' end: window 1
// reads b[n - 7] .. b[n - 1], window 2 b[n - 8] .. b[n - 2] (and the last
// three bases for the CCC term). A window is used only when all its bases lie
// in the oligo, so a 7-base oligo has window 1 only and a shorter one no
// bonus at all; nothing outside the oligo is read. An oligo of fewer than two
// bases, or with a code other than 1..4, has no neighbour pair to melt and
// gives 0.
double ComputeMGBProbeTm(double mg, double na, double conc, int16_t n, const uint8_t* codes);
// The same with the alternative magnesium values and binder terms.
double ComputeMGBProbeTmAlt(double mg, double na, double conc, int16_t n, const uint8_t* codes);

// Salt correction in degrees C for magnesium mg and sodium na (M),
// interpolated in the correction grid (linear in log10 of the concentrations
// between grid points, linear in the concentration below the first point,
// extended linearly in log10 above the last). 0 at the reference conditions
// mg = 0.005, na = 0.04.
double MgSaltCorrection(double mg, double na);

// The fixed conditions under which the TaqMan MGB engine rates its probes.
inline constexpr double kMGBEngineMg = 5 * 0.001;
inline constexpr double kMGBEngineNa = 100 * 0.001;
inline constexpr double kMGBEngineProbeConc = 200 * 1e-9;

// The MGB probe Tm of n letters under the engine's conditions, with the
// alternative parameter set when `alternative`: at most 255 letters are
// used; 0 when a letter is no A, C, G or T, and when the result is not >= 0.
double MGBProbeTmOfLetters(int32_t n, const char* letters, bool alternative);
