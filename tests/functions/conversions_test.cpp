// TEXTTONUMBER, TEXTTODATE, TEXTTOTIME, DATETOTEXT, TIMETOTEXT, UPPERCASE, LOWERCASE, and the conversions
// into and out of packed decimal, zoned text, BCD and other bases, and SYMBOL.
#include "mapbuilder/functions.h"
#include "rule_rig.h"
#include "support/run_map.h"

namespace nexapi {
namespace {

using namespace mapbuilder;

// The bytes of a value in hex, so that binary results read plainly.
std::string Hex(const Value& value) {
  // NONE and a missing value come back just as Shown gives them, not in hex, so a case can expect
  // kNone beside hex strings.
  const std::string shown = Shown(value);
  if (!value || value->isNone()) return shown;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  // Taken as unsigned, since a signed char such as \xF1 would shift to a negative index. Here F1
  // gives kDigits[15] and kDigits[1].
  for (const unsigned char byte : shown) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

// Adds to the rig a check for binary results and short names for the conversions that several
// tests call. Tests whose results are plain text use EXPECT_RULES, those with packed, BCD or
// integer bytes use ExpectHex.
class ConversionRule : public RuleRig {
 protected:
  // Runs each rule with the same flags and compares the hex of its result, two digits a byte. The
  // index in the message is the position in the list, as the binary values would say little.
  void ExpectHex(const std::vector<RuleCase>& cases, std::vector<mapbuilder::MapFlag> flags = {}) {
    for (size_t index = 0; index < cases.size(); ++index) {
      EXPECT_EQ(Hex(Evaluate(cases[index].rule, flags)), cases[index].value) << "rule " << index;
    }
  }
  static Expr Pack(const Expr& number) { return Call(Op::PACK, number); }
  static Expr UnPack(const Expr& packed) { return Call(Op::UNPACK, packed); }
  static Expr BCDToText(const Expr& bcd) { return Call(Op::BCDTOTEXT, bcd); }
  static Expr TextToBCD(const Expr& text) { return Call(Op::TEXTTOBCD, text); }
  static Expr BCDToInt(const Expr& bcd, const Expr& width) { return Call(Op::BCDTOINT, bcd, width); }
  static Expr BCDToHex(const Expr& bcd, const Expr& width) { return Call(Op::BCDTOHEX, bcd, width); }
  static Expr Symbol(const Expr& code) { return Call(Op::SYMBOL, code); }
};

// A sign may only lead, one comma or point may separate the places, and anything else, blanks
// included, makes the result NONE. A sign without digits still counts as 0, but an empty text is
// NONE.
TEST_F(ConversionRule, TextToNumberTakesSignDigitsAndOneSeparator) {
  const auto ToNumber = [](const Expr& text) { return Call(Op::TEXTTONUMBER, text); };
  EXPECT_RULES({
      {ToNumber(Text("+0")), "0"},
      {ToNumber(Text("-0")), "0"},
      {ToNumber(Text("1,5")), "1.5"},
      {ToNumber(Text("-12.50")), "-12.5"},
      {ToNumber(Text("000123")), "123"},
      {ToNumber(Text("0.05")), ".05"},
      {ToNumber(Text(".5")), ".5"},
      {ToNumber(Text("7.")), "7"},
      {ToNumber(Text("-")), "0"},
      {ToNumber(Text(" 12")), kNone},
      {ToNumber(Text("12 ")), kNone},
      {ToNumber(Text("1.2.3")), kNone},
      {ToNumber(Text("1,2.3")), kNone},
      {ToNumber(Text("1-")), kNone},
      {ToNumber(Text("+-1")), kNone},
      {ToNumber(Text("1e3")), kNone},
      {ToNumber(Text("")), kNone},
      {ToNumber(None()), kNone},
      {ToNumber(Text("2.5")) + Int(1), "3.5"},
      // The sign of a number read from text holds wherever the number goes.
      {ToNumber(Text("-5")) + Int(10), "5"},
      {Symbol(ToNumber(Text("-65"))), kNone},
      {Call(Op::FROMBASETEN, ToNumber(Text("-5")), Int(2)), kNone},
  });
  // Up to 255 digits fit, however long the text that holds them.
  for (const std::string& text : {std::string(256, '1'), "0." + std::string(255, '0') + "1",
                                  std::string(200, '1') + "." + std::string(56, '1')}) {
    // Each of the three texts needs 256 digits, one too many: 256 whole digits, 256 places, and
    // 200 whole digits with 56 places. Overflow is a flag on the number and not NONE, so the test
    // looks at the flag.
    const Value overflowed = Evaluate(ToNumber(Text(text)));
    EXPECT_TRUE(overflowed->isMP() && overflowed->mp.flags().Has(MPFlag::Overflow)) << text;
  }
  EXPECT_EQ(Shown(Evaluate(ToNumber(Text(std::string(255, '9'))))), std::string(255, '9'));
  // Leading zeros take no room: 301 digits are read here, yet only the 5 counts.
  EXPECT_EQ(Shown(Evaluate(ToNumber(Text(std::string(300, '0') + "5")))), "5");
  // Neither the 254 zeros in front nor the 40 that end the places count, so 295 digits shrink to
  // -1.
  EXPECT_EQ(Shown(Evaluate(ToNumber(Text("-" + std::string(254, '0') + "1." + std::string(40, '0'))))), "-1");
  // Zeros between the separator and the first other digit do count. These are 255 places and just
  // fit; with one more zero the same number overflows in the loop above.
  EXPECT_EQ(Shown(Evaluate(ToNumber(Text("." + std::string(254, '0') + "1")))),
            "." + std::string(254, '0') + "1");
  const std::vector<mapbuilder::MapFlag> sets = {mapbuilder::MapFlag::LiteralsCarryCharset};
  // The bytes are the EBCDIC minus sign, 1, comma and 5.
  EXPECT_EQ(Shown(Evaluate(ToNumber(Text("\x60\xF1\x6B\xF5", Charset::Ebcdic)), sets)), "-1.5");
  // An octal escape takes at most three digits, so \0004 is a zero byte and then the character 4.
  // The length is passed because the text holds zero bytes, at which a plain literal would end.
  EXPECT_EQ(Shown(Evaluate(ToNumber(Text(std::string("\0-\0004\0.\0002", 8), Charset::Ucs2Be)), sets)),
            "-4.2");
  EXPECT_EQ(Shown(Evaluate(ToNumber(Text(std::string("4\0.\0002\0", 6), Charset::Ucs2Le)), sets)), "4.2");
  // One character with high byte 01 and low byte 34. Its low byte alone would be the digit 4, so
  // both bytes must be looked at.
  EXPECT_EQ(Shown(Evaluate(ToNumber(Text(std::string("\0014", 2), Charset::Ucs2Be)), sets)), kNone);
  EXPECT_EQ(Shown(Evaluate(ToNumber(Text("-3,25", Charset::IcuUtf8)), sets)), "-3.25");
  // 150 characters make 300 bytes, so the limit of 255 must apply to digits and not to bytes. The
  // zero byte is added with a length of 1, as a string built from the literal alone would be
  // empty.
  std::string wide;
  for (int digit = 0; digit < 150; ++digit) wide += std::string("\0", 1) + "7";
  EXPECT_EQ(Shown(Evaluate(ToNumber(Text(wide, Charset::Ucs2Be)), sets)), std::string(150, '7'));
}

// Shows the parts of a date record that a text gives, or NONE.
std::string DateParts(const Value& value) {
  // A missing value reads as NONE too, so a failed evaluation shows up as a wrong string and not
  // as a crash.
  if (!value || value->isNone()) return kNone;
  const DT dt = value->date();
  return std::to_string(dt.year) + "-" + std::to_string(dt.month) + "-" + std::to_string(dt.day);
}
// Adds pm when the record's flag is set, so a case checks the flag along with the hour, which
// stays that of the 24-hour clock: 1305 shows as 13:5:0 pm.
std::string TimeParts(const Value& value) {
  if (!value || value->isNone()) return kNone;
  const DT dt = value->date();
  return std::to_string(dt.hour) + ":" + std::to_string(dt.minute) + ":" + std::to_string(dt.second) +
         (dt.pm ? " pm" : "");
}

// Eight digits without separators are a date only if the day exists in that month of that year.
// 1900 divides by 100 but not by 400 and has no February 29, while 1600, 2000 and 2400 have one.
TEST_F(ConversionRule, TextToDateChecksTheCalendar) {
  const auto ToDate = [](const Expr& text) { return Call(Op::TEXTTODATE, text); };
  const struct {
    const char* text;
    const char* parts;
  } cases[] = {
      {"20240131", "2024-1-31"},
      {"20000229", "2000-2-29"},
      // Leap years of the Gregorian calendar, centuries too.
      {"16000229", "1600-2-29"},
      {"24000229", "2400-2-29"},
      {"19000229", kNone},
      {"20230229", kNone},
      {"20240229", "2024-2-29"},
      {"20240431", kNone},
      {"20241131", kNone},
      {"20241301", kNone},
      {"20240100", kNone},
      {"2024013", kNone},
      {"2024-1-3", kNone},
      {"", kNone},
  };
  for (const auto& c : cases) {
    const Value date = Evaluate(ToDate(Text(c.text)));
    EXPECT_EQ(DateParts(date), c.parts) << c.text;
    // NONE carries no date record, so the type, length and format are checked for real dates only.
    if (!date->isNone()) {
      EXPECT_TRUE(date->isDateTime()) << c.text;
      EXPECT_EQ(date->length, sizeof(DT));
      EXPECT_NE(date->format, 0u);
    }
  }
}

// Six digits leave the century open. The test fixes the parts that the text gives and only bounds
// the rest, because the clock of the machine decides it.
TEST_F(ConversionRule, TextToDateOfTwoDigitYearsTakesTheRunsCentury) {
  const auto ToDate = [](const Expr& text) { return Call(Op::TEXTTODATE, text); };
  // Without a base century the clock's is taken.
  const Value current = Evaluate(ToDate(Text("240131")));
  const DT dt = current->date();
  EXPECT_EQ(dt.month, 1u);
  EXPECT_EQ(dt.day, 31u);
  EXPECT_EQ(dt.yy, 24u);
  // The record holds both the two digits in yy and the full year, and the two must agree.
  EXPECT_EQ(dt.year % 100, 24u);
  EXPECT_GE(dt.year, 2000u);
  // No year that ends in 23 divides by 4, so this is NONE whichever century the clock gives.
  EXPECT_EQ(DateParts(Evaluate(ToDate(Text("230229")))), kNone);
}

// The digits are recognised in the set of the text, but only 0 to 9 count: digits of other scripts
// give NONE even though ICU knows their values.
TEST_F(ConversionRule, DatesAndTimesOfOtherSetsTakeTheLatinDigitsOnly) {
  const auto ToDate = [](const Expr& text) { return Call(Op::TEXTTODATE, text); };
  const auto ToTime = [](const Expr& text) { return Call(Op::TEXTTOTIME, text); };
  const std::vector<mapbuilder::MapFlag> sets = {mapbuilder::MapFlag::LiteralsCarryCharset};
  EXPECT_EQ(DateParts(Evaluate(ToDate(Text("\xF2\xF0\xF2\xF4\xF0\xF1\xF3\xF1", Charset::Ebcdic)), sets)),
            "2024-1-31");
  EXPECT_EQ(DateParts(Evaluate(ToDate(Text("20240131", Charset::IcuUtf8)), sets)), "2024-1-31");
  // The literal is split after each zero byte, since \0 followed by 3 would be read as the single
  // octal escape \03. The eight bytes are the four characters 1305.
  EXPECT_EQ(TimeParts(Evaluate(ToTime(Text(std::string("1\0"
                                                       "3\0"
                                                       "0\0"
                                                       "5\0",
                                                       8),
                                           Charset::IcuUtf16Le)),
                               sets)),
            "13:5:0 pm");
  // The Arabic-Indic digits of 20240131 and of 1305.
  EXPECT_EQ(DateParts(Evaluate(ToDate(Text("\xD9\xA2\xD9\xA0\xD9\xA2\xD9\xA4\xD9\xA0\xD9\xA1\xD9\xA3\xD9\xA1",
                                           Charset::IcuUtf8)),
                               sets)),
            kNone);
  // The same four digits as the time above, in Arabic-Indic characters.
  EXPECT_EQ(TimeParts(Evaluate(ToTime(Text("\xD9\xA1\xD9\xA3\xD9\xA0\xD9\xA5", Charset::IcuUtf8)), sets)),
            kNone);
}

// Four digits are hours and minutes, six add seconds, and other lengths are NONE. Hours run to 23,
// minutes and seconds to 59. The pm flag is set from 12 on without changing the hour, and midnight
// stays 0.
TEST_F(ConversionRule, TextToTimeKeepsTheHourOfTheDay) {
  const auto ToTime = [](const Expr& text) { return Call(Op::TEXTTOTIME, text); };
  const struct {
    const char* text;
    const char* parts;
  } cases[] = {
      {"1200", "12:0:0 pm"}, {"0000", "0:0:0"}, {"1305", "13:5:0 pm"}, {"235959", "23:59:59 pm"},
      {"0930", "9:30:0"},    {"2400", kNone},   {"1260", kNone},       {"120060", kNone},
      {"120", kNone},        {"12:00", kNone},  {"", kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(TimeParts(Evaluate(ToTime(Text(c.text)))), c.parts) << c.text;
  // Times compare as times of the day.
  EXPECT_RULES({
      {If(Gt(ToTime(Text("1300")), ToTime(Text("1200"))), Text("later"), Text("not later")), "later"},
      {If(Lt(ToTime(Text("0959")), ToTime(Text("1000"))), Text("earlier"), Text("not earlier")), "earlier"},
  });
}

// The value remembers the form it was read from, so a date of six digits is written with six again
// and a time without seconds gets none. Leading zeros come back too, as in 000159.
TEST_F(ConversionRule, DatesAndTimesWrittenByTheFormatTheirTextHad) {
  const auto ToDate = [](const Expr& text) { return Call(Op::TEXTTODATE, text); };
  const auto ToTime = [](const Expr& text) { return Call(Op::TEXTTOTIME, text); };
  EXPECT_RULES({
      {Call(Op::DATETOTEXT, ToDate(Text("20240131"))), "20240131"},
      {Call(Op::DATETOTEXT, ToDate(Text("991231"))), "991231"},
      {Call(Op::TIMETOTEXT, ToTime(Text("1305"))), "1305"},
      {Call(Op::TIMETOTEXT, ToTime(Text("000159"))), "000159"},
      {Call(Op::TIMETOTEXT, ToTime(Text("235959"))), "235959"},
      {Call(Op::DATETOTEXT, ToDate(Text("20230229"))), kNone},
      {Call(Op::DATETOTEXT, None()), kNone},
      {Text("on ") + Call(Op::DATETOTEXT, ToDate(Text("20240131"))), "on 20240131"},
  });
}

// Each digit takes half a byte and the sign the last half, C for plus and D for minus. An even
// count of digits gets a zero in front to fill the byte: 45 becomes 04 5D. A number that rounds to
// 0 is positive, so -0.4 gives 0C.
TEST_F(ConversionRule, PackRoundsToAnIntegerAndSigns) {
  ExpectHex({
      {Pack(Int(123)), "123C"},
      {Pack(Int(-45)), "045D"},
      {Pack(Int(0)), "0C"},
      {Pack(Int(12345)), "12345C"},
      // Half up on the magnitude.
      {Pack(Decimal("2.5")), "3C"},
      {Pack(Decimal("-2.5")), "3D"},
      {Pack(Decimal("99.49")), "099C"},
      {Pack(Decimal("-0.4")), "0C"},
      {Pack(Text("-17")), "017D"},
      // Text is read as a character number, which takes the digits that it finds and never refuses.
      {Pack(Text("abc")), "0C"},
      {Pack(Text("12abc")), "012C"},
      // Nothing packs as zero.
      {Pack(None()), "0C"},
      {Pack(Text("")), "0C"},
  });
}

// A date is no number, though the bytes of its record might be read as one.
TEST_F(ConversionRule, NumberConversionsOfADateAreNone) {
  // What a date does depends on where it stands. As the number to convert, or as a base, it makes
  // the result NONE. As the switch of ZONE or the width of BCDTOINT it counts as if absent: 12
  // stays the characters 31 32, and 1234 takes its usual two bytes, D2 04.
  const Expr date = Call(Op::TEXTTODATE, Text("20240131"));
  ExpectHex({
      {Pack(date), kNone},
      {Call(Op::ZONE, date, Int(0)), kNone},
      {Call(Op::FROMBASETEN, date, Int(16)), kNone},
      {Symbol(date), kNone},
      {Call(Op::FROMBASETEN, Int(255), date), kNone},
      {Call(Op::ZONE, Int(12), date), "3132"},
      {BCDToInt(Text("\x12\x34"), date), "D204"},
  });
}

TEST_F(ConversionRule, PackedDataReadsBackAsItsNumber) {
  // The three digits 045 and the sign make four half bytes, hence the length of 2. The
  // presentation is what marks the bytes as packed.
  const Value packed = Evaluate(Pack(Int(-45)));
  EXPECT_EQ(packed->presentation, Presentation::Packed);
  EXPECT_EQ(packed->length, 2u);
  // Reading back gives the rounded number, so 1234567.5 returns as 1234568. PACK turns NONE into 0
  // while UNPACK keeps NONE, so the two cases with None differ. Data whose last half byte is A, as
  // in 12 3A, is no packed number.
  EXPECT_RULES({
      {UnPack(Pack(Int(-45))), "-45"},
      {UnPack(Pack(Decimal("1234567.5"))), "1234568"},
      {UnPack(Pack(None())), "0"},
      {UnPack(None()), kNone},
      {UnPack(Text("\x12\x3A")), kNone},
  });
}

// Half bytes of D and F are passed over wherever they stand here: F1 23 gives 123 and 12 34 5D
// gives 12345. Data of fillers only is an empty text, whereas a half byte that is neither digit
// nor filler makes the whole result NONE.
TEST_F(ConversionRule, BCDToTextWritesTheDigitsAndSkipsFillers) {
  EXPECT_RULES({
      {BCDToText(Text("\xF1\x23")), "123"},
      {BCDToText(Text("\x12\x34\x5D")), "12345"},
      // Fillers alone leave no digit.
      {BCDToText(Text("\xFF")), ""},
      // A, B, C and E are no digits.
      {BCDToText(Text("\x1C")), kNone},
      {BCDToText(Text("\x1A")), kNone},
      {BCDToText(Text("\xB1")), kNone},
      {BCDToText(Text("\x1E")), kNone},
      {BCDToText(None()), kNone},
  });
}

TEST_F(ConversionRule, BCDToTextInTheDataSet) {
  const std::vector<mapbuilder::MapFlag> sets = {mapbuilder::MapFlag::LiteralsCarryCharset};
  // The digits are written in the set that the data carries: 12 3F drops the F and becomes the
  // EBCDIC characters F1 F2 F3.
  const Value ebcdic = Evaluate(BCDToText(Text("\x12\x3F", Charset::Ebcdic)), sets);
  EXPECT_EQ(Shown(ebcdic), "\xF1\xF2\xF3");
  EXPECT_EQ(ebcdic->charset, CharSet::EBCDIC);
  // One byte of BCD becomes two characters of two bytes each, high byte first.
  EXPECT_EQ(Shown(Evaluate(BCDToText(Text("\x12", Charset::Ucs2Be)), sets)), std::string("\0001\0002", 4));
}

// Two digits share a byte, and an odd count gets an F in front, so 123 is F1 23 and a lone 0 is
// F0. Only digits are taken: a sign, a separator or an empty text gives NONE.
TEST_F(ConversionRule, TextToBCDPairsDigitsFromTheRight) {
  ExpectHex({
      {TextToBCD(Text("123")), "F123"},
      {TextToBCD(Text("1234")), "1234"},
      {TextToBCD(Text("0")), "F0"},
      {TextToBCD(Text("12a")), kNone},
      {TextToBCD(Text("-12")), kNone},
      {TextToBCD(Text("1.2")), kNone},
      {TextToBCD(Text("")), kNone},
  });
  const Value bcd = Evaluate(TextToBCD(Text("1234")));
  EXPECT_EQ(bcd->presentation, Presentation::BCD);
  // A text of more than 512 digits keeps them all.
  const std::string digits(600, '7');
  // 600 digits fill 300 bytes, and their hex is the same 600 digits again.
  EXPECT_EQ(Hex(Evaluate(TextToBCD(Text(digits)))), std::string(600, '7'));
  // Checks that the way back is not cut short either.
  EXPECT_RULES({{BCDToText(TextToBCD(Text(digits))), digits}});
}

TEST_F(ConversionRule, TextToBCDInOtherSets) {
  const std::vector<mapbuilder::MapFlag> sets = {mapbuilder::MapFlag::LiteralsCarryCharset};
  // The ASCII bytes of 123 are no digits once the text is said to be EBCDIC, so the second case is
  // NONE though its literal looks like a number.
  ExpectHex(
      {
          {TextToBCD(Text("\xF1\xF2\xF3", Charset::Ebcdic)), "F123"},
          {TextToBCD(Text("123", Charset::Ebcdic)), kNone},
          {TextToBCD(Text(std::string("\0001\0002", 4), Charset::Ucs2Be)), "12"},
          {TextToBCD(Text("4567", Charset::IcuUtf8)), "4567"},
          // Only the Latin digits, even where a converter knows others.
          {TextToBCD(Text("\xD9\xA1", Charset::IcuUtf8)), kNone},
      },
      sets);
}

// The width is the count of bytes: 1234 is hex 04D2, kept as D2 04 by BCDTOINT and as 04 D2 by
// BCDTOHEX. Width 3 and no width both give two bytes. A number too large for its width loses its
// high bytes: 99999 is hex 1869F, and two bytes keep 9F 86. With 12345678901, taking away 2^32
// twice leaves 3755744309, hex DFDC1C35.
TEST_F(ConversionRule, BCDToIntegerByWidthAndByteOrder) {
  ExpectHex({
      // Little-endian, as the engine keeps its integers.
      {BCDToInt(Text("\x01\x23"), Int(1)), "7B"},
      {BCDToInt(Text("\x12\x34"), Int(2)), "D204"},
      {BCDToInt(Text("\x12\x34"), Int(3)), "D204"},
      {BCDToInt(Text("\x12\x34"), None()), "D204"},
      {BCDToInt(Text("\x12\x34\x56\x78"), Int(4)), "4E61BC00"},
      {BCDToInt(Text("\x99\x99\x9F"), Int(2)), "9F86"},
      // Past 2^32 the value wraps.
      {BCDToInt(Text("\xF1\x23\x45\x67\x89\x01"), Int(4)), "351CDCDF"},
      {BCDToHex(Text("\x12\x34"), Int(2)), "04D2"},
      {BCDToHex(Text("\x12\x34\x56\x78"), Int(4)), "00BC614E"},
      {BCDToHex(Text("\x01\x23"), Int(1)), "7B"},
      {BCDToInt(Text("\x1C"), Int(2)), kNone},
      {BCDToHex(None(), Int(2)), kNone},
      // A width with places is cut to its whole part.
      {BCDToInt(Text("\x12\x34"), Decimal("4.7")), "D2040000"},
      {BCDToHex(Text("\x12\x34"), Decimal("1.9")), "D2"},
      {BCDToHex(Text("\x12\x34"), Decimal("0.5")), "04D2"},
      // A number is no BCD data: its digits, one a byte, are read as nibbles, so 12 is 01 02, or 102.
      {BCDToInt(Int(12), Int(2)), "6600"},
      {BCDToHex(Int(12), Int(2)), "0066"},
      {BCDToText(Int(12)), "30313032"},
  });
  // The result is a number to arithmetic in spite of its binary form, so adding 1 gives 1235.
  EXPECT_RULES({{BCDToInt(Text("\x12\x34"), Int(2)) + Int(1), "1235"}});
}

// Bases run from 2 to 36, and the number must be whole and not negative, otherwise the result is
// NONE. Zero is an empty text and not 0. The long case is 2^79 - 1: one digit 7 for three bits,
// then nineteen F for the other 76.
TEST_F(ConversionRule, FromBaseTenWritesUpperCaseDigits) {
  const auto FromBaseTen = [](const Expr& number, const Expr& base) {
    return Call(Op::FROMBASETEN, number, base);
  };
  EXPECT_RULES({
      {FromBaseTen(Int(255), Int(16)), "FF"},
      {FromBaseTen(Int(5), Int(2)), "101"},
      {FromBaseTen(Int(60466175), Int(36)), "ZZZZZ"},
      {FromBaseTen(Text("1295"), Int(36)), "ZZ"},
      {FromBaseTen(Decimal("604462909807314587353087"), Int(16)), "7FFFFFFFFFFFFFFFFFFF"},
      {FromBaseTen(Int(0), Int(2)), ""},
      {FromBaseTen(Decimal("2.5"), Int(2)), kNone},
      {FromBaseTen(Int(-1), Int(16)), kNone},
      {FromBaseTen(Int(5), Int(37)), kNone},
      {FromBaseTen(Int(5), Int(1)), kNone},
      {FromBaseTen(Int(5), Int(-2)), kNone},
      {FromBaseTen(Int(5), None()), kNone},
      {FromBaseTen(None(), Int(2)), kNone},
  });
  // Far longer than the number: 10^254 has 844 binary digits.
  const Expr large = Decimal("1" + std::string(254, '0'));
  // The number has 255 digits, the most that fit, and in base 2 its text grows to more than three
  // times that length.
  const Value binary = Evaluate(FromBaseTen(large, Int(2)));
  EXPECT_EQ(binary->length, 844u);
  EXPECT_EQ(Shown(binary).substr(0, 20), "11011010001111000000");
  // Back through TOBASETEN, the 844 digits must give the same number, which checks those beyond
  // the first 20 as well.
  EXPECT_RULES({{Call(Op::TOBASETEN, FromBaseTen(large, Int(2)), Int(2)), "1" + std::string(254, '0')}});
}

// A letter or digit beyond the base stops the reading, so 19 in base 8 is 1, whereas a character
// that is no digit in any base, such as the minus or the blank, makes the result NONE. The long
// case is 36^40 - 1, still far below the limit of digits.
TEST_F(ConversionRule, ToBaseTenReadsDigitsOfEitherCase) {
  const auto ToBaseTen = [](const Expr& text, const Expr& base) { return Call(Op::TOBASETEN, text, base); };
  EXPECT_RULES({
      {ToBaseTen(Text("ff"), Int(16)), "255"},
      {ToBaseTen(Text("Zz"), Int(36)), "1295"},
      {ToBaseTen(Text("101"), Int(2)), "5"},
      {ToBaseTen(Text("0007"), Int(8)), "7"},
      // A digit that the base lacks ends the number.
      {ToBaseTen(Text("19"), Int(8)), "1"},
      {ToBaseTen(Text("1-"), Int(10)), kNone},
      {ToBaseTen(Text("1 2"), Int(10)), kNone},
      {ToBaseTen(Text("ff"), Int(37)), kNone},
      {ToBaseTen(Text("ff"), None()), kNone},
      {ToBaseTen(None(), Int(16)), kNone},
      {ToBaseTen(Text("ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ"), Int(36)),
       "178689910246017054531432477289437798228285773001601743140683775"},
  });
  // Past 255 digits the number overflows.
  const Value overflowed = Evaluate(ToBaseTen(Text(std::string(200, 'Z')), Int(36)));
  EXPECT_TRUE(overflowed->isMP() && overflowed->mp.flags().Has(MPFlag::Overflow));
  const std::vector<mapbuilder::MapFlag> sets = {mapbuilder::MapFlag::LiteralsCarryCharset};
  // C6 and 86 are F and f in EBCDIC, so both cases of the letter are read in one number.
  EXPECT_EQ(Shown(Evaluate(ToBaseTen(Text("\xC6\x86", Charset::Ebcdic), Int(16)), sets)), "255");
  EXPECT_EQ(Shown(Evaluate(ToBaseTen(Text(std::string("\0F\0f", 4), Charset::Ucs2Be), Int(16)), sets)),
            "255");
  // Through ICU, every digit must be one of the base.
  EXPECT_EQ(Shown(Evaluate(ToBaseTen(Text("ff", Charset::IcuUtf8), Int(16)), sets)), "255");
  // The same text in the default set gives 1 above; here the 9 refuses the whole number.
  EXPECT_EQ(Shown(Evaluate(ToBaseTen(Text("19", Charset::IcuUtf8), Int(8)), sets)), kNone);
}

// The last digit carries the sign: with plus, 0 to 9 become { and A to I, with minus } and J to R.
// So -12 ends in K and -19 in R. A negative number is marked whatever the switch says; a positive
// one only if the switch is not 0. The separator is dropped, so -3.25 is 325 with its 5 turned
// into N.
TEST_F(ConversionRule, ZoneOverpunchesTheLastDigit) {
  const auto Zone = [](const Expr& number, const Expr& signs) { return Call(Op::ZONE, number, signs); };
  EXPECT_RULES({
      {Zone(Int(-12), Int(0)), "1K"},
      {Zone(Int(12), Int(1)), "1B"},
      {Zone(Int(10), Int(1)), "1{"},
      {Zone(Int(-10), Int(0)), "1}"},
      {Zone(Int(-19), Int(5)), "1R"},
      {Zone(Int(12), Int(0)), "12"},
      {Zone(Int(12), None()), "12"},
      // The switch counts by its whole part.
      {Zone(Int(12), Decimal("1.5")), "1B"},
      {Zone(Int(12), Decimal("-1.5")), "1B"},
      {Zone(Int(12), Decimal("0.5")), "12"},
      {Zone(Int(0), Int(1)), "{"},
      {Zone(Int(0), Int(0)), "0"},
      // The places are digits too, without the zeros that end them.
      {Zone(Decimal("12.50"), Int(0)), "125"},
      {Zone(Decimal("-3.25"), Int(0)), "32N"},
      {Zone(Text("-7"), Int(0)), "P"},
      {Zone(None(), Int(1)), kNone},
  });
}

// Undoes ZONE: a marked character may stand only in the last place, in either case, and gives both
// digit and sign. 12J is 12 and 1 with a minus, -121. A plain last digit means a positive number,
// and a written minus sign is refused. A negative zero comes out as 0.
TEST_F(ConversionRule, UnZoneReadsTheSignOfTheLastCharacter) {
  const auto UnZone = [](const Expr& text) { return Call(Op::UNZONE, text); };
  EXPECT_RULES({
      {UnZone(Text("12J")), "-121"},
      {UnZone(Text("12c")), "123"},
      {UnZone(Text("12r")), "-129"},
      {UnZone(Text("12{")), "120"},
      {UnZone(Text("12}")), "-120"},
      {UnZone(Text("0123")), "123"},
      {UnZone(Text("00}")), "0"},
      {UnZone(Text("1X")), kNone},
      {UnZone(Text("J2")), kNone},
      {UnZone(Text("-12")), kNone},
      {UnZone(Text("1 2")), kNone},
      {UnZone(None()), kNone},
      {UnZone(Call(Op::ZONE, Int(-4711), Int(0))), "-4711"},
  });
  const std::vector<mapbuilder::MapFlag> sets = {mapbuilder::MapFlag::LiteralsCarryCharset};
  EXPECT_EQ(Shown(Evaluate(UnZone(Text("\xF1\xF2\xD1", Charset::Ebcdic)), sets)), "-121");
  // B stands for 2 with a plus, so the two characters 1B are 12.
  EXPECT_EQ(Shown(Evaluate(UnZone(Text(std::string("\0001\0B", 4), Charset::Ucs2Be)), sets)), "12");
  EXPECT_EQ(Shown(Evaluate(UnZone(Text("12K", Charset::IcuUtf8)), sets)), "-122");
  // Past 255 significant digits the number overflows.
  const Value overflowed = Evaluate(UnZone(Text(std::string(256, '9'))));
  EXPECT_TRUE(overflowed->isMP() && overflowed->mp.flags().Has(MPFlag::Overflow));
}

TEST_F(ConversionRule, CaseOfTheLettersOfASet) {
  EXPECT_RULES({
      {UpperCase(Text("Hello, World 1!")), "HELLO, WORLD 1!"},
      {LowerCase(Text("Hello, World 1!")), "hello, world 1!"},
      {UpperCase(Text("")), kNone},
      {LowerCase(None()), kNone},
  });
  const std::vector<mapbuilder::MapFlag> sets = {mapbuilder::MapFlag::LiteralsCarryCharset};
  // Only the a changes, from 81 to C1. The blank 40, the capital C1 and the digit F1 stay, and so
  // does the set of the text.
  const Value ebcdic = Evaluate(UpperCase(Text("\x81\x40\xC1\xF1", Charset::Ebcdic)), sets);
  EXPECT_EQ(Shown(ebcdic), "\xC1\x40\xC1\xF1");
  EXPECT_EQ(ebcdic->charset, CharSet::EBCDIC);
  EXPECT_EQ(Shown(Evaluate(LowerCase(Text("\xC1\x81\xD9", Charset::Ebcdic)), sets)), "\x81\x81\x99");
  // Letters that the set has in one case only stay.
  EXPECT_EQ(Shown(Evaluate(UpperCase(Text("\xE9\xDF\xFF", Charset::Latin1)), sets)), "\xC9\xDF\xFF");
  // The literal is split because a hex escape runs on over every hex digit that follows, and would
  // take in the A.
  EXPECT_EQ(Shown(Evaluate(LowerCase(Text("\xC9"
                                          "A",
                                          Charset::Latin1)),
                           sets)),
            "\xE9"
            "a");
  // The accented letter is changed as one character of two bytes, C3 A9 to C3 89, so the length
  // stays the same.
  EXPECT_EQ(Shown(Evaluate(UpperCase(Text("\xC3\xA9lan", Charset::Utf8)), sets)), "\xC3\x89LAN");
  // Through ICU the text becomes little-endian UTF-16, and may grow.
  const Value icu = Evaluate(UpperCase(Text("stra\xC3\x9F"
                                            "e",
                                            Charset::IcuUtf8)),
                             sets);
  // The sharp s has no single capital here and becomes SS. Six characters turn into seven, two
  // bytes each, hence 14 bytes.
  EXPECT_EQ(Shown(icu), std::string("S\0T\0R\0A\0S\0S\0E\0", 14));
  EXPECT_EQ(icu->charset, CharSet::IcuUtf16LE);
}

// Codes outside 0 to 255 do not fit in one byte and give NONE, where a cut would give a wrong
// byte. A text is read as a number first: 48 is the byte 30.
TEST_F(ConversionRule, SymbolGivesTheByteOfACode) {
  ExpectHex({
      {Symbol(Int(65)), "41"},
      {Symbol(Int(255)), "FF"},
      {Symbol(Text("48")), "30"},
      {Symbol(Int(256)), kNone},
      {Symbol(Int(-1)), kNone},
      {Symbol(None()), kNone},
  });
}

// The conversions of values of an input card, written into an output card.
TEST(ConversionOutput, ValuesOfACardConverted) {
  // Follows values through a whole run, from an input card over the rules to the output bytes,
  // where the tests above evaluate a rule on its own.
  Map map;
  const Item amount = map.NumberItem("Amount");
  const Item digits = map.TextItem("Digits");
  const mapbuilder::Card in = map.Input("In", map.Delimited("Row", ",", {amount, digits}));
  const Item packed = map.TextItem("Packed");
  const Item bcd = map.TextItem("BCD");
  const Item back = map.TextItem("Back");
  const Item symbol = map.TextItem("Symbol");
  map.Output("Out", map.Delimited("Words", ",", {packed, bcd, back, symbol}),
             {{packed, Call(Op::PACK, in[amount])},
              {bcd, Call(Op::TEXTTOBCD, in[digits])},
              {back, Call(Op::BCDTOTEXT, Call(Op::TEXTTOBCD, in[digits]))},
              {symbol, Call(Op::SYMBOL, Int(65))}});
  const test::RunResult result = test::RunMap(map, {"-45.5,12345"});
  EXPECT_EQ(result.code, NEX_OK);
  // -45.5 packs as -46, that is 04 6D. The five digits of 12345 get an F in front and come back
  // without it, and 65 is the letter A.
  EXPECT_EQ(result.output(), "\x04\x6D,\xF1\x23\x45,12345,A");
}

// Each conversion of the values of a card, which gives back every window and slot that it took. A NONE
// at the end leaves no delimiter.
TEST(ConversionOutput, EveryConversionOfTheValuesOfACard) {
  // The rules are plain functions of the value and not finished expressions, since each must be
  // built on the card of the map that its own run creates.
  const struct {
    Expr (*rule)(const Expr& value);
    const char* input;
    const char* output;
  } cases[] = {
      {[](const Expr& v) { return Call(Op::TEXTTONUMBER, v) + Int(1); }, "1,5;-2.5", "2.5,-1.5"},
      {[](const Expr& v) { return Call(Op::NUMBERTOTEXT, Call(Op::TEXTTONUMBER, v)); }, "007;x", "7"},
      {[](const Expr& v) { return Call(Op::DATETOTEXT, Call(Op::TEXTTODATE, v)); }, "20240229;20230229",
       "20240229"},
      {[](const Expr& v) { return Call(Op::TIMETOTEXT, Call(Op::TEXTTOTIME, v)); }, "1305;2400", "1305"},
      {[](const Expr& v) { return Call(Op::UNZONE, v); }, "12J;1X", "-121"},
      {[](const Expr& v) { return Call(Op::ZONE, v, Int(1)); }, "12;-10", "1B,1}"},
      {[](const Expr& v) { return Call(Op::TOBASETEN, v, Int(16)); }, "ff;1g;g", "255,1,0"},
      {[](const Expr& v) { return Call(Op::FROMBASETEN, v, Int(16)); }, "255;-1", "FF"},
      {[](const Expr& v) { return Call(Op::UNPACK, Call(Op::PACK, v)); }, "2.5;-45", "3,-45"},
      {[](const Expr& v) { return Call(Op::BCDTOINT, Call(Op::TEXTTOBCD, v), Int(2)); }, "1234;12a", "1234"},
      {[](const Expr& v) { return UpperCase(v) + LowerCase(v); }, "Ab;c", "ABab,Cc"},
      {[](const Expr& v) { return Call(Op::SYMBOL, v); }, "65;256", "A"},
  };
  for (const auto& c : cases) {
    Map map;
    const Item value = map.TextItem("Value");
    // The input is split at semicolons, because a comma belongs to a value such as 1,5. The output
    // uses commas.
    const mapbuilder::Card in = map.Input("In", map.Delimited("Row", ";", {Many(value)}));
    const Item word = map.TextItem("Word");
    // The rule runs once for each occurrence of Value, and a NONE result adds no word. Where a
    // rule names the value twice, both mean the same occurrence: Ab;c gives ABab and Cc, not
    // mixtures of the two.
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, c.rule(in[value])}});
    const test::RunResult result = test::RunMap(map, {c.input});
    EXPECT_EQ(result.code, NEX_OK) << c.input;
    EXPECT_EQ(result.output(), c.output) << c.input;
  }
}

// A time read from text is one of the 24-hour clock, as the time of a card is, however the card writes it.
TEST(ConversionOutput, TimesFromTextMeetTheTimesOfACard) {
  // One time is held against a card item in 24-hour form and one in 12-hour form with AM or PM.
  // The order must come from the time of day, whatever the written form.
  Map map;
  const Item clock = map.DateItem("Clock", {date::HH24, ":", date::MI});
  const Item twelve = map.DateItem("Twelve", {date::HH12, ":", date::MI, " ", date::AMPM});
  const mapbuilder::Card in = map.Input("In", map.Delimited("Row", ",", {clock, twelve}));
  const Item verdict = map.TextItem("Verdict");
  // Exactly one of three signs comes out, so a wrong order shows which way it went and not just
  // that equality failed.
  const auto Compare = [](const Expr& time, const Expr& other) {
    return If(Eq(time, other), Text("="), If(Lt(time, other), Text("<"), Text(">")));
  };
  const Expr time = Call(Op::TEXTTOTIME, Text("1300"));
  map.Output("Out", map.Delimited("Verdicts", ",", {verdict, verdict, verdict}),
             {{verdict, Compare(time, in[clock])},
              {verdict, Compare(time, in[twelve])},
              {verdict, Compare(Call(Op::TEXTTOTIME, Text("1200")), in[twelve])}});
  // The verdicts are 1300 against Clock, 1300 against Twelve and 1200 against Twelve. In the last
  // row 13:00 is before 13:01 but after 11:00 AM, and 12:00 is after it too, which fails if 12
  // were taken as the start of the day.
  const struct {
    const char* input;
    const char* verdicts;
  } cases[] = {
      {"13:00,01:00 PM", "=,=,<"},
      {"12:59,12:59 PM", ">,>,<"},
      {"13:01,11:00 AM", "<,>,>"},
  };
  for (const auto& c : cases) {
    const test::RunResult result = test::RunMap(map, {c.input});
    EXPECT_EQ(result.code, NEX_OK) << c.input;
    EXPECT_EQ(result.output(), c.verdicts) << c.input;
  }
}

// The text of a date in a card is a number to the conversions, unlike the record of a date.
TEST(ConversionOutput, DatesOfACardAreReadByTheirDigits) {
  // The same item is converted directly and by way of TEXTTODATE, which turns its digits into a
  // date record that PACK refuses.
  Map map;
  const Item day = map.DateItem("Day", {date::CCYY, date::MM, date::DD});
  const mapbuilder::Card in = map.Input("In", map.Delimited("Row", ",", {day}));
  const Item word = map.TextItem("Word");
  map.Output("Out", map.Delimited("Words", ",", {word, word, word}),
             {{word, Call(Op::PACK, in[day])},
              {word, Call(Op::ZONE, in[day], Int(1))},
              {word, Call(Op::PACK, Call(Op::TEXTTODATE, in[day]))}});
  const test::RunResult result = test::RunMap(map, {"20240131"});
  EXPECT_EQ(result.code, NEX_OK);
  // The eight digits and the sign make nine half bytes, so a zero goes in front: 02 02 40 13 1C.
  // The switch of ZONE is on, which turns the final 1 into A. The third word is NONE, but its
  // place in the row keeps the comma.
  EXPECT_EQ(result.output(), "\x02\x02\x40\x13\x1C,2024013A,");
}

// Two-digit years take the run's century, and the next one below its pivot year.
TEST(ConversionOutput, TwoDigitYearsInTheRunsCentury) {
  // The rules use only fixed texts, so the input value does not matter; it is there to give the
  // map a card to read.
  Map map;
  const Item value = map.TextItem("Value");
  map.Input("In", value);
  const Item year = map.TextItem("Year");
  // FROMDATETIME writes the year with its century, which DATETOTEXT would not show, as it writes
  // six digits back as six.
  const auto YearOf = [](const char* text) {
    return FromDateTime(Call(Op::TEXTTODATE, Text(text)), Text("{CCYY}"));
  };
  map.Output("Out", map.Delimited("Years", ",", {year, year, year}),
             {{year, YearOf("491231")}, {year, YearOf("501231")}, {year, YearOf("000229")}});
  // With 1950, the years 50 to 99 stay in the 1900s and 00 to 49 move to the 2000s. With 1900
  // nothing lies below the pivot, so 000229 would be in 1900, which has no February 29, and the
  // last field is empty. With 2000 all three fall in the 2000s.
  const struct {
    uint16_t century;
    const char* years;
  } cases[] = {{1950, "2049,1950,2000"}, {1900, "1949,1950,"}, {2000, "2049,2050,2000"}};
  for (const auto& c : cases) {
    test::RunOptions options;
    // Sets the base year in the parameters of this run, so the result does not depend on the
    // clock. The function holds a reference to c and may only be called within this turn of the
    // loop.
    options.adjust = [&](MapParms& parms) { parms.wCentury = c.century; };
    const test::RunResult result = test::RunMap(map, {"x"}, options);
    EXPECT_EQ(result.code, NEX_OK) << c.century;
    EXPECT_EQ(result.output(), c.years) << c.century;
  }
}

}  // namespace
}  // namespace nexapi
