// How rule parameters move: down the tree of an input card's groups, through the scopes of series functions,
// and within or across the levels of the data.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

// Rows of a name and some values: "a;1;2\nb;3\n".
struct Rows {
  Map map;
  Item name = map.TextItem("Name");
  Item value = map.NumberItem("Value");
  Item word = map.TextItem("Word");
  Group row = map.Delimited("Row", ";", {name, Many(value)}).Terminator("\n");
  Group file = map.Sequence("File", {Many(row)});
  Group words = map.Delimited("Words", ",", {Many(word)});
  Card in = map.Input("In", file);
};

TEST(RuleParms, StepThroughTheTreeOfTheirPaths) {
  const struct {
    Expr (*rule)(const Rows&);
    std::string output;
  } cases[] = {
      // The values of a row before the next row; each row's values start again from its first.
      {[](const Rows& r) { return r.in[r.row][r.name] + r.in[r.row][r.value]; }, "a1,a2,b3,c4,c5"},
      {[](const Rows& r) { return r.in[r.row][r.value] + r.in[r.row][r.name]; }, "1a,2a,3b,4c,5c"},
      {[](const Rows& r) { return Text("#") + r.in[r.row][r.value].Last(); }, "#2,#3,#5"},
      {[](const Rows& r) { return r.in[r.row].Nth(3)[r.name] + r.in[r.row].Nth(3)[r.value]; }, "c4,c5"},
      // The third row and any row are two parameters.
      {[](const Rows& r) { return r.in[r.row].Nth(3)[r.name] + r.in[r.row][r.value]; }, "c1,c2,c3,c4,c5"},
      // Values at any depth of the file, not row by row.
      {[](const Rows& r) { return Text("#") + r.in.Within(r.value); }, "#1,#2,#3,#4,#5"},
      // A series function steps its own parameters while the row stays.
      {[](const Rows& r) { return If(All(Lt(r.in[r.row][r.value], Int(3))), r.in[r.row][r.name]); }, "a"},
      {[](const Rows& r) { return If(Any(Eq(r.in[r.row][r.value], Int(5))), r.in[r.row][r.name]); }, "c"},
      {[](const Rows& r) {
         return If(Any(Gt(r.in[r.row][r.value], Int(2))), r.in[r.row][r.name] + r.in[r.row][r.value]);
       },
       "b3,c4,c5"},
      // The row belongs to the outer series function, its values to the inner one.
      {[](const Rows& r) {
         return If(Any(And(Eq(r.in[r.row][r.name], Text("c")), All(Gt(r.in[r.row][r.value], Int(3))))),
                   Text("yes"));
       },
       "yes"},
      {[](const Rows& r) {
         return If(Any(And(Eq(r.in[r.row][r.name], Text("c")), All(Gt(r.in[r.row][r.value], Int(4))))),
                   Text("yes"));
       },
       ""},
  };
  for (size_t index = 0; index < std::size(cases); ++index) {
    Rows r;
    r.map.Output("Out", r.words, {{r.word, cases[index].rule(r)}});
    const RunResult result = RunMap(r.map, {"a;1;2\nb;3\nc;4;5\n"});
    EXPECT_EQ(result.code, NEX_OK) << index;
    EXPECT_EQ(result.output(), cases[index].output) << index;
  }
}

// A component is taken at its own level, unless the path reaches it at any depth.
TEST(RuleParms, KeepToTheirLevelUnlessTheyAreIndirect) {
  for (const bool indirect : {false, true}) {
    Map map;
    const Item value = map.TextItem("Value");
    const Group inner = map.Delimited("Inner", ":", {Many(value)});
    const Group row = map.Delimited("Row", ";", {value, Optional(inner)}).Terminator("\n");
    const Card in = map.Input("In", map.Sequence("File", {Many(row)}));
    const Item word = map.TextItem("Word");
    const Expr rule = indirect ? Expr(in[row].Within(value)) : Expr(in[row][value]);
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, rule}});
    const RunResult result = RunMap(map, {"1;2:3\n4\n5;6\n"});
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), indirect ? "1,2,3,4,5,6" : "1,4,5");
  }
}

// Invalid objects are passed over, but for the functions that look at them.
TEST(RuleParms, StepOverInvalidObjectsUnlessTheRuleAsksAboutThem) {
  for (const bool asks : {false, true}) {
    Map map;
    const Item value = map.NumberItem("Value");
    const Card in = map.Input("In", map.Delimited("Row", ",", {Many(value).Restart()}));
    const Item word = map.TextItem("Word");
    const Expr rule = asks ? If(IsError(in[value]), Text("bad"), Text("good")) : Text("#") + in[value];
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, rule}});
    const RunResult result = RunMap(map, {"1,x,3"});
    EXPECT_EQ(result.code, NEX_INPUT_INVALID);
    EXPECT_EQ(result.output(), asks ? "good,bad,good" : "#1,#3");
  }
}

// The floating components that follow an object go with it, and the objects go on after their last one.
TEST(RuleParms, StepThroughTheFloatingComponentsOfEachObject) {
  Map map;
  const Item name = map.TextItem("Name");
  const Item text = map.TextItem("Text");
  const Group entry = map.Sequence("Entry", {name}).Initiator("E:").Terminator(";");
  const Group note = map.Sequence("Note", {text}).Initiator("#").Terminator(";");
  const Card in = map.Input("In", map.Sequence("File", {Many(entry)}).Floating(note));
  const Item word = map.TextItem("Word");
  map.Output("Out", map.Delimited("Words", ",", {Many(word)}),
             {{word, in[entry][name] + in[entry].Floating(note)[text]}});
  const RunResult result = RunMap(map, {"E:a;#1;#2;E:b;#3;E:c;"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "a1,a2,b3,c");
}

// A path to a type of which the card holds nothing does not make the rule step through the objects on the
// way to it.
TEST(RuleParms, PathsToTypesWithoutObjectsAreNotStepped) {
  for (const bool shared : {false, true}) {
    Map map;
    const Item name = map.TextItem("Name");
    const Item code = map.TextItem("Code");
    const Item note = map.TextItem("Note");
    const Group part = map.Delimited("Part", ":", {code, Optional(note)});
    const Group row = map.Delimited("Row", ";", {name, Many(part)}).Terminator("\n");
    const Card in = map.Input("In", map.Sequence("File", {Many(row)}));
    const Item word = map.TextItem("Word");
    // A part that the rule also uses itself is still stepped.
    const Expr named = in[row][name] + in[row][part][note];
    const Expr rule = shared ? If(Ne(in[row][part][code], Text("?")), named) : named;
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, rule}});
    const RunResult result = RunMap(map, {"a;p;q\nb;r\n"});
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), shared ? "a,a,b" : "a,b");
  }
}

}  // namespace
}  // namespace nexapi::test

#include "functions/evaluator.h"
#include "mapping/output_rig.h"
#include "mapping/rule_parms.h"

namespace nexapi {
namespace {

// The output card being built, whose parameters a test sets up or lays out by hand.
class OutputParms : public PositionRig {
 protected:
  void SetUp() override {
    a = map.TextItem("A");
    b = map.TextItem("B");
    c = map.TextItem("C");
    record = map.Sequence("Record", {a, Many(b), c});
    // Two output cards of the same type; the second is read from the first one's data.
    map.Output("Built", record);
    Start(record);
    is().Status.dwOutCard = 2;
    is().lpCards[1].wDS = is().lpCards[0].wDS;
    // x at 0, y1 at 1, y2 at 3, z at 5.
    WriteItem(a, "x");
    WriteItem(b, "y1");
    WriteItem(b, "y2");
    WriteItem(c, "z");
  }

  // A reference to a component of a card's root, as the compiler writes it.
  static void Reference(std::vector<uint8_t>& code, uint16_t card, TypeId type) {
    const uint16_t opcode = static_cast<uint16_t>(Opcode::TYPE_NAME);
    code.insert(code.end(), {static_cast<uint8_t>(opcode >> 8), static_cast<uint8_t>(opcode), 0, 4,
                             static_cast<uint8_t>(card >> 8), static_cast<uint8_t>(card),
                             static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type)});
  }

  uint16_t Add(RP rp) {
    is().rules.parms.push_back(rp);
    return static_cast<uint16_t>(is().rules.parms.size() - 1);
  }
  // Where the parameter stands: the offset of its object, or -1 for none.
  int64_t OffsetOf(uint16_t r) {
    const ItemRef item = GethpDI(ds(), is().rules.rp(r).current);
    return item ? int64_t{item->dwOffset} : -1;
  }

  mapbuilder::Type a, b, c, record;
};

// A card whose recorded root object cannot be fetched leaves the rule nothing to stand on, not even in the
// cards that it refers to after that one.
TEST_F(OutputParms, ALostRootObjectEndsTheSetUp) {
  for (const bool lost : {false, true}) {
    for (Card& card : is().lpCards) card.wOperand = {};
    is().lpCards[1].diRoot = lost ? DIADDR(900, 7) : DIADDR{};
    std::vector<uint8_t> code;
    Reference(code, 1, id(a));
    Reference(code, 0, id(a));
    is().rules.lpRule = RuleNode(code.data());
    SetUpRuleParms(is(), static_cast<uint32_t>(code.size()));
    EXPECT_EQ(is().rules.lpRule.head(), code.data());
    is().rules.lpRule = RuleNode(code.data()).After();
    const Value value = FindOperand(is());
    if (lost) {
      EXPECT_TRUE(!value || value->isNone());
    } else {
      ASSERT_TRUE(value && !value->isNone());
      EXPECT_EQ(AsText(is().GetDataPtr(*value)), "x");
    }
  }
}

// A parameter of the output without an object, and with no open group to go by, is put back on the first
// objects of the output together with the parameters before it under the same parent; the parent itself
// puts all its children there.
TEST_F(OutputParms, AParameterWithoutAnOpenGroupStartsFromTheOutputsBeginning) {
  const struct {
    bool fromParent;
    bool fixed;
    uint16_t index;
    uint32_t missing;
    int64_t aAt, bAt, cAt;
  } cases[] = {
      {false, false, 0, 0, 0, 1, -1},
      {false, true, 2, 0, 0, 3, -1},
      {false, true, kLastIndex, 0, 0, 3, -1},
      // Beyond those built, while nothing of the type is being built.
      {false, true, 3, 1, 0, -1, -1},
      {true, false, 0, 0, 0, 1, 5},
  };
  for (const auto& k : cases) {
    is().rules.parms.resize(1);
    const uint16_t parent = Add({.type = id(record), .flags = RPFlag::FirstLevel, .child = 2, .parent = 0});
    const uint16_t first = Add({.type = id(a), .flags = RPFlag::Direct, .sibling = 3, .parent = parent});
    RP middle{.type = id(b), .flags = RPFlag::Direct, .sibling = 4, .parent = parent, .index = k.index};
    if (k.fixed) middle.flags.Set(RPFlag::Fixed);
    const uint16_t beside = Add(middle);
    const uint16_t last = Add({.type = id(c), .flags = RPFlag::Direct, .parent = parent});
    EXPECT_EQ(ResetDown(is(), 0, k.fromParent ? parent : beside), k.missing) << k.index;
    EXPECT_EQ(OffsetOf(first), k.aAt) << k.index;
    EXPECT_EQ(OffsetOf(beside), k.bAt) << k.index;
    EXPECT_EQ(OffsetOf(last), k.cAt) << k.index;
    EXPECT_EQ(is().rules.rp(beside).usable(), k.bAt >= 0) << k.index;
  }
}

}  // namespace
}  // namespace nexapi
