#include "converter/export/RealFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kDigits = 5;
// Digits read past the kept ones on the quick road.
constexpr int kGuardDigits = 16;
// A double's exact decimal expansion has at most 767 significant digits.
constexpr int kExactDigits = 770;

// The significant digits of a positive finite value (`count` of them, the
// last rounded by the C library on the exact value) into digits, without
// the point; answers the decimal exponent of the first one.
// (std::to_chars gives the same correctly rounded digits as printf's "%.*e"
// without its multi-precision arithmetic.)
int SignificantDigits(double value, int count, char* digits, size_t size) {
  const std::to_chars_result r =
      std::to_chars(digits, digits + size - 1, value, std::chars_format::scientific, count - 1);
  *r.ptr = 0;
  char* e = std::strchr(digits, 'e');
  int exponent = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exponent);
  *e = 0;
  if (count > 1) std::memmove(digits + 1, digits + 2, size_t(e - digits) - 1);  // drops the point
  return exponent;
}

// Whether the value rounded to kDigits significant digits goes up: to
// nearest, a tie away from zero. `digits` holds kDigits + kGuardDigits
// correctly rounded digits of the value.
bool RoundsUp(double value, const char* digits) {
  const char next = digits[kDigits];
  bool restZero = true, restNines = true;
  for (int i = kDigits + 1; i < kDigits + kGuardDigits; ++i) {
    restZero = restZero && digits[i] == '0';
    restNines = restNines && digits[i] == '9';
  }
  if (next > '5' || (next == '5' && !restZero)) return true;
  if (next < '4' || (next == '4' && !restNines)) return false;
  // The value lies within a unit of the last guard digit of the tie: the
  // exact expansion decides (rare, so its cost does not matter).
  static thread_local char exact[kExactDigits + 16];
  SignificantDigits(value, kExactDigits, exact, sizeof exact);
  return exact[kDigits] >= '5';  // a tie, or above it
}

// Copies the digits [from, to) and drops zeros at the end, keeping `keep`.
char* PutDigits(char* p, const char* from, const char* to, const char* keep) {
  while (to > keep && to[-1] == '0') --to;
  while (from < to) *p++ = *from++;
  return p;
}

}  // namespace

size_t FormatReal(double value, char* out) {
  if (std::isnan(value)) return size_t(std::snprintf(out, kRealTextSize, "NaN"));
  if (std::isinf(value)) return size_t(std::snprintf(out, kRealTextSize, value < 0 ? "-INF" : "INF"));
  char* p = out;
  if (value < 0) *p++ = '-';
  const double magnitude = std::fabs(value);

  // The kept digits (six after a carry: "100000") and d.
  char kept[kDigits + 2] = "00000";
  int d = 1;
  if (magnitude != 0) {
    char digits[kDigits + kGuardDigits + 16];
    d = SignificantDigits(magnitude, kDigits + kGuardDigits, digits, sizeof digits) + 1;
    std::memcpy(kept, digits, kDigits);
    if (RoundsUp(magnitude, digits)) {
      int i = kDigits - 1;
      while (i >= 0 && kept[i] == '9') kept[i--] = '0';
      if (i >= 0) {
        ++kept[i];
      } else {
        std::memcpy(kept, "100000", kDigits + 2);
      }
    }
  }
  const bool carried = kept[kDigits] != 0;

  if (d < 0 || d > kDigits) {
    const int exponent = d - 1 + (carried ? 1 : 0);
    *p++ = kept[0];
    *p++ = '.';
    p = PutDigits(p, kept + 1, kept + kDigits, kept + 1);
    const int magnitude = std::abs(exponent);
    *p++ = 'e';
    *p++ = exponent < 0 ? '-' : '+';
    *p++ = char('0' + magnitude / 100);
    *p++ = char('0' + magnitude / 10 % 10);
    *p++ = char('0' + magnitude % 10);
    *p = 0;
    return size_t(p - out);
  }
  // Fixed form: d digits before the point (one "0" for d = 0), one more
  // after a carry, and 5 - d after it.
  const int decimals = kDigits - d;
  const int length = kDigits + (carried ? 1 : 0);
  const int whole = length - decimals;
  if (whole <= 0) *p++ = '0';
  for (int i = 0; i < whole; ++i) *p++ = kept[i];
  if (decimals > 0) {
    *p++ = '.';
    p = PutDigits(p, kept + whole, kept + length, kept + whole);
  }
  *p = 0;
  return size_t(p - out);
}

std::string FormatReal(double value) {
  char text[kRealTextSize];
  size_t length = FormatReal(value, text);
  return std::string(text, length);
}
