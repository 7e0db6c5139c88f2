#include "converter/model/base/TextHelpers.h"

#include "converter/model/base/DNACodes.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

int32_t TruncateToLong(double x) {
  // The range check is written so that NaN fails it.
  if (!(x > -2147483649.0 && x < 2147483648.0)) return std::numeric_limits<int32_t>::min();
  return int32_t(x);
}

int32_t RoundToLong(double x) { return TruncateToLong(x + 0.5); }

void NumberToText(int32_t value, StringPtr out) { NumToString(value, out); }

void NumToStringOneDecimal(double value, StringPtr out) {
  const double x = value + 0.05;
  const int32_t n = TruncateToLong(x);
  NumToString(n, out);
  if (n == std::numeric_limits<int32_t>::min()) return;  // no finite value to show
  // The digit is taken from the distance to n, so a negative value shows the
  // same digit as its positive counterpart; when n is 0 the sign would be
  // lost with it and is written in front.
  const int32_t digit = std::abs(TruncateToLong((x - n) * 10.0));
  if (digit == 0) return;
  if (n == 0 && x < 0) {
    const unsigned char minus[2] = {1, '-'};
    Str255 number;
    PStrCopy(number, out);
    PStrCopy(out, minus);
    PStrCat(out, number);
  }
  const unsigned char tail[3] = {2, '.', uint8_t('0' + digit)};
  PStrCat(out, tail);
}

namespace {

struct IUPACLookup {
  uint8_t code[256];
  constexpr IUPACLookup() : code() {
    for (int c = 0; c < 256; ++c) code[c] = kNotIUPAC;
    for (uint8_t i = 0; i < kIUPACCodeCount; ++i) {
      const unsigned char upper = uint8_t(kIUPACLetters[kLetterRow + i]);
      code[upper] = i;
      if (upper >= 'A' && upper <= 'Z') code[upper + ('a' - 'A')] = i;
    }
    code[uint8_t('?')] = 15;
    code[uint8_t('U')] = code[uint8_t('u')] = 8;
  }
};

constexpr IUPACLookup kIUPACLookup;

}  // namespace

uint8_t GetIUPACIndex(unsigned char c) { return kIUPACLookup.code[c]; }

uint8_t PStringLength(ConstStr255Param s) { return s[0]; }

unsigned char PStringCharAt(ConstStr255Param s, int32_t i) {
  return (i >= 0 && i < s[0]) ? s[i + 1] : 0;
}

void PStringCopyFrom(ConstStr255Param s, StringPtr out, int32_t i, int32_t count) {
  const int32_t len = s[0];
  i = std::clamp(i, 0, len);
  count = std::clamp(count, 0, len - i);
  std::memmove(out + 1, s + 1 + i, size_t(count));
  out[0] = uint8_t(count);
}

void PStringInsertAt(StringPtr s, ConstStr255Param t, int32_t pos) {
  const int32_t len = s[0];
  const int32_t at = std::clamp(pos, 1, len + 1) - 1;  // characters kept in front
  unsigned char joined[255 * 2];
  size_t n = 0;
  std::memcpy(joined, s + 1, size_t(at));
  n += size_t(at);
  std::memcpy(joined + n, t + 1, t[0]);
  n += t[0];
  std::memcpy(joined + n, s + 1 + at, size_t(len - at));
  n += size_t(len - at);
  n = std::min<size_t>(n, 255);
  std::memcpy(s + 1, joined, n);
  s[0] = uint8_t(n);
}

void PStringDelete(StringPtr s, int32_t pos, int32_t count) {
  const int32_t len = s[0];
  if (pos < 1 || pos > len || count <= 0) return;
  count = std::min(count, len - pos + 1);
  std::memmove(s + pos, s + pos + count, size_t(len - (pos - 1) - count));
  s[0] = uint8_t(len - count);
}
