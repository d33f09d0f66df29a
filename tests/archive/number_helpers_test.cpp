/*
 * Pins the edge cases of the number conversions: what happens at halves, beyond the range of the
 * target type and with text that is only partly a number.
 */
#include "archive/number_helpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tessaly::mFuncs {
namespace {

TEST(NumberHelpers, FixToLongTruncatesTowardZero) {
  EXPECT_EQ(FixToLong(-2.7), -2);
  EXPECT_EQ(FixToLong(2.7), 2);
  // Values beyond 32 bits stop at the nearest limit and NaN becomes 0; a plain cast would be
  // undefined for all three.
  EXPECT_EQ(FixToLong(1e20), 2147483647);
  EXPECT_EQ(FixToLong(-1e20), -2147483647 - 1);
  EXPECT_EQ(FixToLong(NAN), 0);
}

// The first byte is the high one: 1 * 256 + 2 = 258, while 0xFFFE, 65534 unsigned, is read as
// 65534 - 65536 = -2.
TEST(NumberHelpers, HexPairToIntIsSigned16Bit) {
  EXPECT_EQ(HexPairToInt(0xFF, 0xFE), -2);
  EXPECT_EQ(HexPairToInt(0xFF, 0xFF), -1);
  EXPECT_EQ(HexPairToInt(0x7F, 0xFF), 32767);
  EXPECT_EQ(HexPairToInt(0x80, 0x00), -32768);
  EXPECT_EQ(HexPairToInt(0x01, 0x02), 258);
}

TEST(NumberHelpers, RoundHalfEven) {
  const std::pair<double, double> cases[] = {{7.5, 8},   {6.5, 6},   {2.5, 2},  {3.5, 4},
                                             {-2.5, -2}, {-3.5, -4}, {1.49, 1}, {1.51, 2},
                                             {15.5, 16}, {14.5, 14}, {0.5, 0},  {-0.4, 0}};
  for (auto [x, want] : cases) EXPECT_EQ(RoundHalfEven(x), want) << x;
}

TEST(NumberHelpers, NumberCheck) {
  const std::pair<const char*, double> numbers[] = {
      {"12", 12},  {" 12 ", 12}, {"+5", 5},     {"-5", -5},       {"5.", 5},
      {".5", 0.5}, {"1e2", 100}, {"1E-1", 0.1}, {"-2.5e+1", -25}, {"\t7\t", 7}};
  for (auto [text, want] : numbers) {
    auto value = ParseNumber(text);
    ASSERT_TRUE(value) << text;
    EXPECT_DOUBLE_EQ(*value, want) << text;
  }
  for (const char* text : {"", " ", "-", "+", "abc", ".", "1.2.3", "1e", "e5", "1 2", "0x10",
                           "1,000", "--1", "5-", "1e2.5"}) {
    EXPECT_FALSE(ParseNumber(text)) << text;
  }
  // Too large an exponent still counts as a number here; ParseWholeNumber is where it is refused.
  EXPECT_TRUE(std::isinf(*ParseNumber("1e400")));
}

TEST(NumberHelpers, WholeNumbersFitSigned32Bit) {
  EXPECT_EQ(ParseWholeNumber("3.5"), 4);
  EXPECT_EQ(ParseWholeNumber("2.5"), 2);
  EXPECT_EQ(ParseWholeNumber("70000"), 70000);
  // 2147483648 does not fit an int, so the lowest value is written as a subtraction.
  EXPECT_EQ(ParseWholeNumber("-2147483648"), -2147483647 - 1);
  EXPECT_FALSE(ParseWholeNumber("2147483648"));
  EXPECT_FALSE(ParseWholeNumber("1e400"));
  EXPECT_FALSE(ParseWholeNumber("abc"));
}

}  // namespace
}  // namespace tessaly::mFuncs
