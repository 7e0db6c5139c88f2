// Number formatting, rounding, IUPAC letter lookup and 0-based helpers on
// length-prefixed strings, shared by every piece of text the model makes.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>

// Truncates toward zero into 32 bits. A value without a 32-bit integer form
// (NaN, infinities, out of range) gives INT32_MIN, which is what the
// processor's truncating conversion answers for it.
int32_t TruncateToLong(double x);

// Adds 0.5 and truncates toward zero: 2.5 -> 3, -2.5 -> -2, -2.7 -> -2.
int32_t RoundToLong(double x);

// Decimal text of a 32-bit value (minus sign for negatives, no separators).
void NumberToText(int32_t value, StringPtr out);

// One decimal place after adding 0.05 and truncating; the point and digit
// are left out when the digit is 0: 12.34 -> "12.3", 12.35 -> "12.4",
// 2.96 -> "3".
void NumToStringOneDecimal(double value, StringPtr out);

// Code that GetIUPACIndex answers for a character that is no IUPAC letter.
constexpr uint8_t kNotIUPAC = 255;

// Index of the character in "-ACMGRSVTWYHKDBN" after upper-casing a..z and
// reading "?" as N and U as T; kNotIUPAC when it is not there.
uint8_t GetIUPACIndex(unsigned char c);

// 0-based helpers on length-prefixed strings (at most 255 characters).
// Indices and counts outside the string are clipped to it.
uint8_t PStringLength(ConstStr255Param s);
// The character at 0-based index i; 0 when i lies outside the string.
unsigned char PStringCharAt(ConstStr255Param s, int32_t i);
// out becomes count characters of s from 0-based index i.
void PStringCopyFrom(ConstStr255Param s, StringPtr out, int32_t i, int32_t count);
// Inserts t into s before the 1-based position pos, keeping at most 255
// characters.
void PStringInsertAt(StringPtr s, ConstStr255Param t, int32_t pos);
// Removes count characters from the 1-based position pos (nothing when pos
// lies outside the string).
void PStringDelete(StringPtr s, int32_t pos, int32_t count);
