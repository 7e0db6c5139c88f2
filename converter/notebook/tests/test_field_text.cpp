// What the entry fields do with text: reals shown with one or two
// decimals (against single-precision arithmetic written out here), the
// decimal scanner, validation codes, the sequence letters typed and
// pasted, and short dates on the 1904 clock.
#include "converter/notebook/FieldText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// The shown text worked out step by step: the sum in double precision, the
// value and its fraction in single precision, digits truncated.
std::string ReferenceText(float x) {
  const bool oneDecimal = double(x) > 0.1;
  const double s = double(x) + (oneDecimal ? 0.05 : 0.005);
  const int n = int(s);
  const float y = float(s);
  const float f = float(double(y) - n);
  const float tenths = f * 10.0f;
  std::string text = std::to_string(n) + "." + std::to_string(int(tenths));
  if (!oneDecimal && n == 0 && int(tenths) == 0) text += std::to_string(int(tenths * 10.0f));
  return text;
}

TEST(FloatField, ShownText) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {60.0f, "60.0"}, {37.5f, "37.5"}, {0.2f, "0.2"},  {0.1f, "0.1"},   {0.099f, "0.1"}, {0.08f, "0.08"},
      {0.05f, "0.05"}, {0.004f, "0.00"}, {0.0f, "0.00"}, {2.25f, "2.2"}, {1.15f, "1.1"},  {72.45f, "72.5"},
      {-1.23f, "-1.2"}, {-0.08f, "-0.08"}, {-60.0f, "-60.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFloatValue(c.value), c.text) << c.value;
    if (c.value >= 0) {
      EXPECT_EQ(ReferenceText(c.value), c.text) << c.value;
    }
  }
  // A sweep through the field's usual range agrees with the reference.
  for (int i = 0; i <= 20000; ++i) {
    const float x = float(i) * 0.0137f;
    ASSERT_EQ(FormatFloatValue(x), ReferenceText(x)) << x;
  }
}

TEST(FloatField, DecimalScanner) {
  const struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"12.5", true, 12.5},  {"  12.5", true, 12.5}, {"-3", true, -3},     {"+.5", true, 0.5},
      {"5.", true, 5},       {"1e3", true, 1000},    {"2.5E-1", true, 0.25}, {"12.5 ", false, 0},
      {"", false, 0},        {" ", false, 0},        {".", false, 0},        {"-", false, 0},
      {"1,5", false, 0},     {"1e", false, 0},       {"abc", false, 0},      {"12a", false, 0},
      {"1e999", false, 0},   {"1e-999", true, 0},    {"0.1", true, 0.1},
  };
  for (const auto& c : cases) {
    std::optional<double> v = ScanDecimal(c.text);
    EXPECT_EQ(v.has_value(), c.ok) << '"' << c.text << '"';
    if (v && c.ok) {
      EXPECT_EQ(*v, c.value) << c.text;
    }
  }
  EXPECT_EQ(FloatValueOf("12.5 "), 0.0f);
  EXPECT_EQ(FloatValueOf("7.25"), 7.25f);
}

TEST(FloatField, ScannerIgnoresTheLocale) {
  const char* saved = std::setlocale(LC_NUMERIC, nullptr);
  std::string keep = saved ? saved : "C";
  // A locale with a decimal comma, when the machine has one.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    EXPECT_EQ(ScanDecimal("12.5"), 12.5);
    EXPECT_FALSE(ScanDecimal("12,5"));
  }
  std::setlocale(LC_NUMERIC, keep.c_str());
}

TEST(FloatField, ValidationCodes) {
  const struct {
    const char* text;
    int32_t minimum, maximum;
    ValidationCode code;
  } cases[] = {
      {"5", 0, 10, kValid},         {"0", 0, 10, kValid},         {"10", 0, 10, kValid},
      {"10.4", 0, 10, kAboveMaximum}, {"-0.1", 0, 10, kBelowMinimum}, {"12.5 ", 0, 100, kNotANumber},
      {"", 0, 10, kNotANumber},     {"x", 0, 10, kNotANumber},    {"1e999", 0, 10, kNotANumber},
      // Read in single precision as the field's value is: 10.
      {"10.00000001", 0, 10, kValid},
  };
  for (const auto& c : cases) EXPECT_EQ(ValidateFloatText(c.text, c.minimum, c.maximum), c.code) << c.text;
}

TEST(SequenceField, TypedKeys) {
  const std::string taken = "-ACMGRSVTWYHKDBN?U";
  for (char c : taken) {
    char upper = c, lower = char(std::tolower(uint8_t(c)));
    EXPECT_TRUE(FilterSequenceKey(upper)) << c;
    EXPECT_EQ(upper, c);
    EXPECT_TRUE(FilterSequenceKey(lower)) << c;
    EXPECT_EQ(lower, c) << "typed in upper case";
  }
  for (int c : {3, 8, 9, 13, 27, 28, 29, 30, 31, 127}) {
    char ch = char(c);
    EXPECT_TRUE(FilterSequenceKey(ch)) << c;
    EXPECT_EQ(ch, char(c));
  }
  for (char c : std::string("xXeEzZ1 .,\n\x01\x1A")) {
    char ch = c;
    EXPECT_FALSE(FilterSequenceKey(ch)) << int(c);
  }
}

TEST(SequenceField, PastedText) {
  EXPECT_EQ(FilterSequencePaste("acg t u-n1"), "ACGTN");
  EXPECT_EQ(FilterSequencePaste("mrwsykvhdb?\r\n"), "MRWSYKVHDB");
  EXPECT_EQ(FilterSequencePaste(""), "");
}

// Seconds of a UTC calendar date since 1970, from the C library.
int64_t UnixSeconds(int year, int month, int day) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  return int64_t(timegm(&t));
}

TEST(DateField, ShortDatesOnThe1904Clock) {
  constexpr int64_t k1904To1970 = 2082844800;
  const struct {
    const char* text;
    int year, month, day;
  } dates[] = {
      {"1/2/98", 1998, 1, 2},     {"12/31/07", 2007, 12, 31}, {"2/29/2000", 2000, 2, 29},
      {" 7/4/1976 ", 1976, 7, 4}, {"1-2-39", 2039, 1, 2},     {"1.2.40", 1940, 1, 2},
  };
  for (const auto& d : dates)
    EXPECT_EQ(int64_t(ParseShortDate(d.text)), UnixSeconds(d.year, d.month, d.day) + k1904To1970) << d.text;
  for (const char* bad : {"", "1/2", "13/1/98", "2/30/98", "2/29/1900", "0/1/98", "1/2/98x", "1/2/198", "a/b/c",
                          "1/2/1903", "3/1/2040", "123/1/98"})
    EXPECT_EQ(ParseShortDate(bad), 0u) << bad;
}

}  // namespace
