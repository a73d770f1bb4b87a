/*
 * Checks how operand values (character, zoned, packed, BCD, binary and float) are turned into
 * decimal numbers or into binary integers and doubles. Most tests are tables: a row builds an
 * operand, one converter rewrites it in place, and Shown or the operand's flags and form tell what
 * it became. Because the conversion is in place, an operand is normally built anew for each
 * converter and row. The number formats are hex strings shared by the tests. A second fixture,
 * near the end, builds a map and records a card item, so that the operand gets its pad and
 * separator case from an item type.
 */
#include "textfn/number_operands.h"

#include <cstring>
#include <functional>

#include "storage/navigation.h"
#include "textfn/operand_rig.h"
#include "validate/card_reader.h"
#include "validate/recorder.h"

namespace nexapi {
namespace {

using NumberOperands = OperandRig;

// Compiled number formats: a leading "-", an optional group "," and an optional decimal ".".
constexpr char kSigned[] = "05 01 2D 07 01 2C 0E 01 2E";
// The places are taken from the digits themselves, with no point in the text: "5" becomes .05 and
// "12345" becomes 123.45.
constexpr char kTwoImpliedPlaces[] = "14 02";
// A default text "N/A" and a zero text "ZERO" before a leading "-" and a decimal ".".
constexpr char kSpecialTexts[] = "01 03 4E 2F 41 02 04 5A 45 52 4F 05 01 2D 0E 01 2E";
// A zero sign of one blank, and a negative sign of a blank and "-".
constexpr char kBlankSigns[] = "04 01 20 05 02 20 2D";
// The minus is looked for behind the digits, so "12-" is -12. The sign is stored as an ASCII byte,
// which is why the EBCDIC row further down spells out its own format ending in 60.
constexpr char kTrailingMinus[] = "18 01 2D";

// The expected values are in the normal form of a number: leading zeros and trailing decimal zeros
// are gone, so "0.070" is .07. Special texts count only when they are the whole number text: "N/A"
// gives the default, but "N/A1" falls back to reading digits and gives 1.
TEST_F(NumberOperands, ReadCharacterNumbersByTheirFormat) {
  const struct {
    std::string text;
    const char* format;  // null for the operand without one
    std::string value;
  } cases[] = {
      {"-1,234.50", kSigned, "-1234.5"},
      {"0007", kSigned, "7"},
      {"0.070", kSigned, ".07"},
      // Before the first digit, what the format does not know is passed over; after it, it ends the number.
      {" $12", kSigned, "12"},
      {"12a34", kSigned, "12"},
      {"abc", kSigned, "0"},
      {"", kSigned, "0"},
      {"-0", kSigned, "0"},
      {"5", kTwoImpliedPlaces, ".05"},
      {"12345", kTwoImpliedPlaces, "123.45"},
      {"N/A", kSpecialTexts, "default"},
      {"ZERO", kSpecialTexts, "0"},
      {"N/A1", kSpecialTexts, "1"},
      {"-ZERO", kSpecialTexts, "0"},
      // The negative sign matches where the zero sign was taken.
      {" -5", kBlankSigns, "-5"},
      {" 5", kBlankSigns, "5"},
      {"12-", kTrailingMinus, "-12"},
      // Without a format of its own, an ASCII text has a leading minus and a point, and nothing behind.
      {"-12.5", nullptr, "-12.5"},
      {"12-", nullptr, "12"},
      {std::string(300, '0') + "5", nullptr, "5"},
      {std::string(256, '1'), nullptr, "overflow"},
      {"1." + std::string(300, '0'), nullptr, "1"},
  };
  for (const auto& test : cases) {
    // Format 0 stands for an operand without a format of its own, which selects the built-in
    // reading of the last rows.
    const Value operand = Text(test.text, CharSet::ASCII, test.format ? Format(test.format) : 0);
    MakeNumberMP(is(), *operand);
    // The message is cut to 20 characters because some rows hold 300 digits.
    EXPECT_EQ(Shown(*operand), test.value) << test.text.substr(0, 20);
    // Only a true zero may report itself as zero; the rows that end as "default" or "overflow"
    // must not.
    EXPECT_EQ(operand->mp.isZero(), test.value == "0") << test.text.substr(0, 20);
    // Character text gives no negative zero: "-0" and "-ZERO" lose their sign. Zoned text differs,
    // as the overpunch test shows with "}".
    EXPECT_FALSE(operand->mp.isNegative() && operand->mp.isZero()) << test.text.substr(0, 20);
  }
}

TEST_F(NumberOperands, ReturnTheScaleOfWhatTheyRead) {
  const Value places = Text("-1,234.50", CharSet::ASCII, Format(kSigned));
  // The scale is that of the normalized number and not of the text: "-1,234.50" has two decimals,
  // but the value is -1234.5, so the result is 1.
  EXPECT_EQ(MakeNumberMP(is(), *places), 1);
  // The operand is a number by now, so this second conversion must leave it alone and report the
  // same scale again.
  EXPECT_EQ(MakeOperandMP(is(), *places), 1);
  EXPECT_EQ(places->itemClass, ItemClass::Number);

  const Value implied = Text("5", CharSet::ASCII, Format(kTwoImpliedPlaces));
  // The scale comes from the format here, as the text "5" has no point: the value .05 has two
  // places.
  EXPECT_EQ(MakeOperandMP(is(), *implied), 2);
}

// Zoned text as GnuCOBOL writes it with the EBCDIC sign convention, in ASCII.
TEST_F(NumberOperands, ReadTheOverpunchOfZonedText) {
  // The last character carries both a digit and the sign. In "12J" the J is a 1 with a minus,
  // giving -121; "{" and "}" are a zero with plus and minus, and C is a 3 with a plus.
  const struct {
    std::string text;
    std::string value;
  } cases[] = {
      {"12J", "-121"}, {"12{", "120"}, {"12}", "-120"}, {"12C", "123"}, {"}", "-0"}, {"{", "0"},
  };
  for (const auto& test : cases) {
    const Value operand = Text(test.text);
    // The text alone would not be read this way: without the Zoned class, a letter behind the
    // digits just ends the number.
    operand->itemClass = {ItemClass::Number, ItemClass::Zoned};
    MakeNumberMP(is(), *operand);
    EXPECT_EQ(Shown(*operand), test.value) << test.text;
  }
  // A lone "}" keeps its minus although the value is zero. The flags are compared as a whole, so
  // any further flag would fail the test too.
  const Value negativeZero = Text("}");
  negativeZero->itemClass = ItemClass::Zoned;
  MakeNumberMP(is(), *negativeZero);
  EXPECT_EQ(negativeZero->mp.flags(), Flags<MPFlag>({MPFlag::Negative, MPFlag::Zero}));
}

TEST_F(NumberOperands, ReadCharacterNumbersInEverySet) {
  using namespace std::string_literals;
  const struct {
    // The s suffix keeps the NUL bytes; a string made from the bare literal would end at the first
    // one. An octal escape takes at most three digits, so "\0001" is a NUL byte followed by the
    // character 1.
    std::string text;
    CharSet set;
    std::string value;
  } cases[] = {
      {"\0001\0002"s, CharSet::UNICODE, "12"},
      // A pair whose other byte does not fit is no digit.
      {"\0011\0002"s, CharSet::UNICODE, "2"},
      // Characters are passed over whole: U+2000 and U+3101 hide no digit between them.
      {"\x20\0\x31\x01\0005"s, CharSet::UNICODE, "5"},
      {"1\0002\000.\0005\000"s, CharSet::UNICODEL, "12.5"},
      {"\x60\xF1\xF2\x4B\xF5", CharSet::EBCDIC, "-12.5"},
      {"\x23\x31\x23\x32", CharSet::CII, "12"},
      {"\0-\0001\000.\0005"s, CharSet::IcuUtf16BE, "-1.5"},
      {"\xD9\xA1\xD9\xA2", CharSet::IcuUtf8, "12"},
      {"-7.25", CharSet::LATIN1, "-7.25"},
      {"-7.25", CharSet::NATIVE, "-7.25"},
  };
  for (const auto& test : cases) {
    const Value operand = Text(test.text, test.set);
    MakeNumberMP(is(), *operand);
    // The set is printed in place of the text, whose bytes may be NUL or unprintable.
    EXPECT_EQ(Shown(*operand), test.value) << static_cast<int>(test.set);
  }
}

TEST_F(NumberOperands, LeaveATextThatNoConverterReads) {
  // The entries share one signature so that a single loop can run them. Those wrapped in a lambda
  // return a fixed 0, so for them only the state of the operand is a real check.
  const std::function<uint16_t(IS&, Operand&)> converters[] = {
      MakeNumberMP,
      MakeOperandMP,
      [](IS& is, Operand& operand) -> uint16_t {
        ZonedToMP(is, operand);
        return 0;
      },
      [](IS& is, Operand& operand) -> uint16_t {
        MakeNumberBinary(is, is.EncodingOf(operand.charset), is.AsNumberFormat({}), operand);
        return 0;
      },
  };
  for (const auto& convert : converters) {
    // 240 is a set number for which there is no converter. The expected outcome is that the
    // operand stays the same text, byte for byte, and does not turn into a number.
    const Value operand = Text("12", static_cast<CharSet>(240));
    // Being marked as numeric must not make the text count as converted.
    operand->flags.Set(OperandFlag::Numeric);
    EXPECT_EQ(convert(is(), *operand), 0);
    EXPECT_TRUE(operand->isText());
    EXPECT_FALSE(operand->isMP());
    EXPECT_EQ(TextOf(*operand), "12");
  }
  // Where a binary value is wanted, it counts as zero.
  const Value operand = Text("12", static_cast<CharSet>(240));
  // Unlike the converters above, this one does replace the text: the caller gets a binary operand
  // with magnitude 0.
  EXPECT_EQ(MakeOperandBinary(is(), *operand, BinaryWanted::Integer), 0);
  EXPECT_EQ(operand->form, Form::Binary);
  EXPECT_EQ(operand->magnitude(), 0u);
}

TEST_F(NumberOperands, ReadInlineTextInTheMapsSet) {
  const Value operand = is().GetOperand();
  // The bytes are ASCII although the operand is labelled EBCDIC below. Read by that label, they
  // would contain no digits.
  operand->SetInline(AsBytes("-42"));
  operand->form = Form::Text;
  operand->charset = CharSet::EBCDIC;
  // The format is set to mislead as well: it knows a minus only behind the digits, so a reader
  // that used it would pass over the leading "-" and give 42. The expected -42 shows that neither
  // the set nor the format of the operand is used for inline text.
  operand->format = Format(kTrailingMinus);
  MakeOperandMP(is(), *operand);
  EXPECT_EQ(Shown(*operand), "-42");
}

// Bytes are stored lowest first, so 00 00 00 80 is 0x80000000, or 2147483648. The top bit is part
// of the magnitude and never a sign; the minus comes from the Negative flag alone, which turns FF
// FF into -65535.
TEST_F(NumberOperands, ReadBinaryNumbersAsUnsignedMagnitudes) {
  const struct {
    std::string hex;
    bool negative;
    std::string value;
  } cases[] = {
      {"FF FF", false, "65535"},
      {"FF FF", true, "-65535"},
      {"00 00 00 80", false, "2147483648"},
      {"FF FF FF FF", true, "-4294967295"},
      {"00", false, "0"},
  };
  for (const auto& test : cases) {
    for (const auto convert : {MakeOperandMP, MakeNumberMP}) {
      const Value operand = Bytes(test.hex);
      operand->flags.Assign(OperandFlag::Negative, test.negative);
      EXPECT_EQ(convert(is(), *operand), 0);
      EXPECT_EQ(Shown(*operand), test.value) << test.hex;
    }
  }
  // Three bytes are no integer width that is read, and the value becomes 0 instead of 0x030201.
  const Value odd = Bytes("01 02 03");
  MakeOperandMP(is(), *odd);
  EXPECT_EQ(Shown(*odd), "0");
}

// Eight bytes are a double and four a single float, lowest byte first: 00 00 00 3F is 0x3F000000,
// or .5. In the ten-byte row, the two bytes behind the double are ignored.
TEST_F(NumberOperands, ReadFloatsThroughTheirDouble) {
  const struct {
    std::string hex;
    std::string value;
  } cases[] = {
      {"00 00 00 00 00 00 04 40", "2.5"},
      {"00 00 00 00 00 00 04 40 12 34", "2.5"},
      {"00 00 00 3F", ".5"},
      {"00 00 00 00 00 00 08 C0", "-3"},
  };
  for (const auto& test : cases) {
    const Value operand = Bytes(test.hex, Form::Float);
    // The scale reported for a float is 18 whatever its value, even for -3, which has no decimals.
    EXPECT_EQ(MakeOperandMP(is(), *operand), 18);
    EXPECT_EQ(Shown(*operand), test.value) << test.hex;
    // A second operand is needed because the first one has already been turned into a decimal
    // number.
    const Value binary = Bytes(test.hex, Form::Float);
    EXPECT_EQ(MakeOperandBinary(is(), *binary, BinaryWanted::Integer), 18);
    EXPECT_EQ(binary->real(), MPConvertString(test.value).ToDouble()) << test.hex;
  }
}

// Packed bytes as GnuCOBOL writes them, and those that no compiler writes.
TEST_F(NumberOperands, ReadPackedAndBCDDigits) {
  // Packed bytes hold two digits each, except that the last half byte is the sign: 01 23 4D is
  // 01234 with D for minus, so -1234. C and F are plus, and a digit in that place (12 34) is
  // dropped, leaving 123. The signs A and E, or a letter among the digits, give NONE. BCD has no
  // sign, so its 12 3F is NONE.
  const struct {
    std::string hex;
    Presentation presentation;
    std::string value;
  } cases[] = {
      {"01 23 4D", Presentation::Packed, "-1234"}, {"12 3F", Presentation::Packed, "123"},
      {"12 3C", Presentation::Packed, "123"},      {"00 0C", Presentation::Packed, "0"},
      {"00 0D", Presentation::Packed, "0"},        {"12 34", Presentation::Packed, "123"},
      {"12 3E", Presentation::Packed, "NONE"},     {"12 3A", Presentation::Packed, "NONE"},
      {"1A 3C", Presentation::Packed, "NONE"},     {"01 23", Presentation::BCD, "123"},
      {"00 00", Presentation::BCD, "0"},           {"12 3F", Presentation::BCD, "NONE"},
  };
  for (const auto& test : cases) {
    // Both converters must recognize the presentation, so each row runs through the two of them.
    for (const auto convert : {MakeOperandMP, MakeNumberMP}) {
      const Value operand = Bytes(test.hex, Form::Binary, test.presentation);
      convert(is(), *operand);
      EXPECT_EQ(Shown(*operand), test.value) << test.hex;
    }
  }
  const Value bcd = Bytes("98 76", Form::Binary, Presentation::BCD);
  BCDToMP(is(), *bcd);
  EXPECT_EQ(Shown(*bcd), "9876");
}

// A text that holds packed bytes: those of a set that ICU serves are first brought into the map's set, those
// of a built-in set are read as they stand.
TEST_F(NumberOperands, UnpackTextsInTheMapsSet) {
  using namespace std::string_literals;
  // The characters U+0012 and U+003D become the bytes 12 3D in the map's set, that is the digits
  // 123 with a minus. Unpacking the UTF-16 bytes directly would take the high zero bytes for
  // digits.
  const Value utf16 = Text("\0\x12\0\x3D"s, CharSet::IcuUtf16BE);
  UnPack(is(), *utf16);
  EXPECT_EQ(Shown(*utf16), "-123");
  const Value ebcdic = Text("\x12\x3C"s, CharSet::EBCDIC);
  UnPack(is(), *ebcdic);
  EXPECT_EQ(Shown(*ebcdic), "123");
}

TEST_F(NumberOperands, OverflowPastTheLastDigitThatANumberHolds) {
  std::string nines;
  // Each step adds one byte of two digits and a blank, so that a last byte can be appended. With
  // 9C that makes 399 nines and a plus, with 99 it makes 400 nines.
  for (int i = 0; i < 199; ++i) nines += "99 ";
  const Value packed = Bytes(nines + "9C", Form::Binary, Presentation::Packed);
  UnPack(is(), *packed);
  EXPECT_EQ(Shown(*packed), "overflow");
  const Value bcd = Bytes(nines + "99", Form::Binary, Presentation::BCD);
  BCDToMP(is(), *bcd);
  EXPECT_EQ(Shown(*bcd), "overflow");

  // Leading zeros do not count towards the limit: 398 zeros followed by 7D are still -7.
  std::string zeros;
  for (int i = 0; i < 199; ++i) zeros += "00 ";
  const Value padded = Bytes(zeros + "7D", Form::Binary, Presentation::Packed);
  UnPack(is(), *padded);
  EXPECT_EQ(Shown(*padded), "-7");
  // No bytes at all are zero, not NONE and not an error.
  const Value empty = Bytes("", Form::Binary, Presentation::Packed);
  UnPack(is(), *empty);
  EXPECT_EQ(Shown(*empty), "0");
}

TEST_F(NumberOperands, LeaveNoneAsItIs) {
  const Value none = is().NewNone();
  EXPECT_EQ(MakeOperandMP(is(), *none), 0);
  EXPECT_TRUE(none->isNone());
  // MakeOperandMP leaves an empty text as it is, whereas MakeNumberMP turns one into 0, as the end
  // of this test shows.
  const Value empty = Text("");
  MakeOperandMP(is(), *empty);
  EXPECT_FALSE(empty->isMP());

  // The readers of a text or of digits do not take NONE for an empty text, which is zero.
  const std::function<void(Operand&)> converters[] = {
      [&](Operand& operand) { EXPECT_EQ(MakeNumberMP(is(), operand), 0); },
      [&](Operand& operand) { ZonedToMP(is(), operand); },
      [&](Operand& operand) { BCDToMP(is(), operand); },
      [&](Operand& operand) { MakeOperandBinary(is(), operand, BinaryWanted::Integer); },
      [&](Operand& operand) {
        MakeNumberBinary(is(), is().EncodingOf(CharSet::ASCII), is().AsNumberFormat({}), operand);
      },
  };
  // The loop counts by index because a std::function cannot name itself in a failure message.
  for (size_t i = 0; i < std::size(converters); ++i) {
    const Value operand = is().NewNone();
    converters[i](*operand);
    EXPECT_TRUE(operand->isNone()) << i;
    EXPECT_FALSE(operand->isMP()) << i;
    // The Numeric flag must stay off too, or later code would take the NONE for a converted value.
    EXPECT_FALSE(operand->isNumeric()) << i;
  }

  const Value emptyRead = Text("");
  MakeNumberMP(is(), *emptyRead);
  EXPECT_EQ(Shown(*emptyRead), "0");
  const Value emptyBinary = Text("");
  // The result is binary zero, the same as for a text that cannot be read.
  EXPECT_EQ(MakeOperandBinary(is(), *emptyBinary, BinaryWanted::Integer), 0);
  EXPECT_EQ(emptyBinary->form, Form::Binary);
  EXPECT_EQ(emptyBinary->magnitude(), 0u);
}

// The text is read by the set and the format that the caller names, not by its own.
TEST_F(NumberOperands, MakeBinaryNumbersInAGivenSetAndFormat) {
  struct Expected {
    Form form;
    double value;  // of a double, or the magnitude of an integer
    bool negative;
  };
  const std::string digits120 = [] {
    std::string digits;
    for (int i = 0; i < 12; ++i) digits += "1234567890";
    return digits;
  }();
  // Whether a fraction remains decides the form: 12.5 and .05 become doubles, while -7 becomes an
  // integer. Integers keep only their low 32 bits, so 4294967301, which is 2^32 + 5, gives 5. A
  // lone "-" has no digits and is zero without a sign.
  const struct {
    const char* what;
    std::function<Value()> make;
    CharSet set;
    const char* format;
    Expected expected;
  } cases[] = {
      {"-1,234.50", [&] { return Text("-1,234.50"); }, CharSet::ASCII, kSigned, {Form::Float, -1234.5, true}},
      {"-12", [&] { return Text("-12"); }, CharSet::ASCII, kSigned, {Form::Binary, 12, true}},
      {"12-", [&] { return Text("12-"); }, CharSet::ASCII, kTrailingMinus, {Form::Binary, 12, true}},
      {"4294967301", [&] { return Text("4294967301"); }, CharSet::ASCII, kSigned, {Form::Binary, 5, false}},
      {"-", [&] { return Text("-"); }, CharSet::ASCII, kSigned, {Form::Binary, 0, false}},
      {"empty", [&] { return Text(""); }, CharSet::ASCII, kSigned, {Form::Binary, 0, false}},
      // EBCDIC 12- in an operand that calls itself ASCII, by a format in EBCDIC.
      {"EBCDIC", [&] { return Text("\xF1\xF2\x60"); }, CharSet::EBCDIC, "18 01 60", {Form::Binary, 12, true}},
      {"5 in two places",
       [&] { return Text("5"); },
       CharSet::ASCII,
       kTwoImpliedPlaces,
       {Form::Float, 0.05, false}},
      {"MP 12.5", [&] { return Number("12.5"); }, CharSet::ASCII, kSigned, {Form::Float, 12.5, false}},
      {"MP -7", [&] { return Number("-7"); }, CharSet::ASCII, kSigned, {Form::Binary, 7, true}},
      {"MP 0", [&] { return Number("0"); }, CharSet::ASCII, kSigned, {Form::Binary, 0, false}},
      // All 120 digits modulo 2^32: Python's int.
      {"MP of 120 digits",
       [&] { return Number(digits120); },
       CharSet::ASCII,
       kSigned,
       {Form::Binary, 3460238034.0, false}},
  };
  for (const auto& test : cases) {
    const Value operand = test.make();
    // The set and the format are handed over directly, and the operand keeps whatever set it was
    // built with. A zero byte is appended to the format bytes here, since the constants do not
    // contain one.
    MakeNumberBinary(is(), is().EncodingOf(test.set),
                     is().AsNumberFormat(KeepHex(std::string(test.format) + " 00")), *operand);
    EXPECT_EQ(operand->form, test.expected.form) << test.what;
    EXPECT_FALSE(operand->isMP()) << test.what;
    EXPECT_TRUE(operand->isNumeric()) << test.what;
    EXPECT_EQ(operand->isNegative(), test.expected.negative) << test.what;
    // A double carries its own sign, but magnitude() is unsigned: -12 is expected as 12 with the
    // negative flag set. Comparing exactly is fine, as a double holds every 32-bit integer without
    // rounding.
    const double value = operand->form == Form::Float ? operand->real() : operand->magnitude();
    EXPECT_EQ(value, test.expected.value) << test.what;
  }

  // Binary and float values are in binary form already.
  for (const Form form : {Form::Binary, Form::Float}) {
    const Value operand = Bytes("00 00 00 00 00 00 04 40", form);
    // The flag contradicts the bytes, which are 2.5 as a double. That makes it visible if the
    // converter recomputes the sign or rewrites the value.
    operand->flags.Set(OperandFlag::Negative);
    MakeNumberBinary(is(), is().EncodingOf(CharSet::ASCII), is().AsNumberFormat({}), *operand);
    EXPECT_EQ(operand->form, form);
    EXPECT_TRUE(operand->isNegative());
    EXPECT_EQ(ToHex(operand->bytes()), "00 00 00 00 00 00 04 40");
  }
}

TEST_F(NumberOperands, ReadZonedDigitsWithTheirLeadingZeros) {
  using namespace std::string_literals;
  // Zoned digits keep their leading zeros here: "0012" stays 0012 and "00{" is 000, whereas
  // MakeNumberMP makes "0007" a 7. With 300 zeros in front, they are dropped instead of causing an
  // overflow. The overpunch is found in each set: D1 is the EBCDIC J, and a lower-case j counts as
  // well.
  const struct {
    std::string text;
    CharSet set;
    std::string value;
  } cases[] = {
      {"12J", CharSet::ASCII, "-121"},
      {"0012", CharSet::ASCII, "0012"},
      {"00{", CharSet::ASCII, "000"},
      {std::string(300, '0') + "12J", CharSet::ASCII, "-121"},
      {std::string(256, '1'), CharSet::ASCII, "overflow"},
      {"\xF1\xF2\xD1", CharSet::EBCDIC, "-121"},
      {"\0001\0002\000j"s, CharSet::IcuUtf16BE, "-121"},
      {" 12C", CharSet::ASCII, "123"},
  };
  for (const auto& test : cases) {
    const Value operand = Text(test.text, test.set);
    ZonedToMP(is(), *operand);
    EXPECT_EQ(Shown(*operand), test.value) << test.text;
  }
}

TEST_F(NumberOperands, MakeIntegersOrDoublesOfNumbers) {
  const std::string digits120 = [] {
    std::string digits;
    for (int i = 0; i < 12; ++i) digits += "1234567890";
    return digits;
  }();
  struct Expected {
    // The value that MakeOperandBinary returns: 18 whenever the result is a double, 0 when it is
    // an integer.
    uint16_t places;
    Form form;
    double value;  // of a double, or the magnitude of an integer
    bool negative;
  };
  // Asking for an integer is only a preference: 12.5 still becomes a double, so that its fraction
  // is not lost. Asking for a double is followed even for 12. 4294967297 is 2^32 + 1, so its low
  // 32 bits are 1.
  const struct {
    std::string number;
    BinaryWanted wanted;
    Expected expected;
  } cases[] = {
      {"12.5", BinaryWanted::Integer, {18, Form::Float, 12.5, false}},
      {"12", BinaryWanted::Integer, {0, Form::Binary, 12, false}},
      {"-12", BinaryWanted::Integer, {0, Form::Binary, 12, true}},
      {"12", BinaryWanted::Double, {18, Form::Float, 12.0, false}},
      {"4294967297", BinaryWanted::Integer, {0, Form::Binary, 1, false}},
      // The first 100 of 120 digits modulo 2^32, and the double of all of them: Python's int and float.
      {digits120, BinaryWanted::Integer, {0, Form::Binary, 3460238034.0, false}},
      {digits120, BinaryWanted::Double, {18, Form::Float, 1.2345678901234568e+119, false}},
  };
  for (const auto& test : cases) {
    const Value operand = Number(test.number);
    EXPECT_EQ(MakeOperandBinary(is(), *operand, test.wanted), test.expected.places) << test.number;
    EXPECT_EQ(operand->form, test.expected.form) << test.number;
    EXPECT_FALSE(operand->isMP());
    EXPECT_EQ(operand->isNegative(), test.expected.negative) << test.number;
    const double value = operand->form == Form::Float ? operand->real() : operand->magnitude();
    EXPECT_EQ(value, test.expected.value) << test.number;
  }

  // Text and packed operands take the same route: they are read as numbers first, and their sign
  // ends up in the flag next to an unsigned magnitude.
  const Value text = Text("-7", CharSet::ASCII, Format(kSigned));
  EXPECT_EQ(MakeOperandBinary(is(), *text, BinaryWanted::Integer), 0);
  EXPECT_EQ(text->magnitude(), 7u);
  EXPECT_TRUE(text->isNegative());

  const Value packed = Bytes("01 23 4D", Form::Binary, Presentation::Packed);
  MakeOperandBinary(is(), *packed, BinaryWanted::Integer);
  EXPECT_EQ(packed->magnitude(), 1234u);
  EXPECT_TRUE(packed->isNegative());

  const Value binary = Bytes("FF FF");
  // An operand that is binary already stays an integer even though a double is wanted, which is
  // why 0 is returned and not 18.
  EXPECT_EQ(MakeOperandBinary(is(), *binary, BinaryWanted::Double), 0);
  EXPECT_EQ(binary->magnitude(), 65535u);
}

}  // namespace
}  // namespace nexapi

namespace nexapi {
namespace {

using namespace mapbuilder;

// Numbers read from the items of a card, whose types add a pad and the case of the separators.
class NumberItems : public ::testing::Test {
 protected:
  // The four items differ in one property at a time, so that two of them can read the same data
  // with different results: the pad's scope separates the first pair, the case of the point the
  // second.
  NumberItems() {
    signedAmount =
        map.NumberItem("Signed").Format({number::TrailingMinus()}).PadRight(6, "*").PadBeforeSign();
    fixedPad =
        map.NumberItem("FixedPad").Format({number::TrailingMinus()}).PadRight(6, "*").PadOnlyInFixedGroups();
    cased = map.NumberItem("Cased").Format({number::Point("d")}).MembersIgnoreCase();
    plain = map.NumberItem("Plain").Format({number::Point("d")});
    const Type record = map.Sequence("Record", {signedAmount, fixedPad, cased, plain});
    map.Input("In", record);
    map.Output("Out", record, Text("x"));
  }

  // Records the data as one item of the type, and gives its operand.
  Value ItemOperand(Type type, const std::string& data) {
    // Each call replaces the runner, and is() goes through it, so a reference to the earlier
    // instance must not be used after this line.
    runner = std::make_unique<test::MapRunner>(map);
    // The local variable hides the member function of the same name, so the call needs this->.
    IS& is = this->is();
    is.InitializeInstance(*runner->host().io(), nullptr);
    is.storage.BeginRun(
        {.host = runner->host().io(),
         .geometry = *PageGeometry::For(1024, static_cast<uint16_t>(is.map().types.size()), true),
         .cards = 1,
         .pageBudget = 2,
         .windowBudget = 2});
    // The data must be in the host before OpenDS looks for the file by its name.
    runner->host().files["in"] = data;
    is.lpCurDS = is.storage.OpenDS({.card = 0, .name = "in"});
    is.parser.BeginCard(0);
    // The current level is made to span all the data from offset 0, as if the parser had just
    // matched the item. SetTypeFound then records it, and only after that can OperandOfItem find
    // the first entry.
    LS& top = is.parser.levels.top();
    top.dwOffset = top.dwItemOffset = 0;
    top.dwLength = top.dwItemSize = static_cast<uint32_t>(data.size());
    SetTypeFound(is, is.type(type.number()));
    return OperandOfItem(is, *is.lpCurDS, kFirstDI);
  }

  IS& is() { return *reinterpret_cast<IS*>(runner->instance()); }

  Map map;
  Type signedAmount, fixedPad, cased, plain;
  std::unique_ptr<test::MapRunner> runner;
};

TEST_F(NumberItems, PassOverThePadOfTheItemAndMatchSeparatorsInItsCase) {
  // In "12***-" the pad is passed over and the minus behind it counts, giving -12. For fixedPad
  // the first "*" ends the number, so the minus is never reached and 12 remains. Likewise "D" ends
  // the number for plain, but is the point for cased.
  const struct {
    Type* type;
    std::string data;
    std::string value;
  } cases[] = {
      {&signedAmount, "12***-", "-12"},
      {&signedAmount, "12-", "-12"},
      // A pad of fixed groups only is no pad while no such group is built.
      {&fixedPad, "12***-", "12"},
      {&cased, "12D5", "12.5"},
      {&cased, "12d5", "12.5"},
      {&plain, "12D5", "12"},
  };
  for (const auto& test : cases) {
    const Value operand = ItemOperand(*test.type, test.data);
    // An empty operand stops the test here, since the next line dereferences it.
    ASSERT_TRUE(operand) << test.data;
    MakeNumberMP(is(), *operand);
    EXPECT_EQ(Shown(*operand), test.value) << test.data;
    // The number no longer lies in the card, whose window may go.
    EXPECT_FALSE(is().storage.EndCard().anyLocks()) << test.data;
    EXPECT_FALSE(is().failed());
    // The run that ItemOperand began is released before the next row puts a new runner in place.
    is().ReleaseRunState();
  }
}

}  // namespace
}  // namespace nexapi
