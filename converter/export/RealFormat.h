// The text of a real number in the converter's XML: five significant digits.
//
//   d = the place of the decimal point relative to the first significant
//       digit of the unrounded value (value = 0.d1d2... x 10^d, d1 != 0;
//       d = 1 for 0).
//   0 <= d <= 5  fixed form with 5 - d digits after the point ("12346" for
//                12345.6: no point at all when none are left).
//   otherwise    exponent form: one digit, ".", four digits, "e", the
//                exponent's sign and three digits ("1.2346e+005"); a carry
//                of the rounding raises the exponent.
//   Zeros at the end of the digits after the point go, the point stays
//   ("60.", "5.e-002"); negative values lead with "-".
//
// Rounding is to nearest on the exact binary value, a tie going away from
// zero (12344.5 gives 12345). A non-finite value (only a damaged record can
// hold one) is written "NaN", "INF" or "-INF".
#pragma once

#include <string>

// The longest text: "-1.2345e-308" and its terminator, with room to spare.
constexpr size_t kRealTextSize = 32;

// Writes the text into out (kRealTextSize bytes) and answers its length.
size_t FormatReal(double value, char* out);
std::string FormatReal(double value);
