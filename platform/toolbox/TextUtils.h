// Text utilities over length-prefixed (Pascal) strings of Mac Roman bytes.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <initializer_list>
#include <string>
#include <string_view>

// Length-prefixed string helpers.
void PStrCopy(StringPtr dst, ConstStr255Param src);
// Sets dst from bytes, clipped to 255.
void PStrFromBytes(StringPtr dst, std::string_view bytes);
void CopyCStringToPascal(const char* src, StringPtr dst);
std::string PStrToString(ConstStr255Param s);  // the bytes, unchanged
// Appends src to dst, clipped to 255 characters.
void PStrCat(StringPtr dst, ConstStr255Param src);

// Decimal text of a 32-bit value: minus sign for negatives, no separators.
void NumToString(int32_t value, StringPtr out);
// Decimal text of a count with its thousands set apart by commas ("70,000").
std::string GroupedDigits(int64_t count);
// `text` with each ^N (N a digit below the number of `params`) replaced by
// params[N]; a ^ before anything else stays as it is.
std::string WithParams(std::string_view text, std::initializer_list<std::string_view> params);
// Reads an optional sign and decimal digits; other characters are ignored
// as the original service did not check them, but overflow wraps in 32 bits.
void StringToNum(ConstStr255Param text, int32_t* value);

// Byte order of the two strings with optional case and diacritic folding:
// -1, 0 or 1.
int16_t RelString(ConstStr255Param a, ConstStr255Param b, bool caseSensitive, bool diacSensitive);
bool EqualString(ConstStr255Param a, ConstStr255Param b, bool caseSensitive, bool diacSensitive);

// International (Mac Roman) collation: letters ignore case and diacritics
// first, then diacritics, then case (upper before lower) break ties.
// Answers -1, 0 or 1.
int16_t IUCompString(ConstStr255Param a, ConstStr255Param b);
int16_t IUMagString(const void* a, const void* b, int16_t aLen, int16_t bLen);
bool IUEqualPString(ConstStr255Param a, ConstStr255Param b);

// Character conversion at the system's edges.
// The Unicode code point (all in the basic plane) of one Mac Roman byte.
char16_t MacRomanToUnicode(unsigned char c);
std::string MacRomanToUTF8(std::string_view macRoman);
// Characters without a Mac Roman form become '?'.
std::string UTF8ToMacRoman(std::string_view utf8);
