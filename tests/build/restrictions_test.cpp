#include "build/restrictions.h"

#include <string>

#include <gmock/gmock.h>

#include "build/text_rig.h"

namespace nexapi {
namespace {

class RestrictionTest : public TextRig {};

TEST_F(RestrictionTest, AllowedCharactersMarkTheItemInvalid) {
  const std::string digits = "0123456789";
  const Item item = map.TextItem("Code").AllowedCharacters(digits, digits + "ABC");
  const Item padded = map.TextItem("Padded").PadRight(4).AllowedCharacters(digits, digits);
  const Item wide = map.TextItem("Wide").In(Charset::Ucs2Be).AllowedCharacters("A", "A");
  const Item pattern = map.TextItem("Pattern").In(Charset::IcuUtf8).Matching("[0-9]+");
  Start();

  struct Case {
    Item item;
    std::string hex;
    CharSet set;
    bool valid;
  };
  const Case cases[] = {
      {item, "31 41", CharSet::ASCII, true},
      {item, "41 31", CharSet::ASCII, false},
      // The pads are no part of the value.
      {padded, "31 32", CharSet::ASCII, true},
      // U+0141 is named by its low byte, which may follow but not begin: its high byte must be 0.
      {wide, "01 41", CharSet::UNICODE, false},
      {wide, "00 41 01 41", CharSet::UNICODE, true},
      {pattern, "31 32 33", CharSet::IcuUtf8, true},
      {pattern, "31 32 61", CharSet::IcuUtf8, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.hex);
    const TextLayout layout = LayHex(test.item, test.hex, test.set);
    EXPECT_EQ(layout.valid, test.valid);
    EXPECT_FALSE(layout.keepsContent);
  }
  // The text is written all the same.
  EXPECT_EQ(Bytes(Lay(item, "A1").bytes), "A1");
  EXPECT_EQ(Bytes(Lay(padded, "12").bytes), "12  ");
}

TEST_F(RestrictionTest, TranslationRewritesSequencesAndKeepsTheContent) {
  const Item item = map.TextItem("Name").Translating({}, {{"AE", "\xC4"}, {"A", "a"}, {"B", "LONGER"}}, "X");
  Start();
  Buffer out = is().NewBuffer();
  const RestrictedText result = HandleCharacterRestrictions(is(), TypeOf(item), AsBytes("AEAC"), out);
  EXPECT_TRUE(result.changed);
  EXPECT_EQ(HexOf(out), "C4 61 43");

  // A replacement longer than the text, and a single replacement of a byte to itself.
  const TextLayout layout = Lay(item, "BX");
  EXPECT_EQ(Bytes(layout.bytes), "LONGERX");
  EXPECT_TRUE(layout.keepsContent);
  EXPECT_EQ(Bytes(layout.content), "BX");

  out.Clear();
  EXPECT_FALSE(HandleCharacterRestrictions(is(), TypeOf(item), AsBytes("CD"), out).changed);
  EXPECT_EQ(Bytes(out), "CD");
}

// In little-endian UCS-2 a unit is keyed by its first byte. A sequence is matched from the unit's first byte;
// a single replacement stands only for a unit whose other byte is zero.
TEST_F(RestrictionTest, TranslationInTwoByteUnits) {
  const Item item =
      map.TextItem("Wide").In(Charset::Ucs2Le).Translating({}, {{std::string("A\0E\0", 4), "\xC4"}}, "B");
  Start();
  Buffer out = is().NewBuffer();
  const std::vector<uint8_t> text = FromHex("41 00 45 00 42 01 42 00 41 00");
  EXPECT_TRUE(HandleCharacterRestrictions(is(), TypeOf(item), ByteView(text), out).changed);
  EXPECT_EQ(HexOf(out), "C4 42 01 42 41 00");
}

// What a translating item writes reads back through the same record as valid data of the item.
TEST_F(RestrictionTest, TranslatedTextReadsBack) {
  const std::string letters = "BCDEFGHIJKLMNOPQRSTUVWXYZ";
  const auto translating = [&](Map& in) {
    return in.TextItem("Name").Translating({{"AE", "\xC4"}}, {{"\xC4", "AE"}}, "A" + letters);
  };
  const Item name = translating(map);
  Start();
  const TextLayout layout = Lay(name, "\xC4RO");
  EXPECT_EQ(Bytes(layout.bytes), "AERO");
  EXPECT_EQ(Bytes(layout.content), "\xC4RO");

  Map input;
  input.Input("Names", input.Delimited("Names", ",", {translating(input)}).Terminator("\n"));
  const test::RunResult result =
      test::RunMap(input, {Bytes(layout.bytes) + "\n"}, {.trace = NEX_TRACE_VALIDATION});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_THAT(result.trace, ::testing::HasSubstr("\n   INPUT 1 was valid.\n"));
}

TEST_F(RestrictionTest, ADamagedRecordReplacesNothing) {
  // An output list whose element claims more bytes than the record has.
  const Item item = map.TextItem("Name").Translating({}, {{"A", "b"}}, "");
  Start();
  MS& compiled = const_cast<MS&>(is().map());
  std::vector<uint8_t> record(compiled.restrictIndex[TypeOf(item).restriction].begin(),
                              compiled.restrictIndex[TypeOf(item).restriction].end());
  const size_t element = 520 + (size_t{record[4]} << 8 | record[5]);
  record[element + 1] = 0x7F;
  compiled.restrictIndex[TypeOf(item).restriction] = ByteView(record);
  Buffer out = is().NewBuffer();
  EXPECT_FALSE(HandleCharacterRestrictions(is(), TypeOf(item), AsBytes("AA"), out).changed);
  EXPECT_EQ(Bytes(out), "AA");
}

}  // namespace
}  // namespace nexapi
