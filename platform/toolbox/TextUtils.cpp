/*
 * Handles length-prefixed (Pascal) strings: copying and joining them, converting numbers,
 * comparing them and translating Mac Roman to and from UTF-8. Two kinds of comparison live here.
 * RelString and EqualString fold case and accents on request and then compare byte codes, while
 * the IU functions go through Collate and the weights in kCollation. Both draw on the kAccented
 * table, so a change there moves both. The UTF-8 conversions share kMacRomanHigh, read forwards
 * one way and searched the other.
 */
#include "platform/toolbox/TextUtils.h"

#include "platform/toolbox/Collation.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

// The length byte travels with the characters, so dst needs room for src[0] + 1 bytes; the two may
// overlap.
void PStrCopy(StringPtr dst, ConstStr255Param src) { std::memmove(dst, src, size_t(src[0]) + 1); }

// Text past 255 bytes is dropped, the most a length byte can count. The length is written last, so
// bytes that already lie in dst are moved before it is overwritten.
void PStrFromBytes(StringPtr dst, std::string_view bytes) {
  size_t n = std::min<size_t>(bytes.size(), 255);
  std::memmove(dst + 1, bytes.data(), n);
  dst[0] = uint8_t(n);
}

void CopyCStringToPascal(const char* src, StringPtr dst) { PStrFromBytes(dst, src ? src : ""); }

std::string PStrToString(ConstStr255Param s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

void PStrCat(StringPtr dst, ConstStr255Param src) {
  // Only what still fits is added: with 250 characters in dst and 10 in src, 5 are copied.
  size_t n = std::min<size_t>(src[0], size_t(255 - dst[0]));
  std::memmove(dst + 1 + dst[0], src + 1, n);
  dst[0] = uint8_t(dst[0] + n);
}

std::string GroupedDigits(int64_t count) {
  std::string digits = std::to_string(count);
  const int first = digits[0] == '-' ? 1 : 0;
  // Works from the right, so earlier insertions don't shift later places: "-1234567" gets commas
  // at 5 and then 2, giving "-1,234,567". Stopping above `first` keeps "-123" from becoming
  // "-,123".
  for (int i = int(digits.size()) - 3; i > first; i -= 3) digits.insert(size_t(i), ",");
  return digits;
}

std::string WithParams(std::string_view text, std::initializer_list<std::string_view> params) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A character below '0' turns into a huge size_t and a caret at the very end gets
    // params.size(), so both fail the range test and the caret is copied as it stands. Inserted
    // text is not searched again: "^1 of ^0" with "9" and "3" gives "3 of 9".
    const size_t n = i + 1 < text.size() ? size_t(text[i + 1] - '0') : params.size();
    if (text[i] == '^' && n < params.size()) {
      out += params.begin()[n];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

void NumToString(int32_t value, StringPtr out) {
  char buf[16];
  int len = 0;
  // Widened to 64 bits because -2147483648 has no positive counterpart in 32.
  int64_t v = value;
  bool neg = v < 0;
  if (neg) v = -v;
  do {
    // Digits come out lowest first, so the buffer is reversed on the way into out.
    buf[len++] = char('0' + v % 10);
    v /= 10;
  } while (v);
  if (neg) buf[len++] = '-';
  out[0] = uint8_t(len);
  for (int i = 0; i < len; ++i) out[1 + i] = uint8_t(buf[len - 1 - i]);
}

void StringToNum(ConstStr255Param text, int32_t* value) {
  uint32_t acc = 0;
  bool neg = false;
  int i = 1;
  if (text[0] > 0 && (text[1] == '-' || text[1] == '+')) {
    neg = text[1] == '-';
    i = 2;
  }
  // Characters are not checked: the low four bits count as the digit, so a space adds 0 and 'A'
  // adds 1. Unsigned arithmetic makes large numbers wrap instead of overflowing, and empty text
  // gives 0.
  for (; i <= text[0]; ++i) acc = acc * 10u + uint32_t(uint8_t(text[i] - '0') & 0x0F);
  *value = int32_t(neg ? 0u - acc : acc);
}

namespace {

using CollationKey = IUCollationWeights;

// Base letter (upper case) and diacritic rank of the accented Mac Roman letters.
struct Accented {
  uint8_t code;
  char base;
  // Orders the accents of one base letter. FoldForRel strips ranks up to 6 only, so the number
  // also decides whether a letter folds to its base.
  uint8_t rank;
  bool lower;
};

constexpr Accented kAccented[] = {
    {0x80, 'A', 4, false}, {0x81, 'A', 6, false}, {0x82, 'C', 1, false}, {0x83, 'E', 1, false},
    {0x84, 'N', 1, false}, {0x85, 'O', 4, false}, {0x86, 'U', 4, false}, {0x87, 'A', 1, true},
    {0x88, 'A', 2, true},  {0x89, 'A', 3, true},  {0x8A, 'A', 4, true},  {0x8B, 'A', 5, true},
    {0x8C, 'A', 6, true},  {0x8D, 'C', 1, true},  {0x8E, 'E', 1, true},  {0x8F, 'E', 2, true},
    {0x90, 'E', 3, true},  {0x91, 'E', 4, true},  {0x92, 'I', 1, true},  {0x93, 'I', 2, true},
    {0x94, 'I', 3, true},  {0x95, 'I', 4, true},  {0x96, 'N', 1, true},  {0x97, 'O', 1, true},
    {0x98, 'O', 2, true},  {0x99, 'O', 3, true},  {0x9A, 'O', 4, true},  {0x9B, 'O', 5, true},
    {0x9C, 'U', 1, true},  {0x9D, 'U', 2, true},  {0x9E, 'U', 3, true},  {0x9F, 'U', 4, true},
    {0xAE, 'A', 7, false}, {0xAF, 'O', 7, false}, {0xBE, 'A', 7, true},  {0xBF, 'O', 7, true},
    {0xCB, 'A', 2, false}, {0xCC, 'A', 5, false}, {0xCD, 'O', 5, false}, {0xCE, 'O', 8, false},
    {0xCF, 'O', 8, true},  {0xD8, 'Y', 4, true},  {0xD9, 'Y', 4, false}, {0xE5, 'A', 3, false},
    {0xE6, 'E', 3, false}, {0xE7, 'A', 1, false}, {0xE8, 'E', 4, false}, {0xE9, 'E', 2, false},
    {0xEA, 'I', 1, false}, {0xEB, 'I', 3, false}, {0xEC, 'I', 4, false}, {0xED, 'I', 2, false},
    {0xEE, 'O', 1, false}, {0xEF, 'O', 3, false}, {0xF1, 'O', 2, false}, {0xF2, 'U', 1, false},
    {0xF3, 'U', 3, false}, {0xF4, 'U', 2, false}, {0xA7, 'S', 9, true},
};

// Primary weights: control and punctuation characters keep their code
// order below the digits, digits below letters, letters grouped by their
// base letter; the remaining symbols follow all letters in code order.
std::array<CollationKey, 256> MakeCollation() {
  std::array<CollationKey, 256> t{};
  // Every code first gets a place above the letters; the loops below overwrite those that belong
  // elsewhere, so this one must run first.
  for (int c = 0; c < 256; ++c) t[size_t(c)] = {uint16_t(0x300 + c), 0, 1};
  for (int c = 0; c < 0x80; ++c)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) t[size_t(c)] = {uint16_t(c), 0, 1};
  // Gives 0x130 to 0x139, above the punctuation (at most 0x7F) and below the letters, which begin
  // at 0x200.
  for (int c = '0'; c <= '9'; ++c) t[size_t(c)] = {uint16_t(0x100 + c), 0, 1};
  for (int c = 'A'; c <= 'Z'; ++c) {
    // Steps of two leave a free place after each letter: S is 0x224 and T 0x226, so sharp s can
    // take 0x225. Upper and lower case differ only in the last weight, upper first.
    t[size_t(c)] = {uint16_t(0x200 + (c - 'A') * 2), 0, 0};
    t[size_t(c + 32)] = {uint16_t(0x200 + (c - 'A') * 2), 0, 1};
  }
  for (const Accented& a : kAccented) {
    uint16_t primary = uint16_t(0x200 + (a.base - 'A') * 2);
    if (a.code == 0xA7) primary = uint16_t(primary + 1);  // sharp s after s
    // An accented letter shares its base's primary weight: 0x8E becomes {0x208, 1, 1}, beside
    // plain e at {0x208, 0, 1}.
    t[a.code] = {primary, a.rank, uint8_t(a.lower ? 1 : 0)};
  }
  return t;
}

// Filled at static initialisation, so another file's static initialiser must not rely on comparing
// strings.
const std::array<CollationKey, 256> kCollation = MakeCollation();

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

template <int kLevel>
int Weight(uint8_t c) {
  const CollationKey& k = kCollation[c];
  if constexpr (kLevel == 0) return k.primary;
  if constexpr (kLevel == 1) return k.secondary;
  return k.tertiary;
}

template <int kLevel>
int CompareLevel(const uint8_t* a, int na, const uint8_t* b, int nb) {
  const int n = std::min(na, nb);
  for (int i = 0; i < n; ++i)
    if (const int d = Weight<kLevel>(a[i]) - Weight<kLevel>(b[i])) return Sign(d);
  // When one string is a prefix of the other by primary weight, the shorter sorts first. Later
  // levels can ignore length, since they are reached only when the lengths are equal.
  return kLevel == 0 ? Sign(na - nb) : 0;
}

// The place, counted from 0, of the first byte that differs between two
// words read from memory (not all of their bytes alike).
template <class Word>
int FirstDiffering(Word x, Word y) {
  const Word differ = x ^ y;
  // The byte at the lowest address is the low-order one on a little-endian machine, so the zero
  // bits are counted from that end. A difference of 0x0000FF00 has 8 trailing zeros and gives byte
  // 1.
  return (std::endian::native == std::endian::little ? std::countr_zero(differ) : std::countl_zero(differ)) / 8;
}

// The length of the common prefix of the first n bytes of a and b: eight
// bytes at a time, then four, then byte by byte.
int CommonPrefix(const uint8_t* a, const uint8_t* b, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x;
    uint64_t y;
    // Copied rather than read through a cast pointer, as the strings may start at any address.
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return i + FirstDiffering(x, y);
  }
  if (i + 4 <= n) {
    uint32_t x;
    uint32_t y;
    std::memcpy(&x, a + i, 4);
    std::memcpy(&y, b + i, 4);
    if (x != y) return i + FirstDiffering(x, y);
    i += 4;
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

int Collate(const uint8_t* a, int na, const uint8_t* b, int nb) {
  // Like bytes carry like weights at every level, so each level's walk
  // starts at the first byte that differs (sorted keys share prefixes and
  // meet their equals often).
  const int n = std::min(na, nb);
  const int i = CommonPrefix(a, b, n);
  if (i == n && na == nb) return 0;
  a += i;
  b += i;
  na -= i;
  nb -= i;
  // Each level walks the whole rest before the next is tried, so accents matter only between
  // strings with the same letters, and case only after accents. "Éa" sorts before "eb" because a
  // precedes b, although É outranks e.
  if (const int r = CompareLevel<0>(a, na, b, nb)) return r;
  if (const int r = CompareLevel<1>(a, na, b, nb)) return r;
  return CompareLevel<2>(a, na, b, nb);
}

uint8_t FoldForRel(uint8_t c, bool caseSensitive, bool diacSensitive) {
  if (!diacSensitive) {
    for (const Accented& a : kAccented)
      if (a.code == c && a.code != 0xA7 && a.rank <= 6) {
        // Keeps the letter's case, leaving the case step below to decide: 0x8E becomes 'e' here
        // and 'E' there when case is ignored.
        c = uint8_t(a.lower ? a.base + 32 : a.base);
        break;
      }
  }
  if (!caseSensitive && c >= 'a' && c <= 'z') c = uint8_t(c - 32);
  return c;
}

}  // namespace

// The first differing character decides, by its folded code and not by collation weight. Ignoring
// case, '_' (0x5F) therefore follows 'a', folded to 0x41, whereas IUCompString puts '_' before
// every letter.
int16_t RelString(ConstStr255Param a, ConstStr255Param b, bool caseSensitive, bool diacSensitive) {
  int n = std::min(a[0], b[0]);
  for (int i = 1; i <= n; ++i) {
    uint8_t x = FoldForRel(a[i], caseSensitive, diacSensitive);
    uint8_t y = FoldForRel(b[i], caseSensitive, diacSensitive);
    if (x != y) return x < y ? -1 : 1;
  }
  return int16_t(Sign(int(a[0]) - int(b[0])));
}

bool EqualString(ConstStr255Param a, ConstStr255Param b, bool caseSensitive, bool diacSensitive) {
  return RelString(a, b, caseSensitive, diacSensitive) == 0;
}

int16_t IUCompString(ConstStr255Param a, ConstStr255Param b) { return int16_t(Collate(a + 1, a[0], b + 1, b[0])); }

int16_t IUMagString(const void* a, const void* b, int16_t aLen, int16_t bLen) {
  // A negative length counts as an empty string.
  return int16_t(Collate(static_cast<const uint8_t*>(a), std::max<int16_t>(aLen, 0), static_cast<const uint8_t*>(b),
                         std::max<int16_t>(bLen, 0)));
}

bool IUEqualPString(ConstStr255Param a, ConstStr255Param b) { return IUCompString(a, b) == 0; }

IUCollationWeights IUCollationWeightsOf(uint8_t c) { return kCollation[c]; }

namespace {

// Unicode code points of Mac Roman 0x80..0xFF.
constexpr uint16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// Three bytes are enough here, as the code points come from Mac Roman and end at 0xFB02. 0x20AC is
// written as E2 82 AC.
void AppendUTF8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

}  // namespace

char16_t MacRomanToUnicode(unsigned char c) { return c < 0x80 ? char16_t(c) : char16_t(kMacRomanHigh[c - 0x80]); }

std::string MacRomanToUTF8(std::string_view macRoman) {
  std::string out;
  out.reserve(macRoman.size());
  for (unsigned char c : macRoman) AppendUTF8(out, MacRomanToUnicode(c));
  return out;
}

std::string UTF8ToMacRoman(std::string_view utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    auto c = uint8_t(utf8[i]);
    uint32_t cp;
    size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1Fu;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0Fu;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07u;
      len = 4;
    } else {
      // A continuation byte with no lead, or a byte that can't start a sequence, costs one '?' and
      // one step.
      out += '?';
      ++i;
      continue;
    }
    // A sequence cut off by the end of the text gives a single '?' for all its remaining bytes.
    if (i + len > utf8.size()) {
      out += '?';
      break;
    }
    bool bad = false;
    for (size_t k = 1; k < len; ++k) {
      auto cc = uint8_t(utf8[i + k]);
      if ((cc & 0xC0) != 0x80) bad = true;
      cp = (cp << 6) | (cc & 0x3Fu);
    }
    // After a broken sequence only the lead byte is skipped, so the bytes behind it are read
    // afresh: C3 41 gives "?A", not a lost A.
    i += bad ? 1 : len;
    if (bad) {
      out += '?';
      continue;
    }
    if (cp < 0x80) {
      out += char(cp);
      continue;
    }
    // A character outside Mac Roman becomes one '?', however many bytes it took. Accents must come
    // composed: 'e' followed by U+0301 gives "e?".
    char mapped = '?';
    for (int k = 0; k < 128; ++k)
      if (kMacRomanHigh[k] == cp) {
        mapped = char(0x80 + k);
        break;
      }
    out += mapped;
  }
  return out;
}
