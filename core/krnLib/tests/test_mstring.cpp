// MString: construction, queries and changes, with the multi-byte stepping
// the test hook selects.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/krnLib/KrnHooks.h"
#include "core/krnLib/MString.h"

namespace {

// The destructor sets the single-byte page, not the page that was active before, so a scope nested
// in another would leave the outer one on the wrong page. Being a destructor, it also runs when a
// fatal assertion leaves the test early, so the page does not carry over into the next test.
struct CodePageScope {
  explicit CodePageScope(krn::CodePage page) { krn::test::setCodePage(page); }
  ~CodePageScope() { krn::test::setCodePage(krn::CodePage::kSingleByte); }
};

// A released buffer gives a null c_str(), and building a std::string from null is undefined. The
// marker also keeps a released string apart from an empty one in the comparisons below.
std::string text(const MString& s) { return s.c_str() ? s.c_str() : "<null>"; }

TEST(MString, NullAndCompactedTexts) {
  MString fromNull(static_cast<const char*>(nullptr));
  EXPECT_EQ(fromNull.length(), 0);
  // A string made from null still owns a buffer with an empty text. That is why compare gives 0
  // for "" here, while -2 is kept for a null on either side.
  ASSERT_NE(fromNull.c_str(), nullptr);
  EXPECT_EQ(fromNull.compare(""), 0);
  EXPECT_EQ(fromNull.compare("x"), -1);
  EXPECT_EQ(fromNull.compare(nullptr), -2);
  // Compacting an empty text gives up the buffer. From here c_str() is null and even compare("")
  // answers -2, yet the queries still treat the string as having length 0.
  fromNull.compact();
  EXPECT_EQ(fromNull.c_str(), nullptr);
  EXPECT_EQ(fromNull.compare(""), -2);
  EXPECT_EQ(fromNull.length(), 0);
  EXPECT_EQ(fromNull.charAt(0), 0);
  EXPECT_EQ(fromNull.find("a"), -1);
  // Changes accept the released buffer.
  fromNull.append("ab").insert(1, "x");
  EXPECT_EQ(text(fromNull), "axb");

  MString keep("abcdef");
  keep = "xy";  // copied into the existing buffer
  EXPECT_EQ(text(keep), "xy");
  keep = static_cast<const char*>(nullptr);
  EXPECT_EQ(text(keep), "");
  EXPECT_EQ(text(MString('z', 3)), "zzz");
  EXPECT_EQ(text(MString('z', 0)), "");
  // A code above 0xFF is written as two bytes, high byte first, and the count counts pairs: 2
  // gives four bytes.
  EXPECT_EQ(text(MString(0x82A0u, 2)), "\x82\xA0\x82\xA0");
}

TEST(MString, Queries) {
  MString s("abcdef");
  // A count of 0 means up to the end, so {2, 0} gives "cdef", and a count that is too large is cut
  // at the end. A start equal to the length, a negative start and a negative count each give an
  // empty text.
  struct {
    int start, count;
    const char* want;
  } subs[] = {{2, 0, "cdef"}, {2, 10, "cdef"}, {6, 1, ""}, {0, 3, "abc"}, {1, 4, "bcde"}, {-1, 2, ""}, {2, -1, ""}};
  for (const auto& c : subs) EXPECT_EQ(text(s.subString(c.start, c.count)), c.want) << c.start << "," << c.count;
  EXPECT_EQ(s.charAt(6), 0);
  EXPECT_EQ(s.charAt(-1), 0);
  EXPECT_EQ(s[5], 'f');
  // Unlike in subString, a count of 0 here means no characters and not the rest of the text.
  EXPECT_EQ(text(s.left(0)), "");
  EXPECT_EQ(text(s.right(0)), "");
  EXPECT_EQ(text(MString("abc").right(10)), "abc");
  EXPECT_EQ(text(s.right(2)), "ef");
  EXPECT_EQ(text(s.left(2)), "ab");

  MString b("abcbc");
  EXPECT_EQ(b.find("bc", 1), 1);
  // The start is the first position tried: from 1 the match at 1 still counts, from 2 the next one
  // is at 3.
  EXPECT_EQ(b.find("bc", 2), 3);
  EXPECT_EQ(b.find('b', 5), -1);
  EXPECT_EQ(b.find('c', 3), 4);
  EXPECT_EQ(b.find(nullptr, 0), -1);
  // "cbc" matches at 2 and then the text ends, so a partial match at the end must not be taken for
  // a hit.
  EXPECT_EQ(b.find("cbcx", 0), -1);

  EXPECT_EQ(MString("abc").compare("abd"), -1);
  EXPECT_EQ(MString("abd").compare("abc"), 1);
  // As a signed char 0xE9 is negative and would sort before 'z'; the expected 1 needs the bytes
  // compared as unsigned.
  EXPECT_EQ(MString("\xE9").compare("z"), 1);  // byte order
  EXPECT_EQ(MString("ABC").compareNoCase("abc"), 0);
  EXPECT_TRUE(MString("a") == "a");
  EXPECT_FALSE(MString("a") != "a");
  MString released;
  released.compact();
  EXPECT_FALSE(released == "");
  EXPECT_EQ(text(MString("ab") + "c" + MString("d") + 'e'), "abcde");
  EXPECT_EQ(text('x' + MString("y")), "xy");
  EXPECT_EQ(text("x" + MString("y")), "xy");
}

TEST(MString, HashCode) {
  // "ab" is 97 * 256 + 98 = 24930. The byte 0xFF counts as -1, which is all ones in 32 bits, and
  // clearing the top bit leaves 2147483647.
  struct {
    const char* s;
    int32_t want;
  } cases[] = {{"", 0}, {"a", 97}, {"ab", 24930}, {"\xFF", 2147483647}, {"hello", 1702403183}};
  for (const auto& c : cases) EXPECT_EQ(MString(c.s).hashCode(), c.want) << c.s;
}

// The recurrence as it is stated, one byte at a time.
int32_t literalHash(const std::string& s) {
  uint32_t h = 0;
  // The remainder is taken before the multiplication, so the product is at most 8388592 * 256 and
  // stays below 2^31. Each byte is sign-extended first, so one from 0x80 up lowers the sum, modulo
  // 2^32.
  for (char c : s) h = uint32_t(int32_t(int8_t(c))) + (h % 8388593u) * 256u;
  return int32_t(h & 0x7FFFFFFFu);
}

TEST(MString, HashCodeMatchesTheLiteralRecurrence) {
  // The fixed seed makes each run produce the same texts, so the index printed on a failure leads
  // back to the same case.
  std::mt19937 random(17);
  for (int i = 0; i < 5000; ++i) {
    std::string s(random() % 40, 'a');
    int kind = i % 3;  // plain text, any byte, plain text with a few high bytes
    for (char& c : s) {
      uint32_t r = random();
      // No branch yields a zero byte: the ranges are 1 to 255, 0x80 to 0xFF and 1 to 127. A zero
      // would end the text for MString, which gets a plain pointer, while literalHash would go on
      // over the full std::string.
      c = char(kind == 1 ? 1 + r % 255 : (kind == 2 && r % 7 == 0) ? 0x80 + r % 128 : 1 + r % 127);
    }
    ASSERT_EQ(MString(s.c_str()).hashCode(), literalHash(s)) << i;
  }
}

TEST(MString, Changes) {
  EXPECT_EQ(text(MString(" \r\n x").trimLeft()), "x");
  EXPECT_EQ(text(MString("   ").trimRight()), "");
  EXPECT_EQ(text(MString("x \t\v\f").trimRight()), "x");
  EXPECT_EQ(text(MString("bc").insert(0, "a")), "abc");
  // A position past the end appends, whereas the negative position below leaves the text
  // unchanged.
  EXPECT_EQ(text(MString("ab").insert(9, "c")), "abc");
  EXPECT_EQ(text(MString("ac").insert(1, 'b')), "abc");
  EXPECT_EQ(text(MString("ab").insert(-1, "c")), "ab");
  EXPECT_EQ(text(MString("abcdef").remove(1, 2)), "adef");
  EXPECT_EQ(text(MString("abcdef").remove(4, 9)), "abcd");
  EXPECT_EQ(text(MString("abcdef").remove(0, 1)), "bcdef");
  EXPECT_EQ(text(MString("abc").setCharAt('X', 1)), "aXc");
  EXPECT_EQ(text(MString("abc").setCharAt('X', 2)), "abX");
  // Index 3 is the place of the terminator; writing there would leave the text without an end, so
  // the call changes nothing.
  EXPECT_EQ(text(MString("abc").setCharAt('X', 3)), "abc");
  EXPECT_EQ(text(MString("abc").prepend("x").prepend('y')), "yxabc");
  EXPECT_EQ(text(MString("aBcD").toLower()), "abcd");
  EXPECT_EQ(text(MString("abc").reverse()), "cba");
  MString s("abc");
  // The argument points into the string's own buffer. If growing released that buffer before the
  // copy, the source would be gone.
  s += s.c_str();  // appending the string to itself
  EXPECT_EQ(text(s), "abcabc");

  MString r("banana");
  EXPECT_EQ(r.removeChar('a'), 3);
  EXPECT_EQ(text(r), "bnn");
  MString c("banana");
  // Replacing a character by itself counts as no change, so the answer is 0 although three places
  // match.
  EXPECT_EQ(c.replaceChar('a', 'a'), 0);
  EXPECT_EQ(c.replaceChar('a', 'o'), 3);
  EXPECT_EQ(text(c), "bonono");
}

TEST(MString, ReplaceMakesOnePass) {
  struct {
    const char *s, *t, *r, *want;
    int count;
  } cases[] = {
      {"aaa", "a", "aa", "aaaaaa", 3},  // the replacement holds the searched text
      {"aa", "a", "bbb", "bbbbbb", 2},  // a longer replacement
      {"abc", "", "x", "abc", 0},       // an empty searched text
      {"abc", "b", "b", "abc", 0},      // equal texts
      {"aaaa", "aa", "b", "bb", 2},     // non-overlapping occurrences
      {"xyz", "y", nullptr, "xz", 1},   // null replacement removes
      {"abc", "q", "z", "abc", 0},
  };
  // The count is checked along with the text because some cases leave the text as it was. In
  // "aaaa" the matches for "aa" are at 0 and 2; the one at 1 overlaps the first and is not
  // counted.
  for (const auto& c : cases) {
    MString s(c.s);
    EXPECT_EQ(s.replace(c.t, c.r), c.count) << c.s << " " << c.t;
    EXPECT_EQ(text(s), c.want) << c.s << " " << c.t;
  }
}

TEST(MString, DoubleByteSteppingByCharacters) {
  CodePageScope dbcs(krn::CodePage::kDoubleByte);
  MString two("\x82\xA0\x82\xA2");
  EXPECT_EQ(text(two.right(1)), "\x82\xA2");
  // The index counts characters, but the result is a single byte, the lead byte of that character.
  // Index 1 is the character at byte 2, hence 0x82; a byte index would have given 0xA0.
  EXPECT_EQ(two.charAt(1), '\x82');
  EXPECT_EQ(two.charAt(2), 0);  // past the character count
  EXPECT_EQ(text(two.subString(1, 1)), "\x82\xA2");
  EXPECT_EQ(text(MString(two).reverse()), "\x82\xA2\x82\xA0");
  // The literal is split because a hex escape takes in every hex digit that follows, so "\x61b"
  // would be read as one escape.
  MString mixed("a\x82\x61" "b");  // the trail byte 0x61 is not an 'a'
  EXPECT_EQ(mixed.find('a', 1), -1);
  // The characters are 'a', the pair and 'b', so the answer is 2 although 'b' is at byte 3.
  EXPECT_EQ(mixed.find("b", 0), 2);
  MString rep("\x82\xA0x\x82\xA0");
  EXPECT_EQ(rep.replace("\x82\xA0", "y"), 2);
  EXPECT_EQ(text(rep), "yxy");
  EXPECT_EQ(text(MString("\x82\x41").toLower()), "\x82\x41");  // a trail byte is not a capital
}

TEST(MString, Utf8SteppingByCharacters) {
  CodePageScope utf8(krn::CodePage::kUtf8);
  // Five bytes but three characters, so the calls below must move over two bytes at each end and
  // one in the middle.
  MString s("\xC3\xA9t\xC3\xA9");  // "été"
  EXPECT_EQ(text(s.right(1)), "\xC3\xA9");
  EXPECT_EQ(text(s.subString(1, 1)), "t");
  EXPECT_EQ(text(MString(s).remove(0, 1)), "t\xC3\xA9");
  // 0xC3 announces a second byte, but the text ends there. Stepping by the announced length would
  // run past the terminator.
  EXPECT_EQ(MString("\xC3").charAt(0), '\xC3');  // an incomplete character is one byte
}

}  // namespace
