/*
 * Checks decimal numbers of up to 255 digits: reading, arithmetic, rounding, comparison and
 * conversion to integers and doubles. Numbers are made from strings and shown again by Text, so a
 * comparison covers every held digit as well as the error and Zero flags. Apply lets one table run
 * through several operations, as each overwrites its first argument with the result. Errors travel
 * inside the number itself, and many cases check that they survive further arithmetic.
 */
#include "value/mp.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "value/mp_arithmetic.h"

namespace nexapi {
namespace {

MP Number(std::string_view text) { return MPConvertString(text); }
MP Nines(size_t count) { return Number(std::string(count, '9')); }

// Shows every digit that is held, and whatever is not sound about the flags.
std::string Text(const MP& number) {
  // Errors are asked for first, so that a failed operation shows up by its kind and not by its
  // digits.
  if (number.isError()) return number.flags().Has(MPFlag::DivisionByZero) ? "division by zero" : "overflow";
  Buffer out;
  number.AppendText(out);
  const std::string text(AsText(out.view()));
  // The Zero flag must be set exactly when the text is "0"; otherwise the text gets a remark that
  // makes the comparison fail.
  return number.isZero() == (text == "0") ? text : text + " with the wrong Zero flag";
}

// Division takes a precision and MPMod returns its result, so these two wrappers bring them to the
// form that Operation expects.
void Div(MP& a, const MP& b) { MPDiv(a, b, kDefaultDivPrecision); }
void Modulo(MP& a, const MP& b) { a = MPMod(a, b); }

using Operation = void (*)(MP&, const MP&);
// The first number is passed by value, because the operation overwrites it.
MP Apply(Operation operation, MP a, const MP& b) {
  operation(a, b);
  return a;
}

// Results come without needless zeros, so .25 times .4 is .1. Quotients of short numbers such as 1
// and 3 end after ten places, while longer operands can give more: .123456789012 by -7 has twelve.
// The last place is rounded, as in 2 by -3.
TEST(MPArithmetic, AgreesWithPythonsDecimal) {
  const struct {
    const char *a, *b, *sum, *difference, *product, *quotient;
  } cases[] = {
      {".5", ".7", "1.2", "-.2", ".35", ".7142857143"},
      {".2", ".3", ".5", "-.1", ".06", ".6666666667"},
      {"1.5", "1.5", "3", "0", "2.25", "1"},
      {"3", "5", "8", "-2", "15", ".6"},
      {"-3", "-5", "-8", "2", "15", ".6"},
      {"100", "99", "199", "1", "9900", "1.0101010101"},
      {"1", "3", "4", "-2", "3", ".3333333333"},
      {"2", "-3", "-1", "5", "-6", "-.6666666667"},
      {"10", "4", "14", "6", "40", "2.5"},
      {".25", ".4", ".65", "-.15", ".1", ".625"},
      {"-999.999", ".001", "-999.998", "-1000", "-.999999", "-999999"},
      {"1000", "-.0001", "999.9999", "1000.0001", "-.1", "-10000000"},
      {"0", "-7.25", "-7.25", "7.25", "0", "0"},
      {".00000000004", "1", "1.00000000004", "-.99999999996", ".00000000004", ".00000000004"},
      {".123456789012", "-7", "-6.876543210988", "7.123456789012", "-.864197523084", "-.017636684145"},
      {"1", "1234567890123", "1234567890124", "-1234567890122", "1234567890123", ".000000000001"},
      {"9999999999", "999999999", "10999999998", "9000000000", "9999999989000000001", "10.000000009"},
      {"9999999999", "9999999999", "19999999998", "0", "99999999980000000001", "1"},
      {"18446744073709551616", "999999999999999999", "19446744073709551615", "17446744073709551617",
       "18446744073709551597553255926290448384", "18.44674407370955163"},
      {"-99999999999999999999", "9999999999999999999", "-90000000000000000000", "-109999999999999999998",
       "-999999999999999999890000000000000000001", "-10.000000000000000001"},
      {"31415926535897932384.626", "-27182818284590452353.6", "4233108251307480031.026",
       "58598744820488384738.226", "-853973422267356706546252982367660082155.7536",
       "-1.1557273497909217179102"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " and " + c.b);
    EXPECT_EQ(Text(Apply(MPAdd, Number(c.a), Number(c.b))), c.sum);
    EXPECT_EQ(Text(Apply(MPSub, Number(c.a), Number(c.b))), c.difference);
    EXPECT_EQ(Text(Apply(MPMult, Number(c.a), Number(c.b))), c.product);
    EXPECT_EQ(Text(Apply(Div, Number(c.a), Number(c.b))), c.quotient);
  }
}

// Products of up to 19 digits are made in a machine word, longer ones digit by digit; both give the normal
// form, and either side of the boundary agrees with Python's decimal.
TEST(MPArithmetic, ProductsInAWordAgreeWithPythonsDecimal) {
  // The square of 3037000499 still fits a signed 64-bit word and that of 3037000500 does not;
  // 4294967296 times 2147483648 is exactly 2 to the power of 63. Factors with places check that
  // the zeros a product gains are dropped, as in -12.5 times -0.08, which is 1.
  const struct {
    const char *a, *b, *product;
  } cases[] = {
      {"683", "79620.74", "54380965.42"},
      {"3037000499", "3037000499", "9223372030926249001"},
      {"3037000500", "3037000500", "9223372037000250000"},
      {"4294967296", "2147483648", "9223372036854775808"},
      {"999999999", "9999999999", "9999999989000000001"},
      {"9999999999", "9999999999", "99999999980000000001"},
      {"1000000000", "1000000000", "1000000000000000000"},
      {"-1000000000", ".000000001", "-1"},
      {"-12.5", "-0.08", "1"},
      {"-0.25", "4", "-1"},
      {"0.0005", "0.002", ".000001"},
      {"-0", "5", "0"},
      {"123456789.123456789", "1", "123456789.123456789"},
      {"99999.99", "999999999.99", "99999989999000.0001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " and " + c.b);
    EXPECT_EQ(Text(Apply(MPMult, Number(c.a), Number(c.b))), c.product);
    // Swapping the factors must not change the product, whichever of them is longer.
    EXPECT_EQ(Text(Apply(MPMult, Number(c.b), Number(c.a))), c.product);
  }
}

TEST(MPArithmetic, BothArgumentsMayBeOneNumber) {
  const std::pair<Operation, const char*> cases[] = {
      {MPAdd, "-25"}, {MPSub, "0"}, {MPMult, "156.25"}, {Div, "1"}};
  for (const auto& [operation, expected] : cases) {
    MP number = Number("-12.5");
    // The result is written into the very number that is also the second argument, so an operation
    // must not lose digits of it that it still needs.
    operation(number, number);
    EXPECT_EQ(Text(number), expected);
  }
}

TEST(MPArithmetic, DividesToTheGivenPrecision) {
  MP number = Number("2");
  // The last argument is the number of decimal places: 2 by 3 gives .67. With none, 2.5 is rounded
  // up to 3.
  MPDiv(number, Number("3"), 2);
  EXPECT_EQ(Text(number), ".67");
  number = Number("5");
  MPDiv(number, Number("2"), 0);
  EXPECT_EQ(Text(number), "3");
}

// The limit is 255 digits on both sides of the point together. 254 nines plus 1 just reach it,
// while 255 nines plus 1 would need 256.
TEST(MPArithmetic, IsExactUpToTheLimitAndOverflowsBeyondIt) {
  EXPECT_EQ(Text(Apply(MPAdd, Nines(254), Number("1"))), "1" + std::string(254, '0'));
  EXPECT_EQ(Text(Apply(MPAdd, Nines(255), Number("1"))), "overflow");
  EXPECT_EQ(Text(Apply(MPSub, Nines(255), Number("1"))), std::string(254, '9') + "8");
  // The exact result has 255 digits before the point and one after it. It is reported as an
  // overflow, not rounded to fit.
  EXPECT_EQ(Text(Apply(MPSub, Nines(255), Number(".1"))), "overflow");
  // The square of 127 nines has 254 digits, and that of 128 nines would have 256.
  EXPECT_EQ(Text(Apply(MPMult, Nines(127), Nines(127))),
            std::string(126, '9') + "8" + std::string(126, '0') + "1");
  EXPECT_EQ(Text(Apply(MPMult, Nines(128), Nines(128))), "overflow");
  EXPECT_EQ(Text(Apply(Div, Nines(244), Number("9"))), std::string(244, '1'));
  // The 245 ones would fit into 255 digits, yet this is an overflow: a quotient reaches its limit
  // earlier than a sum does.
  EXPECT_EQ(Text(Apply(Div, Nines(245), Number("9"))), "overflow");
  EXPECT_EQ(Text(Apply(Div, Nines(160), Nines(80))), "1" + std::string(79, '0') + "1");
}

TEST(MPArithmetic, ErrorsPassThroughEvenBesideZero) {
  const MP error = Apply(Div, Number("1"), MP());
  EXPECT_EQ(error.flags(), MP::kErrorFlags);
  // Zero is among the partners because an operation could answer early for it, for instance with 0
  // for a product, and so lose the error.
  for (const Operation operation : {MPAdd, MPSub, MPMult, Div, Modulo}) {
    for (const MP& other : {MP(), Number("7")}) {
      EXPECT_EQ(Apply(operation, other, error).flags(), MP::kErrorFlags);
      EXPECT_EQ(Apply(operation, error, other).flags(), MP::kErrorFlags);
    }
  }
  EXPECT_EQ(Text(Apply(Div, Number("1"), MP::DefaultText())), "division by zero");
}

// A null pointer stands for a missing number, and an empty result means that the answer is missing
// too. Adding nothing to 5 gives 5, but adding nothing to 0 stays missing. A missing factor beside
// 5 gives 0, and a missing dividend gives 0 even over zero, while a missing divisor under 5 is a
// division by zero.
TEST(MPArithmetic, MissingNumbers) {
  using enum MPOperation;
  const MP five = Number("5");
  const MP zero;
  const MP error = MP::Overflowed();
  const struct {
    MPOperation operation;
    const MP *a, *b;
    const char* expected;
  } cases[] = {
      {Add, &five, nullptr, "5"},
      {Add, nullptr, &five, "5"},
      {Add, nullptr, &zero, "missing"},
      {Subtract, nullptr, &five, "-5"},
      {Multiply, &five, nullptr, "0"},
      {Multiply, nullptr, nullptr, "missing"},
      {Multiply, nullptr, &error, "overflow"},
      {Divide, nullptr, &zero, "0"},
      {Divide, &five, nullptr, "division by zero"},
  };
  for (const auto& c : cases) {
    const std::optional<MP> result = MPWithMissing(c.operation, c.a, c.b);
    // The loop variable has to be a reference: its distance from the start of the array gives the
    // case number.
    EXPECT_EQ(result ? Text(*result) : "missing", c.expected) << "case " << &c - cases;
  }
  EXPECT_EQ(Text(Apply(MPAdd, Number("7"), *MPWithMissing(Divide, &five, nullptr))), "division by zero");
}

// The sign follows the first number, so -7 and 3 leave -1 while 7 and -3 leave 1. Places of the
// first number are kept, as in 1.6 from 7.6. Those of the second do not count: 6 and 2.5 leave 0,
// and 5 and .4 give back 5.
TEST(MPArithmetic, Remainders) {
  const char* const cases[][3] = {
      {"7", "3", "1"},  {"-7", "3", "-1"}, {"7", "-3", "1"},  {"7.6", "3", "1.6"},
      {"5", ".4", "5"}, {".2", "3", ".2"}, {"6", "2.5", "0"}, {"29999999999", "30000000000", "29999999999"},
  };
  for (const auto& [a, b, expected] : cases) EXPECT_EQ(Text(MPMod(Number(a), Number(b))), expected) << a;
}

TEST(MP, OrdersByValue) {
  const char* const ascending[] = {"-10", "-9.99", "-1", "-.05", "0", ".05", ".1", ".1001", "9.99", "10"};
  for (const auto& a : ascending) {
    for (const auto& b : ascending) {
      // The array is in ascending order, so comparing the addresses of two elements gives the
      // expected -1, 0 or 1. This works only while both loops take references.
      EXPECT_EQ(MPCompare(Number(a), Number(b)), (&a > &b) - (&a < &b)) << a << " and " << b;
    }
  }
  MP padded = Number("5.1");
  // Padding changes the digits held but not the value: 005.100 must equal 5.1 and stay below 10,
  // although it has more digits before the point. Adding 1 then gives 6.1 without the padding.
  MPZeroDigits(padded, 3);
  ASSERT_TRUE(padded.PrependZeros(2));
  EXPECT_EQ(Text(padded), "005.100");
  EXPECT_EQ(MPCompare(padded, Number("5.1")), 0);
  EXPECT_EQ(MPCompare(padded, Number("10")), -1);
  EXPECT_EQ(Text(Apply(MPAdd, padded, Number("1"))), "6.1");
}

TEST(MP, RoundsHalfUpAndTruncates) {
  const struct {
    const char* number;
    size_t places;
    const char *rounded, *truncated;
  } cases[] = {
      {".4", 0, "0", "0"},
      {".5", 0, "1", "0"},
      {".05", 0, "0", "0"},
      {"-2.5", 0, "-3", "-2"},
      {"9.95", 1, "10", "9.9"},
      {".96", 1, "1", ".9"},
      {"-.04", 1, "0", "0"},
      {"999.96", 1, "1000", "999.9"},
      {"12.3449", 2, "12.34", "12.34"},
      {"2.304", 2, "2.3", "2.30"},
      {"100", 2, "100", "100"},
  };
  for (const auto& c : cases) {
    MP number = Number(c.number);
    MPRound(number, c.places);
    EXPECT_EQ(Text(number), c.rounded) << c.number;
    // MPRound has changed the number, so it is read again before it is truncated.
    number = Number(c.number);
    number.Truncate(c.places);
    EXPECT_EQ(Text(number), c.truncated) << c.number;
  }
}

TEST(MP, PaddingStopsAtTheLimit) {
  MP number = Nines(253);
  // Three more zeros would make 256 digits, so none are added. MPZeroDigits instead adds as many
  // as fit: of the five places asked for, only two appear.
  EXPECT_FALSE(number.PrependZeros(3));
  MPZeroDigits(number, 5);
  EXPECT_EQ(Text(number), std::string(253, '9') + ".00");

  number = Number("5");
  // With 255 places implied, the single digit 5 moves behind 254 zeros, which fills the number to
  // its limit.
  number.SetImpliedPlaces(255);
  EXPECT_EQ(Text(number), "." + std::string(254, '0') + "5");
}

TEST(MP, ReadsText) {
  // Zeros at either end do not count towards the 255 digits, so 300 on each side of "1." still
  // give 1. With 256 ones the text overflows, also when the point stands among them. Blanks alone
  // read as 0, and the comma in "1,200.2x" is passed over.
  const std::pair<std::string, std::string> cases[] = {
      {"-00012.340", "-12.34"},
      {"  ", "0"},
      {"+.5", ".5"},
      {"-0.00", "0"},
      {"1,200.2x", "1200.2"},
      {std::string(300, '0') + "1." + std::string(300, '0'), "1"},
      {std::string(256, '1'), "overflow"},
      {"1." + std::string(255, '1'), "overflow"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Text(Number(text)), expected) << text;
}

TEST(MP, Integers) {
  EXPECT_EQ(MPConvertDWORD(0).flags(), MPFlag::Zero);
  // The magnitude of INT32_MIN does not fit a signed 32-bit integer, so it cannot be had by plain
  // negation in that type.
  EXPECT_EQ(Text(MPConvertDWORD(INT32_MIN)), "-2147483648");
  EXPECT_EQ(Text(MP::FromInteger(UINT64_MAX)), "18446744073709551615");

  // The sign is dropped, places are rounded half up and only the low 32 bits remain: -2.5 gives 3
  // and 4294967296.4 gives 0. For 10 to the power of 30 plus 1 that leaves 1073741825.
  const std::pair<const char*, uint32_t> cases[] = {
      {"4294967296.4", 0}, {"-2.5", 3}, {".5", 1}, {"1000000000000000000000000000001", 1073741825}};
  for (const auto& [text, magnitude] : cases) {
    MP number = Number(text);
    EXPECT_EQ(MPConvertToDWORD(number), magnitude) << text;
  }
}

TEST(MP, DoublesAreTakenExactly) {
  const std::pair<double, const char*> cases[] = {
      {-0.0, "0"},
      {0.5, ".5"},
      {-0.1, "-.1000000000000000055511151231257827021181583404541015625"},
      {1e22, "10000000000000000000000"},
      {1234.5678, "1234.567800000000033833202905952930450439453125"},
      {0.000030517578125, ".000030517578125"},
      {4294967296.25, "4294967296.25"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(Text(MPConvertDOUBLE(value)), expected);
    // The way back must give the same double, which holds for -0.0 too because it compares equal
    // to 0.
    EXPECT_EQ(Number(expected).ToDouble(), value);
  }
  // Values too large or too small, infinity and NaN all end in the same Overflow flag. 2e127 would
  // need 128 digits before the point, while 2e126 with 127 is still taken.
  for (const double value : {1e300, 2e127, 1e-300, std::nan(""), -std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(MPConvertDOUBLE(value).flags(), MPFlag::Overflow) << value;
  }
  EXPECT_EQ(MPConvertDOUBLE(2e126).length(), 127u);
  // Written out in full, this double would need hundreds of places, far more than 255. The digits
  // that are held still lead back to the same double.
  const MP tiny = MPConvertDOUBLE(1e-200);
  EXPECT_EQ(tiny.integerLength(), 0u);
  EXPECT_EQ(tiny.ToDouble(), 1e-200);
}

}  // namespace
}  // namespace nexapi
