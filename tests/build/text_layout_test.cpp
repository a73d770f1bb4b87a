#include <string>
#include <vector>

#include "build/text_rig.h"
#include "support/run_map.h"

namespace nexapi {
namespace {

class TextLayoutTest : public TextRig {};

struct SizedCase {
  std::string what;
  Item item;
  std::string value;
  std::string written;
  size_t leadingPads;
  size_t recorded;
};

TEST_F(TextLayoutTest, PadsJustifiesAndCuts) {
  const std::vector<SizedCase> cases = {
      {"left-justified pads behind", map.TextItem("L").PadRight(5), "AB", "AB   ", 0, 2},
      {"right-justified pads in front", map.TextItem("R").PadLeft(5), "AB", "   AB", 3, 2},
      {"a full value is not padded", map.TextItem("Full").PadRight(2), "AB", "AB", 0, 2},
      {"character maximum keeps the first", map.TextItem("C3").PadRight(5).Characters(0, 3), "ABCDE", "ABC",
       0, 3},
      {"right-justified keeps the last", map.TextItem("C3R").PadLeft(5).Characters(0, 3), "ABCDE", "CDE", 0,
       3},
      {"a padded cut records the cut length", map.TextItem("Cut").PadRight(3).Size(0, 3), "ABCDEF", "ABC", 0,
       3},
      {"right-justified byte cut keeps the back", map.TextItem("CutR").PadLeft(3).Size(0, 3), "ABCDEF", "DEF",
       0, 3},
      {"an unpadded item is cut to its size", map.TextItem("Four").Size(0, 4), "ABCDEF", "ABCD", 0, 4},
      {"an unpadded item that fits is whole", map.TextItem("Fits").Size(0, 4), "AB", "AB", 0, 2},
  };
  Start();
  for (const SizedCase& test : cases) {
    SCOPED_TRACE(test.what);
    const TextLayout layout = Lay(test.item, test.value);
    EXPECT_TRUE(layout.built && layout.valid);
    EXPECT_EQ(Bytes(layout.bytes), test.written);
    EXPECT_EQ(layout.leadingPads, test.leadingPads);
    EXPECT_EQ(layout.recordedLength, test.recorded);
    // Without release characters, the value is what is written after the leading pads.
    EXPECT_EQ(AsText(layout.value()), test.written.substr(test.leadingPads));
  }
}

TEST_F(TextLayoutTest, CutsOnlyBetweenCharacters) {
  // Four double-byte katakana of Shift_JIS, 8 bytes.
  const std::string katakana = "83 41 83 43 83 45 83 47";
  const Item sixBytes = map.TextItem("Six").In(Charset::Sjis).Size(0, 6).Characters(0, 4);
  const Item fiveBytes = map.TextItem("Five").In(Charset::Sjis).Size(0, 5);
  const Item paddedFive = map.TextItem("PadFive").In(Charset::Sjis).PadRight(5).Size(0, 5);
  const Item qel = map.TextItem("Qel").In(Charset::Qel).Characters(0, 2);
  const Item wide = map.TextItem("Wide").In(Charset::Ucs2Be).PadRight(5, std::string("\0 ", 2));
  const Item rightFive = map.TextItem("RightFive").In(Charset::Sjis).PadLeft(5).Size(0, 5);
  const Item paddedSix = map.TextItem("PadSix").In(Charset::Sjis).PadRight(6).Size(0, 6).Characters(0, 4);
  Start();

  EXPECT_EQ(HexOf(LayHex(sixBytes, katakana, CharSet::SJIS).bytes), "83 41 83 43 83 45");
  EXPECT_EQ(HexOf(LayHex(fiveBytes, katakana, CharSet::SJIS).bytes), "83 41 83 43");
  // What no whole character fills is padded.
  const TextLayout padded = LayHex(paddedFive, katakana, CharSet::SJIS);
  EXPECT_EQ(HexOf(padded.bytes), "83 41 83 43 20");
  EXPECT_EQ(padded.recordedLength, 4u);
  // Within its character maximum, a padded text still keeps to its size.
  EXPECT_EQ(HexOf(LayHex(paddedSix, katakana, CharSet::SJIS).bytes), "83 41 83 43 83 45");
  // A double-byte run that is cut still ends with its shift-in.
  EXPECT_EQ(HexOf(LayHex(qel, "0E 42 C1 42 C2 42 C3 0F", CharSet::QEL).bytes), "0E 42 C1 42 C2 0F");
  // A long text cut at the back to a short field, right-justified: the last whole characters, and a pad in
  // front for the byte that only half a character would fill.
  std::string katakanaRun;
  for (int i = 0; i < 100000; ++i) katakanaRun += "\x83\x41";
  const TextLayout back = Lay(rightFive, "A" + katakanaRun, CharSet::SJIS);
  EXPECT_EQ(HexOf(back.bytes), "20 83 41 83 41");
  EXPECT_EQ(back.leadingPads, 1u);
  // A remainder that no whole two-byte pad covers is zero.
  EXPECT_EQ(HexOf(Lay(wide, "AB").bytes), "00 41 00 42 00");
}

TEST_F(TextLayoutTest, SizesThatCountCharacters) {
  const Item sjis = map.TextItem("Sjis").In(Charset::Sjis).PadRight(4).PadCountsCharacters();
  const Item qel = map.TextItem("QelRight").In(Charset::Qel).PadLeft(10).Characters(0, 2);
  Start();
  // Two double-byte characters and two pads make four characters.
  EXPECT_EQ(HexOf(LayHex(sjis, "83 41 83 43", CharSet::SJIS).bytes), "83 41 83 43 20 20");
  // The last two characters of a double-byte run, which then begins with its shift-out: the character
  // maximum holds even where the bytes are fewer than the width padded to.
  const TextLayout right = LayHex(qel, "0E 42 C1 42 C2 42 C3 0F", CharSet::QEL);
  EXPECT_EQ(HexOf(right.bytes), "40 40 40 40 0E 42 C2 42 C3 0F");
  EXPECT_EQ(right.leadingPads, 4u);
  EXPECT_TRUE(right.startsWithShiftOut);
}

TEST_F(TextLayoutTest, ConvertsIntoTheItemsSet) {
  const Item ebcdic = map.TextItem("E").In(Charset::Ebcdic);
  const Item ucs2 = map.TextItem("U").In(Charset::Ucs2Be);
  const Item icu16 = map.TextItem("I").In(Charset::IcuUtf16Be);
  const Item icu8 = map.TextItem("I8").In(Charset::IcuUtf8);
  const Item ascii = map.TextItem("A");
  Start();

  EXPECT_EQ(HexOf(Lay(ebcdic, "AB").bytes), "C1 C2");
  EXPECT_EQ(HexOf(Lay(ucs2, "AB").bytes), "00 41 00 42");
  EXPECT_EQ(HexOf(Lay(icu16, "AB").bytes), "00 41 00 42");
  EXPECT_EQ(HexOf(LayHex(icu8, "E9", CharSet::LATIN1).bytes), "C3 A9");
  EXPECT_EQ(HexOf(LayHex(ascii, "C1 C2", CharSet::EBCDIC).bytes), "41 42");
  // Text joined from several sets is written as it is.
  EXPECT_EQ(HexOf(LayHex(ebcdic, "41 42", CharSet::MIXED).bytes), "41 42");
}

// The katakana A and the letter B, from Shift_JIS into every Japanese and Unicode set. The bytes are those of
// Python's codecs and of iconv's IBM939. CII has only two-byte codes, and holds the letter as the full-width
// one; seven-bit JIS returns to JIS-Roman, in which B is the same byte.
TEST_F(TextLayoutTest, ConvertsJapaneseTextIntoEverySet) {
  const struct {
    Charset set;
    std::string hex;
  } cases[] = {
      {Charset::Euc, "A5 A2 42"},
      {Charset::Sjis, "83 41 42"},
      {Charset::Qel, "0E 43 81 0F C2"},
      {Charset::Cii, "25 22 23 42"},
      {Charset::Jis, "1B 24 42 25 22 1B 28 4A 42"},
      {Charset::Ucs2Le, "A2 30 42 00"},
      {Charset::Utf8, "E3 82 A2 42"},
      {Charset::IcuUtf8, "E3 82 A2 42"},
      {Charset::IcuUtf16Le, "A2 30 42 00"},
  };
  std::vector<Item> items;
  for (const auto& test : cases) items.push_back(map.TextItem("Item" + test.hex).In(test.set));
  Start();
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(cases[i].hex);
    const TextLayout layout = LayHex(items[i], "83 41 42", CharSet::SJIS);
    EXPECT_TRUE(layout.valid);
    EXPECT_EQ(HexOf(layout.bytes), cases[i].hex);
  }
}

TEST_F(TextLayoutTest, AMissingConverterMakesTheItemInvalid) {
  const Item item = map.TextItem("Lost").Poke(/* charset */ 33, 240);
  Start();
  // No converter stands behind the id.
  ASSERT_FALSE(is().EncodingOf(static_cast<CharSet>(240)).usable());
  const TextLayout layout = Lay(item, "AB");
  EXPECT_TRUE(layout.built);
  EXPECT_FALSE(layout.valid);
  EXPECT_TRUE(layout.bytes.empty());
  // A value already in that set needs no converter, and is written as it is.
  const TextLayout same = Lay(item, "AB", static_cast<CharSet>(240));
  EXPECT_EQ(Bytes(same.bytes), "AB");
}

TEST_F(TextLayoutTest, EmptyValuesAndNumberBytes) {
  const Item plain = map.TextItem("Plain");
  const Item padded = map.TextItem("Padded").PadRight(3);
  const Item minimum = map.TextItem("Min").Size(4, 8).PadRight(8).PadToMinimum();
  const Item cut = map.TextItem("Cut").PadRight(3).Size(0, 3);
  Start();

  const TextLayout empty = Lay(plain, "");
  EXPECT_TRUE(empty.handled);
  EXPECT_FALSE(empty.built);
  EXPECT_EQ(Bytes(Lay(padded, "").bytes), "   ");
  EXPECT_EQ(Bytes(Lay(minimum, "AB").bytes), "AB  ");

  // Packed digits are padded in front with zeros, BCD digits with 0xFF on the type's side, pad literal or
  // not.
  Value packed = Hex("12 3C", CharSet::ASCII);
  packed->presentation = Presentation::Packed;
  EXPECT_EQ(HexOf(BuildCSText(is(), TypeOf(padded), packed.get()).bytes), "00 12 3C");
  Value bcd = Hex("12", CharSet::ASCII);
  bcd->presentation = Presentation::BCD;
  EXPECT_EQ(HexOf(BuildCSText(is(), TypeOf(padded), bcd.get()).bytes), "12 FF FF");
  // Too many packed digits are cut on the type's side, as text is.
  Value longPacked = Hex("12 34 56 7C", CharSet::ASCII);
  longPacked->presentation = Presentation::Packed;
  EXPECT_EQ(HexOf(BuildCSText(is(), TypeOf(cut), longPacked.get()).bytes), "12 34 56");
}

TEST_F(TextLayoutTest, ANulCharacterIsInvalidInAStrictMap) {
  map.Flag(mapbuilder::MapFlag::Restricted);
  const Item wide = map.TextItem("Wide").In(Charset::Ucs2Be);
  Start();
  EXPECT_TRUE(LayHex(wide, "00 41", CharSet::UNICODE).valid);
  EXPECT_EQ(is().error.wErrorDetail, 0u);
  const TextLayout withNul = LayHex(wide, "00 41 00 00 00 42", CharSet::UNICODE);
  EXPECT_FALSE(withNul.valid);
  EXPECT_EQ(is().error.wErrorDetail, NEX_OUTPUT_INVALID);
  EXPECT_EQ(withNul.bytes.size(), 6u);
}

TEST_F(TextLayoutTest, ShiftsAtTheEndsKeepTheContent) {
  const Item qel = map.TextItem("Qel").In(Charset::Qel);
  Start();
  const TextLayout layout = LayHex(qel, "0E 42 C1 0F", CharSet::QEL);
  EXPECT_TRUE(layout.startsWithShiftOut);
  EXPECT_TRUE(layout.keepsContent);
  EXPECT_EQ(HexOf(layout.content), "0E 42 C1 0F");
}

TEST_F(TextLayoutTest, ReordersRightToLeftText) {
  const Item visual = map.TextItem("Visual").In(Charset::IcuUtf16Le).Bidi(0, 0x02 | 0x04);
  Start();
  // Hebrew alef, bet: the visual left-to-right order is the reverse of the logical one.
  Value value = Hex("D7 90 D7 91", CharSet::IcuUtf8);
  value->bidiAttrs = BidiAttrs::FromBytes(0, 0x01 | 0x04);
  EXPECT_EQ(HexOf(BuildCSText(is(), TypeOf(visual), value.get()).bytes), "D1 05 D0 05");
  // Attributes that agree change nothing.
  value->bidiAttrs = BidiAttrs::FromBytes(0, 0x02 | 0x04);
  EXPECT_EQ(HexOf(BuildCSText(is(), TypeOf(visual), value.get()).bytes), "D0 05 D1 05");
}

// Bytes that are not characters go out as they came in: not converted, not checked for NULs, and without a
// pad not cut.
TEST(BinaryTextItems, WriteTheirBytesAsTheyAre) {
  Map map;
  map.Flag(mapbuilder::MapFlag::Restricted);
  const Type whole = map.BytesItem("Whole");
  const mapbuilder::Card in = map.Input("In", map.Sequence("In", {whole}));
  const Type plain = map.BytesItem("Plain").In(Charset::Ebcdic);
  const Type sized = map.BytesItem("Sized", 2).Characters(0, 1);
  const Type padded = map.BytesItem("Padded").PadRight(6, std::string(1, '\0'));
  map.Output("Out", map.Sequence("Out", {plain, sized, padded}),
             {{plain, in[whole]}, {sized, in[whole]}, {padded, in[whole]}});
  const std::string data("A\0\x0E\xC1", 4);
  const test::RunResult result = test::RunMap(map, {data});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(ToHex(AsBytes(result.output())), ToHex(AsBytes(data + data + data + std::string(2, '\0'))));
}

}  // namespace
}  // namespace nexapi
