// Numbers written through compiled maps: their bytes against those of other programs, the value they read
// back as, and what happens to one that does not fit.
//
// Packed and zoned bytes are GnuCOBOL 3.1's (cobc -fsign=EBCDIC, COMPUTE ... ROUNDED of the value into
// S9(5)V99 COMP-3, 9(5) COMP-3, S9(6) COMP-3, S9(5)V99 DISPLAY and 9(5) DISPLAY, the record then DISPLAYed
// raw). Binary bytes are Python's struct.pack('>b' / '>h' / '>i' / '>q', or the capital letter for values
// past the signed range) of the value rounded half away from zero, and struct.pack('<f' / '<d') for floats.
// Values read back are Python's Decimal(value).quantize(places, ROUND_HALF_UP).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "build/read_back.h"
#include "mapbuilder/functions.h"
#include "mapbuilder/mapbuilder.h"
#include "support/run_map.h"

namespace mapbuilder {
namespace {

using nexapi::test::RunMap;
using nexapi::test::RunResult;

std::string Reversed(std::string bytes) { return {bytes.rbegin(), bytes.rend()}; }

TEST(CobolBytes, PackedAndZonedNumbersAgreeWithCobol) {
  const struct {
    const char* value;
    std::string packed, unsignedPacked, wholePacked, zoned, unsignedZoned;
  } rows[] = {
      {"0", "0000000c", "00000f", "0000000c", "000000{", "00000"},
      {"1", "0000100c", "00001f", "0000001c", "000010{", "00001"},
      {"-1", "0000100d", "00001f", "0000001d", "000010}", "00001"},
      {"123.45", "0012345c", "00123f", "0000123c", "001234E", "00123"},
      {"-123.45", "0012345d", "00123f", "0000123d", "001234N", "00123"},
      {"0.005", "0000001c", "00000f", "0000000c", "000000A", "00000"},
      {"-0.005", "0000001d", "00000f", "0000000c", "000000J", "00000"},
      {"12.345", "0001235c", "00012f", "0000012c", "000123E", "00012"},
      {"-4321.5", "0432150d", "04322f", "0004322d", "043215}", "04322"},
      {"67890.125", "6789013c", "67890f", "0067890c", "678901C", "67890"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    Map map;
    const Type value = map.NumberItem("Value");
    const Card in = map.Input("In", value);
    const Type packed = map.PackedItem("P1", 4, 2);
    const Type unsignedPacked = map.PackedItem("P2", 3).Unsigned();
    const Type wholePacked = map.PackedItem("P3", 4);
    const Type zoned = map.ZonedItem("Z1", 7, 2);
    const Type unsignedZoned = map.ZonedItem("Z2", 5).Unsigned();
    const std::vector<Type> fields = {packed, unsignedPacked, wholePacked, zoned, unsignedZoned};
    std::vector<Rule> rules;
    for (const Type field : fields) rules.push_back({field, in});
    map.Output("Out", map.Sequence("Rec", {fields.begin(), fields.end()}), Content(rules));

    const RunResult result = RunMap(map, {row.value});
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), Hex(row.packed) + Hex(row.unsignedPacked) + Hex(row.wholePacked) + row.zoned +
                                   row.unsignedZoned);
  }
}

TEST(StructBytes, IntegersAgreeWithStructInBothOrders) {
  const struct {
    const char* value;
    uint16_t size;
    std::string big;  // the little-endian bytes are these reversed
  } rows[] = {
      {"0", 1, "00"},
      {"-1", 1, "ff"},
      {"-128", 1, "80"},
      {"255", 1, "ff"},
      {"-2.5", 1, "fd"},
      {"-129", 2, "ff7f"},
      {"65535", 2, "ffff"},
      {"1234.5", 2, "04d3"},
      {"-2147483648", 4, "80000000"},
      {"4294967295", 4, "ffffffff"},
      {"1", 4, "00000001"},
      {"-1", 8, "ffffffffffffffff"},
      {"-9223372036854775808", 8, "8000000000000000"},
      {"18446744073709551615", 8, "ffffffffffffffff"},
      {"1234.5", 8, "00000000000004d3"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.value) + " in " + std::to_string(row.size));
    Map map;
    const Type value = map.NumberItem("Value");
    const Card in = map.Input("In", value);
    const Type big = map.IntegerItem("Big", row.size, ByteOrder::Big);
    const Type little = map.IntegerItem("Little", row.size, ByteOrder::Little);
    map.Output("Out", map.Sequence("Rec", {big, little}), {{big, in}, {little, in}});
    const RunResult result = RunMap(map, {row.value});
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), Hex(row.big) + Reversed(Hex(row.big)));
  }
}

TEST(StructBytes, FloatsAgreeWithStruct) {
  const struct {
    const char* value;
    std::string single, twice;
  } rows[] = {
      {"0", "00000000", "0000000000000000"},
      {"1.5", "0000c03f", "000000000000f83f"},
      {"-0.1", "cdccccbd", "9a9999999999b9bf"},
      {"1234.5", "00509a44", "00000000004a9340"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    Map map;
    const Type value = map.NumberItem("Value");
    const Card in = map.Input("In", value);
    const Type single = map.FloatItem("Single", 4);
    const Type twice = map.FloatItem("Double", 8);
    map.Output("Out", map.Sequence("Rec", {single, twice}), {{single, in}, {twice, in}});
    const RunResult result = RunMap(map, {row.value});
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), Hex(row.single) + Hex(row.twice));
  }
}

// The presentations of a number, in a fixed record, made the same way by the map that writes them and by
// the map that reads them back.
std::vector<Type> Presentations(Map& map) {
  return {
      map.PackedItem("Packed", 5, 2),
      map.PackedItem("UnsignedPacked", 5, 2).Unsigned(),
      map.BcdItem("Bcd", 5, 2),
      map.ZonedItem("Zoned", 9, 2),
      map.ZonedItem("EbcdicZoned", 9, 2).In(Charset::Ebcdic),
      map.ZonedItem("WideZoned", 9, 2).In(Charset::Ucs2Be).PadCountsCharacters(),
      map.ZonedItem("UnsignedZoned", 9, 2).Unsigned().PadLeft(9, " "),
      map.IntegerItem("Byte", 1, ByteOrder::Big),
      map.IntegerItem("Big2", 2, ByteOrder::Big),
      map.IntegerItem("Little4", 4, ByteOrder::Little),
      map.IntegerItem("Big8", 8, ByteOrder::Big),
      map.IntegerItem("Machine8", 8, ByteOrder::Machine),
      map.FloatItem("Single", 4),
      map.FloatItem("Double", 8),
      map.NumberItem("Text").PadLeft(12).Places(0, 2),
      map.NumberItem("EbcdicText").In(Charset::Ebcdic).PadRight(12).Places(0, 2),
      map.NumberItem("WideText").In(Charset::Ucs2Le).PadLeft(24).Places(0, 2),
      map.NumberItem("IcuText").In(Charset::IcuUtf16Be).PadLeft(24).Places(0, 2),
  };
}

// What each presentation reads back as, in the order above: the value at two places, its magnitude where the
// presentation has no sign, and the value rounded to a whole number in the integers. Floats hold these
// values exactly.
struct ReadBackRow {
  const char* value;
  const char* atPlaces;
  const char* magnitude;
  const char* whole;
};

std::string Expected(const ReadBackRow& row) {
  std::string line;
  const std::vector<const char*> columns = {
      row.atPlaces,  row.magnitude, row.magnitude, row.atPlaces, row.atPlaces, row.atPlaces,
      row.magnitude, row.whole,     row.whole,     row.whole,    row.whole,    row.whole,
      row.atPlaces,  row.atPlaces,  row.atPlaces,  row.atPlaces, row.atPlaces, row.atPlaces,
  };
  for (const char* column : columns) line += (line.empty() ? "" : ",") + std::string(column);
  return line;
}

TEST(RoundTrip, EveryPresentationReadsBackAsTheValueWritten) {
  const ReadBackRow rows[] = {
      {"0", "0", "0", "0"},
      {"1.5", "1.5", "1.5", "2"},
      {"-1.5", "-1.5", "1.5", "-2"},
      {"-0.25", "-0.25", "0.25", "0"},
      {"100", "100", "100", "100"},
      {"-127.75", "-127.75", "127.75", "-128"},
      {"120.5", "120.5", "120.5", "121"},
  };
  for (const ReadBackRow& row : rows) {
    SCOPED_TRACE(row.value);
    Map writer;
    const Type value = writer.NumberItem("Value");
    const Card in = writer.Input("In", value);
    const std::vector<Type> written = Presentations(writer);
    std::vector<Rule> rules;
    for (const Type field : written) rules.push_back({field, in});
    writer.Output("Out", writer.Fixed("Rec", {written.begin(), written.end()}), Content(rules));
    const RunResult bytes = RunMap(writer, {row.value});
    ASSERT_EQ(bytes.code, NEX_OK);

    const RunResult values = ReadBackAsNumberTexts(Presentations, bytes.output());
    EXPECT_EQ(values.code, NEX_OK);
    EXPECT_EQ(values.output(), Expected(row));
  }
}

// Numbers in a fixed record read back as what was written, and the field after them stays in place. An
// unsigned zoned zero, or a text zero padded with zeros, is the same as its pads: it reads as 0, not as
// empty. In UTF-16 a size counts bytes unless the type counts characters: ten bytes hold five digits.
TEST(RoundTrip, NumbersReadBackInTheirFields) {
  const struct {
    const char* what;
    Type (*item)(Map&);
    const char* value;
    const char* expected;
  } cases[] = {
      {"an unsigned zero", [](Map& m) -> Type { return m.ZonedItem("Z", 5, 2).Unsigned(); }, "0", "0"},
      {"an unsigned zero in EBCDIC",
       [](Map& m) -> Type { return m.ZonedItem("Z", 5).Unsigned().In(Charset::Ebcdic); }, "0", "0"},
      {"an unsigned zero in UTF-16",
       [](Map& m) -> Type { return m.ZonedItem("Z", 10, 2).Unsigned().In(Charset::Ucs2Le); }, "-0.001", "0"},
      {"an unsigned number with zeros inside",
       [](Map& m) -> Type { return m.ZonedItem("Z", 5, 2).Unsigned(); }, "100", "100"},
      {"a signed zero", [](Map& m) -> Type { return m.ZonedItem("Z", 5, 2); }, "0", "0"},
      {"UTF-16 by bytes", [](Map& m) -> Type { return m.ZonedItem("Z", 10, 2).In(Charset::Ucs2Be); }, "-1.5",
       "-1.5"},
      {"UTF-16 by characters",
       [](Map& m) -> Type { return m.ZonedItem("Z", 5, 2).In(Charset::Ucs2Be).PadCountsCharacters(); },
       "-1.5", "-1.5"},
      {"a text number padded with zeros", [](Map& m) -> Type { return m.NumberItem("Z").PadLeft(6, "0"); },
       "0", "0"},
      {"a text number padded with zeros in EBCDIC",
       [](Map& m) -> Type { return m.NumberItem("Z").In(Charset::Ebcdic).PadRight(6, Ebcdic("0")); }, "0",
       "0"},
      {"ICU UTF-16 by bytes",
       [](Map& m) -> Type { return m.ZonedItem("Z", 8, 1).Unsigned().In(Charset::IcuUtf16Be); }, "12.5",
       "12.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Map writer;
    const Type value = writer.NumberItem("Value");
    const Card in = writer.Input("In", value);
    const Type zoned = c.item(writer);
    const Type after = writer.TextItem("After").Size(1);
    writer.Output("Out", writer.Fixed("Rec", {zoned, after}), {{zoned, in}, {after, Text("x")}});
    const RunResult bytes = RunMap(writer, {c.value});
    ASSERT_EQ(bytes.code, NEX_OK);

    Map reader;
    const Type read = c.item(reader);
    const Type tail = reader.TextItem("After").Size(1);
    const Card back = reader.Input("In", reader.Fixed("Rec", {read, tail}));
    const Type text = reader.NumberItem("Text");
    const Type rest = reader.TextItem("Rest");
    reader.Output("Out", reader.Delimited("Row", ",", {text, rest}),
                  {{text, back[read]}, {rest, back[tail]}});
    const RunResult values = RunMap(reader, {bytes.output()});
    EXPECT_EQ(values.code, NEX_OK);
    EXPECT_EQ(values.output(), std::string(c.expected) + ",x");
  }
}

// A value that its item cannot hold is written all the same, and the run never ends as a success. Numbers
// with too many digits are "#" marks, the byte 0x23 in every single-byte set; integers keep their low bytes
// (Python's (v % 2**(8*n)).to_bytes(n, ...)); a float of a size that has no layout is zeros.
TEST(RoundTrip, AValueThatDoesNotFitEndsTheRunInvalid) {
  const struct {
    const char* what;
    Type (*item)(Map&);
    const char* value;
    std::string bytes;
  } cases[] = {
      {"a packed number with a digit too many", [](Map& m) -> Type { return m.PackedItem("Out", 4, 2); },
       "100000", "####"},
      {"a packed number rounded up past its digits", [](Map& m) -> Type { return m.PackedItem("Out", 2); },
       "999.5", "##"},
      {"a BCD number", [](Map& m) -> Type { return m.BcdItem("Out", 2); }, "12345", "##"},
      {"a zoned number", [](Map& m) -> Type { return m.ZonedItem("Out", 3, 1); }, "-100", "###"},
      {"a zoned number in EBCDIC", [](Map& m) -> Type { return m.ZonedItem("Out", 3).In(Charset::Ebcdic); },
       "1000", "###"},
      {"an integer below a byte", [](Map& m) -> Type { return m.IntegerItem("Out", 1); }, "-129", Hex("7f")},
      {"-256 in a byte", [](Map& m) -> Type { return m.IntegerItem("Out", 1); }, "-256", Hex("00")},
      {"an integer above a byte", [](Map& m) -> Type { return m.IntegerItem("Out", 1); }, "256", Hex("00")},
      {"five billion in four bytes",
       [](Map& m) -> Type { return m.IntegerItem("Out", 4, ByteOrder::Little); }, "5000000000",
       Hex("00f2052a")},
      {"an integer above eight bytes", [](Map& m) -> Type { return m.IntegerItem("Out", 8); },
       "18446744073709551616", Hex("0000000000000000")},
      {"an integer below eight bytes", [](Map& m) -> Type { return m.IntegerItem("Out", 8); },
       "-9223372036854775809", Hex("7fffffffffffffff")},
      {"an integer of more than twenty digits",
       [](Map& m) -> Type { return m.IntegerItem("Out", 8, ByteOrder::Big); }, "100000000000000000001",
       Hex("6bc75e2d63100001")},
      {"a float of a size without a layout", [](Map& m) -> Type { return m.FloatItem("Out", 3); }, "1.5",
       Hex("000000")},
      {"a text number longer than its item", [](Map& m) -> Type { return m.NumberItem("Out").Size(0, 4); },
       "12345", "####"},
      {"a text number with more digits than allowed",
       [](Map& m) -> Type { return m.NumberItem("Out").Digits(0, 3); }, "1234", "###"},
      {"a UCS-2 number longer than its bytes",
       [](Map& m) -> Type { return m.NumberItem("Out").Size(0, 4).In(Charset::Ucs2Be); }, "123",
       Hex("0023 0023")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Map map;
    const Type value = map.NumberItem("Value");
    const Card in = map.Input("In", value);
    map.Output("Out", c.item(map), in);
    const RunResult result = RunMap(map, {c.value});
    EXPECT_EQ(result.code, NEX_OUTPUT_INVALID);
    EXPECT_EQ(result.output(), c.bytes);
  }
}

// A division by zero is an error value, not a number: no presentation writes it as a valid one.
TEST(RoundTrip, AnErrorValueIsNeverAValidNumber) {
  const struct {
    const char* what;
    Type (*item)(Map&);
  } cases[] = {
      {"packed", [](Map& m) -> Type { return m.PackedItem("Out", 3); }},
      {"BCD", [](Map& m) -> Type { return m.BcdItem("Out", 3); }},
      {"zoned", [](Map& m) -> Type { return m.ZonedItem("Out", 4); }},
      {"integer", [](Map& m) -> Type { return m.IntegerItem("Out", 4); }},
      {"float", [](Map& m) -> Type { return m.FloatItem("Out", 8); }},
      {"text", [](Map& m) -> Type { return m.NumberItem("Out"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Map map;
    const Type value = map.NumberItem("Value");
    const Card in = map.Input("In", value);
    map.Output("Out", c.item(map), Expr(in) / Int(0));
    const RunResult result = RunMap(map, {"7"});
    EXPECT_EQ(result.code, NEX_OUTPUT_INVALID) << result.output();
  }
}

// A stamp written with names, the hour of a twelve-hour clock and its zone, in several sets: the text is
// Python's datetime(2024, 2, 29, 17, 5, tzinfo=+01:30) as strftime('%A, %B %-d %Y %I:%M %p') and the last
// six characters of isoformat(), encoded by iconv. Each reads back as the stamp it was written from.
TEST(RoundTrip, DatesWithNamesAndZonesInEverySet) {
  const std::string text = "Thursday, February 29 2024 05:05 PM +01:30";
  const struct {
    const char* name;
    Charset charset;
    const char* encoding;
  } sets[] = {
      {"ASCII", Charset::Ascii, "ASCII"},
      {"EBCDIC", Charset::Ebcdic, "CP037"},
      {"UCS-2", Charset::Ucs2Be, "UTF-16BE"},
      {"UCS-2 little-endian", Charset::Ucs2Le, "UTF-16LE"},
      {"ICU UTF-16BE", Charset::IcuUtf16Be, "UTF-16BE"},
      {"ICU UTF-8", Charset::IcuUtf8, "UTF-8"},
  };
  const std::vector<date::Element> stampFormat = {date::CCYY, date::MM, date::DD,
                                                  date::HH24, date::MI, date::ZoneHHMM};
  for (const auto& set : sets) {
    SCOPED_TRACE(set.name);
    // The literals of a format are bytes of the item's set.
    const auto in = [&](const char* literal) { return date::Element(Encoded(literal, set.encoding)); };
    const std::vector<date::Element> named = {
        date::DAY,  in(", "), date::MONTH, in(" "), date::D,    in(" "), date::CCYY,         in(" "),
        date::HH12, in(":"),  date::MI,    in(" "), date::AMPM, in(" "), date::ZoneHHColonMM};
    Map writer;
    const Type stamp = writer.DateItem("Stamp", stampFormat);
    const Card source = writer.Input("In", writer.Sequence("In", {stamp}));
    const Type out = writer.DateItem("Named", named).In(set.charset);
    writer.Output("Out", out, source[stamp]);
    const RunResult written = RunMap(writer, {"202402291705+0130"});
    ASSERT_EQ(written.code, NEX_OK);
    EXPECT_EQ(written.output(), Encoded(text, set.encoding));

    Map reader;
    const Type back = reader.DateItem("Named", named).In(set.charset);
    const Card card = reader.Input("In", reader.Sequence("In", {back}));
    const Type again = reader.DateItem("Stamp", stampFormat);
    reader.Output("Out", again, card[back]);
    const RunResult read = RunMap(reader, {written.output()});
    EXPECT_EQ(read.code, NEX_OK);
    EXPECT_EQ(read.output(), "202402291705+0130");
  }
}

// Writes the day with its era letter, and reads that back as a day.
struct EraTrip {
  std::string written;
  RunResult read;
};

EraTrip WriteAndReadEra(const std::string& day) {
  const std::vector<date::Element> eraFormat = {date::EY, "/", date::MM, "/", date::DD};
  const std::vector<date::Element> dayFormat = {date::CCYY, date::MM, date::DD};
  Map writer;
  const Type value = writer.DateItem("Day", dayFormat);
  const Card in = writer.Input("In", writer.Sequence("In", {value}));
  writer.Output("Out", writer.DateItem("Era", eraFormat), in[value]);
  const RunResult written = RunMap(writer, {day});
  EXPECT_EQ(written.code, NEX_OK);

  Map reader;
  const Type era = reader.DateItem("Era", eraFormat);
  const Card card = reader.Input("In", reader.Sequence("In", {era}));
  reader.Output("Out", reader.DateItem("Day", dayFormat), card[era]);
  return {written.output(), RunMap(reader, {written.output()})};
}

// Taisho 1 is 1912, Showa 64 ended on 7 January 1989 and Heisei began the next day.
TEST(RoundTrip, EraDatesReadBack) {
  const struct {
    const char* day;
    const char* era;
  } rows[] = {
      {"19251231", "T14/12/31"},
      {"19890107", "S64/01/07"},
      {"20190430", "H31/04/30"},
      // Years below 10 have a leading zero.
      {"19890108", "H01/01/08"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.day);
    const EraTrip trip = WriteAndReadEra(row.day);
    EXPECT_EQ(trip.written, row.era);
    EXPECT_EQ(trip.read.code, NEX_OK);
    EXPECT_EQ(trip.read.output(), row.day);
  }
}

// Era years below 10 are written with a leading zero that input refuses; the era that began on 1 May 2019
// is not known, so that day is written as Heisei 31; Meiji is counted from 1866, not 1868.

}  // namespace
}  // namespace mapbuilder
