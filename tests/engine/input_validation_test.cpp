// Input cards validated through the C interface: the run code, the verdict, and what the validation trace
// says of the objects found, their offsets and their types. The records here are made of syntax and empty
// literals, so that the walk over groups, partitions and RESTART shows on its own.
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

// Two fields, each written as "-" when it is empty, between commas.
Map EmptyPairs() {
  Map map;
  const Type first = map.TextItem("First").NoneLiteral("-");
  const Type second = map.TextItem("Second").NoneLiteral("-");
  map.Input("Pairs", map.Delimited("Pair", ",", {first, second}));
  return map;
}

TEST(InputValidation, ACardGetsTheVerdictOfItsRoot) {
  const struct {
    std::string data;
    uint16_t code;
    std::string says;
  } cases[] = {
      {"-,-", NEX_OK, "\n   INPUT 1 was valid.\n"},
      {"-,-,", NEX_UNKNOWN_DATA_AT_END,
       "\n   INPUT 1 was valid but contained 1 byte of unknown data at the end.\n"},
      {"-,-,,", NEX_UNKNOWN_DATA_AT_END,
       "\n   INPUT 1 was valid but contained 2 bytes of unknown data at the end.\n"},
      // The second field is required, and the data end before it.
      {"-", NEX_INPUT_TYPE_IN_ERROR,
       "\nCOMPONENT number 2 of TYPE X'0003' (Pair)\noccurred 0 times: minimum count is 1.\n"},
      {"-", NEX_INPUT_TYPE_IN_ERROR, "\n   INPUT 1 exists, but its type is in error.\n"},
  };
  for (const auto& c : cases) {
    const RunResult result = ValidateCard(EmptyPairs(), c.data);
    EXPECT_EQ(result.code, c.code) << c.data;
    EXPECT_THAT(result.trace, HasSubstr(c.says)) << c.data;
  }
}

TEST(InputValidation, DataThatNothingAccountsForIsNoContent) {
  Map map;
  const Type tagged = map.Sequence("Tagged", {map.TextItem("Empty").NoneLiteral("-")}).Initiator("T:");
  map.Input("In", map.Sequence("File", {Optional(tagged)}));

  const RunResult none = ValidateCard(map, "X:-");
  EXPECT_EQ(none.code, NEX_UNKNOWN_DATA_AT_END);
  EXPECT_THAT(none.trace, AllOf(HasSubstr("\nData at offset 0 ('X:-...') does not match INITIATOR 'T:'\n"),
                                HasSubstr("occurrence 1 is optional and does not exist.\n"),
                                HasSubstr("\n   INPUT 1 exists (3 bytes) but has no content.\n")));
  const RunResult oneByte = ValidateCard(map, "X");
  EXPECT_THAT(oneByte.trace, HasSubstr("\n   INPUT 1 exists (1 byte) but has no content.\n"));
  const RunResult empty = ValidateCard(map, "");
  EXPECT_EQ(empty.code, NEX_OK);
  EXPECT_THAT(empty.trace, HasSubstr("\n   INPUT 1 exists but has no content.\n"));
}

// A record is one of two partitions, each known by its initiator.
Map TaggedRecords(bool restart) {
  Map map;
  const Type a = map.Sequence("A", {map.TextItem("AValue").NoneLiteral("-")}).Initiator("a:");
  const Type b = map.Sequence("B", {map.TextItem("BValue").NoneLiteral("-")}).Initiator("b:");
  const Type record = map.Sequence("Record").Partitions({a, b});
  const Component records = OneOrMore(record);
  map.Input("In", map.Sequence("File", {restart ? Component(records).Restart() : records}));
  return map;
}

TEST(InputValidation, APartitionIsTheFirstThatMatches) {
  const RunResult result = ValidateCard(TaggedRecords(false), "a:-b:-a:-");
  EXPECT_EQ(result.code, NEX_OK);
  // A group is found where its content begins, after its initiator.
  EXPECT_THAT(
      result.trace,
      AllOf(HasSubstr("\nData at offset 5 ('-') was found to be of TYPE\n   X'0004' (B Record).\n"),
            HasSubstr("\nData at offset 0 ('a:-b:-a:-') was found to be of TYPE\n   X'0006' (File).\n")));

  // Neither partition stands at the position.
  const RunResult neither = ValidateCard(TaggedRecords(false), "a:-c:-");
  EXPECT_EQ(neither.code, NEX_UNKNOWN_DATA_AT_END);
  EXPECT_THAT(
      neither.trace,
      AllOf(HasSubstr("\nData at offset 3 ('c:-...') failed PARTITIONing for TYPE\n   X'0005' (Record).\n"),
            HasSubstr("contained 3 bytes of unknown data at the end.\n")));
}

TEST(InputValidation, RestartSkipsToTheNextGoodRecord) {
  const RunResult result = ValidateCard(TaggedRecords(true), "a:-zzb:-");
  EXPECT_EQ(result.code, NEX_INPUT_INVALID);
  EXPECT_THAT(
      result.trace,
      AllOf(HasSubstr("\nAttempting RESTART at offset 3 ('zzb:-...') for TYPE\n   X'0005' (Record).\n"),
            HasSubstr("\nRESTART completed at offset 7 ('-...') with TYPE\n   X'0004' (B Record).\n"),
            HasSubstr("\n   INPUT 1 was valid, but it contained invalid objects.\n")));
  // While it skips, the trace is silent.
  EXPECT_THAT(result.trace, Not(HasSubstr("Offset 4")));

  // Skipped bytes that reach the end of the data end the RESTART there.
  const RunResult atEnd = ValidateCard(TaggedRecords(true), "a:-zz");
  EXPECT_EQ(atEnd.code, NEX_INPUT_INVALID);
  EXPECT_THAT(atEnd.trace,
              HasSubstr("\nRESTART completed at offset 5 ('(end of data)...') with TYPE\n   X'0000' ()"));

  // Without a restart component the same data are not accounted for.
  EXPECT_EQ(ValidateCard(TaggedRecords(false), "a:-zzb:-").code, NEX_UNKNOWN_DATA_AT_END);
}

TEST(InputValidation, ChoicesUnorderedGroupsAndFloatingComponents) {
  Map map;
  const auto tagged = [&map](const char* name, const char* initiator) {
    return map.Sequence(name, {map.TextItem(std::string(name) + "Value").NoneLiteral("-")})
        .Initiator(initiator)
        .Terminator(";");
  };
  const Type a = tagged("A", "A:");
  const Type b = tagged("B", "B:");
  const Type note = tagged("Note", "#");
  const Type either = map.Choice("Either", {a, b});
  const Type both = map.Unordered("Both", {Occurs(a, 1, 2), b});
  map.Input("In", map.Sequence("File", {either, both}).Floating(note));

  const struct {
    std::string data;
    uint16_t code;
  } cases[] = {
      {"B:-;A:-;B:-;A:-;", NEX_OK},
      {"A:-;B:-;A:-;", NEX_OK},
      {"A:-;#-;B:-;A:-;#-;", NEX_OK},                     // notes between and after the components
      {"A:-;B:-;", NEX_INPUT_TYPE_IN_ERROR},              // the unordered group lacks its A
      {"A:-;B:-;A:-;A:-;A:-;", NEX_INPUT_TYPE_IN_ERROR},  // a third A is one too many
  };
  for (const auto& c : cases) EXPECT_EQ(ValidateCard(map, c.data).code, c.code) << c.data;
  EXPECT_THAT(
      ValidateCard(map, "A:-;B:-;A:-;A:-;A:-;").trace,
      HasSubstr("\nData at offset 4 ('B:-;A:-;A:-;A:-;') is INVALID data of TYPE\n   X'0008' (Both).\n"));
}

// A group whose initiator identifies it is known to exist once the initiator is found: a missing component
// then makes it invalid, where it would otherwise not be there at all.
TEST(InputValidation, AnInitiatorThatIdentifiesAGroupMakesItsFaultsCount) {
  const auto cardOf = [](bool identified) {
    Map map;
    const Type inner = map.TextItem("Inner").Initiator("x");
    const Group tagged = map.Sequence("Tagged", {inner}).Initiator("T:");
    map.Input("In", map.Sequence("File", {Optional(identified ? tagged.IdentifiedByInitiator() : tagged)}));
    return map;
  };
  const RunResult known = ValidateCard(cardOf(true), "T:");
  EXPECT_EQ(known.code, NEX_INPUT_TYPE_IN_ERROR);
  EXPECT_THAT(
      known.trace,
      AllOf(
          HasSubstr("\nType X'0002' (Tagged) is known to exist.\n"),
          HasSubstr("\nCOMPONENT number 1 of TYPE X'0002' (Tagged)\noccurred 0 times: minimum count is 1.\n"),
          // The missing component is recorded as an empty invalid object.
          HasSubstr("\nData at offset 2 ('(end of data)') is INVALID data of TYPE\n   X'0001' (Inner).\n")));

  const RunResult unknown = ValidateCard(cardOf(false), "T:");
  EXPECT_EQ(unknown.code, NEX_UNKNOWN_DATA_AT_END);
  EXPECT_THAT(unknown.trace, AllOf(Not(HasSubstr("known to exist")),
                                   HasSubstr("\n   INPUT 1 exists (2 bytes) but has no content.\n")));
}

// With a delimiter before every component, a group identified by its initiator is known to exist only once
// its first delimiter is found; without that delimiter it was not what its initiator promised.
TEST(InputValidation, AGroupWithLeadingDelimitersIsKnownAtItsFirstOne) {
  Map map;
  const Type first = map.TextItem("First").NoneLiteral("-");
  const Type second = map.TextItem("Second").NoneLiteral("-");
  const Type record =
      map.Delimited("Record", ",", {first, second}).Prefix().Initiator("R").IdentifiedByInitiator();
  map.Input("In", map.Sequence("File", {Many(record)}));

  const RunResult valid = ValidateCard(map, "R,-,-R,-,-");
  EXPECT_EQ(valid.code, NEX_OK);
  // Said once the delimiter after the initiator has been read.
  EXPECT_THAT(valid.trace, HasSubstr("\n(Level 2: Offset 2, len 0, comp 1 of 2, #1, DI 00000001:)\n"
                                     "Type X'0003' (Record) is known to exist.\n"));

  const RunResult broken = ValidateCard(map, "R-");
  EXPECT_EQ(broken.code, NEX_UNKNOWN_DATA_AT_END);
  EXPECT_THAT(
      broken.trace,
      AllOf(
          Not(HasSubstr("known to exist")),
          HasSubstr("\nCOMPONENT number 1 of TYPE X'0003' (Record)\noccurred 0 times: minimum count is 1.\n"),
          HasSubstr("\n   INPUT 1 exists (2 bytes) but has no content.\n")));
}

// Where the data belong to the syntax of an enclosing level, a group ends if what is left of it may be empty.
TEST(InputValidation, AGroupEndsAtTheSyntaxOfItsParent) {
  Map map;
  const Type first = map.TextItem("First").NoneLiteral("-");
  const Type more = map.TextItem("More").NoneLiteral("-");
  const Type line = map.Delimited("Line", ",", {first, Optional(more), Optional(more)}).Terminator(";");
  map.Input("In", map.Sequence("File", {OneOrMore(line)}));

  const RunResult result = ValidateCard(map, "-;-,-;-,-,-;");
  EXPECT_EQ(result.code, NEX_OK) << result.trace;
  EXPECT_THAT(result.trace,
              AllOf(HasSubstr("\nData at offset 0 ('-') was found to be of TYPE\n   X'0003' (Line).\n"),
                    HasSubstr("\nData at offset 2 ('-,-') was found to be of TYPE\n   X'0003' (Line).\n"),
                    HasSubstr("\nData at offset 6 ('-,-,-') was found to be of TYPE\n")));
}

// Lines of a name, quoted when it holds the delimiter or written with a release character before it, and a
// code out of a list.
Map QuotedLines(bool restart = false) {
  Map map;
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz ,";
  const Type plain = map.TextItem("Plain").AllowedCharacters(letters, letters);
  const Type quoted =
      map.TextItem("Quoted").AllowedCharacters(letters, letters).Initiator("\"").Terminator("\"");
  const Type code = map.TextItem("Code").OneOf({"AB", "CD"});
  const Type name = map.Choice("Name", {quoted, plain});
  const Type line = map.Delimited("Line", ",", {name, code}).Terminator("\n").Release("?");
  map.Input("Lines",
            map.Sequence("Lines", {restart ? Component(OneOrMore(line)).Restart() : OneOrMore(line)}));
  return map;
}

TEST(InputValidation, QuotedFieldsAndReleaseCharactersKeepTheirDelimiters) {
  const RunResult result = ValidateCard(QuotedLines(), "\"Smith, J\",AB\nJones?, K,CD\n");
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_THAT(
      result.trace,
      AllOf(HasSubstr("\nData at offset 1 ('Smith, J') was found to be of TYPE\n   X'0002' (Quoted).\n"),
            HasSubstr("\nData at offset 11 ('AB') was found to be of TYPE\n   X'0003' (Code).\n"),
            HasSubstr("\nData at offset 14 ('Jones?, K') was found to be of TYPE\n   X'0001' (Plain).\n"),
            HasSubstr("\nData at offset 24 ('CD') was found to be of TYPE\n   X'0003' (Code).\n"),
            HasSubstr("\n   INPUT 1 was valid.\n")));

  const RunResult bad = ValidateCard(QuotedLines(), "\"Smith, J\",AB\nJones?, K,XY\n");
  EXPECT_EQ(bad.code, NEX_INPUT_TYPE_IN_ERROR);
  EXPECT_THAT(bad.trace,
              HasSubstr("\nData at offset 24 ('XY') not in RESTRICTION LIST of TYPE\n   X'0003' (Code).\n"));
}

// The same lines in sets of one, two and several bytes a character, built in and served by ICU.
TEST(InputValidation, TheSameLinesInEveryCharacterSet) {
  const struct {
    Charset set;
    const char* iconvName;
  } sets[] = {{Charset::Utf8, "UTF-8"},
              {Charset::Ucs2Le, "UCS-2LE"},
              {Charset::Sjis, "SHIFT_JIS"},
              {Charset::IcuUtf16Be, "UTF-16BE"}};
  for (const auto& s : sets) {
    const auto in = [&](const char* text) { return Encoded(text, s.iconvName); };
    Map map;
    const Type name = map.TextItem("Name").In(s.set).OneOf({in("山田"), in("太郎")});
    const Type code = map.TextItem("Code").In(s.set).OneOf({in("AB"), in("CD")});
    const Type line = map.Delimited("Line", Syntax(in(",")).In(s.set), {name, code})
                          .Terminator(Syntax(in("\n")).In(s.set))
                          .SyntaxIn(s.set);
    map.Input("Lines", map.Sequence("Lines", {OneOrMore(line)}));

    const RunResult good = ValidateCard(map, in("山田,AB\n太郎,CD\n"));
    EXPECT_EQ(good.code, NEX_OK) << s.iconvName;
    const std::string second = std::to_string(in("山田,AB\n").size());
    EXPECT_THAT(good.trace, HasSubstr("\nData at offset " + second + " (")) << s.iconvName;

    const RunResult bad = ValidateCard(map, in("山田,AB\n太郎,XY\n"));
    EXPECT_EQ(bad.code, NEX_INPUT_TYPE_IN_ERROR) << s.iconvName;
    const std::string at = std::to_string(in("山田,AB\n太郎,").size());
    EXPECT_TRUE(std::regex_search(bad.trace, std::regex("\nData at offset " + at +
                                                        " \\('[^\n]*'\\) not in RESTRICTION LIST of TYPE\n"
                                                        "   X'0002' \\(Code\\)")))
        << s.iconvName << bad.trace;
  }
}

// An interchange whose header says which characters separate the elements and end the segments.
TEST(InputValidation, SegmentsTakeTheirDelimitersFromTheHeader) {
  Map map;
  const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const Type separator = map.SyntaxItem("ElementSeparator").Size(1).OneOf({"+", "*"});
  const Type terminator = map.SyntaxItem("SegmentTerminator").Size(1).OneOf({"'", "~"});
  const Type header = map.Sequence("Header", {separator, terminator}).Initiator("HDR");
  const Type element = map.TextItem("Element").AllowedCharacters(chars, chars);
  const Type segment = map.Delimited("Segment", LastValueOf(separator, "+"), {element, Many(element)})
                           .Terminator(LastValueOf(terminator, "'"));
  map.Input("In", map.Sequence("Interchange", {header, OneOrMore(segment)}));

  for (const std::string data : {"HDR*~AB*CD~EF~", "HDR+'AB+CD'EF'"}) {
    const RunResult result = ValidateCard(map, data);
    EXPECT_EQ(result.code, NEX_OK) << data;
    EXPECT_THAT(
        result.trace,
        AllOf(HasSubstr("\nData at offset 8 ('CD') was found to be of TYPE\n   X'0004' (Element).\n"),
              HasSubstr("\nData at offset 11 ('EF') was found to be of TYPE\n   X'0005' (Segment).\n")))
        << data;
  }
  // The separator of the default is not the one in force.
  const RunResult other = ValidateCard(map, "HDR*~AB+CD~");
  EXPECT_EQ(other.code, NEX_INPUT_TYPE_IN_ERROR);
  EXPECT_THAT(
      other.trace,
      HasSubstr("\nData at offset 5 ('AB+CD') not in RESTRICTION LIST of TYPE\n   X'0004' (Element).\n"));
}

// Fixed records of EBCDIC text, a packed amount, a zoned quantity, a big-endian binary number and a packed
// date.
TEST(InputValidation, FixedEbcdicRecordsWithPackedZonedAndBinaryNumbersAndDates) {
  Map map;
  const Type name = map.TextItem("Name").In(Charset::Ebcdic).Size(10);
  const Type amount = map.PackedItem("Amount", 5, 2);
  const Type quantity = map.ZonedItem("Quantity", 3).In(Charset::Ebcdic);
  const Type id = map.IntegerItem("Id", 4);
  const Type day = map.PackedDateItem("Day", 8, {date::CCYY, date::MM, date::DD});
  map.Input("In", map.Sequence("File", {OneOrMore(map.Fixed("Record", {name, amount, quantity, id, day}))}));
  // 2024-03-15 as nine packed digits and a sign.
  const auto record = [](const char* text, const char* packed, const char* date = "02 02 40 31 5F") {
    return Encoded(text, "IBM037") + Hex(packed) + Hex("F0 F4 F2") + Hex("00 00 03 E8") + Hex(date);
  };
  const std::string good = record("SMITH     ", "00 12 34 56 7C");

  // The excerpt of binary data is whatever the trace makes of its bytes.
  const auto says = [](const std::string& trace, const std::string& offset, const std::string& what) {
    return std::regex_search(trace, std::regex("\nData at offset " + offset + " \\('[^\n]*'\\) " + what));
  };
  const RunResult valid = ValidateCard(map, good + good);
  EXPECT_EQ(valid.code, NEX_OK);
  EXPECT_TRUE(says(valid.trace, "37", "was found to be of TYPE\n   X'0002' \\(Amount\\)"));
  EXPECT_TRUE(says(valid.trace, "42", "was found to be of TYPE\n   X'0003' \\(Quantity\\)"));
  EXPECT_TRUE(says(valid.trace, "45", "was found to be of TYPE\n   X'0004' \\(Id\\)"));
  EXPECT_TRUE(says(valid.trace, "49", "was found to be of TYPE\n   X'0005' \\(Day\\)"));
  EXPECT_THAT(valid.trace, HasSubstr("\n   INPUT 1 was valid.\n"));

  // A digit nibble of A is no packed decimal.
  const RunResult bad = ValidateCard(map, good + record("JONES     ", "00 12 3A 56 7C"));
  EXPECT_EQ(bad.code, NEX_INPUT_TYPE_IN_ERROR);
  EXPECT_TRUE(says(bad.trace, "37", "failed item presentation test for TYPE\n   X'0002' \\(Amount\\)"));

  // There is no thirteenth month.
  const RunResult badDate =
      ValidateCard(map, good + record("JONES     ", "00 12 34 56 7C", "02 02 41 31 5F"));
  EXPECT_EQ(badDate.code, NEX_INPUT_TYPE_IN_ERROR);
  EXPECT_TRUE(says(badDate.trace, "49", "failed item presentation test for TYPE\n   X'0005' \\(Day\\)"));
}

// A size component limits what follows it: to its value, or to its value less its own size.
TEST(InputValidation, SizePrefixedRecordsTakeTheBytesTheirSizeGives) {
  const auto cardOf = [](bool sizeCountsItself) {
    Map map;
    const std::string digits = "0123456789";
    const Type size = map.TextItem("Size").Size(2).AllowedCharacters(digits, digits);
    const Type body = map.TextItem("Body").AllowedCharacters("abcdefgh" + digits, "abcdefgh" + digits);
    const Component sizeComponent =
        sizeCountsItself ? Component(size).SizeOfSelfAndNext() : Component(size).SizeOfNext();
    map.Input("In", map.Sequence("File", {OneOrMore(map.Sequence("Record", {sizeComponent, body}))}));
    return map;
  };
  const RunResult result = ValidateCard(cardOf(false), "03abc02de");
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_THAT(result.trace,
              AllOf(HasSubstr("\nData at offset 2 ('abc') was found to be of TYPE\n   X'0002' (Body).\n"),
                    HasSubstr("\nData at offset 7 ('de') was found to be of TYPE\n   X'0002' (Body).\n")));

  const RunResult tooLarge = ValidateCard(cardOf(false), "03abc09de");
  EXPECT_EQ(tooLarge.code, NEX_UNKNOWN_DATA_AT_END);
  EXPECT_THAT(
      tooLarge.trace,
      AllOf(HasSubstr("\nComponent size too large (greater than data remaining) -\nTYPE X'0001' (Size).\n"),
            HasSubstr("contained 4 bytes of unknown data at the end.\n")));

  const RunResult counted = ValidateCard(cardOf(true), "05abc04de01");
  EXPECT_EQ(counted.code, NEX_UNKNOWN_DATA_AT_END);
  EXPECT_THAT(
      counted.trace,
      AllOf(HasSubstr("\nData at offset 7 ('de') was found to be of TYPE\n   X'0002' (Body).\n"),
            HasSubstr("\nComponent size too small (less than size of size) -\nTYPE X'0001' (Size).\n"),
            HasSubstr("contained 2 bytes of unknown data at the end.\n")));
}

// A card read in fetch units gets no verdict for a pass that consumed data: the next pass goes on from there.
TEST(InputValidation, ACardInFetchUnitsIsJudgedWhereItStopsConsuming) {
  Map map;
  const Type record = map.Sequence("Record", {map.TextItem("Value").NoneLiteral("-")}).Initiator("a:");
  map.Input("In", map.Sequence("File", {OneOrMore(record)})).InFetchUnits(2);
  const auto passes = [](MapRunner& runner) {
    std::vector<std::pair<uint64_t, uint16_t>> done;
    for (const RecordedCall& call : runner.host().Calls(HostCall::CardDone))
      done.emplace_back(call.amount, call.code);
    return done;
  };

  MapRunner whole(map, {.trace = NEX_TRACE_SUMMARY});
  const RunResult valid = whole.Run({"a:-a:-a:-"});
  EXPECT_EQ(valid.code, NEX_OK);
  EXPECT_THAT(valid.trace, Not(HasSubstr("INPUT 1 was")));
  EXPECT_EQ(passes(whole), (std::vector<std::pair<uint64_t, uint16_t>>{{9, NEX_OK}}));

  MapRunner cut(map, {.trace = NEX_TRACE_SUMMARY});
  const RunResult bad = cut.Run({"a:-a:-zz"});
  EXPECT_EQ(bad.code, NEX_INPUT_TYPE_IN_ERROR);
  EXPECT_THAT(bad.trace, HasSubstr("\n   INPUT 1 exists, but its type is in error.\n"));
  EXPECT_EQ(passes(cut),
            (std::vector<std::pair<uint64_t, uint16_t>>{{6, NEX_OK}, {0, NEX_INPUT_TYPE_IN_ERROR}}));
}

// Whatever the bytes, the card gets a verdict: no crash, no hang, no run error.
TEST(InputValidation, BadDataIsAVerdict) {
  const Map maps[] = {QuotedLines(false), QuotedLines(true), TaggedRecords(true), EmptyPairs()};
  const std::string alphabet = "\"?,\nABCDXYab:-z ";
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245 + 12345;
    return seed >> 16;
  };
  for (int round = 0; round < 200; ++round) {
    std::string data(next() % 40, ' ');
    for (char& byte : data) byte = alphabet[next() % alphabet.size()];
    const Map& map = maps[round % std::size(maps)];
    const uint16_t code = RunMap(map, {data}, {.pageSize = round % 3 == 0 ? 256u : 0u}).code;
    EXPECT_TRUE(code == NEX_OK || code == NEX_INPUT_TYPE_IN_ERROR || code == NEX_UNKNOWN_DATA_AT_END ||
                code == NEX_INPUT_INVALID)
        << code << " for '" << data << "'";
  }
}

// The same data give the same objects, wherever the windows of the card and the pages of its items end.
TEST(InputValidation, ResultsDoNotDependOnWhereAWindowEnds) {
  std::string data;
  for (int i = 0; i < 300; ++i) data += i % 7 == 3 ? "b:-" : i % 11 == 5 ? "xyz" : "a:-";
  const RunResult small = ValidateCard(TaggedRecords(true), data, 128);  // windows of 128 bytes
  const RunResult large = ValidateCard(TaggedRecords(true), data, 65536);
  EXPECT_EQ(small.code, NEX_INPUT_INVALID);
  EXPECT_EQ(large.code, small.code);
  // The item handles in the location lines count slots of pages of either size.
  const std::regex handle("DI [0-9A-F]{8}");
  EXPECT_EQ(std::regex_replace(small.trace, handle, "DI"), std::regex_replace(large.trace, handle, "DI"));
}

// Notes may stand anywhere between the records; the walk goes back to the record found last.
TEST(InputValidation, FloatingComponentsLeaveTheWalkWhereItWas) {
  Map map;
  const auto tagged = [&map](const char* name, const char* initiator) {
    return map.Sequence(name, {map.TextItem(std::string(name) + "Value").NoneLiteral("-")})
        .Initiator(initiator)
        .Terminator(";");
  };
  const Type a = tagged("A", "A:");
  const Type b = tagged("B", "B:");
  const Type note = tagged("Note", "#");
  map.Input("In", map.Sequence("File", {Occurs(a, 1, 2), b}).Floating(note));

  const RunResult twice = ValidateCard(map, "A:-;#-;#-;A:-;B:-;");
  EXPECT_EQ(twice.code, NEX_OK) << twice.trace;
  EXPECT_THAT(twice.trace,
              AllOf(HasSubstr("\nData at offset 5 ('-') was found to be of TYPE\n   X'0006' (Note)"),
                    HasSubstr("\nData at offset 8 ('-') was found to be of TYPE\n   X'0006' (Note)")));
  // Two notes do not make the group take a third A.
  EXPECT_EQ(ValidateCard(map, "A:-;#-;A:-;#-;A:-;B:-;").code, NEX_INPUT_TYPE_IN_ERROR);
}

TEST(InputValidation, AnInvalidFloatingItemIsNotTaken) {
  Map map;
  const Type a = map.TextItem("A").Initiator("A:").Terminator(";");
  const Type count = map.NumberItem("Count").Initiator("#").Terminator(";");
  map.Input("In", map.Sequence("File", {a, a}).Floating(count));

  EXPECT_EQ(ValidateCard(map, "A:x;#12;A:y;").code, NEX_OK);
  const RunResult bad = ValidateCard(map, "A:x;#1x;A:y;");
  EXPECT_EQ(bad.code, NEX_INPUT_TYPE_IN_ERROR) << bad.trace;
  EXPECT_THAT(bad.trace,
              AllOf(HasSubstr("\nData at offset 4 ('#1x;A:y;') is INVALID data of TYPE\n   X'0001' (A)"),
                    Not(HasSubstr("found to be of TYPE\n   X'0002' (Count)"))));

  // A dropped occurrence gives back its initiator: the file ends where the last A does.
  Map trailing;
  const Type last = trailing.TextItem("A").Initiator("A:").Terminator(";");
  const Type trailingCount = trailing.NumberItem("Count").Initiator("#").Terminator(";");
  trailing.Input("In", trailing.Sequence("File", {last}).Floating(trailingCount));
  const RunResult after = ValidateCard(trailing, "A:x;#1x;");
  EXPECT_EQ(after.code, NEX_UNKNOWN_DATA_AT_END) << after.trace;
  EXPECT_THAT(after.trace, HasSubstr("contained 4 bytes of unknown data at the end.\n")) << after.trace;
}

// From the stop card on, an input whose type is in error ends the run.
TEST(InputValidation, AnInputInErrorStopsTheRunFromTheStopCard) {
  Map map;
  const Type pair = map.Delimited(
      "Pair", ",", {map.TextItem("First").NoneLiteral("-"), map.TextItem("Second").NoneLiteral("-")});
  for (const char* name : {"One", "Two", "Three"}) map.Input(name, pair);
  const RunOptions options{.trace = NEX_TRACE_SUMMARY,
                           .adjust = [](MapParms& parms) { parms.wStopCard = 2; }};

  const RunResult early = RunMap(map, {"-", "-,-", "-,-"}, options);
  // The summary alone shows each card's verdict and end, and nothing of its objects.
  EXPECT_THAT(early.trace, AllOf(HasSubstr("\n   INPUT 1 exists, but its type is in error.\n"),
                                 HasSubstr("\n   INPUT 3 was valid.\n"),
                                 HasSubstr("\n   End of Validation messages for INPUT CARD 3.\n"),
                                 Not(HasSubstr("COMPONENT")), Not(HasSubstr("found to be"))));
  const RunResult stopped = RunMap(map, {"-,-", "-", "-,-"}, options);
  EXPECT_EQ(stopped.code, NEX_INPUT_TYPE_IN_ERROR) << stopped.trace;
  EXPECT_THAT(stopped.trace, AllOf(HasSubstr("\n   INPUT 2 exists, but its type is in error.\n"),
                                   Not(HasSubstr("INPUT 3"))));
}

// A long RESTART tells the host how far it got, and the host may cancel it.
TEST(InputValidation, ALongRestartReportsItsProgress) {
  const std::string data = "a:-" + std::string(100, 'z') + "b:-";
  std::vector<std::string> texts;
  const RunResult result =
      RunMap(TaggedRecords(true), {data}, {.onStatus = [&](const char* text, const RUNSTATUS&) {
               if (text != nullptr) texts.emplace_back(text);
               return true;
             }});
  EXPECT_EQ(result.code, NEX_INPUT_INVALID);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Attempting RESTART"), 1) << texts.size();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "RESTART complete"), 1) << texts.size();

  // Skipped bytes up to the end of the data complete the RESTART there.
  texts.clear();
  RunMap(TaggedRecords(true), {"a:-zz"}, {.onStatus = [&](const char* text, const RUNSTATUS&) {
           if (text != nullptr) texts.emplace_back(text);
           return true;
         }});
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "RESTART complete"), 1) << texts.size();

  const RunResult cancelled =
      RunMap(TaggedRecords(true), {data}, {.onStatus = [](const char* text, const RUNSTATUS&) {
               return text == nullptr || std::string(text) != "Attempting RESTART";
             }});
  EXPECT_EQ(cancelled.code, 1);
}

}  // namespace
}  // namespace nexapi::test
