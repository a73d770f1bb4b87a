/*
 * Pins down what hangs off a character set's descriptor: class bytes, western and Japanese date
 * words, type bits with case mapping, and full-width equivalents, along with the lookup of sets by
 * id and by name. Expected values are hex bytes or UTF-8 text that In converts to the set under
 * test, so there the tables and the converter must agree.
 */
#include "charset/descriptor.h"

#include <gtest/gtest.h>

#include "charset/test_text.h"

namespace nexapi::test {
namespace {

using enum CharSet;

TEST(Descriptor, OnlyBuiltInSetsAndMixedHaveOne) {
  for (int id = 0; id <= 11; ++id) EXPECT_EQ(lpChars(CharSet(id))->id, CharSet(id));
  // Pointers are compared here: MIXED shares the descriptor of ASCII and has none of its own.
  EXPECT_EQ(lpChars(MIXED), lpChars(ASCII));
  // Other ids yield null, so a caller with an id from outside must test the pointer before using
  // it.
  for (const int id : {12, 16, 237, 250, 255}) EXPECT_EQ(lpChars(CharSet(id)), nullptr);
}

TEST(Descriptor, EbcdicClassesAndNames) {
  const CSDESC& ebcdic = DescriptorOf(EBCDIC);
  // The raw image is compared, so the order and size of the table's fields count as much as their
  // values.
  EXPECT_EQ(Bytes(ImageOf(ebcdic.classTable)),
            FromHex("F0F1F2F3F4F5F6F7F8F9 C1C2C3C4C5C6C7C8C9 D1D2D3D4D5D6D7D8D9 E2E3E4E5E6E7E8E9"
                    "818283848586878889 919293949596979899 A2A3A4A5A6A7A8A9 C0D06B4B404E60"
                    "7B7B7B7B7B7B7B7B7B 7F7D7A"));
  EXPECT_EQ(Bytes(ebcdic.westNames.monthNames[5]), FromHex("D481A8"));
  // The number comes back as two digit characters in the set's own code, 97 as F9 F7, not as a
  // binary value.
  EXPECT_EQ(Bytes(ebcdic.westNames.TwoDigits(97)), FromHex("F9F7"));

  const WNAMES& ascii = DescriptorOf(SJIS).westNames;
  // Entry 0 is an empty filler, which lets the month number 1 to 12 serve as the index.
  EXPECT_TRUE(ascii.monthNames[0].empty());
  EXPECT_EQ(AsText(ascii.monthNames[12]), "December");
  EXPECT_EQ(AsText(ascii.dayNames[7]), "Saturday");
  // A two-letter zone name is padded with a blank to three characters.
  EXPECT_EQ(AsText(ascii.zoneNames[11]), "NT ");
  EXPECT_EQ(AsText(ascii.zoneNames[27]), "PDT");
}

TEST(Descriptor, CharacterTypes) {
  struct Range {
    int first, last;
    uint8_t bits;
  };
  // A later range overrides an earlier one.
  const auto expect = [](CharSet set, std::initializer_list<Range> ranges) {
    // Codes that no range names stay 0, so a stray type bit anywhere in the 256 entries fails the
    // test.
    std::vector<uint8_t> expected(256);
    for (const Range& range : ranges)
      std::fill_n(&expected[range.first], range.last - range.first + 1, range.bits);
    EXPECT_EQ(Bytes(ImageOf(DescriptorOf(set).charTypes.types)), expected);
  };
  // Capitals (53) and small letters (55) differ in bits 02 and 04. DF and FF are letters without a
  // partner in this set and carry neither bit, while D7 and F7, signs amid the letters, must come
  // after the ranges they override.
  expect(LATIN1, {{0x09, 0x0D, 0x20},
                  {0x21, 0x7E, 0x10},
                  {' ', ' ', 0x30},
                  {'0', '9', 0x58},
                  {'A', 'Z', 0x53},
                  {'a', 'z', 0x55},
                  {'-', '.', 0x50},
                  {'_', '_', 0x50},
                  {0xC0, 0xDE, 0x13},
                  {0xE0, 0xFE, 0x15},
                  {0xD7, 0xD7, 0x10},
                  {0xF7, 0xF7, 0x10},
                  {0xDF, 0xDF, 0x11},
                  {0xFF, 0xFF, 0x11}});
  // EBCDIC letters lie in three separate runs, so each case needs three ranges.
  expect(EBCDIC,
         {{0x05, 0x05, 0x20}, {0x0B, 0x0D, 0x20}, {0x15, 0x15, 0x20}, {0x25, 0x25, 0x20}, {0x40, 0x40, 0x30},
          {0xF0, 0xF9, 0x58}, {0xC1, 0xC9, 0x53}, {0xD1, 0xD9, 0x53}, {0xE2, 0xE9, 0x53}, {0x81, 0x89, 0x55},
          {0x91, 0x99, 0x55}, {0xA2, 0xA9, 0x55}, {0x4A, 0x50, 0x10}, {0x5A, 0x61, 0x10}, {0x6A, 0x6F, 0x10},
          {0x79, 0x7F, 0x10}, {0xA1, 0xA1, 0x10}, {0xC0, 0xC0, 0x10}, {0xD0, 0xD0, 0x10}, {0xE0, 0xE0, 0x10},
          {0x4B, 0x4B, 0x50}, {0x60, 0x60, 0x50}, {0x6D, 0x6D, 0x50}});
  EXPECT_EQ(DescriptorOf(EBCDIC).charTypes.ToUpper(0x81), 0xC1);
  // The capital of FF lies outside Latin-1, so the letter maps to itself.
  EXPECT_EQ(DescriptorOf(LATIN1).charTypes.ToUpper(0xFF), 0xFF);
  EXPECT_EQ(DescriptorOf(ASCII).charTypes.ToLower(0xC9), 0xC9);
}

TEST(Descriptor, JapaneseDateWordsSpellTheSameInEverySet) {
  for (const CharSet set : kMultiByteSets) {
    const LANGTAB& words = *DescriptorOf(set).langTable;
    Buffer text;
    // The words hold bare codes without shifts, so one shiftOut and one shiftIn around them give a
    // single run. Day 6 is Saturday here, while the western dayNames have it at 7.
    for (const ByteView word :
         {words.shiftOut, words.eraNames[3], words.digits[9], words.yearMark, words.monthMark, words.dayMark,
          words.dayNames[6], words.weekdayMark, words.amMark, words.pmMark, words.hourMark, words.minuteMark,
          words.secondMark, words.punctuation.leftParenthesis, words.punctuation.minus,
          words.punctuation.slash, words.shiftIn}) {
      text.Append(word);
    }
    // The UTF-8 table uses the full-width hyphen-minus, the other sets the minus sign.
    const std::string minus = set == UTF8 ? "－" : "−";
    EXPECT_EQ(Bytes(text), In(set, "平成９年月日土曜日午前午後時分秒（" + minus + "／")) << int(set);
  }
  const LANGTAB& little = *DescriptorOf(UNICODEL).langTable;
  // The full-width digits are FF10 to FF19; the lead is the high byte even where the low byte is
  // stored first.
  EXPECT_EQ((std::vector{little.digitLead, little.digitFirst, little.digitLast}), FromHex("FF1019"));
}

TEST(Descriptor, FullWidthCharactersStandForTheSetsOwnSingleBytes) {
  const std::string_view wide = "　，．：；？！＿／｜（）［］｛｝＋−＝＜＞％＃＆＊＠０９ＡＫＺａｚ’”";
  const std::string_view narrow = " ,.:;?!_/|()[]{}+-=<>%#&*@09AKZaz'\"";
  for (const CharSet set : {SJIS, EUC, JIS, QEL}) {
    const CSDESC& descriptor = DescriptorOf(set);
    for (size_t i = 0; i < narrow.size(); ++i) {
      // Each wide character takes three bytes of UTF-8, so index 1 reads bytes 3 to 5 and pairs
      // with the comma in narrow.
      const auto text = In(set, wide.substr(3 * i, 3));
      // Where the set shifts, the text starts with the shift sequence; the two code bytes follow
      // it.
      const ByteView code = Drop(text, descriptor.langTable->shiftOut.size());
      EXPECT_EQ(descriptor.equivTable->Find(code[0], code[1]), In(set, narrow.substr(i, 1))[0])
          << int(set) << narrow[i];
    }
  }
  // Find takes the high byte first, even for little-endian Unicode.
  EXPECT_EQ(DescriptorOf(UNICODEL).equivTable->Find(0xFF, 0x04), '$');
  EXPECT_EQ(DescriptorOf(UNICODE).equivTable->Find(0xFF, 0x5F), std::nullopt);
  EXPECT_EQ(DescriptorOf(SJIS).equivTable->Find(0x81, 0x4F), std::nullopt);
  // A second byte of 0 asks about a single-byte character, here the half-width ideographic comma.
  EXPECT_EQ(DescriptorOf(SJIS).equivTable->Find(0xA4, 0), ',');
}

TEST(Descriptor, NamesMatchByPrefixInAnyCase) {
  EXPECT_EQ(FindBuiltInCharSet(""), NATIVE);
  EXPECT_EQ(FindBuiltInCharSet("e"), EBCDIC);
  // This prefix also begins "unicode_l"; the plain set wins.
  EXPECT_EQ(FindBuiltInCharSet("U"), UNICODE);
  EXPECT_EQ(FindBuiltInCharSet("unicode_l"), UNICODEL);
  EXPECT_EQ(FindBuiltInCharSet("MiXeD"), MIXED);
  // The argument must be a prefix of the name, so text that goes on past a name finds nothing.
  EXPECT_EQ(FindBuiltInCharSet("latin10"), std::nullopt);
}

}  // namespace
}  // namespace nexapi::test
