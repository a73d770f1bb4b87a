/*
 * Checks how numbers are laid out as characters: signs, separators, places, pads, character sets,
 * and what comes out when a number does not fit. A test declares the types it needs on `map`, then
 * calls Start(), and only then lays values out through Lay or BuildANumberObject, with TypeOf
 * giving the record of a declared type. The layout that comes back holds the bytes, whether they
 * are valid, and the count of pads in front. A number too long for its item gives a field of #
 * that is not valid.
 */
#include <string>
#include <tuple>
#include <vector>

#include "build/number_layout.h"
#include "build/number_rig.h"
#include "textfn/number_operands.h"

namespace nexapi {
namespace {

using namespace mapbuilder::number;

struct TextCase {
  Type type;
  std::string value;
  std::string text;
  bool valid = true;
};

class CharacterNumberTest : public NumberRig {
 protected:
  void ExpectTexts(const std::vector<TextCase>& cases, const NumberPlace& place = {}) {
    for (const TextCase& c : cases) {
      // One table holds many cases, so the trace names the value and the type of the one that
      // fails.
      SCOPED_TRACE(c.value + " as " + std::to_string(c.type.number()));
      const NumberLayout layout = Lay(TypeOf(c.type), c.value, place);
      EXPECT_EQ(Bytes(layout.bytes), c.text);
      EXPECT_EQ(layout.valid, c.valid);
    }
  }
  // The value that reading the text by the item's format gives.
  std::string ReadBack(Type type, const Buffer& bytes) {
    const TypeRec& item = TypeOf(type);
    // Builds by hand the operand that a text of this item would be: text form, with the item's own
    // set and format for MakeNumberMP to read it by.
    Value operand = is().GetOperand();
    operand->Own(is().NewBuffer(bytes.view()));
    operand->form = Form::Text;
    operand->flags.Set(OperandFlag::Value);
    operand->charset = item.charset;
    operand->format = item.editString;
    MakeNumberMP(is(), *operand);
    // MakeNumberMP works on the operand in place, and one that is no MP afterwards could not be
    // read. The words returned then equal no number, so the comparison fails and shows why.
    if (!operand->isMP()) return "not a number";
    return Text(operand->mp);
  }
};

TEST_F(CharacterNumberTest, TheFormatChoosesSignsSeparatorsAndTexts) {
  // At least 2 places and no maximum, as 0 sets no limit: -1234.5 becomes (1,234.50), and 1234.5
  // goes without the closing sign too.
  const Type accounts =
      map.NumberItem("Accounts")
          .Format({Minus("("), Thousands(",", Need::Required), Point(".", Need::Required), ClosingMinus(")")})
          .Places(2, 0);
  const Type nil = map.NumberItem("Nil").Format({ZeroText("NIL"), Minus(), Point()});
  const Type plain = map.NumberItem("Plain").Format({Minus(), Point()});
  // A zero before the point is written only when the format asks for it: 0.25 stays 0.25 here,
  // while `plain` turns -0.25 into -.25.
  const Type zeroFirst = map.NumberItem("ZeroFirst").Format({Minus(), ZeroBeforePoint(), Point()});
  // A required point stands even after a whole number and here takes a zero after it, 5.0. With an
  // optional one, as in `optionalAfter`, 5 stays 5.
  const Type zeroAfter = map.NumberItem("ZeroAfter").Format({Point(".", Need::Required), ZeroAfterPoint()});
  const Type optionalAfter = map.NumberItem("OptionalAfter").Format({Point(), ZeroAfterPoint()});
  // Implied places shift the value instead of writing a point: 12.345 times 100 is 1234.5, which
  // rounds to 1235.
  const Type implied = map.NumberItem("Implied").Format({ImpliedPlaces(2)});
  // The sign is chosen after rounding: with at most 2 places -0.004 becomes 0 and takes the Z of
  // zero, while -0.5 keeps its minus.
  const Type zeroSign = map.NumberItem("ZeroSign").Format({ZeroSign("Z"), Minus(), Point()}).Places(0, 2);
  // With neither point nor sign in the format, the value is rounded to a whole number and its sign
  // is lost: 12.5 and -12.5 both give 13.
  const Type none = map.NumberItem("None").Format({});
  // Five digits are more than the 3 allowed, so 12345 gives # over the whole size of 8.
  const Type limited = map.NumberItem("Limited").Size(0, 8).Digits(0, 3);
  const Type impliedFirst = map.NumberItem("ImpliedFirst").Format({ImpliedPlaces(2), Minus()});
  const Type signFirst = map.NumberItem("SignFirst").Format({Minus(), ImpliedPlaces(2)});
  const Type zeroSignFirst =
      map.NumberItem("ZeroSignFirst").Format({ZeroSign("Z"), Minus(), ImpliedPlaces(2)});
  // The format names the sign of zero last, yet it is written in front, as for `zeroSignFirst`.
  const Type zeroSignLast = map.NumberItem("ZeroSignLast").Format({Minus(), ImpliedPlaces(2), ZeroSign("Z")});
  Start();
  ExpectTexts({
      {accounts, "-1234.5", "(1,234.50)"},
      {accounts, "1234.5", "1,234.50"},
      {accounts, "-12", "(12.00)"},
      {nil, "0", "NIL"},
      {plain, "0", "0"},
      {plain, "-0.25", "-.25"},
      {zeroFirst, "0.25", "0.25"},
      {zeroAfter, "5", "5.0"},
      {optionalAfter, "5", "5"},
      {implied, "12.345", "1235"},
      {zeroSign, "-0.004", "Z0"},
      {zeroSign, "-0.5", "-.5"},
      {none, "12.5", "13"},
      {none, "-12.5", "13"},
      {limited, "12345", "########", false},
      {limited, "123", "123"},
      // Implied places that round the value to zero leave it without the sign of its old value.
      {impliedFirst, "-0.004", "00"},
      {signFirst, "-0.004", "00"},
      {zeroSignFirst, "-0.004", "Z00"},
      {zeroSignLast, "-0.004", "Z00"},
      {signFirst, "-0.005", "-01"},
  });
}

TEST_F(CharacterNumberTest, WhatIsWrittenReadsBackByTheSameFormat) {
  const Type accounts =
      map.NumberItem("Accounts")
          .Format({Minus("("), Thousands(",", Need::Required), Point(".", Need::Required), ClosingMinus(")")})
          .Places(2, 0);
  const Type signs =
      map.NumberItem("Signs").Format({Plus(), Minus(), ZeroBeforePoint(), Point()}).Places(0, 3);
  const Type trailing = map.NumberItem("Trailing").Format({Point(), TrailingMinus()});
  Start();
  for (const Type type : {accounts, signs, trailing}) {
    for (const std::string value : {"0", "-1234567.891", "0.5", "-0.125", "1000"}) {
      SCOPED_TRACE(value + " as " + std::to_string(type.number()));
      Value number = Decimal(value);
      const NumberLayout layout = BuildANumberObject(is(), TypeOf(type), *number);
      ASSERT_TRUE(layout.valid);
      MP expected = MPConvertString(value);
      // A maxPlaces of 0 means no limit, so the rounding then goes to 255 places, far more than
      // the values here have. The limit of 3 in `signs` leaves them whole too, even -1234567.891.
      MPRound(expected, TypeOf(type).digitLimits.maxPlaces != 0 ? TypeOf(type).digitLimits.maxPlaces : 255);
      EXPECT_EQ(ReadBack(type, layout.bytes), Text(expected));
    }
  }
}

// Rule functions format with a scratch type record of their own; the two static formats write their minus.
TEST_F(CharacterNumberTest, TypeZeroUsesTheCurrentFormat) {
  Start();
  TypeRec scratch;
  scratch.charset = CharSet::ASCII;
  // The scratch record has no format of its own, so this one decides. It writes the minus and the
  // point, and 12.50 loses its last zero.
  is().values.currentES = FConstantES.bytes();
  EXPECT_EQ(Bytes(Lay(scratch, "-5").bytes), "-5");
  scratch.flagsB.Set(TypeKind::Binary);
  EXPECT_EQ(Bytes(Lay(scratch, "-5").bytes), "-5");
  scratch.flagsB = {};
  EXPECT_EQ(Bytes(Lay(scratch, "12.50").bytes), "12.5");
  scratch.charset = CharSet::EBCDIC;
  EXPECT_EQ(HexOf(Lay(scratch, "-5").bytes), "60 F5");
  // Without a current format neither sign nor point is written, and -1.5 rounds to 2.
  is().values.currentES = {};
  scratch.charset = CharSet::ASCII;
  EXPECT_EQ(Bytes(Lay(scratch, "-1.5").bytes), "2");
}

TEST_F(CharacterNumberTest, DigitsAreThoseOfTheItemsSet) {
  // One implied place turns 1.5 into the digits 15, so the bytes checked below are digits alone,
  // with no sign or separator between them.
  const Type wide = map.NumberItem("Wide").Format({ImpliedPlaces(1)}).In(Charset::Ucs2Be);
  const Type icu = map.NumberItem("Icu").Format({ImpliedPlaces(1)}).In(Charset::IcuUtf16Le);
  const Type marked = map.NumberItem("Marked").Format({ImpliedPlaces(1)}).In(Charset::IcuUtf16);
  // This item writes Arabic-Indic digits, U+0661 and U+0665, low byte first.
  const Type arabic = map.NumberItem("Arabic").Format({ImpliedPlaces(1)}).In(Charset::IcuUtf16Le).Bidi(1, 0);
  // There is no size here, so the field of # is as wide as the 2 digits allowed, at 2 bytes each.
  const Type overflow = map.NumberItem("Overflow").Format({}).Digits(0, 2).In(Charset::Ucs2Le);
  const Type sized = map.NumberItem("Sized").Format({}).Size(0, 4).In(Charset::Ucs2Be);
  const Type padded = map.NumberItem("Padded").Format({}).PadLeft(6).In(Charset::Ucs2Le);
  const Type inCharacters =
      map.NumberItem("InCharacters").Format({}).PadLeft(3).PadCountsCharacters().In(Charset::Ucs2Le);
  Start();
  EXPECT_EQ(HexOf(Lay(wide, "1.5").bytes), "00 31 00 35");
  EXPECT_EQ(HexOf(Lay(icu, "1.5").bytes), "31 00 35 00");
  EXPECT_EQ(HexOf(Lay(arabic, "1.5").bytes), "61 06 65 06");
  EXPECT_EQ(HexOf(Lay(marked, "1.5").bytes), "00 31 00 35");  // no mark inside the number, so big-endian
  const NumberLayout layout = Lay(overflow, "123");
  EXPECT_EQ(HexOf(layout.bytes), "23 00 23 00");
  EXPECT_FALSE(layout.valid);
  // An item whose sizes count bytes gets a field of "#" as wide as the item, not twice that.
  for (const auto& [type, value, hex, valid] : std::vector<std::tuple<Type, std::string, std::string, bool>>{
           {sized, "123", "00 23 00 23", false},
           {sized, "12", "00 31 00 32", true},
           {padded, "1234", "23 00 23 00 23 00", false},
           {padded, "12", "20 00 31 00 32 00", true},
           {inCharacters, "1234", "23 00 23 00 23 00", false},
       }) {
    SCOPED_TRACE(value);
    // `sized` has 4 bytes, so two characters fit and 123 does not. `padded` is 6 bytes wide and
    // puts one space before 12. `inCharacters` counts 3 characters, which come to the same 6
    // bytes.
    const NumberLayout written = Lay(TypeOf(type), value);
    EXPECT_EQ(HexOf(written.bytes), hex);
    EXPECT_EQ(written.valid, valid);
  }

  // A copy, so that the record of the declared type keeps its set.
  TypeRec unserved = TypeOf(icu);
  unserved.charset = static_cast<CharSet>(119);  // an ICU id that names no converter
  const NumberLayout nothing = Lay(unserved, "1.5");
  EXPECT_EQ(nothing.bytes.size(), 0u);
  EXPECT_FALSE(nothing.valid);
}

// Separators may come from the data of another type's object, which the card knows; else the format's own.
TEST_F(CharacterNumberTest, SeparatorsFromAnotherTypesData) {
  const Type separator = map.TextItem("Separator");
  const Type number = map.NumberItem("Number").Format(
      {Thousands(From::LastValue, separator, ","), Point(From::LastValue, separator, ".")});
  Start();
  EXPECT_EQ(Bytes(Lay(TypeOf(number), "1234.5").bytes), "1,234.5");
  NumberPlace place;
  place.typeData = [&](TypeId type, Buffer& out) {
    if (type != separator.number()) return false;
    out.Append(std::string_view("'"));
    return true;
  };
  // Both separators name the same type, so the quote replaces the comma and the point alike.
  EXPECT_EQ(Bytes(Lay(TypeOf(number), "1234.5", place).bytes), "1'234'5");
}

// A rule function that formats the value of an item without a format of its own uses the current one.
TEST_F(CharacterNumberTest, AnOperandsTextTakesTheCurrentFormat) {
  const Type none = map.NumberItem("None").Format({});
  Start();
  is().values.currentES = FConstantES.bytes();
  EXPECT_EQ(Bytes(Lay(TypeOf(none), "-2.5", {.toOperand = true}).bytes), "-2.5");
  // The current format is still set, but without toOperand the item's own empty one counts: no
  // sign, and 2.5 rounds to 3.
  EXPECT_EQ(Bytes(Lay(TypeOf(none), "-2.5").bytes), "3");
}

TEST_F(CharacterNumberTest, PaddedNumbersPlaceTheSignAndThePad) {
  // The pads go between the minus and the digits, 1 + 3 + 4 characters for -12.5. PadBeforeSign,
  // in the next type, puts them before the minus.
  const Type right = map.NumberItem("Right").Format({Minus(), Point()}).PadLeft(8, " ");
  const Type rightBefore =
      map.NumberItem("RightBefore").Format({Minus(), Point()}).PadLeft(8, " ").PadBeforeSign();
  // On the right the pads follow the trailing minus; PadBeforeSign puts them between the digits
  // and the minus instead.
  const Type left = map.NumberItem("Left").Format({Point(), TrailingMinus()}).PadRight(8, " ");
  const Type leftBefore =
      map.NumberItem("LeftBefore").Format({Point(), TrailingMinus()}).PadRight(8, " ").PadBeforeSign();
  // Padding to the minimum fills up to 6 with zeros, not up to 10 with spaces, and the zeros stand
  // before the minus: 000-42.
  const Type minimum =
      map.NumberItem("Minimum").Format({Minus()}).Size(6, 10).PadLeft(10, " ").PadToMinimum();
  const Type zeroPad = map.NumberItem("ZeroPad").Format({}).IntegerDigits(3, 0).PadLeft(5, "0");
  const Type zero = map.NumberItem("Zero").Format({}).PadLeft(5, " ");
  const Type point = map.NumberItem("Point").Format({Point(".", Need::Required)}).PadLeft(4, " ");
  // Places give way before a number is refused: 1234.567 has 8 characters for 6 and is rounded to
  // 1234.6. In `right`, -123456.5 loses its one place and the point, while -12345678 has no place
  // to give and becomes #.
  const Type exact = map.NumberItem("Exact").Format({Point(".", Need::Required)}).Size(0, 6).PadLeft(6, " ");
  const Type cents = map.NumberItem("Cents").Format({Minus(), Point()}).Places(2, 2).PadLeft(8, " ");
  // A minimum size alone does not fill with zeros: only padding to the minimum does.
  const Type sized = map.NumberItem("Sized").Format({Minus()}).Size(8, 8).PadLeft(8, " ");
  // 005.678 has 7 characters for 5, so two places go: 005.7. Rounding carries 99.96 to 100, whose
  // point stays because it is required, and one pad fills the rest.
  const Type leading = map.NumberItem("Leading")
                           .Format({Point(".", Need::Required)})
                           .IntegerDigits(3, 0)
                           .Size(0, 5)
                           .PadLeft(5);
  Start();
  ExpectTexts({
      {right, "-12.5", "-   12.5"},
      {rightBefore, "-12.5", "   -12.5"},
      {left, "-12.5", "12.5-   "},
      {leftBefore, "-12.5", "12.5   -"},
      {minimum, "42", "000042"},
      {minimum, "-42", "000-42"},
      {zeroPad, "12", "#####", false},
      {zero, "0", "    0"},
      {point, "0", "  0."},
      {point, "7.5", " 7.5"},
      {exact, "1234.567", "1234.6"},
      {right, "-123456.5", "- 123457"},
      {right, "-12345678", "########", false},
      // Places that the pad makes up for come after the point, even for a whole number.
      {cents, "54", "   54.00"},
      {cents, "4.5", "    4.50"},
      {cents, "-3", "-   3.00"},
      {sized, "42", "      42"},
      // Places dropped to fit the item keep the zeros in front that the minimum integer digits ask for.
      {leading, "5.678", "005.7"},
      {leading, "99.96", " 100."},
  });
  // The data item starts after the pads in front, unless the sign stands before them.
  EXPECT_EQ(Lay(rightBefore, "-12.5").leadingPads, 3u);
  // The minus is the first character here, so none of the three pads behind it counts as leading.
  // Without a minus, 12.5 has four in front.
  EXPECT_EQ(Lay(right, "-12.5").leadingPads, 0u);
  EXPECT_EQ(Lay(right, "12.5").leadingPads, 4u);
  EXPECT_EQ(Lay(left, "12.5").leadingPads, 0u);
  TypeRec withoutPad = TypeOf(zero);
  // A pad literal of 0 is written as zero bytes, not as spaces or the digit 0: four of them stand
  // before 37, the digit 7.
  withoutPad.padLiteral = 0;
  EXPECT_EQ(HexOf(Lay(withoutPad, "7").bytes), "00 00 00 00 37");
}

}  // namespace
}  // namespace nexapi
