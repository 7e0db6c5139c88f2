#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Collation.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

std::string P(ConstStr255Param s) { return PStrToString(s); }

struct PStr {
  Str255 s;
  explicit PStr(std::string_view v) { PStrFromBytes(s, v); }
};

TEST(Text, NumToStringAndBack) {
  struct Case {
    int32_t value;
    const char* text;
  } cases[] = {{0, "0"}, {7, "7"}, {-42, "-42"}, {1234567, "1234567"}, {INT32_MIN, "-2147483648"}, {INT32_MAX, "2147483647"}};
  for (const auto& c : cases) {
    Str255 s;
    NumToString(c.value, s);
    EXPECT_EQ(P(s), c.text);
    int32_t back = 1;
    StringToNum(s, &back);
    EXPECT_EQ(back, c.value) << c.text;
  }
}

// Counts in the words of alerts: thousands set apart, and the ^N of a
// text given by its parameters, only those there are.
TEST(Text, GroupedDigitsAndParams) {
  const std::pair<int64_t, const char*> counts[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {65536, "65,536"}, {2147483647, "2,147,483,647"}, {-1000, "-1,000"}};
  for (const auto& [count, text] : counts) EXPECT_EQ(GroupedDigits(count), text) << count;
  EXPECT_EQ(WithParams("take ^1 of ^0^", {"a", "bb"}), "take bb of a^");
  EXPECT_EQ(WithParams("^2 ^a ^^0", {"x", "y"}), "^2 ^a ^x");
  EXPECT_EQ(WithParams("", {}), "");
}

TEST(Text, PascalStringsClipAt255) {
  Str255 s;
  PStrFromBytes(s, std::string(300, 'x'));
  EXPECT_EQ(s[0], 255);
  Str255 t;
  PStrFromBytes(t, "ab");
  PStrCat(t, s);
  EXPECT_EQ(t[0], 255);
  EXPECT_EQ(t[1], 'a');
}

TEST(Text, RelStringFoldsOnlyWhatItIsAskedTo) {
  PStr a("abc"), A("ABC"), ab("ab"), e1("\x8E"), e0("e");  // 0x8E is e acute
  EXPECT_EQ(RelString(a.s, A.s, false, true), 0);
  EXPECT_EQ(RelString(a.s, A.s, true, true), 1);  // byte order: 'a' > 'A'
  EXPECT_EQ(RelString(ab.s, a.s, false, true), -1);
  EXPECT_TRUE(EqualString(e1.s, e0.s, true, false));
  EXPECT_FALSE(EqualString(e1.s, e0.s, true, true));
}

TEST(Text, CollationOrder) {
  // Each string sorts strictly before the next.
  std::vector<std::string> ordered = {"",    "!",   "1",     "10",    "2",   "A",  "a",      "\x87",  // a acute
                                      "\x80",  // A diaeresis: same letter, higher diacritic rank
                                      "ab",  "b",   "Zebra", "zebras"};
  for (size_t i = 0; i + 1 < ordered.size(); ++i) {
    PStr x(ordered[i]), y(ordered[i + 1]);
    EXPECT_EQ(IUCompString(x.s, y.s), -1) << i;
    EXPECT_EQ(IUCompString(y.s, x.s), 1) << i;
  }
  PStr u("Apple"), l("apple");
  EXPECT_EQ(IUCompString(u.s, l.s), -1);  // upper case first on a tie
  EXPECT_EQ(IUCompString(u.s, u.s), 0);
  EXPECT_TRUE(IUEqualPString(u.s, u.s));
  // Case differences only break ties: "apple" < "Banana".
  PStr b("Banana");
  EXPECT_EQ(IUCompString(l.s, b.s), -1);
}

// The collation as its weights define it: each level walked over the whole
// of both texts in turn.
int LiteralCollate(std::string_view a, std::string_view b) {
  for (int level = 0; level < 3; ++level) {
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
      const IUCollationWeights x = IUCollationWeightsOf(uint8_t(a[i])), y = IUCollationWeightsOf(uint8_t(b[i]));
      const int d = level == 0 ? x.primary - y.primary : level == 1 ? x.secondary - y.secondary : x.tertiary - y.tertiary;
      if (d) return d < 0 ? -1 : 1;
    }
    if (level == 0 && a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  }
  return 0;
}

TEST(Text, CollationAnswersAsTheLiteralWalkOfItsWeights) {
  // Texts over letters that differ only in case or diacritics, digits and
  // a symbol, many sharing a prefix or all of their bytes; both orders and
  // IUMagString on the same bytes.
  const std::string alphabet = "aAbB1 \x87\x80\xE7\x8E\xA7s\xFF";
  std::mt19937 random(7);
  auto text = [&](size_t most) {
    std::string t;
    for (size_t n = random() % (most + 1); n > 0; --n) t += alphabet[random() % alphabet.size()];
    return t;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string prefix = round % 2 ? text(20) : "";
    std::string a = prefix + text(4), b = prefix + text(4);
    if (round % 5 == 0) b = a;
    if (round % 7 == 0 && !a.empty()) b = a.substr(0, a.size() - 1);
    PStr x(a), y(b);
    ASSERT_EQ(IUCompString(x.s, y.s), LiteralCollate(a, b)) << a << " | " << b;
    ASSERT_EQ(IUCompString(y.s, x.s), LiteralCollate(b, a)) << b << " | " << a;
    ASSERT_EQ(IUMagString(a.data(), b.data(), int16_t(a.size()), int16_t(b.size())), LiteralCollate(a, b));
  }
}

TEST(Text, MacRomanRoundTrip) {
  std::string mac = "25\xA1" "C \xA8 \x8E";  // degree sign, registered sign, e acute
  std::string utf8 = MacRomanToUTF8(mac);
  EXPECT_EQ(utf8, "25\xC2\xB0" "C \xC2\xAE \xC3\xA9");
  EXPECT_EQ(UTF8ToMacRoman(utf8), mac);
  EXPECT_EQ(UTF8ToMacRoman("\xE4\xB8\xAD"), "?");  // no Mac Roman form
  EXPECT_EQ(UTF8ToMacRoman("\xC3"), "?");          // cut short
  std::string all;
  for (int c = 0; c < 256; ++c) all += char(c);
  EXPECT_EQ(UTF8ToMacRoman(MacRomanToUTF8(all)), all);
}

TEST(ByteOrder, FixedWidthCoding) {
  uint8_t b[4];
  bytes::PutBE32(b, 0x01020304);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[3], 4);
  EXPECT_EQ(bytes::GetBE32(b), 0x01020304u);
  EXPECT_EQ(bytes::GetLE32(b), 0x04030201u);
  bytes::PutLE16(b, 0xABCD);
  EXPECT_EQ(b[0], 0xCD);
  EXPECT_EQ(bytes::GetBE16(b), 0xCDABu);
  double d = 50.0;
  EXPECT_EQ(bytes::DoubleHigh(d), 0x40490000u);
  EXPECT_EQ(bytes::DoubleLow(d), 0u);
  EXPECT_EQ(bytes::DoubleFromHalves(bytes::DoubleLow(-1.25), bytes::DoubleHigh(-1.25)), -1.25);
}

}  // namespace
