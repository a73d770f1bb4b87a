// Whole cards of the layouts that users move, validated through the C interface: the run code, the objects
// that the validation trace says were found (offset, the data shown and type), and what it says of bad data.
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "support/found_objects.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using testing::AllOf;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsSupersetOf;

// How the trace names a type: "X'001A'".
std::string Tag(Type type) {
  char tag[8];
  std::snprintf(tag, sizeof tag, "X'%04X'", type.number());
  return tag;
}

// Rows of names and towns, with a note in quotes. A "?" in front of a comma makes it part of a field, and a
// backslash in front of a quote makes it part of the note.
struct Addresses {
  Addresses() {
    name = map.TextItem("Name");
    town = map.TextItem("Town");
    note = map.TextItem("Note").Initiator(OpeningQuote()).Terminator(ClosingQuote()).Release("\\");
    row = map.Delimited("Row", ",", {name, town, Optional(note)}).Release("?").Terminator("\n");
    file = map.Sequence("File", {OneOrMore(row)});
    map.Input("In", file);
  }

  Map map;
  Type name, town, note, row, file;
};

TEST(RecordLayouts, DelimitedRowsWithReleaseCharactersAndQuotedFields) {
  const Addresses layout;
  //                       0           12   17                 35
  const std::string data = "Hansen?, Ole,Oslo,\"Main St, 4 \\\"B\\\"\"\nBerg,Bergen\n";
  const RunResult result = ValidateCard(layout.map, data);
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_THAT(result.trace, HasSubstr("\n   INPUT 1 was valid.\n"));
  // A field keeps its release characters in the data; the comma and the quotes after them do not end it.
  EXPECT_THAT(FoundObjects(result.trace), IsSupersetOf({
                                              Found{0, "Hansen?, Ole", layout.name},
                                              Found{13, "Oslo", layout.town},
                                              Found{19, "Main St, 4 \\\"B\\\"", layout.note},
                                              Found{37, "Berg", layout.name},
                                              Found{42, "Bergen", layout.town},
                                              Found{37, "Berg,Bergen", layout.row},
                                          }));
  // Over 16 bytes, the trace shows the first 16 and an ellipsis.
  EXPECT_THAT(FoundOf(result.trace, layout.file),
              ElementsAreArray({Found{0, "Hansen?, Ole,Osl...", layout.file}}));
}

TEST(RecordLayouts, AnUnclosedQuoteOrAMissingTerminatorLeavesTheRestUnknown) {
  const Addresses layout;
  const struct {
    std::string data;
    uint16_t code;
    std::string says;
  } cases[] = {
      // The second row's note never closes, so the row is not there.
      {"Berg,Bergen\nDahl,Oslo,\"open\n", NEX_UNKNOWN_DATA_AT_END,
       "\n   INPUT 1 was valid but contained 16 bytes of unknown data at the end.\n"},
      // A fourth field keeps the row from ending where it should: nothing of the card is a row.
      {"Berg,Bergen,\"x\",more\n", NEX_INPUT_TYPE_IN_ERROR,
       "\n   INPUT 1 exists, but its type is in error.\n"},
      // The released terminator leaves the last row open.
      {"Berg,Bergen\nDahl,Oslo?\n", NEX_UNKNOWN_DATA_AT_END,
       "\n   INPUT 1 was valid but contained 11 bytes of unknown data at the end.\n"},
      // A release character is the last byte of the data.
      {"Berg,Bergen\nDahl?", NEX_UNKNOWN_DATA_AT_END,
       "\n   INPUT 1 was valid but contained 5 bytes of unknown data at the end.\n"},
      {"Berg,Bergen\n\"a\\", NEX_UNKNOWN_DATA_AT_END,
       "\n   INPUT 1 was valid but contained 3 bytes of unknown data at the end.\n"},
  };
  for (const auto& c : cases) {
    const RunResult result = ValidateCard(layout.map, c.data);
    EXPECT_EQ(result.code, c.code) << c.data;
    EXPECT_THAT(result.trace, HasSubstr(c.says)) << c.data;
  }
}

// Orders of 25 bytes in EBCDIC: an id, a zoned quantity, a packed price with two places, a binary count and a
// date as text.
struct EbcdicOrders {
  explicit EbcdicOrders(bool restart = false) {
    id = map.TextItem("Id").Size(6).In(Charset::Ebcdic);
    quantity = map.ZonedItem("Quantity", 5).In(Charset::Ebcdic);
    price = map.PackedItem("Price", 4, 2);
    count = map.IntegerItem("Count", 2);
    ordered = map.DateItem("Ordered", {date::CCYY, date::MM, date::DD}).Size(8).In(Charset::Ebcdic);
    order = map.Fixed("Order", {id, quantity, price, count, ordered});
    const Component orders = OneOrMore(order);
    file = map.Sequence("File", {restart ? orders.Restart() : orders});
    map.Input("In", file);
  }

  // The fields, with the bytes that differ from a good order.
  static std::string Record(const std::string& id, const std::string& quantity = Hex("F0 F0 F0 F4 C2"),
                            const std::string& price = Hex("12 34 56 7C"),
                            const std::string& ordered = Ebcdic("20261229")) {
    return Ebcdic(id) + quantity + price + Hex("01 2C") + ordered;
  }

  Map map;
  Type id, quantity, price, count, ordered, order, file;
};

TEST(RecordLayouts, FixedEbcdicRecordsWithPackedZonedAndBinaryNumbersAndDates) {
  const EbcdicOrders layout;
  const std::string data = EbcdicOrders::Record("ORD001") + EbcdicOrders::Record("ORD002");
  ASSERT_EQ(data.size(), 50u);
  const RunResult result = ValidateCard(layout.map, data);
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_THAT(result.trace, HasSubstr("\n   INPUT 1 was valid.\n"));
  // Each field at its place in each record; the excerpt shows the card's bytes as they are.
  const std::vector<Found> fields = {
      Found{25, Shown(Ebcdic("ORD002")), layout.id},
      Found{31, Shown(Hex("F0 F0 F0 F4 C2")), layout.quantity},
      Found{36, Shown(Hex("12 34 56 7C")), layout.price},
      Found{40, Shown(Hex("01 2C")), layout.count},
      Found{42, Shown(Ebcdic("20261229")), layout.ordered},
      Found{0, Shown(data.substr(0, 16)) + "...", layout.order},
      Found{25, Shown(data.substr(25, 16)) + "...", layout.order},
  };
  EXPECT_THAT(FoundObjects(result.trace), IsSupersetOf(fields));
}

// One bad field in the second of two orders. A fixed record whose field is bad is there but invalid, and so
// is the file of records: its type is in error. The trace names the field's offset and type.
TEST(RecordLayouts, ABadFieldOfAFixedRecordIsNamedByItsOffsetAndType) {
  const EbcdicOrders layout;
  const std::string good = EbcdicOrders::Record("ORD001");
  const struct {
    std::string second;
    uint32_t offset;
    size_t size;
    Type type;
  } cases[] = {
      {EbcdicOrders::Record("ORD002", Hex("F0 F0 C1 F4 C2")), 31, 5,
       layout.quantity},  // a letter among digits
      {EbcdicOrders::Record("ORD002", Hex("F0 F0 F0 F4 C2"), Hex("12 34 56 7A")), 36, 4,
       layout.price},  // sign A
      {EbcdicOrders::Record("ORD002", Hex("F0 F0 F0 F4 C2"), Hex("12 3F 56 7C")), 36, 4,
       layout.price},  // digit F
      {EbcdicOrders::Record("ORD002", Hex("F0 F0 F0 F4 C2"), Hex("12 34 56 7C"), Ebcdic("20261329")), 42, 8,
       layout.ordered},  // month 13
  };
  for (const auto& c : cases) {
    const std::string data = good + c.second;
    const RunResult result = ValidateCard(layout.map, data);
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(result.code, NEX_INPUT_TYPE_IN_ERROR);
    EXPECT_THAT(result.trace,
                AllOf(HasSubstr("\nData at offset " + std::to_string(c.offset) + " ('" +
                                Shown(data.substr(c.offset, c.size)) +
                                "') failed item presentation test for TYPE\n   " + Tag(c.type)),
                      HasSubstr("\nData at offset 25 ('" + Shown(data.substr(25, 16)) +
                                "...') is INVALID data of TYPE\n   " + Tag(layout.order) + " (Order).\n"),
                      HasSubstr("\n   INPUT 1 exists, but its type is in error.\n")));
    EXPECT_THAT(FoundOf(result.trace, layout.order),
                ElementsAreArray({Found{0, Shown(good.substr(0, 16)) + "...", layout.order}}));
  }

  // The first order is the one that is bad: there is no order at all.
  const RunResult first =
      ValidateCard(layout.map, EbcdicOrders::Record("ORD001", Hex("F0 F0 C1 F4 C2")) + good);
  EXPECT_EQ(first.code, NEX_INPUT_TYPE_IN_ERROR);
  EXPECT_THAT(first.trace, HasSubstr("\n   INPUT 1 exists, but its type is in error.\n"));
}

// Under a restart component a bad record is kept as an invalid object, and the next one is read as usual.
TEST(RecordLayouts, RestartCarriesOnAtTheNextGoodFixedRecord) {
  const EbcdicOrders layout(true);
  const std::string bad = EbcdicOrders::Record("ORD002", Hex("F0 F0 F0 F4 C2"), Hex("12 34 56 7A"));
  const std::string data = EbcdicOrders::Record("ORD001") + bad + EbcdicOrders::Record("ORD003");
  const RunResult result = ValidateCard(layout.map, data);
  EXPECT_EQ(result.code, NEX_INPUT_INVALID);
  EXPECT_THAT(result.trace,
              AllOf(HasSubstr("\nData at offset 25 ('" + Shown(data.substr(25, 16)) +
                              "...') is INVALID data of TYPE\n   " + Tag(layout.order) + " (Order).\n"),
                    HasSubstr("\n   INPUT 1 was valid, but it contained invalid objects.\n")));
  EXPECT_THAT(FoundObjects(result.trace),
              IsSupersetOf({Found{50, Shown(Ebcdic("ORD003")), layout.id},
                            Found{61, Shown(Hex("12 34 56 7C")), layout.price},
                            Found{50, Shown(data.substr(50, 16)) + "...", layout.order}}));
}

// A packed date of 8 digits takes 5 bytes and a BCD one 4, whatever the set of the data.
TEST(RecordLayouts, BinaryDatesTakeTheBytesThatTheirDigitsNeed) {
  Map map;
  const Type shipped = map.PackedDateItem("Shipped", 8, {date::CCYY, date::MM, date::DD});
  const Type due = map.BcdDateItem("Due", 8, {date::CCYY, date::MM, date::DD});
  const Type ref = map.TextItem("Ref").Size(2).In(Charset::Ebcdic);
  const Type shipment = map.Fixed("Shipment", {shipped, due, ref});
  map.Input("In", map.Sequence("File", {OneOrMore(shipment)}));

  const std::string good = Hex("02 02 60 72 9F") + Hex("20 26 08 01") + Ebcdic("AB");
  const RunResult result = ValidateCard(map, good + good);
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_THAT(FoundObjects(result.trace),
              IsSupersetOf({Found{11, Shown(Hex("02 02 60 72 9F")), shipped},
                            Found{16, Shown(Hex("20 26 08 01")), due}, Found{20, Shown(Ebcdic("AB")), ref}}));

  const struct {
    std::string second;
    uint32_t offset;
    Type type;
  } bad[] = {
      {Hex("02 02 60 73 2F") + Hex("20 26 08 01") + Ebcdic("AB"), 11, shipped},  // 32 July
      {Hex("02 02 60 72 9F") + Hex("20 26 13 01") + Ebcdic("AB"), 16, due},      // month 13
  };
  for (const auto& c : bad) {
    const RunResult failed = ValidateCard(map, good + c.second);
    EXPECT_EQ(failed.code, NEX_INPUT_TYPE_IN_ERROR) << c.offset;
    EXPECT_THAT(failed.trace, HasSubstr("\nData at offset " + std::to_string(c.offset) + " ('" +
                                        Shown(c.second.substr(c.offset - 11, c.offset == 11 ? 5 : 4)) +
                                        "') failed item presentation test for TYPE\n   " + Tag(c.type)));
  }
}

// An interchange whose header gives the element separator and the segment terminator that its segments use.
struct Interchange {
  Interchange() {
    separator = map.SyntaxItem("Separator").Size(1);
    terminator = map.SyntaxItem("Terminator").Size(1);
    sender = map.TextItem("Sender").Size(5);
    header = map.Sequence("Header", {separator, sender, terminator}).Initiator("HDR");
    code = map.TextItem("Code");
    quantity = map.NumberItem("Quantity").Format({});
    line = map.Delimited("Line", LastValueOf(separator, "*"), {code, quantity})
               .Prefix()
               .Initiator("LIN")
               .Terminator(LastValueOf(terminator, "~"));
    interchange = map.Sequence("Interchange", {header, Component(OneOrMore(line)).Restart()});
    map.Input("In", interchange);
  }

  Map map;
  Type separator, terminator, sender, header, code, quantity, line, interchange;
};

TEST(RecordLayouts, AnInterchangeReadsItsDelimitersFromItsOwnHeader) {
  const Interchange layout;
  for (const std::string syntax : {"*~", "|'", "+\n"}) {
    const char s = syntax[0];
    const char t = syntax[1];
    //                       0  3     9  13   19 22
    const std::string data = std::string("HDR") + s + "ACME1" + t + "LIN" + s + "A1" + s + "5" + t + "LIN" +
                             s + "B2" + s + "17" + t;
    const RunResult result = ValidateCard(layout.map, data);
    SCOPED_TRACE(syntax);
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_THAT(
        FoundObjects(result.trace),
        IsSupersetOf({Found{3, std::string(1, s), layout.separator}, Found{4, "ACME1", layout.sender},
                      Found{9, Shown(std::string(1, t)), layout.terminator}, Found{14, "A1", layout.code},
                      Found{17, "5", layout.quantity}, Found{13, data.substr(13, 5), layout.line},
                      Found{23, "B2", layout.code}, Found{26, "17", layout.quantity}}));
  }

  // Segments written with the separator of another header are not those of this one.
  const RunResult other = ValidateCard(layout.map, "HDR|ACME1'LIN*A1*5'");
  EXPECT_EQ(other.code, NEX_INPUT_TYPE_IN_ERROR);
  EXPECT_THAT(other.trace,
              HasSubstr("\nData at offset 13 ('*A1*5'...') does not match DELIMITER '|'\n  of TYPE " +
                        Tag(layout.line) + " (Line).\n"));
}

TEST(RecordLayouts, RestartCarriesOnPastABadSegmentOfAnInterchange) {
  const Interchange layout;
  // A segment known by its initiator but with a bad quantity is kept as an invalid one.
  //                               10       19
  const RunResult invalid = ValidateCard(layout.map, "HDR*ACME1~LIN*A1*x~LIN*B2*7~");
  EXPECT_EQ(invalid.code, NEX_INPUT_INVALID);
  EXPECT_THAT(invalid.trace,
              AllOf(HasSubstr("\nData at offset 17 ('x') failed item presentation test for TYPE\n   " +
                              Tag(layout.quantity) + " (Quantity).\n"),
                    HasSubstr("\nData at offset 13 ('*A1*x') is INVALID data of TYPE\n   " +
                              Tag(layout.line) + " (Line).\n"),
                    HasSubstr("\n   INPUT 1 was valid, but it contained invalid objects.\n")));
  EXPECT_THAT(FoundOf(invalid.trace, layout.quantity), ElementsAreArray({Found{26, "7", layout.quantity}}));

  // A segment that is none is skipped up to the next one.
  //                       0         10       19       28
  const std::string data = "HDR*ACME1~LIN*A1*5~XYZ*junk~LIN*B2*7~";
  const RunResult skipped = ValidateCard(layout.map, data);
  EXPECT_EQ(skipped.code, NEX_INPUT_INVALID);
  EXPECT_THAT(skipped.trace,
              AllOf(HasSubstr("\nAttempting RESTART at offset 19 ('XYZ*junk~LIN*B2*...') for TYPE\n   " +
                              Tag(layout.line) + " (Line).\n"),
                    HasSubstr("\nRESTART completed at offset 31 ('*B2*7...') with TYPE\n   " +
                              Tag(layout.line) + " (Line).\n"),
                    HasSubstr("\n   INPUT 1 was valid, but it contained invalid objects.\n")));
  EXPECT_THAT(FoundOf(skipped.trace, layout.line),
              ElementsAreArray({Found{13, "*A1*5", layout.line}, Found{31, "*B2*7", layout.line}}));
}

// Records whose first three digits give the size of the text that follows.
struct SizedRecords {
  explicit SizedRecords(uint16_t digits = 3) {
    size = map.NumberItem("Size").Size(digits).Format({});
    body = map.TextItem("Body");
    record = map.Sequence("Record", {Component(size).SizeOfNext(), body});
    file = map.Sequence("File", {OneOrMore(record)});
    map.Input("In", file);
  }

  Map map;
  Type size, body, record, file;
};

TEST(RecordLayouts, SizePrefixedRecordsTakeTheSizeTheyGive) {
  const SizedRecords layout;
  //                       0  3       11          25
  const std::string data = "005Hello011Hello,World002Hi";
  const RunResult result = ValidateCard(layout.map, data);
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_THAT(FoundOf(result.trace, layout.body),
              ElementsAreArray({Found{3, "Hello", layout.body}, Found{11, "Hello,World", layout.body},
                                Found{25, "Hi", layout.body}}));
  EXPECT_THAT(FoundOf(result.trace, layout.size),
              ElementsAreArray({Found{0, "005", layout.size}, Found{8, "011", layout.size},
                                Found{22, "002", layout.size}}));
}

TEST(RecordLayouts, ASizeBeyondTheDataIsNoRecord) {
  const SizedRecords layout;
  // 99 bytes are promised and 3 are there.
  const RunResult result = ValidateCard(layout.map, "005Hello099abc");
  EXPECT_EQ(result.code, NEX_UNKNOWN_DATA_AT_END);
  EXPECT_THAT(
      result.trace,
      AllOf(HasSubstr("\nComponent size too large (greater than data remaining) -\nTYPE X'0001' (Size).\n"),
            HasSubstr("\n   INPUT 1 was valid but contained 6 bytes of unknown data at the end.\n")));
  EXPECT_THAT(FoundOf(result.trace, layout.body), ElementsAreArray({Found{3, "Hello", layout.body}}));

  // A size of 2^32 + 3 is not 3.
  const SizedRecords wide(10);
  const RunResult wrapped = ValidateCard(wide.map, "0000000005Hello4294967299abc");
  EXPECT_EQ(wrapped.code, NEX_UNKNOWN_DATA_AT_END);
  EXPECT_THAT(wrapped.trace, HasSubstr("contained 13 bytes of unknown data at the end.\n"));
}

// A size written with pads is the number without them, and a size over 65535 is not cut short.
TEST(RecordLayouts, PaddedAndLongSizesCountWhatTheySay) {
  Map map;
  const Type size = map.NumberItem("Size").Format({}).PadRight(6);
  const Type body = map.TextItem("Body").AllowedCharacters("ab", "ab");
  const Type record = map.Sequence("Record", {Component(size).SizeOfNext(), body});
  map.Input("In", map.Sequence("File", {OneOrMore(record)}));

  const RunResult padded = ValidateCard(map, "12    abababababab3     aba");
  EXPECT_EQ(padded.code, NEX_OK);
  EXPECT_THAT(FoundOf(padded.trace, body),
              ElementsAreArray({Found{6, "abababababab", body}, Found{24, "aba", body}}));

  // 70000 bytes, the last of which is no letter of the item: the whole item is tested.
  const std::string longBody = std::string(69999, 'a') + "x";
  const RunResult cut = ValidateCard(map, "70000 " + longBody);
  EXPECT_EQ(cut.code, NEX_INPUT_TYPE_IN_ERROR);
  EXPECT_THAT(cut.trace,
              HasSubstr("\nData at offset 6 ('aaaaaaaaaaaaaaaa...') not in RESTRICTION LIST of TYPE\n   " +
                        Tag(body) + " (Body).\n"));
  std::string good = longBody;
  good.back() = 'b';
  EXPECT_EQ(ValidateCard(map, "70000 " + good).code, NEX_OK);
}

// The largest number of characters of a text item counts characters, not bytes.
TEST(RecordLayouts, CharacterLimitsCountCharacters) {
  Map map;
  const Type name = map.TextItem("Name").In(Charset::Utf8).Characters(1, 3);
  const Type row = map.Delimited("Row", ",", {name, name}).Terminator("\n").In(Charset::Utf8);
  map.Input("In", map.Sequence("File", {OneOrMore(row)}).In(Charset::Utf8));
  const struct {
    std::string data;
    uint16_t code;
  } cases[] = {
      {"東京都,abc\n", NEX_OK},                     // three characters of nine bytes
      {"東京都庁,abc\n", NEX_INPUT_TYPE_IN_ERROR},  // four
      {"abc,abcd\n", NEX_INPUT_TYPE_IN_ERROR},
  };
  for (const auto& c : cases) {
    const RunResult result = ValidateCard(map, c.data);
    EXPECT_EQ(result.code, c.code) << c.data;
  }
  EXPECT_THAT(ValidateCard(map, "東京都庁,abc\n").trace,
              HasSubstr("\nData at offset 0 ('東京都庁') fails maximum size requirements\nTYPE " + Tag(name) +
                        " (Name).\n"));
}

// The same cards give the same objects whatever the page size.
TEST(RecordLayouts, ObjectsDoNotDependOnThePageSize) {
  const Addresses addresses;
  std::string rows;
  for (int i = 0; i < 400; ++i) {
    rows += "Name" + std::to_string(i) + "?, Jr,Town" + (i % 3 ? "" : ",\"Quoted, \\\"town\\\"\"") + "\n";
  }
  const EbcdicOrders orders;
  std::string records;
  for (int i = 0; i < 200; ++i) records += EbcdicOrders::Record("ORD" + std::to_string(100 + i));

  const struct {
    const Map& map;
    std::string data;
    size_t objects;  // every field, every record and the card's root
  } cases[] = {{addresses.map, rows, 400 * 3 + 134 + 1}, {orders.map, records, 200 * 6 + 1}};
  for (const auto& c : cases) {
    const RunResult small = ValidateCard(c.map, c.data, 128);  // windows of 128 bytes
    const RunResult large = ValidateCard(c.map, c.data, 1 << 20);
    EXPECT_EQ(small.code, NEX_OK);
    EXPECT_EQ(large.code, NEX_OK);
    const std::vector<Found> found = FoundObjects(small.trace);
    EXPECT_EQ(found.size(), c.objects);
    EXPECT_EQ(found, FoundObjects(large.trace));
  }
}

// Cut short or spoilt anywhere, a card gets a verdict: the run neither fails nor hangs, and the trace closes
// with what it says of the card.
TEST(RecordLayouts, DamagedDataAlwaysGetsAVerdict) {
  const Addresses addresses;
  const EbcdicOrders orders(true);
  const Interchange interchange;
  const SizedRecords sized;
  const struct {
    const Map& map;
    std::string data;
  } cases[] = {
      {addresses.map, "Hansen?, Ole,Oslo,\"Main St, 4 \\\"B\\\"\"\nBerg,Bergen\n"},
      {orders.map, EbcdicOrders::Record("ORD001") + EbcdicOrders::Record("ORD002")},
      {interchange.map, "HDR*ACME1~LIN*A1*5~LIN*B2*17~"},
      {sized.map, "005Hello011Hello,World002Hi"},
  };
  const std::vector<uint16_t> verdicts = {NEX_OK, NEX_INPUT_TYPE_IN_ERROR, NEX_UNKNOWN_DATA_AT_END,
                                          NEX_INPUT_INVALID};
  const std::regex verdict(
      "\n   INPUT 1 (was valid|exists)[^\n]*\n[\\s\\S]*End of Validation messages for INPUT CARD 1");
  for (const auto& c : cases) {
    std::vector<std::string> damaged;
    for (size_t size = 0; size < c.data.size(); ++size) damaged.push_back(c.data.substr(0, size));
    for (size_t at = 0; at < c.data.size(); ++at) {
      for (const char byte : {'\0', '\xFF', '*', '\n'}) {
        damaged.push_back(c.data);
        damaged.back()[at] = byte;
      }
    }
    for (const std::string& data : damaged) {
      const RunResult result = ValidateCard(c.map, data);
      ASSERT_THAT(verdicts, testing::Contains(result.code)) << Shown(data);
      ASSERT_TRUE(std::regex_search(result.trace, verdict)) << Shown(data);
    }
  }
}

}  // namespace
}  // namespace nexapi::test
