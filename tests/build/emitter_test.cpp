// Rule results written into output objects: an item framed by the syntax of its own program, and the forms
// that stand for an item without a value.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

// The output card holds the one item, and the rule is evaluated with syntax written whatever comes of it.
RunResult BuildItem(Map& map, Type item, const Expr& rule) {
  Program program;
  program.Emit(Ins::ALWAYS_ON).Rule(item, rule);
  map.Output("Out", item).BuiltBy(program);
  return RunMap(map);
}

TEST(Emitter, AnItemWithAValueStandsBetweenTheSyntaxOfItsProgram) {
  const struct {
    const char* name;
    Charset set;
    Literal initiator;
    Literal terminator;
    std::string expected;
  } cases[] = {
      {"plain runs", Charset::Ascii, "<", ">", "<abc>"},
      // Quotes and spaces come from the item's own set, runs are copied as they stand.
      {"EBCDIC codes", Charset::Ebcdic, OpeningQuote() + "A" + WhiteSpace() + "B" + ClosingQuote(), "",
       Hex("7F 41 40 42 7F 81 82 83")},
      {"ICU codes", Charset::IcuUtf8, OpeningQuote() + WhiteSpace(), ClosingQuote(),
       Hex("22 20 61 62 63 22")},
      // Each code is converted on its own, with no byte-order mark in front of it.
      {"ICU UTF-16 codes", Charset::IcuUtf16Le, OpeningQuote() + WhiteSpace(), "",
       Hex("22 00 20 00 61 00 62 00 63 00")},
      // Only the middle part of a three-part element is written.
      {"three parts", Charset::Ascii, ThreeParts("x", "[", "y"), "]", "[abc]"},
  };
  for (const auto& c : cases) {
    Map map;
    Item item = map.TextItem("Name").In(c.set);
    if (!c.initiator.empty()) item.Initiator(Syntax(c.initiator));
    if (!c.terminator.empty()) item.Terminator(Syntax(c.terminator));
    const RunResult result = BuildItem(map, item, Text("abc"));
    EXPECT_EQ(result.code, NEX_OK) << c.name;
    EXPECT_EQ(result.output(), c.expected) << c.name;
  }
}

// A terminator taken from a syntax item writes the value that the item was last built with; one that never
// had a value writes nothing, and the item is still built.
TEST(Emitter, ATerminatorTakesTheCurrentValueOfItsSyntaxItem) {
  {
    Map map;
    const Type mark = map.SyntaxItem("Mark");
    const Type name = map.TextItem("Name").Initiator("<").Terminator(LastValueOf(mark));
    const Type file = map.Sequence("File", {mark, name});
    map.Output("Out", file, {{mark, Text(";")}, {name, Text("abc")}});
    const RunResult result = RunMap(map);
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), ";<abc;");
  }
  {
    // The item's own program may set the value before its initiator.
    Map map;
    const Type mark = map.SyntaxItem("Mark");
    Item item = map.TextItem("Name");
    Program program;
    program.Emit(Ins::VAR_SET, mark, Literal("|")).Emit(Ins::LIT_FIRM, Literal("<"));
    program.Emit(Ins::COPY_DATA, item).Emit(Ins::VAR_FIRM, mark);
    item.BuiltBy(program);
    const RunResult result = BuildItem(map, item, Text("abc"));
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), "<abc|");
  }
  {
    Map map;
    const Type mark = map.SyntaxItem("Mark");
    const Type item = map.TextItem("Name").Initiator("<").Terminator(LastValueOf(mark));
    const RunResult result = BuildItem(map, item, Text("abc"));
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), "<abc");
  }
}

// The syntax of an item's own program is written whenever the item is, even where syntax is written only
// for objects that follow; a program that begins with a rollback first drops what is provisional.
TEST(Emitter, AnItemProgramWritesItsSyntaxAndMayRollBackFirst) {
  for (const bool rollback : {false, true}) {
    Map map;
    Item item = map.TextItem("Name");
    Program own;
    if (rollback) own.Emit(Ins::ROLLBACK);
    own.Emit(Ins::LIT_FIRM, Literal("<")).Emit(Ins::COPY_DATA, item).Emit(Ins::LIT_FIRM, Literal(">"));
    item.BuiltBy(own);
    Program program;
    program.Emit(Ins::ALWAYS_OFF).Emit(Ins::LIT_PLAIN, ",").Rule(item, Text("abc"));
    map.Output("Out", item).BuiltBy(program);
    const RunResult result = RunMap(map);
    EXPECT_EQ(result.code, NEX_OK) << rollback;
    EXPECT_EQ(result.output(), rollback ? "<abc>" : ",<abc>") << rollback;
  }
}

TEST(Emitter, AnItemWithoutAValueIsWrittenInItsAbsentForm) {
  const struct {
    const char* name;
    std::function<Type(Map&)> make;
    std::string expected;
  } cases[] = {
      {"none literal in place of the syntax",
       [](Map& map) {
         return map.TextItem("V").Initiator("<").Terminator(">").NoneLiteral("N/A",
                                                                             NoneForm::InPlaceOfSyntax);
       },
       "N/A"},
      {"none literal after the initiator",
       [](Map& map) {
         return map.TextItem("V").Initiator("<").Terminator(">").NoneLiteral("N/A", NoneForm::AfterInitiator);
       },
       "<N/A"},
      {"a none literal in EBCDIC, its white space the EBCDIC space",
       [](Map& map) {
         const Syntax none =
             Syntax(Literal(Ebcdic("N")) + WhiteSpace() + Literal(Ebcdic("A"))).In(Charset::Ebcdic);
         return map.TextItem("V").In(Charset::Ebcdic).NoneLiteral(none, NoneForm::InPlaceOfSyntax);
       },
       Hex("D5 40 C1")},
      {"default text of the format, and no pads",
       [](Map& map) { return map.NumberItem("V").Format({number::DefaultText("n/a")}).PadRight(5, " "); },
       "n/a"},
      {"a long default text, its length low byte first",
       [](Map& map) {
         map.Flag(MapFlag::LongDefaultTexts);
         return map.NumberItem("V").Format({number::DefaultText(std::string(300, 'd'))});
       },
       std::string(300, 'd')},
      {"a date's default text, its length one byte whatever the map says",
       [](Map& map) {
         map.Flag(MapFlag::LongDefaultTexts);
         return map.DateItem("V", {date::DefaultText("none"), date::CCYY});
       },
       "none"},
      {"pads over the whole width", [](Map& map) { return map.TextItem("V").PadRight(5, "*"); }, "*****"},
      {"a pad of two bytes, and a zero for the odd byte",
       [](Map& map) { return map.TextItem("V").PadRight(5, "ab"); }, std::string("abab") + '\0'},
      {"a signed packed zero", [](Map& map) { return map.PackedItem("V", 3); }, Hex("00 00 0C")},
      {"an unsigned packed zero", [](Map& map) { return map.PackedItem("V", 3).Unsigned(); },
       Hex("00 00 0F")},
      {"nothing for plain text", [](Map& map) { return map.TextItem("V"); }, ""},
  };
  for (const auto& c : cases) {
    Map map;
    const Type item = c.make(map);
    const RunResult result = BuildItem(map, item, None());
    EXPECT_EQ(result.code, NEX_OK) << c.name;
    EXPECT_EQ(result.output(), c.expected) << c.name;
  }
}

// A group without a value is written as its none literal, as its initiator and terminator alone, or by its
// program with nothing to copy, which writes the absent form of each component.
TEST(Emitter, AGroupWithoutAValueIsWrittenInItsAbsentForm) {
  const struct {
    const char* name;
    std::function<Type(Map&)> make;
    std::string expected;
  } cases[] = {
      {"none literal",
       [](Map& map) {
         return map.Sequence("Box", {map.TextItem("V")})
             .Initiator("[")
             .Terminator("]")
             .NoneLiteral("-", NoneForm::InPlaceOfSyntax);
       },
       "-"},
      {"syntax alone",
       [](Map& map) {
         return map.Sequence("Box", {map.TextItem("V").PadRight(3)})
             .Initiator("[")
             .Terminator("]")
             .EmptyAsSyntax();
       },
       "[]"},
      {"program with nothing to copy",
       [](Map& map) {
         return map.Sequence("Box", {map.TextItem("V").PadRight(3)}).Initiator("[").Terminator("]");
       },
       "[   ]"},
  };
  for (const auto& c : cases) {
    Map map;
    const Type group = c.make(map);
    const RunResult result = BuildItem(map, group, None());
    EXPECT_EQ(result.code, NEX_OK) << c.name;
    EXPECT_EQ(result.output(), c.expected) << c.name;
  }
}

// In a set that shifts, a double-byte run that ends one object and one that begins the initiator of the next
// join: the shift-in and the shift-out between them both go.
TEST(Emitter, ShiftsMeetingAtAnInitiatorCancelOut) {
  Map map;
  const std::string run = Hex("0E 45 41 0F");
  const Type first = map.TextItem("First").In(Charset::Qel);
  const Type second = map.TextItem("Second").In(Charset::Qel).Initiator(Syntax(run).In(Charset::Qel));
  const Type file = map.Sequence("File", {first, second});
  map.Output("Out", file, {{first, Text(run, Charset::Qel)}, {second, Text(Hex("A7"), Charset::Qel)}});
  const RunResult result = RunMap(map);
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), Hex("0E 45 41 45 41 0F A7"));
}

}  // namespace
}  // namespace nexapi::test
