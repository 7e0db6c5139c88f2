// What the entry fields do with their text, apart from any view: a real
// shown with one or two decimals, a typed decimal number read without any
// locale, the validation codes, the sequence letters a sequence field
// takes, and dates in the United States short form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Validation codes of the fields: 0 valid, anything else is reported and
// keeps the user in the field.
enum ValidationCode : int16_t {
  kValid = 0,
  kNotADate = 1,
  kBelowMinimum = 2,
  kAboveMaximum = 3,
  kNotANumber = 4,
};

// A real as a field shows it. Above 0.1 one decimal: 60 -> "60.0",
// 72.45 -> "72.5"; otherwise one decimal, and a second when the first
// would show 0.0: 0.099 -> "0.1", 0.08 -> "0.08", 0.004 -> "0.00". The
// value is rounded by adding 0.05 (0.005) and the fraction is kept in
// single precision, so 2.25 shows "2.2". A negative value is "-" and the
// text of its magnitude (-1.23 -> "-1.2").
std::string FormatFloatValue(float value);

// Whether a real field can show the value: finite, and the whole part of
// its magnitude (rounded as shown) within 32 bits. A field keeps its text
// for any other value.
bool CanShowFloatValue(float value);

// A decimal number: optional blanks, an optional sign, digits with an
// optional point and fraction (at least one digit), an optional exponent
// (e or E, optional sign, digits), and nothing after it. The point is
// always "."; no locale is consulted. Empty when the text is not such a
// number; the value is the exactly rounded double.
std::optional<double> ScanDecimal(const std::string& text);

// The field's value: the number, or 0 when the text is not one.
float FloatValueOf(const std::string& text);

// The code of a real-number field's text against its inclusive limits:
// the text read in single precision as FloatValueOf reads it, then
// compared as a double: 4 not a number, 2 below, 3 above.
ValidationCode ValidateFloatText(const std::string& text, int32_t minimum, int32_t maximum);

// Typing into a sequence field: sequence letters (in either case, "-", "?",
// "U") and the control characters 3, 8, 9, 13, 27-31 and 127 are taken,
// a-z made upper case in `ch`; false for anything else (the caller beeps).
bool FilterSequenceKey(char& ch);

// Pasting into a sequence field: only the 15 letters "ACMGRSVTWYHKDBN"
// (either case), upper case.
std::string FilterSequencePaste(const std::string& text);

// Seconds since 1 January 1904 (local time, no zone) of a date in the
// short form month/day/year ("1/2/98", "12/31/2007"); a two-digit year
// below 40 is 20yy, else 19yy. 0 when the text is no such date or the date
// lies outside what the 32-bit clock holds.
uint32_t ParseShortDate(const std::string& text);
