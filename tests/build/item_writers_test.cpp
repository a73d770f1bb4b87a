// Items written into output cards by compiled maps. Expected bytes come from Python's codecs and struct,
// GnuCOBOL (packed decimal) and datetime, as noted at each case.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "build/read_back.h"
#include "mapbuilder/mapbuilder.h"
#include "support/run_map.h"

namespace mapbuilder {
namespace {

using nexapi::test::RunMap;
using nexapi::test::RunResult;

TEST(TextItems, ArePaddedJustifiedAndCutToTheirFields) {
  Map map;
  const Type a = map.TextItem("A");
  const Type b = map.TextItem("B");
  const Type c = map.TextItem("C");
  const Type d = map.TextItem("D");
  const Card in = map.Input("In", map.Delimited("Row", ",", {a, b, c, d}));
  const Type left = map.TextItem("Left").PadRight(6);
  const Type right = map.TextItem("Right").PadLeft(6, "*");
  const Type cut = map.TextItem("Cut").Size(0, 3);
  const Type ebcdic = map.TextItem("Ebcdic").In(Charset::Ebcdic).PadRight(5);
  map.Output("Out", map.Sequence("Rec", {left, right, cut, ebcdic}),
             {{left, in[a]}, {right, in[b]}, {cut, in[c]}, {ebcdic, in[d]}});

  const RunResult result = RunMap(map, {"ab,cd,wxyz,Hi"});
  EXPECT_EQ(result.code, NEX_OK);
  // 'Hi   '.encode('cp037')
  EXPECT_EQ(result.output(), "ab    ****cdwxy" + Hex("c8 89 40 40 40"));
}

TEST(TextItems, AreConvertedIntoTheSetOfTheirType) {
  struct Case {
    Charset set;
    std::string text;      // in UTF-8
    std::string expected;  // encoded by Python's codecs, or iconv for QEL
  };
  const Case cases[] = {
      {Charset::Latin1, "\xc3\xa9-x", Hex("e9 2d 78")},                                    // latin-1
      {Charset::Ebcdic, "\xc3\xa9-x", Hex("51 60 a7")},                                    // cp037
      {Charset::Ucs2Be, "\xc3\xa9-x", Hex("00e9 002d 0078")},                              // utf-16-be
      {Charset::IcuUtf16Le, "\xc3\xa9-x", Hex("e900 2d00 7800")},                          // utf-16-le
      {Charset::Utf8, "\xc3\xa9-x", Hex("c3a9 2d 78")},                                    // utf-8
      {Charset::Euc, "\xe6\x97\xa5\xe6\x9c\xac-x", Hex("c6fc cbdc 2d 78")},                // euc-jp
      {Charset::Sjis, "\xe6\x97\xa5\xe6\x9c\xac-x", Hex("93fa 967b 2d 78")},               // shift_jis
      {Charset::Jis, "\xe6\x97\xa5\xe6\x9c\xac-x", Hex("1b2442 467c 4b5c 1b2842 2d 78")},  // iso-2022-jp
      {Charset::Ucs2Le, "\xe6\x97\xa5\xe6\x9c\xac-x", Hex("e565 2c67 2d00 7800")},         // utf-16-le
      {Charset::Qel, "\xe6\x97\xa5\xe6\x9c\xac-x", Hex("0e 4562 4566 0f 60 a7")},          // iconv IBM939
  };
  for (const Case& test : cases) {
    Map map;
    const Type word = map.TextItem("Word").In(Charset::IcuUtf8);
    const Card in = map.Input("In", map.Sequence("In", {word}));
    const Type out = map.TextItem("Out").In(test.set);
    map.Output("Out", out, in[word]);
    const RunResult result = RunMap(map, {test.text});
    EXPECT_EQ(result.code, NEX_OK) << static_cast<int>(test.set);
    EXPECT_EQ(result.output(), test.expected) << static_cast<int>(test.set);
  }
}

// In UTF-16 with a byte-order mark, the items of a card are written without one, so no mark stands between
// them and none takes the room of a character that its field can hold.
TEST(TextItems, InMarkedUtf16CarryNoMarkOfTheirOwn) {
  Map map;
  const Type a = map.TextItem("A");
  const Type b = map.TextItem("B");
  const Card in = map.Input("In", map.Delimited("In", ",", {a, b}));
  const Type cut = map.TextItem("Cut").In(Charset::IcuUtf16).Size(0, 4);
  const Type plain = map.TextItem("Plain").In(Charset::IcuUtf16);
  map.Output("Out", map.Sequence("Out", {cut, plain}), {{cut, in[a]}, {plain, in[b]}});
  const RunResult result = RunMap(map, {"abc,d"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), Hex("0061 0062 0064"));  // 'abd'.encode('utf-16-be')
}

// A set served by ICU pads with its own blank, counted in bytes.
TEST(TextItems, ArePaddedInTheSetOfTheirType) {
  Map map;
  const Type word = map.TextItem("Word");
  const Card in = map.Input("In", map.Sequence("In", {word}));
  const Type out = map.TextItem("Out").In(Charset::IcuUtf16Be).PadLeft(8);
  map.Output("Out", out, in[word]);
  const RunResult result = RunMap(map, {"ab"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), Hex("0020 0020 0061 0062"));  // '  ab'.encode('utf-16-be')
}

// What the output holds reads back through the input side of a map as the value that was written.
TEST(TextItems, ReleaseTheDelimitersTheyHoldAndReadBack) {
  Map writer;
  const Type x = writer.TextItem("X").Size(3);
  const Type y = writer.TextItem("Y").Size(2);
  const Card in = writer.Input("In", writer.Fixed("In", {x, y}));
  const Type p = writer.TextItem("P");
  const Type q = writer.TextItem("Q");
  const Type row = writer.Delimited("Row", ",", {p, q}).Release("?");
  writer.Output("Out", row, {{p, in[x]}, {q, in[y]}});
  const RunResult written = RunMap(writer, {"a,?cd"});
  ASSERT_EQ(written.code, NEX_OK);
  EXPECT_EQ(written.output(), "a?,??,cd");

  Map reader;
  const Type p2 = reader.TextItem("P");
  const Type q2 = reader.TextItem("Q");
  const Card back = reader.Input("In", reader.Delimited("Row", ",", {p2, q2}).Release("?"));
  const Type x2 = reader.TextItem("X").Size(3);
  const Type y2 = reader.TextItem("Y").Size(2);
  reader.Output("Out", reader.Fixed("Out", {x2, y2}), {{x2, back[p2]}, {y2, back[q2]}});
  const RunResult read = RunMap(reader, {written.output()});
  EXPECT_EQ(read.code, NEX_OK);
  EXPECT_EQ(read.output(), "a,?cd");
}

// In UTF-16 with a byte-order mark the card carries no mark, so its texts are written big-endian, as a reader
// takes text without a mark; they read back as what they were written from.
TEST(TextItems, InMarkedUtf16ReadBackAsWritten) {
  const auto fields = [](Map& map) {
    return std::vector<Type>{map.TextItem("Name").In(Charset::IcuUtf16),
                             map.TextItem("City").In(Charset::IcuUtf16)};
  };
  Map writer;
  const Type name = writer.TextItem("N");
  const Type city = writer.TextItem("C").In(Charset::IcuUtf8);
  const Card in = writer.Input("In", writer.Delimited("In", ",", {name, city}));
  const std::vector<Type> out = fields(writer);
  const Type row = writer.Delimited("Row", Syntax(Utf16Be(";")).In(Charset::IcuUtf16), {out[0], out[1]});
  writer.Output("Out", row, {{out[0], in[name]}, {out[1], in[city]}});
  const RunResult written = RunMap(writer, {"ab,Z\xC3\xBCrich"});
  ASSERT_EQ(written.code, NEX_OK);
  EXPECT_EQ(written.output(), Hex("0061 0062 003B 005A 00FC 0072 0069 0063 0068"));  // .encode('utf-16-be')

  Map reader;
  const std::vector<Type> back = fields(reader);
  const Card card = reader.Input(
      "In", reader.Delimited("Row", Syntax(Utf16Be(";")).In(Charset::IcuUtf16), {back[0], back[1]}));
  const Type name2 = reader.TextItem("N");
  const Type city2 = reader.TextItem("C").In(Charset::IcuUtf8);
  reader.Output("Out", reader.Delimited("Out", ",", {name2, city2}),
                {{name2, card[back[0]]}, {city2, card[back[1]]}});
  const RunResult read = RunMap(reader, {written.output()});
  EXPECT_EQ(read.code, NEX_OK);
  EXPECT_EQ(read.output(), "ab,Z\xC3\xBCrich");
}

// A padded item of a type that an external serializer serves is written by the engine, with the release
// characters that its text needs.
TEST(TextItems, ThatArePaddedReleaseTheirDelimitersWhateverTheirDocumentType) {
  Map map;
  const Type x = map.TextItem("X");
  const Card in = map.Input("In", map.Sequence("In", {x}));
  const Type p = map.TextItem("P").External(2).PadRight(4);
  const Type q = map.TextItem("Q");
  const Type row = map.Delimited("Row", ",", {p, q}).Release("?");
  map.Output("Out", row, {{p, in[x]}, {q, Text("z")}});
  const RunResult result = RunMap(map, {"a,b"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "a?,b ,z");
}

// Two double-byte runs in a row: the shift-in that ends the first and the shift-out that begins the second
// cancel out, so that the output holds one run.
TEST(TextItems, MergeDoubleByteRunsInShiftingSets) {
  Map map;
  const Type first = map.TextItem("First").In(Charset::Qel).Size(4);
  const Type second = map.TextItem("Second").In(Charset::Qel).Size(4);
  const Card in = map.Input("In", map.Fixed("In", {first, second}));
  const Type one = map.TextItem("One").In(Charset::Qel);
  const Type two = map.TextItem("Two").In(Charset::Qel);
  map.Output("Out", map.Sequence("Out", {one, two}), {{one, in[first]}, {two, in[second]}});

  const RunResult result = RunMap(map, {Hex("0e 4541 0f  0e 4542 0f")});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), Hex("0e 4541 4542 0f"));
}

// In a record of fixed layout each field keeps its own run and its width, however the fields before it end.
TEST(TextItems, KeepTheirDoubleByteRunsApartInFixedRecords) {
  Map map;
  const Type first = map.TextItem("First").In(Charset::Qel).Size(4);
  const Type second = map.TextItem("Second").In(Charset::Qel).Size(4);
  const Card in = map.Input("In", map.Fixed("In", {first, second}));
  const Type one = map.TextItem("One").In(Charset::Qel);
  const Type two = map.TextItem("Two").In(Charset::Qel).PadRight(6, Hex("40"));
  const Type three = map.TextItem("Three").In(Charset::Qel);
  map.Output("Out", map.Fixed("Out", {one, two, three}),
             {{one, in[first]}, {two, in[second]}, {three, in[first]}});

  const RunResult result = RunMap(map, {Hex("0e 4541 0f  0e 4542 0f")});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), Hex("0e 4541 0f  0e 4542 0f 4040  0e 4541 0f"));
}

// A later rule that reads an output item sees what the item holds, not the bytes that stand for it.
TEST(TextItems, KeepTheirContentApartFromTheirBytes) {
  Map map;
  const Type x = map.TextItem("X").Size(3);
  const Card in = map.Input("In", map.Sequence("In", {x}));
  const Type p = map.TextItem("P");
  const Type row = map.Delimited("Row", ",", {p}).Release("?");
  const Card first = map.Output("First", row, {{p, in[x]}});
  const Type copy = map.TextItem("Copy");
  map.Output("Second", copy, first[p]);

  const RunResult result = RunMap(map, {"a,b"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(0), "a?,b");
  EXPECT_EQ(result.output(1), "a,b");
}

// Items that keep content on many work-file pages each find their own, with small pages turning often.
TEST(TextItems, KeepTheirContentAcrossWorkFilePages) {
  Map map;
  const Type x = map.TextItem("X").Size(3);
  const Card in = map.Input("In", map.Sequence("In", {Many(x)}));
  const Type p = map.TextItem("P");
  const Card first = map.Output("First", map.Delimited("Row", ";", {Many(p)}).Release("?"), {{p, in[x]}});
  const Type copy = map.TextItem("Copy");
  map.Output("Second", map.Delimited("Copies", ",", {Many(copy)}), {{copy, first[p]}});

  std::string data, written, copied;
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    for (const char digit : std::string("0123")) {
      const std::string value = {letter, ';', digit};
      data += value;
      written += (written.empty() ? "" : ";") + std::string{letter, '?', ';', digit};
      copied += (copied.empty() ? "" : ",") + value;
    }
  }
  const RunResult result = RunMap(map, {data}, {.pageSize = 512});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(0), written);
  EXPECT_EQ(result.output(1), copied);
}

// A syntax item that is written becomes the delimiter that the rest of the output is written with, however
// long: a value of more than 255 bytes is kept in several runs, and one of more than 1000 bytes whole.
TEST(TextItems, GiveSyntaxItemsTheValueTheyWereWrittenWith) {
  const std::string longest(300, '|');
  const std::string tooLong(1001, '|');
  const struct {
    std::string separator;
    std::string expected;
  } cases[] = {
      {"|", "|x|y"},
      {longest, longest + "x" + longest + "y"},
      {tooLong, tooLong + "x" + tooLong + "y"},
  };
  for (const auto& test : cases) {
    Map map;
    const Type a = map.TextItem("A");
    const Type b = map.TextItem("B");
    const Card in = map.Input("In", map.Delimited("In", ",", {a, b}));
    const Type separator = map.SyntaxItem("Separator");
    const Type p = map.TextItem("P");
    const Type q = map.TextItem("Q");
    const Type row = map.Delimited("Row", LastValueOf(separator, ";"), {p, q});
    map.Output("Out", map.Sequence("Out", {separator, row}),
               {{separator, Text(test.separator)}, {row, {{p, in[a]}, {q, in[b]}}}});

    const RunResult result = RunMap(map, {"x,y"});
    EXPECT_EQ(result.code, NEX_OK) << test.separator.size();
    EXPECT_EQ(result.output(), test.expected) << test.separator.size();
  }
}

TEST(TextItems, WithTheMappingTraceShowWhatWasBuilt) {
  Map map;
  const Type word = map.TextItem("Word");
  const Card in = map.Input("In", map.Sequence("In", {word}));
  const Type out = map.TextItem("Padded").PadRight(4);
  map.Output("Out", out, in[word]);
  const RunResult result = RunMap(map, {"ab"}, {.trace = NEX_TRACE_MAPPING});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_NE(result.trace.find("(Padded) has been built. ('ab  ')"), std::string::npos) << result.trace;
}

// Packed and zoned bytes as GnuCOBOL writes PIC S9(5)V99 COMP-3 and PIC S9(5)V99 (-fsign=EBCDIC); binary
// ones as Python's struct.pack('>h'), ('<i') and ('<d') of the value, rounded half away from zero for the
// integers.
TEST(NumberItems, WriteTheBytesOfTheirPresentation) {
  const struct {
    std::string value;
    std::string expected;
  } cases[] = {
      {"123.45", Hex("0012345c") + "001234E" + Hex("007b 7b000000 cdccccccccdc5e40")},
      {"-1234.5", Hex("0123450d") + "012345}" + Hex("fb2d 2dfbffff 00000000004a93c0")},
  };
  for (const auto& test : cases) {
    Map map;
    const Type value = map.NumberItem("Value");
    const Card in = map.Input("In", map.Sequence("In", {value}));
    const Type packed = map.PackedItem("Packed", 4, 2);
    const Type zoned = map.ZonedItem("Zoned", 7, 2);
    const Type big = map.IntegerItem("Big", 2, ByteOrder::Big);
    const Type little = map.IntegerItem("Little", 4, ByteOrder::Little);
    const Type real = map.FloatItem("Real", 8);
    map.Output(
        "Out", map.Sequence("Rec", {packed, zoned, big, little, real}),
        {{packed, in[value]}, {zoned, in[value]}, {big, in[value]}, {little, in[value]}, {real, in[value]}});

    const RunResult result = RunMap(map, {test.value});
    EXPECT_EQ(result.code, NEX_OK) << test.value;
    EXPECT_EQ(result.output(), test.expected) << test.value;
  }
}

// A value that implied places round to zero is written as zero, without the sign of the value it was; a
// zoned zero that input read with the item's places is written as zero again.
TEST(NumberItems, ThatRoundToZeroAreZeros) {
  Map map;
  const Type value = map.NumberItem("Value");
  const Type zoned = map.ZonedItem("Zoned", 5, 2);
  const Card in = map.Input("In", map.Delimited("In", ",", {value, zoned}));
  const Type cents = map.NumberItem("Cents").Format({number::Minus(), number::ImpliedPlaces(2)});
  const Type small = map.ZonedItem("Small", 5, 2).IntegerDigits(0, 3);
  map.Output("Out", map.Sequence("Rec", {cents, small}), {{cents, in[value]}, {small, in[zoned]}});
  const RunResult result = RunMap(map, {"-0.004,0000{"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "000000{");
}

// A number that loses places to fit its item keeps the integer digits that its type asks for, and so
// reads back as valid.
TEST(NumberItems, ThatLosePlacesToFitReadBack) {
  const auto item = [](Map& map) {
    return map.NumberItem("Amount")
        .Format({number::Point(".", number::Need::Required)})
        .IntegerDigits(3, 0)
        .Size(0, 5)
        .PadLeft(5);
  };
  Map writer;
  const Type value = writer.NumberItem("Value");
  const Card in = writer.Input("In", value);
  writer.Output("Out", item(writer), in);
  const RunResult written = RunMap(writer, {"5.678"});
  EXPECT_EQ(written.code, NEX_OK);
  EXPECT_EQ(written.output(), "005.7");

  Map reader;
  const Card back = reader.Input("In", item(reader));
  reader.Output("Out", reader.NumberItem("Value"), back);
  const RunResult read = RunMap(reader, {written.output()});
  EXPECT_EQ(read.code, NEX_OK);
  EXPECT_EQ(read.output(), "5.7");
}

TEST(DateItems, AreWrittenByTheirFormatAndPacked) {
  Map map;
  const Type day = map.DateItem("Day", {date::CCYY, date::MM, date::DD});
  const Card in = map.Input("In", map.Sequence("In", {day}));
  const Type named = map.DateItem("Named", {date::MONTH, " ", date::DD, ", ", date::CCYY});
  const Type packed = map.PackedDateItem("Packed", 8, {date::CCYY, date::MM, date::DD});
  const Type padded = map.DateItem("Padded", {date::MM, "/", date::DD}).PadRight(7, "-");
  map.Output("Out", map.Sequence("Rec", {named, packed, padded}),
             {{named, in[day]}, {packed, in[day]}, {padded, in[day]}});

  const RunResult result = RunMap(map, {"20240131"});
  EXPECT_EQ(result.code, NEX_OK);
  // date(2024, 1, 31).strftime('%B %d, %Y'); GnuCOBOL: PIC 9(8) COMP-3 of 20240131
  EXPECT_EQ(result.output(), "January 31, 2024" + Hex("02 02 40 13 1f") + "01/31--");
}

// Dates read back from what was written for them as the date they were written from.
TEST(DateItems, ReadBackAsTheDateTheyWereWrittenFrom) {
  const auto fields = [](Map& map) {
    return std::vector<Type>{
        map.PackedDateItem("Packed", 8, {date::CCYY, date::MM, date::DD}),
        map.BcdDateItem("Bcd", 8, {date::CCYY, date::MM, date::DD}),
        map.DateItem("Named", {date::DAY, " ", date::MON, " ", date::D, ", ", date::CCYY}),
        map.DateItem("Stamp", {date::YY, date::DDD, date::HH12, date::MI, date::AMPM}),
    };
  };
  Map writer;
  const Type stamp = writer.DateItem("Value", {date::CCYY, date::MM, date::DD, date::HH24, date::MI});
  const Card in = writer.Input("In", writer.Sequence("In", {stamp}));
  const std::vector<Type> written = fields(writer);
  std::vector<Rule> rules;
  for (const Type field : written) rules.push_back({field, in[stamp]});
  writer.Output("Out", writer.Delimited("Rec", "|", {written.begin(), written.end()}), Content(rules));
  const RunResult bytes = RunMap(writer, {"202402291705"});
  ASSERT_EQ(bytes.code, NEX_OK);
  // date(2024, 2, 29).strftime('%A %b'), and its day of the year, 060
  EXPECT_EQ(bytes.output(),
            Hex("02 02 40 22 9f") + "|" + Hex("20 24 02 29") + "|Thursday Feb 29, 2024|24060" + "0505PM");

  Map reader;
  const std::vector<Type> read = fields(reader);
  const Card back = reader.Input("In", reader.Delimited("Rec", "|", {read.begin(), read.end()}));
  std::vector<Component> texts;
  std::vector<Rule> copies;
  for (size_t i = 0; i < read.size(); ++i) {
    const Type text = reader.DateItem("AsText" + std::to_string(i), {date::CCYY, date::MM, date::DD});
    texts.push_back(text);
    copies.push_back({text, back[read[i]]});
  }
  reader.Output("Out", reader.Delimited("Row", ",", texts), Content(copies));
  const RunResult values = RunMap(reader, {bytes.output()});
  EXPECT_EQ(values.code, NEX_OK);
  EXPECT_EQ(values.output(), "20240229,20240229,20240229,20240229");
}

// Heisei began on 8 January 1989, its first year: 15 March 1995 falls in its seventh.
TEST(DateItems, WriteTheirEra) {
  Map map;
  const Type day = map.DateItem("Day", {date::CCYY, date::MM, date::DD});
  const Card in = map.Input("In", map.Sequence("In", {day}));
  const Type era = map.DateItem("Era", {date::EY, "/", date::MM});
  map.Output("Out", era, in[day]);
  const RunResult result = RunMap(map, {"19950315"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "H07/03");
}

TEST(DateItems, WriteTheirZone) {
  Map map;
  const Type stamp =
      map.DateItem("Stamp", {date::CCYY, date::MM, date::DD, date::HH24, date::MI, date::ZoneHHMM});
  const Card in = map.Input("In", map.Sequence("In", {stamp}));
  const Type time = map.DateItem("Time", {date::HH24, ":", date::MI, " ", date::ZoneHHColonMM});
  map.Output("Out", time, in[stamp]);

  const RunResult result = RunMap(map, {"202401311345-0530"});
  EXPECT_EQ(result.code, NEX_OK);
  // d = datetime.strptime('202401311345-0530', '%Y%m%d%H%M%z'): d.strftime('%H:%M'), d.isoformat()[-6:]
  EXPECT_EQ(result.output(), "13:45 -05:30");
}

// A zone a day or more away, which the reader lets pass, has no name: the item is written with marks, and the
// run says that the output holds an invalid object.
TEST(DateItems, NameTheirZoneOnlyWithinADay) {
  Map map;
  const Type stamp = map.DateItem("Stamp", {date::HH24, date::MI, date::ZoneHHMM});
  const Card in = map.Input("In", map.Sequence("In", {stamp}));
  const Type named = map.DateItem("Named", {date::HH24, ":", date::MI, " ", date::ZoneName});
  map.Output("Out", named, in[stamp]);
  const struct {
    const char* input;
    const char* output;
    int code;
  } cases[] = {
      {"1345-0500", "13:45 EST", NEX_OK},
      {"1345+0100", "13:45 CET", NEX_OK},
      {"1345-2500", "13:45 ###", NEX_OUTPUT_INVALID},
      {"1345+2500", "13:45 ###", NEX_OUTPUT_INVALID},
  };
  for (const auto& test : cases) {
    const RunResult result = RunMap(map, {test.input});
    EXPECT_EQ(result.code, test.code) << test.input;
    EXPECT_EQ(result.output(), test.output) << test.input;
  }
}

// Whatever does not fit its item, or breaks its restriction, is still written, and the run says that an
// output holds invalid objects.
TEST(Items, ThatAreInvalidAreWrittenAndLeaveTheRunInvalid) {
  struct Case {
    const char* name;
    std::function<Type(Map&)> item;
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"a character outside the restriction",
       [](Map& map) { return map.TextItem("Out").AllowedCharacters("ab", "ab"); }, "abc", "abc"},
      {"an integer too large for its byte", [](Map& map) { return map.IntegerItem("Out", 1); }, "300",
       Hex("2c")},  // 300 & 0xFF
      {"a packed number too large for its bytes", [](Map& map) { return map.PackedItem("Out", 2); }, "12345",
       Hex("23 23")},
      {"a date without the day its format asks for",
       [](Map& map) {
         return map.DateItem("Out", {date::CCYY, date::MM, date::DD});
       },
       "202401", "202401##"},
  };
  for (const Case& test : cases) {
    Map map;
    const Type out = test.item(map);
    Type value;
    if (std::string(test.name).starts_with("a date"))
      value = map.DateItem("Value", {date::CCYY, date::MM, date::Maybe(date::DD)});
    else if (std::string(test.name).starts_with("a character"))
      value = map.TextItem("Value");
    else
      value = map.NumberItem("Value");
    const Card in = map.Input("In", map.Sequence("In", {value}));
    map.Output("Out", out, in[value]);
    const RunResult result = RunMap(map, {test.input});
    EXPECT_EQ(result.code, NEX_OUTPUT_INVALID) << test.name;
    EXPECT_EQ(result.output(), test.expected) << test.name;
  }
}

// A map that forbids NUL characters in texts writes one all the same, and the output is invalid.
TEST(TextItems, WithANulInAMapThatForbidsThemAreInvalid) {
  Map map;
  map.Flag(MapFlag::Restricted);
  const Type out = map.TextItem("Out");
  map.Output("Out", out, Text(std::string("a\0b", 3)));
  const RunResult result = RunMap(map, {}, {.trace = NEX_TRACE_MAPPING});
  EXPECT_EQ(result.code, NEX_OUTPUT_INVALID);
  EXPECT_EQ(result.output(), std::string("a\0b", 3));
  EXPECT_NE(result.trace.find("(Out) data contains <NULL>, which is invalid."), std::string::npos)
      << result.trace;
}

// Numbers read back from the bytes written for them as the value they were written from.
TEST(NumberItems, ReadBackAsTheValueTheyWereWrittenFrom) {
  Map writer;
  const Type value = writer.NumberItem("Value");
  const Card in = writer.Input("In", writer.Sequence("In", {value}));
  const auto fields = [](Map& map) {
    return std::vector<Type>{map.PackedItem("Packed", 4, 2), map.BcdItem("Bcd", 4, 2),
                             map.ZonedItem("Zoned", 7, 2),   map.IntegerItem("Integer", 4, ByteOrder::Little),
                             map.FloatItem("Float", 8),      map.NumberItem("Text").PadLeft(9).Places(2)};
  };
  const std::vector<Type> written = fields(writer);
  std::vector<Rule> rules;
  for (const Type field : written) rules.push_back({field, in[value]});
  writer.Output("Out", writer.Fixed("Rec", {written.begin(), written.end()}), Content(rules));
  const RunResult bytes = RunMap(writer, {"-1234.5"});
  ASSERT_EQ(bytes.code, NEX_OK);

  const RunResult values = ReadBackAsNumberTexts(fields, bytes.output());
  EXPECT_EQ(values.code, NEX_OK);
  // BCD holds the magnitude; the integer is Decimal('-1234.5').quantize(Decimal(1), ROUND_HALF_UP)
  EXPECT_EQ(values.output(), "-1234.5,1234.5,-1234.5,-1235,-1234.5,-1234.5");
}

}  // namespace
}  // namespace mapbuilder
