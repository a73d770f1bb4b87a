#include "validate/item_tests.h"

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapbuilder/edit_string.h"
#include "mapbuilder/text.h"
#include "validate_rig.h"

namespace nexapi {
namespace {

using mapbuilder::Charset;
using mapbuilder::Encoded;
namespace date = mapbuilder::date;
namespace number = mapbuilder::number;

struct Decimal {
  std::string hex;
  std::optional<uint32_t> digits;
};

TEST(DecimalData, Packed) {
  const std::vector<Decimal> cases = {
      {"00 00 1C", 1},
      {"00 00 0C", 0},
      {"12 34 5D", 5},
      {"01 2F", 2},
      {"00 1A", std::nullopt},
      {"1C 00 0C", std::nullopt},
      {"0A 1C", std::nullopt},
      {"", std::nullopt},
      {"5C", 1},
  };
  for (const Decimal& c : cases) EXPECT_EQ(ValidatePacked(AsBytes(Hex(c.hex))), c.digits) << c.hex;
}

TEST(DecimalData, Bcd) {
  const std::vector<Decimal> cases = {
      {"12 3F", 4}, {"D1 2F", 4}, {"", 0}, {"1A", std::nullopt}, {"C0", std::nullopt}, {"99 99 99", 6},
  };
  for (const Decimal& c : cases) EXPECT_EQ(ValidateBCD(AsBytes(Hex(c.hex))), c.digits) << c.hex;
}

TEST(DecimalData, ZonedInEverySet) {
  struct Zoned {
    std::string text;
    std::optional<uint32_t> digits;
  };
  const std::vector<Zoned> cases = {
      {"12C", 3},
      {"12L", 3},
      {"12S", std::nullopt},
      {"1{", 2},
      {"1}", 2},
      {"1A2", std::nullopt},
      {"123", 3},
      {"R", 1},
      {"", std::nullopt},
      {"1 2", std::nullopt},
  };
  ICUCACHE cache;
  struct InSet {
    CharSet set;
    Charset encoding;
  };
  for (const InSet in : {InSet{CharSet::ASCII, Charset::Ascii}, InSet{CharSet::EBCDIC, Charset::Ebcdic},
                         InSet{CharSet::UNICODE, Charset::Ucs2Be}, InSet{CharSet::UNICODEL, Charset::Ucs2Le},
                         InSet{CharSet::IcuUtf16LE, Charset::IcuUtf16Le}}) {
    for (const Zoned& c : cases) {
      const std::string data = Encoded(c.text, in.encoding);
      EXPECT_EQ(ValidateZoned(AsBytes(data), in.set, cache), c.digits) << c.text << " in " << int(in.set);
    }
  }
  // A character of UCS-2 whose other byte is not zero is no digit.
  EXPECT_EQ(ValidateZoned(AsBytes(Hex("0031 0132")), CharSet::UNICODE, cache), std::nullopt);
  // CII digits are full-width.
  EXPECT_EQ(ValidateZoned(AsBytes(Hex("2331 2332 2343")), CharSet::CII, cache), 3u);
  EXPECT_EQ(ValidateZoned(AsBytes(Hex("3131")), CharSet::CII, cache), std::nullopt);
}

class PresentationRig : public ValidateRig {
 protected:
  PresentationRig() {
    places = map.NumberItem("Places").Places(0, 1).Digits(0, 10);
    shortest = map.NumberItem("Shortest").Digits(3, 0);
    longest = map.NumberItem("Longest").Digits(0, 4);
    priced = map.NumberItem("Priced").Format({number::DefaultText("NONE"), number::Point(".")}).Digits(3, 0);
    zoned = map.ZonedItem("Zoned", 4, 2).IntegerDigits(2, 0);
    packed = map.PackedItem("Packed", 3).IntegerDigits(0, 3);
    integer = map.IntegerItem("Integer", 4);
    zeros = map.NumberItem("Zeros").PadLeft(6, "0").IntegerDigits(0, 2);
    when = map.DateItem("When", {date::CCYY, date::MM, date::DD}).PadRight(8);
    clock = map.DateItem("Clock", {date::HH24, date::Maybe(":"), date::MI});
    packedDate = map.PackedDateItem("PackedDate", 8, {date::CCYY, date::MM, date::DD});
    bcdDate = map.BcdDateItem("BcdDate", 8, {date::CCYY, date::MM, date::DD});
    filled = map.NumberItem("Filled").Size(5, 8).PadLeft(8).PadToMinimum().Digits(5, 0);
    filledInFixed = map.NumberItem("FilledInFixed")
                        .Size(5, 8)
                        .PadLeft(8)
                        .PadToMinimum()
                        .PadOnlyInFixedGroups()
                        .Digits(5, 0);
    holder = map.Sequence(
        "Holder", {Optional(places), Optional(shortest), Optional(longest), Optional(priced), Optional(zoned),
                   Optional(packed), Optional(integer), Optional(zeros), Optional(when), Optional(clock),
                   Optional(packedDate), Optional(bcdDate), Optional(filled), Optional(filledInFixed)});
    map.Input("Holder", holder);
  }
  void SetUp() override { Start(); }

  // Tests the value as the whole of an item, and returns the verdict with the level's status.
  std::pair<bool, uint8_t> Check(Type type, const std::string& value) {
    LS& top = Describe(0, static_cast<uint32_t>(value.size()));
    const bool valid = CheckItemRepresentation(is(), is().type(type.number()), AsBytes(value));
    return {valid, top.byStatus.bits()};
  }

  Type places, shortest, longest, priced, zoned, packed, integer, zeros, when, clock, packedDate, bcdDate,
      filled, filledInFixed, holder;
};

TEST_F(PresentationRig, DigitLimitsGiveAStatusAndPass) {
  using Result = std::pair<bool, uint8_t>;
  EXPECT_EQ(Check(places, "1.5"), Result(true, 0));
  EXPECT_EQ(Check(places, "1.234"), Result(true, 3));
  EXPECT_EQ(Check(shortest, "12"), Result(true, 13));
  EXPECT_EQ(Check(longest, "12345"), Result(true, 14));
  EXPECT_EQ(Check(longest, "12-5"), Result(false, 0));
  // The default text passes whatever the limits say.
  EXPECT_EQ(Check(priced, "NONE"), Result(true, 0));
  EXPECT_EQ(Check(priced, "12"), Result(true, 13));
  // Two implied places: 123C has one integer digit, 1234 two.
  EXPECT_EQ(Check(zoned, "123C"), Result(true, 0));
  EXPECT_EQ(Check(zoned, "12C"), Result(true, 3));
  EXPECT_EQ(Check(zoned, "12S"), Result(false, 0));
  EXPECT_EQ(Check(packed, Hex("00 12 3C")), Result(true, 0));
  EXPECT_EQ(Check(packed, Hex("01 23 4C")), Result(true, 3));
  EXPECT_EQ(Check(packed, Hex("01 23 4A")), Result(false, 0));
  EXPECT_EQ(Check(integer, Hex("FF FF FF FF")), Result(true, 0));

  // Zeros that pad a right-justified number are not its digits; blanks may stand behind its sign.
  EXPECT_EQ(Check(zeros, "000012"), Result(true, 0));
  EXPECT_EQ(Check(zeros, "000123"), Result(true, 3));
  EXPECT_EQ(Check(amount, "-  12"), Result(true, 0));
  EXPECT_EQ(Check(amount, "- 1 2"), Result(false, 0));

  // Pads that bring a short number up to its minimum size excuse its missing digits, in a fixed group
  // only when the type says so.
  const auto checkPadded = [&](Type type, const std::string& digits, uint32_t length, bool fixedGroup) {
    LS& top = Describe(0, length);
    top.dwItemSize = static_cast<uint32_t>(digits.size());
    if (fixedGroup) top.byFlags.Set(LevelFlag::FixedGroup);
    const bool valid = CheckItemRepresentation(is(), is().type(type.number()), AsBytes(digits));
    top.byFlags.Clear(LevelFlag::FixedGroup);
    return Result(valid, top.byStatus.bits());
  };
  EXPECT_EQ(checkPadded(filled, "12", 5, false), Result(true, 0));
  EXPECT_EQ(checkPadded(filled, "12", 4, false), Result(true, 13));
  EXPECT_EQ(checkPadded(filledInFixed, "12", 5, true), Result(true, 0));
  EXPECT_EQ(checkPadded(filledInFixed, "12", 5, false), Result(true, 13));

  is().options.byIgnore.Set(Ignore::SizeFaults);
  EXPECT_EQ(Check(shortest, "12"), Result(true, 29));
  EXPECT_EQ(Check(longest, "12345"), Result(true, 30));
  EXPECT_EQ(Check(places, "1.234"), Result(true, 19));
}

TEST_F(PresentationRig, Dates) {
  EXPECT_TRUE(Check(when, "20240229").first);
  EXPECT_FALSE(Check(when, "20230229").first);
  EXPECT_TRUE(Check(when, "        ").first);
  EXPECT_EQ(is().parser.levels.top().dwItemSize, 0u);

  // The format may take more than the item's size, up to its content's length.
  LS& top = Describe(0, 5);
  top.dwItemSize = 2;
  EXPECT_TRUE(CheckItemRepresentation(is(), is().type(clock.number()), AsBytes(std::string("12:30"))));
  EXPECT_EQ(top.dwItemSize, 5u);
  top = Describe(0, 2);
  EXPECT_FALSE(CheckItemRepresentation(is(), is().type(clock.number()), AsBytes(std::string("1"))));

  // Binary dates keep their last eight digits; a sign may end packed ones.
  EXPECT_TRUE(Check(packedDate, Hex("02 02 40 22 9C")).first);
  EXPECT_TRUE(Check(packedDate, Hex("02 02 40 22 9F")).first);
  EXPECT_FALSE(Check(packedDate, Hex("02 02 30 22 9C")).first);
  EXPECT_FALSE(Check(packedDate, Hex("02 02 40 22 9D")).first);
  EXPECT_FALSE(Check(packedDate, Hex("02 02 4A 22 9C")).first);
  EXPECT_TRUE(Check(bcdDate, Hex("20 24 02 29")).first);
  // Packed digits that fill the kept count exactly, without a sign nibble, are the date.
  EXPECT_TRUE(Check(packedDate, Hex("20 24 02 29")).first);
  EXPECT_FALSE(Check(packedDate, Hex("02 40 22 9C")).first);
  EXPECT_FALSE(Check(bcdDate, Hex("20 24 02 30")).first);
}

class RestrictedMapRig : public PresentationRig {
 protected:
  RestrictedMapRig() {
    map.Flag(mapbuilder::MapFlag::Restricted).Flag(mapbuilder::MapFlag::LongDefaultTexts);
  }
};

TEST_F(RestrictedMapRig, RefusesTheYearZeroAndReadsLongDefaultLengths) {
  EXPECT_FALSE(Check(when, "00000101").first);
  EXPECT_TRUE(Check(when, "00010101").first);
  EXPECT_EQ(Check(priced, "NONE"), std::pair(true, uint8_t{0}));
  EXPECT_EQ(Check(priced, "NONE1"), std::pair(false, uint8_t{0}));
}

class SeparatorRig : public ValidateRig {
 protected:
  SeparatorRig() {
    separator = map.TextItem("Separator");
    euro = map.NumberItem("Euro").Format({number::Point(number::From::LastValue, separator, ".")});
    points = map.TextItem("Points").OneOf({",", "."});
    anyPoint =
        map.NumberItem("AnyPoint")
            .Format({number::Thousands(","), number::Point(number::From::RestrictionList, points, ".")})
            .Places(0, 1);
    map.Input("Prices", map.Sequence("Prices", {Optional(separator), Optional(euro), Optional(points),
                                                Optional(anyPoint)}));
  }
  bool CheckEuro(uint32_t offset, uint32_t size) { return CheckAt(euro, offset, size); }
  bool CheckAt(Type type, uint32_t offset, uint32_t size) {
    Describe(offset, size);
    const CardBytes bytes = is().storage.GetData(*is().lpCurDS, offset, size);
    return CheckItemRepresentation(is(), is().type(type.number()), bytes.bytes);
  }
  Type separator, euro, points, anyPoint;
};

TEST_F(SeparatorRig, ADecimalSeparatorMayComeFromTheDataOfAnotherType) {
  Start(",12,5 12.5");
  EXPECT_FALSE(CheckEuro(1, 4));
  EXPECT_TRUE(CheckEuro(6, 4));
  Describe(0, 1);
  Found(separator);
  EXPECT_TRUE(CheckEuro(1, 4));
  EXPECT_FALSE(CheckEuro(6, 4));
}

TEST_F(SeparatorRig, ADecimalSeparatorMayBeAnyMemberOfAList) {
  // A lone comma where no group separator belongs is the decimal separator, when the list has it.
  Start("12.34|12,34|1,234|1,234.5|1.234,5");
  struct Case {
    uint32_t offset, size;
    bool valid;
    uint8_t status;
  };
  // Two places are one too many: the status tells where the places were counted.
  for (const Case c : {Case{0, 5, true, 3}, Case{6, 5, true, 3}, Case{12, 5, true, 0}, Case{18, 7, true, 0},
                       Case{26, 7, false, 0}}) {
    EXPECT_EQ(CheckAt(anyPoint, c.offset, c.size), c.valid) << c.offset;
    EXPECT_EQ(is().parser.levels.top().byStatus.bits(), c.status) << c.offset;
  }
}

class TextScanRig : public ValidateRig {
 protected:
  TextScanRig() {
    note = map.TextItem("Note");
    fixedNote = map.TextItem("FixedNote").Size(5);
    wideNote = map.TextItem("WideNote").In(Charset::Ucs2Be);
    ended = map.TextItem("Ended").Terminator(";");
    map.Input("Notes", map.Sequence("Notes", {Optional(note), Optional(fixedNote), Optional(wideNote),
                                              Optional(ended)}));
  }

  // Makes a syntax object of the value active, suspended by the release character if one is given.
  void Activate(const std::string& value, const std::string& release = {}) {
    DelimiterTable& table = is().delims;
    const DelimId id = table.GetDelimiter();
    ASSERT_TRUE(table[id].SetRun(AsBytes(value)));
    if (!release.empty()) {
      ASSERT_TRUE(table[id].release.Assign(AsBytes(release)));
    }
    ASSERT_TRUE(table.MakeDelimActive(id));
  }
  // Tests the first bytes of the card as the whole of an item.
  bool Check(Type type, uint32_t size) {
    Describe(0, size);
    const CardBytes bytes = is().storage.GetData(*is().lpCurDS, 0, size);
    return CheckItemRepresentation(is(), is().type(type.number()), bytes.bytes);
  }
  std::string Content() { return std::string(AsText(is().lpCurDS->actualContent.pending())); }
  bool ContentWaits() { return is().parser.levels.top().byState.Has(LevelState::ContentWaiting); }

  Type note, fixedNote, wideNote, ended;
};

TEST_F(TextScanRig, AnActiveDelimiterInTheTextFailsIt) {
  Start("ab,c");
  Activate(",", "?");
  EXPECT_FALSE(Check(note, 4));
  EXPECT_TRUE(Check(note, 2));
  // An item with a terminator is not scanned.
  EXPECT_TRUE(Check(ended, 4));
  EXPECT_FALSE(ContentWaits());
}

TEST_F(TextScanRig, ReleasedSyntaxBecomesActualContent) {
  struct Case {
    std::string data;
    std::string content;
  };
  for (const Case& c :
       std::vector<Case>{{"ab?,c", "ab,c"}, {"a??b", "a?b"}, {"a?bc", "abc"}, {"ab?", "ab"}}) {
    Start(c.data);
    Activate(",", "?");
    ASSERT_TRUE(Check(note, static_cast<uint32_t>(c.data.size()))) << c.data;
    EXPECT_TRUE(ContentWaits());
    EXPECT_EQ(Content(), c.content) << c.data;
  }
}

TEST_F(TextScanRig, ReleaseCharactersOfAFixedSizeTakeMoreOfTheCard) {
  Start("A?,BCD;");
  Activate(",", "?");
  ASSERT_TRUE(Check(fixedNote, 5));
  EXPECT_EQ(is().parser.levels.top().dwLength, 6u);
  EXPECT_EQ(Content(), "A,BCD");
  // Where the card ends inside the item, the item is not there.
  Start("A?,BC");
  Activate(",", "?");
  EXPECT_FALSE(Check(fixedNote, 5));
}

TEST_F(TextScanRig, WhiteSpaceThatBeginsAnActiveValueFailsTheText) {
  const struct {
    std::string data;
    bool passes;
  } cases[] = {{"ab ;c", false}, {"ab\t;", false}, {"ab c;", true}, {"ab;c", true}, {"abc  ", true}};
  for (const auto& c : cases) {
    Start(c.data);
    // White space, then a semicolon.
    const std::string value =
        std::string{static_cast<char>(LiteralCode::Space), static_cast<char>(LiteralCode::Run), 1} + ";";
    DelimiterTable& table = is().delims;
    const DelimId id = table.GetDelimiter();
    ASSERT_TRUE(table[id].SetLiteral(BStr(AsBytes(value))));
    ASSERT_TRUE(table.MakeDelimActive(id));
    EXPECT_EQ(Check(note, static_cast<uint32_t>(c.data.size())), c.passes) << c.data;
  }
}

TEST_F(TextScanRig, DelimitersOfTwoByteSetsAreFoundFromTheirZeroByte) {
  const std::string data = Utf16Be("ab,c");
  Start(data);
  Activate(Utf16Be(","));
  EXPECT_FALSE(Check(wideNote, static_cast<uint32_t>(data.size())));
  EXPECT_TRUE(Check(wideNote, 4));
}

class RestrictedTextRig : public TextScanRig {
 protected:
  RestrictedTextRig() { map.Flag(mapbuilder::MapFlag::Restricted); }
};

TEST_F(RestrictedTextRig, NulCharactersFailUnlessSyntaxBeginsWithThem) {
  Start(std::string("a\0b;", 4));
  EXPECT_FALSE(Check(ended, 3));
  EXPECT_TRUE(Check(ended, 1));
  Activate(std::string("\0", 1));
  EXPECT_TRUE(Check(ended, 3));
}

// Zoned numbers with two implied places, written by one map and read by another. The bytes are GnuCOBOL
// 3.1's for S9(5)V99 DISPLAY (cobc -fsign=EBCDIC, COMPUTE ... ROUNDED); the digit counts are those of
// Python's Decimal(value).quantize(Decimal("0.01")), less the leading zeros that pad the item. The places are
// digits of the number, so three integer digits and five in all allow 123.45 but not 1234.50; a count that
// took every digit for an integer digit would refuse 123.45 and find no places where two are required.
TEST(ZonedDigitLimits, CountTheImpliedPlacesApartFromTheIntegerDigits) {
  using namespace mapbuilder;
  using test::RunMap;
  using test::RunResult;
  using test::ValidateCard;
  const struct {
    const char* value;
    const char* cobol;
    bool withinLimits;
  } rows[] = {
      {"123.45", "001234E", true},  {"-0.05", "000000N", true},     {"-99.9", "000999}", true},
      {"1234.5", "012345{", false}, {"12345.67", "123456G", false},
  };
  // The writer's items have no digit limits, so that it writes every value; the reader's have them.
  const auto fields = [](Map& map, bool limited) {
    const uint8_t integers = limited ? 3 : 0, total = limited ? 5 : 0;
    return std::vector<Type>{
        map.ZonedItem("Integers", 7, 2).IntegerDigits(0, integers),
        map.ZonedItem("Total", 7, 2).Digits(0, total),
        map.ZonedItem("Wide", 7, 2).In(Charset::Ucs2Be).PadCountsCharacters().IntegerDigits(0, integers),
    };
  };
  const auto says = [](const std::string& trace, int offset, const std::string& what, const char* name) {
    return std::regex_search(
        trace, std::regex("\nData at offset " + std::to_string(offset) + " \\('[^\n]*'\\) " + what +
                          "[^X]*X'[0-9A-F]{4}' \\(" + name + "\\)"));
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    Map writer;
    const mapbuilder::Card in = writer.Input("In", writer.NumberItem("Value"));
    const std::vector<Type> written = fields(writer, false);
    writer.Output("Out", writer.Fixed("Rec", {written.begin(), written.end()}),
                  {{written[0], in}, {written[1], in}, {written[2], in}});
    const RunResult bytes = RunMap(writer, {row.value});
    ASSERT_EQ(bytes.code, NEX_OK);
    const std::string cobol = row.cobol;
    ASSERT_EQ(bytes.output(), cobol + cobol + Encoded(cobol, Charset::Ucs2Be));

    Map reader;
    const std::vector<Type> read = fields(reader, true);
    reader.Input("In", reader.Fixed("Rec", {read.begin(), read.end()}));
    const RunResult result = ValidateCard(reader, bytes.output());
    EXPECT_EQ(result.code, row.withinLimits ? NEX_OK : NEX_INPUT_TYPE_IN_ERROR) << result.trace;
    EXPECT_EQ(says(result.trace, 0, "is the wrong size for", "Integers"), !row.withinLimits) << result.trace;
    EXPECT_EQ(says(result.trace, 7, "fails maximum size requirements", "Total"), !row.withinLimits)
        << result.trace;
    EXPECT_EQ(says(result.trace, 14, "is the wrong size for", "Wide"), !row.withinLimits) << result.trace;
  }
}

// Pads that bring a zoned number up to its minimum size excuse its missing digits in every set: the digits
// and pads of "00012" fill the five characters that the item needs, in one byte or in two each.
TEST(ZonedDigitLimits, PadsUpToTheMinimumSizeCountInEverySet) {
  using namespace mapbuilder;
  for (const Charset set : {Charset::Ascii, Charset::Ebcdic, Charset::Ucs2Be, Charset::Ucs2Le}) {
    SCOPED_TRACE(static_cast<int>(set));
    const uint16_t width = Encoded("0", set).size();
    Map map;
    const Type amount =
        map.ZonedItem("Amount", 8 * width).In(set).Size(5 * width, 8 * width).PadToMinimum().Digits(5, 0);
    const Type tail = map.TextItem("Tail").In(set);
    map.Input("In", map.Delimited("Rec", Encoded(",", set), {amount, tail}));
    const test::RunResult enough = test::ValidateCard(map, Encoded("00012,x", set));
    EXPECT_EQ(enough.code, NEX_OK) << enough.trace;
    EXPECT_EQ(enough.trace.find("minimum size"), std::string::npos) << enough.trace;
  }
}

}  // namespace
}  // namespace nexapi
