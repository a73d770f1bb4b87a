/*
 * Runs BANO_CheckContentLen over parsed decimals to pin down how digits are rounded and padded to
 * a type's limits, and when a number is refused. Each row goes from text through NumberDigits::Of
 * into the check, which changes the number in place, and Spell turns what is left into text to
 * compare. That text carries no sign, so a separate test reads the flags of a value that rounds to
 * zero.
 */
#include "build/digit_limits.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace nexapi {
namespace {

struct LimitCase {
  std::string value;
  DigitLimits limits;
  FormatFacts format;
  // The expected return value; when true, the digits left behind are not compared.
  bool doesNotFit;
  std::string digits;  // integer digits, a point when there are places, then the places
};

// The point goes in just before the first place, so 1, 2, 5 with integer == 2 gives "12.5", and a
// number without places gets none.
std::string Spell(const NumberDigits& number) {
  std::string text;
  for (size_t i = 0; i < number.count(); ++i) {
    if (i == number.integer) text += '.';
    text += static_cast<char>('0' + number.digits[i]);
  }
  return text;
}

constexpr FormatFacts kRequired{.decimalLength = 1};
// With minPlaces = 2, "5" gains no places here, while kRequired pads it to "005.00".
constexpr FormatFacts kOptional{.decimalOptional = true, .decimalLength = 1};

TEST(DigitLimits, FitsDigitsToTheLimitsOfTheType) {
  // Rounding can carry into a new integer digit: 99999.96 to one place is 100000.0, seven digits,
  // so under maxTotal = 6 the place goes too; 999.6 becomes 1000, too long for three.
  const std::vector<LimitCase> cases = {
      {"5", {.minInteger = 3, .minPlaces = 2}, kRequired, false, "005.00"},
      {"5", {.minInteger = 3, .minPlaces = 2}, kOptional, false, "005"},
      {"0", {.minPlaces = 2}, kOptional, false, ""},
      {"1234.567", {.maxTotal = 6, .minPlaces = 1}, kRequired, false, "1234.57"},
      {"1234.567", {.maxTotal = 5, .minPlaces = 2}, kRequired, true, ""},
      {"99999.96", {.maxTotal = 6}, kRequired, false, "100000"},
      {"12.5", {}, {.hasFormat = false}, false, "13"},
      {"12.35", {}, {.impliedPlaces = 2}, false, "12.35"},
      {"12.3", {}, {.impliedPlaces = 2}, false, "12.30"},
      {"12345", {.maxInteger = 4}, kRequired, true, ""},
      {"999.6", {.maxTotal = 3}, {.hasFormat = false}, true, ""},
      {"12.5", {.minTotal = 6, .minPlaces = 2}, kRequired, false, "0012.50"},
      {"1.25", {}, {.hasFormat = true}, false, "1"},
      {"-0.004", {.maxPlaces = 2}, kRequired, false, ""},
      // More digits than a number holds, before the places are rounded away.
      {std::string(200, '9') + ".95",
       {.minPlaces = 100, .maxPlaces = 1},
       kRequired,
       false,
       "1" + std::string(200, '0') + "." + std::string(100, '0')},
      // A minimum of places above the maximum: the zeros that pad it out are more than a number holds.
      {"12345.67",
       {.minPlaces = 254, .maxPlaces = 253},
       kRequired,
       false,
       "12345.67" + std::string(252, '0')},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.value);
    NumberDigits number = NumberDigits::Of(MPConvertString(c.value));
    FormatFacts format = c.format;
    // Set on a copy, as the row is const.
    if (!format.hasFormat) format.realType = true;
    EXPECT_EQ(BANO_CheckContentLen(number, c.limits, format), c.doesNotFit);
    if (!c.doesNotFit) {
      EXPECT_EQ(Spell(number), c.digits);
    }
  }
}

TEST(DigitLimits, TellsWhenRoundingLeftZero) {
  NumberDigits number = NumberDigits::Of(MPConvertString("-0.004"));
  EXPECT_FALSE(BANO_CheckContentLen(number, {.maxPlaces = 2}, kRequired));
  EXPECT_TRUE(number.roundedToZero);
  // A zero keeps no minus sign; roundedToZero alone tells that the value was not zero before.
  EXPECT_FALSE(number.negative);
}

}  // namespace
}  // namespace nexapi
