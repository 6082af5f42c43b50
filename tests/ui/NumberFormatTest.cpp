/*
 * Pins down the text FormatNumber gives for whole numbers and decimals, and the exception it
 * throws for formats it does not support.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/ui/NumberFormat.h"

using engine::FormatNumber;

TEST(NumberFormat, IntegersInTheGameFormats) {
  struct Case {
    const char* format;
    long long value;
    const char* expected;
  };
  // D2 pads to at least two digits and does not count the sign. The last row is the smallest
  // 64-bit value, whose positive counterpart does not fit the type, so simply negating it would
  // overflow.
  const Case cases[] = {
      {"#,0", 0, "0"},          {"#,0", 999, "999"},          {"#,0", 1000, "1,000"},
      {"#,0", 12345, "12,345"}, {"#,0", 1234567, "1,234,567"}, {"#,0", -1234567, "-1,234,567"},
      {"#,0", -5, "-5"},        {"D2", 7, "07"},              {"D2", 0, "00"},
      {"D2", 123, "123"},       {"D2", -7, "-07"},            {"F1", 3, "3.0"},
      {"N0", 1234567, "1,234,567"}, {"", 42, "42"},
      {"#,0", -9223372036854775807LL - 1, "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.format, c.value), c.expected) << c.format << " " << c.value;
}

TEST(NumberFormat, DecimalsRoundHalfAwayFromZeroAsWritten) {
  struct Case {
    const char* format;
    double value;
    const char* expected;
  };
  // Rounding follows the decimal as written: 2.675 is stored slightly below that, yet must give
  // 2.68. A negative that rounds to zero loses its sign, and 99.96 carries into a new digit.
  const Case cases[] = {
      {"F1", 77.75, "77.8"},     {"F1", 77.777777, "77.8"}, {"F1", 0.0, "0.0"},
      {"F1", 100.0, "100.0"},    {"F1", 0.05, "0.1"},       {"F1", 0.15, "0.2"},
      {"F1", -77.75, "-77.8"},   {"F1", -0.04, "0.0"},      {"F1", 99.96, "100.0"},
      {"F2", 2.675, "2.68"},     {"F0", 0.5, "1"},          {"F0", 2.5, "3"},
      {"F1", 66.66666666666667, "66.7"}, {"#,0", 1234.5, "1,235"}, {"#,0", -0.4, "0"},
      {"F1", 1e-9, "0.0"},       {"N1", 1234567.25, "1,234,567.3"}, {"0.0#", 1.5, "1.5"},
      {"0.0#", 1.257, "1.26"},   {"00", 5.0, "05"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.format, c.value), c.expected) << c.format << " " << c.value;
}

TEST(NumberFormat, UnknownFormatsAreRefused) {
  EXPECT_THROW(FormatNumber("X2", 5), std::invalid_argument);
  // Trailing literal text is refused too, not copied to the output.
  EXPECT_THROW(FormatNumber("#,0 pts", 5), std::invalid_argument);
  EXPECT_THROW(FormatNumber("D2", 7.0), std::invalid_argument);  // D takes whole numbers only
}
