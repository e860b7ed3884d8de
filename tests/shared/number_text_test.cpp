/*
 * Table-driven checks of the number text helpers. They cover a lenient prefix reader, a strict
 * whole-text parser, fixed-decimal formatting that rounds on the decimal form, a round-trip plain
 * text, a tolerance compare, and exact cent parsing and formatting. Each case prints its input on
 * failure, so the broken row is named.
 */
#include <gtest/gtest.h>

#include "shared/number_text.h"

namespace {

// Leading blanks are skipped and the longest decimal prefix is read, and text that cannot start a
// number gives 0. "1e" reads as 1 because the exponent has no digits, and "1,234.5" stops at the
// comma to give 1. Hex, inf, nan and the overflowing "1e999" all give 0.
TEST(NumberText, ReadsTheLongestDecimalPrefix) {
  struct Case {
    const char* text;
    double want;
  } cases[] = {
      {"12.5", 12.5}, {"  12.5kg", 12.5}, {"-.5", -0.5}, {"+3", 3},   {"1e3", 1000},
      {"1e", 1},      {"1.5e-1x", 0.15},  {"", 0},       {"abc", 0},  {"-", 0},
      {".", 0},       {"0x10", 0},        {"inf", 0},    {"nan", 0},  {"1,234.5", 1},
      {"1e999", 0},   {"007", 7},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(vx::TextToNumber(c.text), c.want) << c.text;
}

// Only a whole text that is a plain decimal is accepted, with an optional sign and surrounding
// blanks. Exponents, grouping commas, inner blanks, a doubled sign, or a bare sign or point give
// no value.
TEST(NumberText, ParsesATextThatIsANumberAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<double> want;
  } cases[] = {
      {"12.5", 12.5},        {" 99.995 ", 99.995}, {"-5", -5.0},           {"0", 0.0},
      {"+3", 3.0},           {".5", 0.5},          {"7.", 7.0},            {"\t1\n", 1.0},
      {"", std::nullopt},    {"  ", std::nullopt}, {"abc", std::nullopt},  {"12abc", std::nullopt},
      {"1e3", std::nullopt}, {".", std::nullopt},  {"-", std::nullopt},    {"1.2.3", std::nullopt},
      {"1,234.5", std::nullopt}, {"1 2", std::nullopt}, {"--1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(vx::ParseNumberText(c.text), c.want) << c.text;
}

// As a double, 2.675 lies slightly below itself, so rounding the binary value would give 2.67. The
// expected 2.68 shows that rounding works on the decimal value, half away from zero. Results that
// round to zero print without a minus sign.
TEST(NumberText, FormatsFixedDecimalsOnTheDecimalValue) {
  struct Case {
    double value;
    int decimals;
    const char* want;
  } cases[] = {
      {2.675, 2, "2.68"},    {1.005, 2, "1.01"},   {-2.675, 2, "-2.68"}, {0, 2, "0.00"},
      {-0.001, 2, "0.00"},   {-0.0, 2, "0.00"},    {9.995, 2, "10.00"},  {12, 0, "12"},
      {0.5, 0, "1"},         {1234567.891, 2, "1234567.89"},           {1.23456, 4, "1.2346"},
      {3, 4, "3.0000"},      {99.5, 0, "100"},     {1e20, 2, "100000000000000000000.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(vx::FormatFixed(c.value, c.decimals), c.want) << c.value;
  EXPECT_EQ(vx::FormatAmount(0.0 / 0.0), "0.00");
}

TEST(NumberText, PlainTextAndTolerance) {
  EXPECT_EQ(vx::PlainNumberText(0.1), "0.1");
  EXPECT_EQ(vx::PlainNumberText(12), "12");
  EXPECT_EQ(vx::PlainNumberText(-3.25), "-3.25");
  EXPECT_EQ(vx::PlainNumberText(-0.0), "0");
  // The plain text of 0.1+0.2 reads back to the identical double, so it keeps every digit needed
  // rather than showing "0.3".
  EXPECT_EQ(vx::TextToNumber(vx::PlainNumberText(0.1 + 0.2)), 0.1 + 0.2);
  // A difference of 5e-8 counts as equal and one of 2e-7 does not, so the tolerance lies between
  // these two values.
  EXPECT_EQ(vx::CompareNumbers(1.0, 1.0 + 5e-8), 0);
  EXPECT_EQ(vx::CompareNumbers(1.0 + 2e-7, 1.0), 1);
  EXPECT_EQ(vx::CompareNumbers(1.0, 1.0 + 2e-7), -1);
}

TEST(NumberText, AmountsInCentsAreExactToTheLastDigit) {
  // Rounded half away from zero on the digits as written; at most 18 digits
  // (DECIMAL(18,2)), which no double holds to the cent.
  struct Case {
    const char* text;
    std::optional<long long> cents;
  } cases[] = {
      {"2.675", 268},  {"-2.675", -268},  {"0.005", 1},  {"-0.004", 0},  {" 800 ", 80000},
      {"+3", 300},     {".5", 50},        {"7.", 700},   {"0007.10", 710},
      {"9999999999999999.99", 999999999999999999LL},
      {"-9999999999999999.994", -999999999999999999LL},
      {"9999999999999999.995", std::nullopt},  {"12345678901234567", std::nullopt},
      {"1e3", std::nullopt}, {"", std::nullopt}, {"12abc", std::nullopt},
  };
  // "9999999999999999.995" rounds up to 10^18 cents, which is 19 digits, so it is refused.
  // "-9999999999999999.994" rounds down in magnitude and still fits in 18 digits.
  for (const auto& c : cases) EXPECT_EQ(vx::ParseCents(c.text, 18), c.cents) << c.text;
  // With 5 digits allowed, 999.99 is 99999 cents, while 1000.00 would need six digits.
  EXPECT_EQ(vx::ParseCents("999.99", 5), 99999);
  EXPECT_EQ(vx::ParseCents("1000.00", 5), std::nullopt);

  EXPECT_EQ(vx::FormatCents(999999999999999999LL), "9999999999999999.99");
  EXPECT_EQ(vx::FormatCents(-5), "-0.05");
  EXPECT_EQ(vx::FormatCents(0), "0.00");
  // Trailing zeros and a zero fraction are dropped: 25050 cents gives "250.5" and -100 gives "-1".
  EXPECT_EQ(vx::PlainCentsText(25050), "250.5");
  EXPECT_EQ(vx::PlainCentsText(-100), "-1");
  EXPECT_EQ(vx::PlainCentsText(0), "0");
  EXPECT_EQ(vx::PlainCentsText(1234567891), "12345678.91");
}

}  // namespace
