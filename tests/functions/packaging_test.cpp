// PACKAGE and CPACKAGE: objects of an input card with the syntax around them, in rules of an output card.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "mapbuilder/literal.h"
#include "mapbuilder/text.h"
#include "rule_rig.h"
#include "support/run_map.h"

namespace nexapi {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

Expr CPackage(const Expr& object, const Expr& set) { return Call(Op::CPACKAGE, object, set); }

// The words that a rule makes of every entry of the file.
test::RunResult Words(
    Map& map, const Card& in, Type entry, const std::string& data,
    const std::function<Expr(Expr)>& rule = [](Expr object) { return Package(object); }) {
  const Item word = map.TextItem("Word");
  map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, rule(in[entry])}});
  return test::RunMap(map, {data});
}

struct PackageCase {
  const char* name;
  std::function<Type(Map&)> entry;  // the type of every entry, made in the map
  std::string data;
  std::string words;
};

TEST(Package, ObjectsWithTheirOwnSyntax) {
  const PackageCase cases[] = {
      // Read straight from the card, with what stands before and behind.
      {"in the card", [](Map& m) { return m.TextItem("E").Initiator("<").Terminator(">"); }, "<ab><cd>",
       "<ab>,<cd>"},
      {"at the start of the card", [](Map& m) { return m.TextItem("E").Terminator(";"); }, "ab;cd;",
       "ab;,cd;"},
      // The delimiter between objects is never part of one.
      {"no delimiter", [](Map& m) { return m.TextItem("E").Initiator("[").Terminator("]"); }, "[a][b]",
       "[a],[b]"},
      // Content kept apart from the card is built up, never taken from the raw bytes.
      {"release characters",
       [](Map& m) { return m.TextItem("E").Initiator("<").Terminator(">").Release("?"); }, "<a?>b><c>",
       "<a>b>,<c>"},
      // A literal of variable length is written, not measured in the card.
      {"variable initiator",
       [](Map& m) { return m.TextItem("E").Initiator(Literal("#") + OptionalWhiteSpace()).Terminator(";"); },
       "#  a;#b;", "#a;,#b;"},
      // A number comes out as its type writes it.
      {"number", [](Map& m) { return m.NumberItem("E").Terminator(";"); }, "-012.50;7;", "-12.5;,7;"},
      // Packed and binary numbers keep their bytes, and nothing of them reaches the output card but the
      // words that the rule makes.
      {"packed", [](Map& m) { return m.PackedItem("E", 3).Terminator(";"); }, Hex("01 23 4D 3B 00 05 6C 3B"),
       Hex("01 23 4D 3B 2C 00 05 6C 3B")},
      {"binary", [](Map& m) { return m.IntegerItem("E", 2).Initiator("#").Terminator(";"); },
       Hex("23 FF FE 3B 23 00 07 3B"), Hex("23 FF FE 3B 2C 23 00 07 3B")},
      {"date",
       [](Map& m) {
         return m.DateItem("E", {date::CCYY, "-", date::MM, "-", date::DD}).Initiator("@").Terminator(";");
       },
       "@2024-02-29;@1900-03-01;", "@2024-02-29;,@1900-03-01;"},
  };
  for (const PackageCase& c : cases) {
    Map map;
    const Type entry = c.entry(map);
    const Card in = map.Input("In", map.Sequence("File", {Many(entry)}));
    const test::RunResult result = Words(map, in, entry, c.data);
    EXPECT_EQ(result.code, NEX_OK) << c.name;
    EXPECT_EQ(result.output(), c.words) << c.name;
  }
}

// An object of a partitioned type has the syntax of the partition that it was found as.
TEST(Package, PartitionsLendTheirSyntax) {
  Map map;
  const Item plain = map.TextItem("Plain").Initiator("#p").Terminator(";");
  const Item urgent = map.TextItem("Urgent").Initiator("#u").Terminator(";");
  const Item note = map.TextItem("Note").Partitions({plain, urgent});
  const Card in = map.Input("In", map.Sequence("File", {Many(note)}));
  const test::RunResult result = Words(map, in, note, "#pa;#ub;#pc;");
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "#pa;,#ub;,#pc;");
}

// Lines whose terminator is the one that the header of their interchange gave, read an interchange a pass:
// each pass records the card's items anew, and where the first pass found the header's terminator the
// second has the header's optional note, whose three bytes are no terminator.
TEST(Package, SyntaxOfTheHeaderInEachPass) {
  Map map;
  const Type separator = map.SyntaxItem("Separator").Size(1);
  const Type terminator = map.SyntaxItem("Terminator").Size(1);
  const Type note = map.TextItem("Note").Size(3).Initiator("+");
  const Type header =
      map.Sequence("Header", {separator, map.TextItem("Sender").Size(2), Optional(note), terminator})
          .Initiator("ISA");
  const Type line = map.Delimited("Line", LastValueOf(separator, "*"), {map.TextItem("A"), map.TextItem("B")})
                        .Prefix()
                        .Initiator("PO1")
                        .Terminator(LastValueOf(terminator, "~"));
  const Type interchange = map.Sequence("Interchange", {header, OneOrMore(line)});
  const Card in = map.Input("In", map.Sequence("File", {Occurs(interchange, 1, 1)})).InFetchUnits(1);
  const Item word = map.TextItem("Word");
  map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, Package(in[interchange][line])}});
  const test::RunResult result = test::RunMap(map, {"ISA*AB~PO1*a*b~ISA|CD+xyz!PO1|c|d!PO1|e|f!"});
  EXPECT_EQ(result.code, NEX_OK);
  // Each pass writes the words of its own interchange.
  EXPECT_EQ(result.output(), "PO1*a*b~PO1|c|d!,PO1|e|f!");
}

// In QEL a shift back to single bytes at the end of the initiator and the shift out at the start of the data
// cancel out when the two are joined, and the run ends before the terminator: C1 0E 42 81 42 82 0F 5E, not
// C1 0E 42 81 0F 0E 42 82 0F 5E.
TEST(Package, QelJoinsShiftsAcrossTheInitiator) {
  Map map;
  const Item entry = map.TextItem("E")
                         .In(Charset::Qel)
                         .Initiator(Literal(Hex("C1 0E 42 81 0F")) + OptionalWhiteSpace())
                         .Terminator(Hex("5E"));
  const Card in = map.Input("In", map.Sequence("File", {Many(entry)}));
  const test::RunResult result = Words(map, in, entry, Hex("C1 0E 42 81 0F 0E 42 82 0F 5E"),
                                       [](Expr object) { return Size(Package(object)); });
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "8");
}

// CPACKAGE names the set of the bytes, and converts nothing.
TEST(Package, CPackageOnlyLabels) {
  Map map;
  const Item entry = map.TextItem("E").Initiator("<").Terminator(">");
  const Card in = map.Input("In", map.Sequence("File", {Many(entry)}));
  const test::RunResult result =
      Words(map, in, entry, "<ab><cd>", [](Expr object) { return CPackage(object, Text("UTF-8")); });
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "<ab>,<cd>");

  // Labelled EBCDIC, the ASCII bytes go unchanged into an EBCDIC output: converted by CPACKAGE, or still
  // taken as ASCII, they would come out as 4C 81 82 6E.
  Map ebcdic;
  const Item object = ebcdic.TextItem("E").Initiator("<").Terminator(">");
  const Card input = ebcdic.Input("In", ebcdic.Sequence("File", {Many(object)}));
  const Item word = ebcdic.TextItem("Word").In(Charset::Ebcdic);
  ebcdic.Output("Out", ebcdic.Sequence("Words", {Many(word)}),
                {{word, CPackage(input[object], Text("EBCDIC"))}});
  const test::RunResult labelled = test::RunMap(ebcdic, {"<ab><cd>"});
  EXPECT_EQ(labelled.code, NEX_OK);
  EXPECT_EQ(labelled.output(), "<ab><cd>");
}

class PackageRule : public RuleRig {};

// Values that are no object of a card pass through; CPACKAGE gives them its label.
TEST_F(PackageRule, ComputedValuesPassThrough) {
  EXPECT_RULES({
      {Package(Text("abc")), "abc"},
      {Package(mapbuilder::None()), kNone},
      {CPackage(Text("abc"), Text("UTF-8")), "abc"},
      {CPackage(mapbuilder::None(), Text("UTF-8")), kNone},
  });
  EXPECT_EQ(Evaluate(CPackage(Text("a longer text than any inline one"), Text("UTF-8")))->charset,
            CharSet::UTF8);
  EXPECT_EQ(Evaluate(CPackage(Text("abc"), Text("UTF-8")))->charset, CharSet::UTF8);
  EXPECT_EQ(Evaluate(CPackage(mapbuilder::None(), Text("EBCDIC")))->charset, CharSet::EBCDIC);
}

}  // namespace
}  // namespace nexapi
