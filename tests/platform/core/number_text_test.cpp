// The portable number reading and writing (the browser build's) against the standard library's,
// which the desktop has: every case must come out the same.
#include "platform/core/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace {

// Succeeds only when the whole text is a number, and writes out only then. from_chars takes the
// longest number it finds, so "1e" stops after the 1 and "0x10" after the 0; comparing stop with
// end turns both into failures. A leading blank or plus is refused by from_chars itself.
template <typename T>
bool standardParse(const std::string& text, T& out) {
  T value = 0;
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (text.empty() || ec != std::errc() || stop != end) return false;
  out = value;
  return true;
}

// Without a format or precision to_chars gives the fewest digits that read back to the same value.
// The longest such text for a double has 24 characters, so 64 is ample.
template <typename T>
std::string standardShortest(T value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

// Unlike ==, this tells -0 from 0. Two NaNs may differ in their bits, so callers that can meet one
// test for it separately.
template <typename T>
bool sameBits(T a, T b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Beside plain and malformed texts there are values on the edges of rounding and range.
// 9007199254740993 is 2^53 + 1, halfway between two doubles. 3.4028236e38 fits a double but is too
// large for a float. The last is exactly halfway between 1 and the next float, and the one before
// it lies just below that point.
const char* const kTexts[] = {
    "0",
    "-0",
    "1",
    "12.5",
    "0.1",
    ".5",
    "5.",
    "-.25",
    "1e10",
    "1E-5",
    "2.5e+3",
    "007",
    "1e",
    "1e+",
    "e5",
    ".",
    "-",
    "",
    " 1",
    "1 ",
    "+1",
    "0x10",
    "1.5x",
    "abc",
    "1,5",
    "inf",
    "-inf",
    "INFINITY",
    "nan",
    "-nan",
    "nan(123)",
    "nan(",
    "infin",
    "1e999",
    "-1e999",
    "1e-999",
    "3.4028235e38",
    "3.4028236e38",
    "1.17549435e-38",
    "4.9406564584124654e-324",
    "2.2250738585072014e-308",
    "0.30000000000000004",
    "123456789012345678901234567890",
    "9007199254740993",
    "1.00000005960464477539062499",
    "1.000000059604644775390625",
};

TEST(NumberText, ReadsEveryTextAsTheStandardLibraryDoes) {
  for (const char* text : kTexts) {
    SCOPED_TRACE(text);
    // No text in the table means -7, so a number written by a failed read would be noticed.
    double d1 = -7, d2 = -7;
    const bool okD = standardParse<double>(text, d1);
    ASSERT_EQ(rt::portable::parseNumber(text, d2), okD);
    if (okD) {
      EXPECT_TRUE(sameBits(d1, d2) || (std::isnan(d1) && std::isnan(d2))) << d1 << " " << d2;
    } else {
      EXPECT_EQ(d2, -7) << "a failed read leaves the number alone";
    }
    // Read again as a float because rounding and range differ: a text can succeed as a double and
    // fail here.
    float f1 = -7, f2 = -7;
    const bool okF = standardParse<float>(text, f1);
    ASSERT_EQ(rt::portable::parseNumber(text, f2), okF);
    if (okF) {
      EXPECT_TRUE(sameBits(f1, f2) || (std::isnan(f1) && std::isnan(f2))) << f1 << " " << f2;
    }
  }
}

// Many of these lie near the switch between plain and exponent form, where to_chars takes the
// shorter and prefers plain on a tie: 0.001 and 1e-03 both have five characters, so 0.001 is
// written.
TEST(NumberText, WritesTheStandardLibrarysShortestText) {
  const double doubles[] = {
      0.0,  -0.0,    1.0,     10.0,   12.5,    0.1,   1200.0, 1e21,
      1e22, 1e-7,    0.001,   123456, 1234567, 1e100, 5e-324, 1.7976931348623157e308,
      -2.5, 1.0 / 3, 2.0 / 3, 100.0,  1e15,    1e16,  0.3};
  for (double d : doubles) {
    EXPECT_EQ(rt::portable::shortestText(d), standardShortest(d)) << d;
    // The float needs its own search for the shortest text: a third is 0.3333333333333333 as a
    // double but 0.33333334 as a float.
    EXPECT_EQ(rt::portable::shortestText(static_cast<float>(d)),
              standardShortest(static_cast<float>(d)))
        << d;
  }
  EXPECT_EQ(rt::portable::shortestText(INFINITY), standardShortest(INFINITY));
  EXPECT_EQ(rt::portable::shortestText(-INFINITY), standardShortest(-INFINITY));
  EXPECT_EQ(rt::portable::shortestText(NAN), standardShortest(NAN));
}

// Any bit pattern: the same text as to_chars, and the text reads back to the same number.
TEST(NumberText, RandomNumbersRoundTripAsTheStandardLibrarysDo) {
  // A fixed seed gives the same numbers on each run, so a failure can be repeated.
  std::mt19937_64 rng(20261226);
  for (int i = 0; i < 20000; ++i) {
    const uint64_t bits = rng();
    double d;
    // Copying raw bits also reaches subnormals, infinities and NaNs, which random values from a
    // plain range would hardly meet.
    std::memcpy(&d, &bits, sizeof d);
    float f;
    const uint32_t low = static_cast<uint32_t>(bits);
    std::memcpy(&f, &low, sizeof f);
    const std::string dText = rt::portable::shortestText(d);
    ASSERT_EQ(dText, standardShortest(d));
    // A NaN's text does not carry all its bits, so only finite numbers are held to an exact
    // return.
    if (std::isfinite(d)) {
      double back = 0;
      ASSERT_TRUE(rt::portable::parseNumber(dText, back)) << dText;
      ASSERT_TRUE(sameBits(back, d)) << dText;
    }
    const std::string fText = rt::portable::shortestText(f);
    ASSERT_EQ(fText, standardShortest(f));
    if (std::isfinite(f)) {
      float back = 0;
      ASSERT_TRUE(rt::portable::parseNumber(fText, back)) << fText;
      ASSERT_TRUE(sameBits(back, f)) << fText;
    }
  }
}

}  // namespace
