// The real-number format against the table of known texts and against an
// exact decimal model of its rules on random values.
#include "converter/export/RealFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(RealFormat, KnownTexts) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {60, "60."},           {12345.6, "12346"},      {0, "0."},
      {123456, "1.2346e+005"}, {3.5, "3.5"},          {0.05, "5.e-002"},
      {59.1234, "59.123"},   {0.012345, "1.2345e-002"}, {0.5, "0.5"},
      {-2.25, "-2.25"},      {1000, "1000."},         {99999.7, "100000"},
      // Carries, the form chosen before rounding, ties away from zero.
      {0.999996, "1."},      {9.99996e7, "1.e+008"},  {0.0999996, "1.e-001"},
      {12344.5, "12345"},    {1234.25, "1234.3"},     {-12344.5, "-12345"},
      {100000, "1.e+005"},   {1e-300, "1.e-300"},     {5e-324, "4.9407e-324"},
      {std::numeric_limits<double>::max(), "1.7977e+308"},
      {-0.0, "0."},          {2.5, "2.5"},            {0.1, "0.1"},
      {std::nan(""), "NaN"}, {INFINITY, "INF"},       {-INFINITY, "-INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatReal(c.value), c.text) << c.value;
}

// Exact decimal model: the value's exact decimal expansion from its binary
// form (mantissa times a power of two), then the five rules on the digits.
struct BigDecimal {
  std::string digits;  // significant digits, no leading zeros
  int pointAt = 0;     // value = 0.digits x 10^pointAt
};

// Digits of m x 2^e exactly: for e < 0, m x 5^-e x 10^e.
BigDecimal ExactDecimal(double value) {
  int e2 = 0;
  double frac = std::frexp(value, &e2);  // value = frac x 2^e2, 0.5 <= frac < 1
  uint64_t m = uint64_t(std::ldexp(frac, 53));
  int e = e2 - 53;
  // Base 10^9 limbs, least significant first.
  std::vector<uint64_t> limbs{m % 1000000000ULL, m / 1000000000ULL % 1000000000ULL, m / 1000000000000000000ULL};
  auto multiply = [&](uint64_t factor) {
    uint64_t carry = 0;
    for (auto& limb : limbs) {
      uint64_t x = limb * factor + carry;
      limb = x % 1000000000ULL;
      carry = x / 1000000000ULL;
    }
    while (carry) {
      limbs.push_back(carry % 1000000000ULL);
      carry /= 1000000000ULL;
    }
  };
  int decimalShift = 0;
  if (e >= 0) {
    for (int k = 0; k < e; ++k) multiply(2);
  } else {
    for (int k = 0; k < -e; ++k) multiply(5);
    decimalShift = e;
  }
  std::string text;
  for (size_t i = limbs.size(); i-- > 0;) {
    char chunk[16];
    std::snprintf(chunk, sizeof chunk, "%09llu", static_cast<unsigned long long>(limbs[i]));
    text += chunk;
  }
  size_t first = text.find_first_not_of('0');
  text = text.substr(first);
  BigDecimal d;
  d.pointAt = int(text.size()) + decimalShift;
  size_t last = text.find_last_not_of('0');
  d.digits = text.substr(0, last + 1);
  return d;
}

std::string ModelFormat(double value) {
  if (value == 0) return "0.";
  std::string sign = value < 0 ? "-" : "";
  BigDecimal x = ExactDecimal(std::fabs(value));
  const int d = x.pointAt;
  // Five significant digits, to nearest, a tie away from zero.
  std::string digits = x.digits;
  digits.resize(std::max<size_t>(digits.size(), 6), '0');
  std::string kept = digits.substr(0, 5);
  bool up = digits[5] >= '5';
  if (up) {
    int i = 4;
    while (i >= 0 && kept[size_t(i)] == '9') kept[size_t(i--)] = '0';
    if (i < 0) kept = "1" + kept; else ++kept[size_t(i)];
  }
  auto strip = [](std::string s) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    return s;
  };
  if (d < 0 || d > 5) {
    int exponent = d - 1;
    if (kept.size() == 6) {
      kept.pop_back();
      ++exponent;
    }
    char e[16];
    std::snprintf(e, sizeof e, "e%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return sign + kept.substr(0, 1) + "." + strip(kept.substr(1)) + e;
  }
  // Fixed: the kept digits scaled by 10^(d - 5), 5 - d decimals.
  const int decimals = 5 - d;
  std::string all = kept;
  while (int(all.size()) < decimals + 1) all = "0" + all;
  std::string whole = all.substr(0, all.size() - size_t(decimals));
  if (decimals == 0) return sign + whole;
  return sign + whole + "." + strip(all.substr(whole.size()));
}

TEST(RealFormat, ModelAgreesWithKnownTexts) {
  EXPECT_EQ(ModelFormat(12344.5), "12345");
  EXPECT_EQ(ModelFormat(0.05), "5.e-002");
  EXPECT_EQ(ModelFormat(99999.7), "100000");
  EXPECT_EQ(ModelFormat(0.5), "0.5");
}

TEST(RealFormat, RandomValuesMatchTheExactModel) {
  std::mt19937_64 random(20261212);
  std::uniform_int_distribution<int> exponent(-40, 40);
  std::uniform_real_distribution<double> unit(1.0, 10.0);
  int failures = 0;
  for (int i = 0; i < 100000 && failures < 10; ++i) {
    double value = 0;
    switch (i % 5) {
      case 0:  // any bit pattern that is a finite number
        do {
          uint64_t bits = random();
          std::memcpy(&value, &bits, sizeof value);
        } while (!std::isfinite(value));
        break;
      case 1:  // values of every size a document holds
        value = unit(random) * std::pow(10.0, exponent(random));
        break;
      case 2:  // halves and quarters: exact ties at the sixth digit
        value = double(int64_t(random() % 20000000)) / 4.0 / std::pow(10.0, int(random() % 4));
        break;
      case 3:  // just around the carries
        value = std::nextafter(99999.5 / std::pow(10.0, int(random() % 12)), (random() & 1) ? 0.0 : 1e9);
        break;
      default:  // short decimals as typed by users
        value = double(int64_t(random() % 2000000) - 1000000) / std::pow(10.0, int(random() % 7));
        break;
    }
    if (random() & 1) value = -value;
    const std::string got = FormatReal(value), want = ModelFormat(value);
    if (got != want) {
      ++failures;
      ADD_FAILURE() << "value " << value << ": " << got << " != " << want;
    }
  }
}

}  // namespace
