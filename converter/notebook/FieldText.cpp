/*
 * Turns field text into numbers, dates and sequence letters, and numbers back into text, without
 * keeping any state. ScanDecimal is the one reader of real numbers: FloatValueOf and
 * ValidateFloatText both go through it and narrow its result to single precision, so the code and
 * the value come from the same number. CanShowFloatValue is the test to make before
 * FormatFloatValue, which does not check its range itself.
 */
#include "converter/notebook/FieldText.h"

#include "converter/model/base/TextHelpers.h"
#include "platform/toolbox/TextUtils.h"

#include <charconv>
#include <cmath>

std::string FormatFloatValue(float x) {
  // The sign is taken off first because truncation goes toward zero, so adding a half step rounds
  // only a magnitude.
  if (x < 0) return "-" + FormatFloatValue(-x);
  // The sums are doubles (x plus a double constant); the value and its
  // fraction are brought back to single precision as the field keeps them.
  auto text = [](int32_t n, int32_t digit) {
    Str255 s;
    NumToString(n, s);
    return PStrToString(s) + "." + std::to_string(digit);
  };
  if (double(x) > 0.1) {
    // 72.45 is held as about 72.449997; the sum, about 72.499997, becomes 72.5 in single
    // precision, so the digit is 5.
    double s = double(x) + 0.05;
    int32_t n = TruncateToLong(s);
    float y = float(s);
    float f = float(double(y) - n);
    return text(n, TruncateToLong(float(f * 10.0f)));
  }
  double s = double(x) + 0.005;
  int32_t n = TruncateToLong(s);
  float y = float(s);
  float f = float(double(y) - n);
  float tenths = f * 10.0f;
  int32_t d1 = TruncateToLong(tenths);
  std::string shown = text(n, d1);
  // For 0.08 the sum is 0.085 and the tenths are 0.85: the first digit is 0, and the second, cut
  // from 8.5, is 8.
  if (n == 0 && d1 == 0) shown += std::to_string(TruncateToLong(tenths * 10.0f));
  return shown;
}

bool CanShowFloatValue(float value) {
  // The 0.05 is the one FormatFloatValue adds, so the whole part it truncates still fits 32 bits.
  // Floats of this size are 128 apart, which makes 2147483520 the largest value accepted.
  return std::isfinite(value) && std::fabs(double(value)) + 0.05 < 2147483648.0;
}

std::optional<double> ScanDecimal(const std::string& text) {
  size_t i = 0, n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  // The canonical form handed to from_chars: sign, digits, ".", digits, "e",
  // exponent; from_chars reads it the same everywhere.
  std::string form;
  // from_chars accepts no leading plus, so that sign is skipped and only a minus is passed on.
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') form += '-';
    ++i;
  }
  // Digits on both sides of the point count together, so "5." and ".5" are numbers and "." is not.
  size_t digits = 0;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) form += text[i];
  if (i < n && text[i] == '.') {
    form += '.';
    for (++i; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) form += text[i];
  }
  if (digits == 0) return std::nullopt;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < n && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    size_t expDigits = 0;
    for (; j < n && text[j] >= '0' && text[j] <= '9'; ++j, ++expDigits) exponent += text[j];
    if (expDigits == 0) return std::nullopt;
    form += exponent;
    i = j;
  }
  if (i != n) return std::nullopt;
  double value = 0;
  auto [end, err] = std::from_chars(form.data(), form.data() + form.size(), value);
  // Out of range: too large is not a number a field can hold; too small
  // is zero.
  if (err == std::errc::result_out_of_range) {
    // from_chars reports both cases with one error and leaves `value` untouched, so the exponent's
    // sign decides: "1e-400" is zero, "1e400" is no number.
    bool tiny = form.find("e-") != std::string::npos;
    if (!tiny) return std::nullopt;
    return form[0] == '-' ? -0.0 : 0.0;
  }
  if (err != std::errc() || end != form.data() + form.size()) return std::nullopt;
  return value;
}

float FloatValueOf(const std::string& text) {
  std::optional<double> value = ScanDecimal(text);
  return value ? float(*value) : 0.0f;
}

ValidationCode ValidateFloatText(const std::string& text, int32_t minimum, int32_t maximum) {
  std::optional<double> scanned = ScanDecimal(text);
  if (!scanned || !std::isfinite(*scanned)) return kNotANumber;
  // The value the field holds, as FloatValueOf reads it: "10.00000001" is
  // 10 and keeps to a maximum of 10.
  const double value = double(float(*scanned));
  if (double(minimum) > value) return kBelowMinimum;
  if (value > double(maximum)) return kAboveMaximum;
  return kValid;
}

bool FilterSequenceKey(char& ch) {
  const uint8_t c = uint8_t(ch);
  if (GetIUPACIndex(c) == kNotIUPAC) {
    // These must pass for the field to be edited and left from the keyboard: on the Macintosh they
    // include Enter, Backspace, Tab, Return, the arrows and forward delete.
    bool control = c == 3 || c == 8 || c == 9 || c == 13 || (c >= 27 && c <= 31) || c == 127;
    return control;
  }
  if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
  return true;
}

std::string FilterSequencePaste(const std::string& text) {
  // Narrower than typing, which also takes "-", "?" and "U": pasting "acg-u 12t" keeps "ACGT".
  static constexpr std::string_view kLetters = "ACMGRSVTWYHKDBN";
  std::string kept;
  for (char c : text) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (kLetters.find(c) != std::string_view::npos) kept += c;
  }
  return kept;
}

namespace {

bool IsLeap(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int32_t DaysInMonth(int32_t y, int32_t m) {
  static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Digits at `i`, at most `most` of them; false when there are none.
bool ReadNumber(const std::string& s, size_t& i, int32_t& value, size_t most) {
  size_t start = i;
  value = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < most) value = value * 10 + (s[i++] - '0');
  // A digit still waiting at `i` means the number is longer than `most`, so "123" read as a month
  // fails instead of giving 12.
  return i > start && !(i < s.size() && s[i] >= '0' && s[i] <= '9');
}

}  // namespace

uint32_t ParseShortDate(const std::string& text) {
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  auto separator = [&] {
    if (i < text.size() && (text[i] == '/' || text[i] == '-' || text[i] == '.')) {
      ++i;
      return true;
    }
    return false;
  };
  int32_t month, day, year;
  skipBlanks();
  if (!ReadNumber(text, i, month, 2) || !separator() || !ReadNumber(text, i, day, 2) || !separator()) return 0;
  size_t yearStart = i;
  if (!ReadNumber(text, i, year, 4)) return 0;
  size_t yearDigits = i - yearStart;
  skipBlanks();
  if (i != text.size() || (yearDigits != 2 && yearDigits != 4)) return 0;
  if (yearDigits == 2) year += year < 40 ? 2000 : 1900;
  // The month is checked before DaysInMonth uses it as an array index, so the order of these tests
  // matters.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || year < 1904) return 0;
  int64_t days = 0;
  for (int32_t y = 1904; y < year; ++y) days += IsLeap(y) ? 366 : 365;
  for (int32_t m = 1; m < month; ++m) days += DaysInMonth(year, m);
  days += day - 1;
  int64_t seconds = days * 86400;
  // 2/6/2040 is day 49710, or 4294944000 seconds, and is the last date that fits; 2/7/2040 gives
  // 0.
  if (seconds > int64_t(UINT32_MAX)) return 0;
  return uint32_t(seconds);
}
