/*
 * Turns numeric operands into text in place, then checks the bytes and the attributes left on the
 * same operand. BNumberToText takes packed and binary integers, FNumberToText floats and
 * MPNumberToText MP numbers. The rig lends each operand bytes that outlive it, or sets its MP
 * value directly. Each table row needs a fresh operand, because the conversion overwrites its
 * input.
 */
#include "textfn/number_text.h"

#include "textfn/operand_rig.h"

namespace nexapi {
namespace {

using NumberText = OperandRig;

// Flags are compared as a whole set: the Numeric flag that Bytes sets has to be gone, and
// OwnsBuffer has to be there although the source bytes were borrowed.
void ExpectTextOperand(const Operand& operand, Presentation presentation, Flags<ItemClass> itemClass,
                       const std::string& context) {
  EXPECT_EQ(operand.form, Form::Text) << context;
  EXPECT_EQ(operand.flags, Flags<OperandFlag>({OperandFlag::OwnsBuffer, OperandFlag::Value})) << context;
  EXPECT_EQ(operand.presentation, presentation) << context;
  EXPECT_EQ(operand.itemClass, itemClass) << context;
  EXPECT_EQ(operand.charset, CharSet::ASCII) << context;
}

TEST_F(NumberText, WritesPackedDigitsWithTheMinusBehind) {
  const struct {
    std::string hex;
    std::string text;
  } cases[] = {
      {"12 3C", "123"},
      {"01 23 4D", "1234-"},
      // Only the pad nibble of an even count of digits is dropped, and never the only digit.
      {"00 00 1D", "0001-"},
      {"0C", "0"},
      {"0D", "0-"},
      {"00 0C", "00"},
      // F is the sign of an unsigned number, and A, B, E are no sign: none of them is negative.
      {"00 00 1F", "0001"},
      {"12 3A", "123"},
      // Nibbles are not checked.
      {"1A 3C", "1:3"},
  };
  for (const auto& test : cases) {
    // The last nibble is the sign and the others are digits: 01 23 4D holds 0 1 2 3 4 and D, and
    // loses its first 0 to give 1234-. In 1A 3C the nibble A becomes the character ten places
    // after '0', a colon.
    const Value operand = Bytes(test.hex, Form::Binary, Presentation::Packed);
    BNumberToText(is(), *operand);
    EXPECT_EQ(TextOf(*operand), test.text) << test.hex;
    ExpectTextOperand(*operand, Presentation::Plain, ItemClass::Number, test.hex);
  }
}

TEST_F(NumberText, WritesBinaryIntegersWithTheirSign) {
  const struct {
    std::string hex;
    bool negative;
    std::string text;
  } cases[] = {
      {"FF FF", false, "65535"},
      {"FF FF", true, "-65535"},
      {"00 00", false, "0"},
      {"FF", false, "255"},
      {"FF FF FF FF", false, "4294967295"},
  };
  for (const auto& test : cases) {
    const Value operand = Bytes(test.hex);
    // The sign travels in the flag, not in the bytes: FF FF is 65535 either way. The flag must be
    // clear afterwards, since the text now carries the minus.
    operand->flags.Assign(OperandFlag::Negative, test.negative);
    BNumberToText(is(), *operand);
    EXPECT_EQ(TextOf(*operand), test.text) << test.hex;
    EXPECT_FALSE(operand->isNegative());
  }
  const Value inlined = is().GetOperand();
  inlined->SetInteger(70000, true);
  BNumberToText(is(), *inlined);
  EXPECT_EQ(TextOf(*inlined), "-70000");
}

// The digits are those of Python's "%.31e" of the same double.
TEST_F(NumberText, WritesFloatsWithThirtyTwoSignificantDigits) {
  // The 32 digits count from the first nonzero one, so the zero after the point in .05 comes on
  // top of them, and 1e40 is filled up with nine zeros. Nonzero whole numbers of up to 31 digits
  // end in .0, longer ones in a bare point.
  const struct {
    std::string hex;
    std::string text;
  } cases[] = {
      {"00 00 00 00 00 00 04 40", "2.5"},
      {"00 00 00 00 00 00 28 40", "12.0"},
      {"00 00 00 00 00 00 D0 BF", "-.25"},
      {"00 00 00 00 00 00 00 00", ".0"},
      {"9A 99 99 99 99 99 B9 3F", ".10000000000000000555111512312578"},
      {"9A 99 99 99 99 99 A9 3F", ".050000000000000002775557561562891"},
      {"A5 5C C3 F1 29 63 3D 48", "10000000000000000303786028427004000000000."},
      {"24 B0 08 88 EF 8D 5F 46", "9999999999999999635896294965248.0"},
      {"24 B0 08 88 EF 8D 6F 46", "19999999999999999271792589930496."},
      {"CD CC CC 3D", ".100000001490116119384765625"},
      {"00 00 00 00 00 00 F0 7F", "##########"},
  };
  for (const auto& test : cases) {
    const Value operand = Bytes(test.hex, Form::Float);
    FNumberToText(is(), *operand);
    EXPECT_EQ(TextOf(*operand), test.text) << test.hex;
    ExpectTextOperand(*operand, static_cast<Presentation>(3), ItemClass::Number, test.hex);
  }
}

TEST_F(NumberText, WritesMPNumbersDigitForDigit) {
  const struct {
    std::string number;
    std::string text;
  } cases[] = {
      {".5", ".5"}, {"-12.34", "-12.34"}, {"0", "0"}, {"100", "100"}, {"-.007", "-.007"},
  };
  for (const auto& test : cases) {
    const Value operand = Number(test.number);
    MPNumberToText(is(), *operand);
    EXPECT_EQ(TextOf(*operand), test.text) << test.number;
    ExpectTextOperand(*operand, static_cast<Presentation>(3), ItemClass::Number, test.number);
  }

  const Value negativeZero = Number("0");
  negativeZero->mp.SetFlags(MPFlag::Negative);
  MPNumberToText(is(), *negativeZero);
  EXPECT_EQ(TextOf(*negativeZero), "-0");

  const Value overflow = is().GetOperand();
  overflow->mp = MP::Overflowed();
  overflow->BecomeMP();
  MPNumberToText(is(), *overflow);
  EXPECT_EQ(TextOf(*overflow), "##########");
  // An overflowed MP number ends as plain text of class Text, whereas the infinite float above
  // gives the same ten signs but stays a Number.
  ExpectTextOperand(*overflow, Presentation::Plain, ItemClass::Text, "overflow");
}

}  // namespace
}  // namespace nexapi
