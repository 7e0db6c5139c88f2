/*
 * Checks the rounding, number text, base code and Pascal string helpers, and the growing text
 * buffer. Most helper tests run a table of inputs through one function. Character positions differ
 * between the string functions: reading and copying count from 0, inserting and deleting from 1.
 * The buffer tests append step by step, so each expected length and capacity depends on the
 * appends before it.
 */
#include "converter/model/base/TextBuffer.h"
#include "converter/model/base/TextHelpers.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

std::string Text(ConstStr255Param s) { return PStrToString(s); }

struct PStr {
  Str255 s;
  explicit PStr(const std::string& text) { PStrFromBytes(s, text); }
};

TEST(TextHelpers, RoundToLongAddsHalfAndTruncatesTowardZero) {
  // Negative numbers do not go to the nearest integer: -2.7 + 0.5 is -2.2, which is cut to -2.
  // Near the upper limit, 2147483646.6 + 0.5 still fits in 32 bits.
  const struct {
    double in;
    int32_t out;
  } cases[] = {{2.5, 3},   {2.49, 2},  {-2.5, -2}, {-2.7, -2}, {58.5, 59}, {0.0, 0},
               {-0.6, 0},  {-1.5, -1}, {2147483646.6, 2147483647}};
  for (const auto& c : cases) EXPECT_EQ(RoundToLong(c.in), c.out) << c.in;
  // No 32-bit form: the processor's "integer indefinite", never undefined behaviour.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), 2147483647.5, -3e9})
    EXPECT_EQ(RoundToLong(bad), std::numeric_limits<int32_t>::min()) << bad;
}

TEST(TextHelpers, NumberTexts) {
  // INT32_MIN has no positive counterpart in 32 bits, so its digits cannot be had by simply
  // negating it.
  const struct {
    int32_t in;
    const char* out;
  } whole[] = {{0, "0"}, {7, "7"}, {-45, "-45"}, {123456, "123456"}, {INT32_MIN, "-2147483648"}};
  for (const auto& c : whole) {
    Str255 s;
    NumberToText(c.in, s);
    EXPECT_EQ(Text(s), c.out);
  }

  // Half a tenth is added and the rest cut towards zero, so -1.26 becomes -1.21 and shows as -1.2.
  // A zero tenth is dropped together with its point: 12.96 gives 13.
  const struct {
    double in;
    const char* out;
  } oneDecimal[] = {{12.34, "12.3"}, {12.35, "12.4"}, {12.96, "13"}, {3.0, "3"},    {2.96, "3"},
                    {0.0, "0"},      {0.04, "0"},     {0.06, "0.1"}, {99.95, "100"}, {-1.26, "-1.2"},
                    {-0.5, "-0.4"},  {-3.0, "-2.9"}};
  for (const auto& c : oneDecimal) {
    Str255 s;
    NumToStringOneDecimal(c.in, s);
    EXPECT_EQ(Text(s), c.out) << c.in;
  }
}

TEST(TextHelpers, IUPACIndex) {
  // A letter's place in this string is its code, and the codes are sets of bits: A is 1, C is 2, G
  // is 4, T is 8. M, meaning A or C, is therefore 3, and N is 15.
  const std::string letters = "-ACMGRSVTWYHKDBN";
  for (size_t i = 0; i < letters.size(); ++i) {
    EXPECT_EQ(GetIUPACIndex(uint8_t(letters[i])), i);
    EXPECT_EQ(GetIUPACIndex(uint8_t(std::tolower(letters[i]))), i);
  }
  // U shares the code of T and ? that of N. Other characters give 255, since 0 is already the
  // valid code of the gap.
  const struct {
    unsigned char in;
    uint8_t out;
  } cases[] = {{'u', 8}, {'U', 8}, {'?', 15}, {'-', 0}, {'X', 255}, {'x', 255}, {' ', 255},
               {'*', 255}, {0, 255}, {0xE7, 255} /* Mac Roman accented A */};
  for (const auto& c : cases) EXPECT_EQ(GetIUPACIndex(c.in), c.out) << int(c.in);
}

TEST(TextHelpers, LengthPrefixedStringFunctions) {
  PStr abc("ABCDE");
  EXPECT_EQ(PStringLength(abc.s), 5);
  EXPECT_EQ(PStringCharAt(abc.s, 0), 'A');
  EXPECT_EQ(PStringCharAt(abc.s, 4), 'E');
  EXPECT_EQ(PStringCharAt(abc.s, 5), 0);
  EXPECT_EQ(PStringCharAt(abc.s, -1), 0);

  // The count is clipped to the characters left. A negative start acts as 0 without shortening the
  // count, so -2, 2 gives AB.
  const struct {
    int32_t i, count;
    const char* out;
  } copies[] = {{1, 3, "BCD"}, {0, 5, "ABCDE"}, {3, 10, "DE"}, {5, 1, ""}, {-2, 2, "AB"}, {2, -1, ""}};
  for (const auto& c : copies) {
    Str255 out;
    PStringCopyFrom(abc.s, out, c.i, c.count);
    EXPECT_EQ(Text(out), c.out) << c.i << "," << c.count;
  }

  // Position n puts the text before the nth character; 0 acts as 1, and positions past the end
  // append.
  const struct {
    const char *s, *t;
    int32_t pos;
    const char* out;
  } inserts[] = {{"ABCDE", "xy", 1, "xyABCDE"}, {"ABCDE", "xy", 3, "ABxyCDE"}, {"ABCDE", "xy", 6, "ABCDExy"},
                 {"ABCDE", "xy", 99, "ABCDExy"}, {"ABCDE", "xy", 0, "xyABCDE"}, {"", "xy", 1, "xy"}};
  for (const auto& c : inserts) {
    PStr s(c.s), t(c.t);
    PStringInsertAt(s.s, t.s, c.pos);
    EXPECT_EQ(Text(s.s), c.out) << c.s << "+" << c.t << "@" << c.pos;
  }
  // At most 255 characters survive; the tail of the original goes first.
  PStr full(std::string(250, 'a') + "bcdef"), t("XYZ");
  PStringInsertAt(full.s, t.s, 3);
  // The full result would be 258 characters, so def falls off: 2 + 3 + 248 + 2 = 255.
  EXPECT_EQ(Text(full.s), "aaXYZ" + std::string(248, 'a') + "bc");
  // Inserting a string into itself.
  PStr self("ab");
  PStringInsertAt(self.s, self.s, 2);
  EXPECT_EQ(Text(self.s), "aabb");

  // Unlike inserting, a position outside the string changes nothing, while a count running past
  // the end is clipped.
  const struct {
    int32_t pos, count;
    const char* out;
  } deletes[] = {{1, 2, "CDE"}, {4, 9, "ABC"}, {5, 1, "ABCD"}, {6, 1, "ABCDE"}, {0, 2, "ABCDE"}, {2, 0, "ABCDE"}};
  for (const auto& c : deletes) {
    PStr s("ABCDE");
    PStringDelete(s.s, c.pos, c.count);
    EXPECT_EQ(Text(s.s), c.out) << c.pos << "," << c.count;
  }
}

std::string Contents(const CTextBuffer& b) { return std::string(b.GetBytes(), size_t(b.GetLength())); }

TEST(TextBuffer, GrowsWhenAnAppendReachesTheCapacity) {
  CTextBuffer b;
  EXPECT_EQ(b.GetCapacity(), 1000);
  EXPECT_EQ(b.GetLength(), 0);
  const std::string nine(900, 'n');
  b.AppendCString(nine.c_str());
  EXPECT_EQ(b.GetCapacity(), 1000);
  const std::string hundred(100, 'h');
  b.AppendCString(hundred.c_str());  // new length 1000 reaches the capacity
  // Reaching the capacity is enough to grow, and the new capacity is the new length plus 100.
  EXPECT_EQ(b.GetCapacity(), 1100);
  EXPECT_EQ(Contents(b), nine + hundred);

  PStr p("xyz");
  b.AppendPString(p.s);
  b.AppendChar('!');
  b.Append(b);  // the buffer's own bytes, across a growth
  const std::string once = nine + hundred + "xyz!";
  EXPECT_EQ(Contents(b), once + once);
  // The length was 1004 before the buffer was appended to itself.
  EXPECT_EQ(b.GetCapacity(), 2 * 1004 + 100);

  CTextBuffer small(4);
  small.AppendCString("abc");
  EXPECT_EQ(small.GetCapacity(), 4);
  small.AppendChar('d');
  EXPECT_EQ(small.GetCapacity(), 104);
}

TEST(TextBuffer, SetAndAssignReplaceTheContents) {
  PStr p("GATTACA");
  CTextBuffer b(p.s);
  EXPECT_EQ(b.GetCapacity(), 1000);
  EXPECT_EQ(Contents(b), "GATTACA");
  PStr q("TT");
  b.SetPString(q.s);
  EXPECT_EQ(Contents(b), "TT");

  CTextBuffer big;
  const std::string text(1500, 'q');
  big.AppendCString(text.c_str());
  b.Assign(big);
  EXPECT_EQ(Contents(b), text);
  EXPECT_EQ(b.GetCapacity(), 1600);

  // A buffer made smaller than a string grows rather than overrunning.
  CTextBuffer tiny(2);
  tiny.SetPString(p.s);
  EXPECT_EQ(Contents(tiny), "GATTACA");
}

TEST(TextBuffer, ContentsBeyond32767BytesFailAndLeaveTheBufferIntact) {
  CTextBuffer b;
  const std::string chunk(32000, 'c');
  b.AppendCString(chunk.c_str());
  const std::string rest(767, 'r');
  b.AppendCString(rest.c_str());  // exactly 32,767 bytes
  EXPECT_EQ(b.GetLength(), 32767);
  // The usual 100 spare bytes are not added here, because capacity stops at 32767, the largest
  // signed 16-bit number.
  EXPECT_EQ(b.GetCapacity(), 32767);
  try {
    b.AppendChar('x');
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.GetError(), memFullErr);
  }
  // The failed append must not have changed the length or the bytes.
  EXPECT_EQ(b.GetLength(), 32767);
  EXPECT_EQ(Contents(b), chunk + rest);
  EXPECT_THROW(b.Append(b), Failure);
  // Cut to 16 bits, 70000 would be 4464 and look acceptable, so the limit has to be tested on the
  // full length.
  const std::string huge(70000, 'h');
  CTextBuffer c;
  EXPECT_THROW(c.AppendCString(huge.c_str()), Failure);
  EXPECT_EQ(c.GetLength(), 0);
}

}  // namespace
