// Output cards built by their programs from rules: the syntax between components, choices and loops.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

struct Case {
  std::string name;
  std::string amount;
  std::string city;
  std::string expected;
};

// Absent optional components keep their place with an empty field, and no delimiter trails the last
// component that has a value.
TEST(BuildProgram, DelimitedOutputDropsTrailingDelimiters) {
  const Case cases[] = {
      {"a", "1", "x", "a,1,x\n"},
      {"a", "", "x", "a,,x\n"},
      {"a", "1", "", "a,1\n"},
      {"a", "", "", "a\n"},
  };
  for (const Case& c : cases) {
    Map map;
    const Type name = map.TextItem("Name");
    const Type amount = map.NumberItem("Amount");
    const Type city = map.TextItem("City");
    const Type row = map.Delimited("Row", ",", {name, Optional(amount), Optional(city)}).Terminator("\n");
    const auto value = [](const std::string& text) { return text.empty() ? None() : Text(text); };
    map.Output("Out", row, {{name, value(c.name)}, {amount, value(c.amount)}, {city, value(c.city)}});
    const RunResult result = RunMap(map);
    EXPECT_EQ(result.code, NEX_OK) << c.expected;
    EXPECT_EQ(result.output(), c.expected);
  }
}

// Delimiters before or after every component; an absent component keeps its place unless the group says
// otherwise.
TEST(BuildProgram, DelimitersStandWhereTheGroupPlacesThem) {
  struct PlacementCase {
    const char* name;
    std::function<Group(Group)> place;
    std::string expected;
  } const cases[] = {
      {"between", [](Group g) { return g; }, "a;;c"},
      {"before", [](Group g) { return g.Prefix(); }, ";a;;c"},
      {"after", [](Group g) { return g.Postfix(); }, "a;;c;"},
      {"between, not positional", [](Group g) { return g.NotPositional(); }, "a;c"},
      {"after, not positional", [](Group g) { return g.Postfix().NotPositional(); }, "a;c;"},
  };
  for (const PlacementCase& c : cases) {
    Map map;
    const Type a = map.TextItem("A");
    const Type b = map.TextItem("B");
    const Type d = map.TextItem("C");
    const Type row = c.place(map.Delimited("Row", ";", {a, Optional(b), Optional(d)}));
    map.Output("Out", row, {{a, Text("a")}, {b, None()}, {d, Text("c")}});
    const RunResult result = RunMap(map);
    EXPECT_EQ(result.code, NEX_OK) << c.name;
    EXPECT_EQ(result.output(), c.expected) << c.name;
  }
}

// An optional group inside a delimited record: its syntax waits for a value inside it, and goes with the
// delimiter before it when none comes.
TEST(BuildProgram, AnEmptyOptionalGroupLeavesNoSyntax) {
  const struct {
    std::string street;
    std::string town;
    std::string expected;
  } cases[] = {
      {"x", "y", "a,{x;y},1\n"},
      {"x", "", "a,{x},1\n"},
      {"", "y", "a,{;y},1\n"},
      {"", "", "a,,1\n"},
  };
  for (const auto& c : cases) {
    Map map;
    const Type name = map.TextItem("Name");
    const Type street = map.TextItem("Street");
    const Type town = map.TextItem("Town");
    const Type address =
        map.Delimited("Address", ";", {Optional(street), Optional(town)}).Initiator("{").Terminator("}");
    const Type count = map.NumberItem("Count");
    const Type row = map.Delimited("Row", ",", {name, Optional(address), Optional(count)}).Terminator("\n");
    const auto value = [](const std::string& text) { return text.empty() ? None() : Text(text); };
    map.Output("Out", row,
               {{name, Text("a")},
                {address, {{street, value(c.street)}, {town, value(c.town)}}},
                {count, Text("1")}});
    const RunResult result = RunMap(map);
    EXPECT_EQ(result.code, NEX_OK) << c.expected;
    EXPECT_EQ(result.output(), c.expected);
  }
}

// Items of a fixed group are padded to their width, and an absent one is all pads: also when the group is
// optional, and written only because one of its items has a value.
TEST(BuildProgram, FixedOutputPadsEveryComponent) {
  for (const bool optional : {false, true}) {
    Map map;
    const Type code = map.TextItem("Code").PadRight(4);
    const Type amount = map.NumberItem("Amount").PadLeft(6, "0");
    const Type note = map.TextItem("Note").PadRight(3);
    const Type record = map.Fixed("Record", {code, Optional(amount), Optional(note)}).Terminator("\n");
    const Content fields = {{code, Text("AB")}, {amount, None()}, {note, Text("n")}};
    if (optional) {
      const Type file = map.Sequence("File", {Optional(record)});
      map.Output("Out", file, {{record, fields}});
    } else {
      map.Output("Out", record, fields);
    }
    const RunResult result = RunMap(map);
    EXPECT_EQ(result.code, NEX_OK) << optional;
    EXPECT_EQ(result.output(), "AB  000000n  \n") << optional;
  }
}

// Each row of the input becomes a row of the output; the rows' values step through the input's rows.
TEST(BuildProgram, OpenAndCountedLoopsTakeEveryValue) {
  struct LoopCase {
    uint32_t max;  // 0 for any number
    std::string expected;
  } const cases[] = {{0, "a;b;c;d"}, {3, "a;b;c"}, {1, "a"}, {9, "a;b;c;d"}};
  for (const LoopCase& c : cases) {
    Map map;
    const Type name = map.TextItem("Name");
    const Type in = map.Delimited("In", ",", {Many(name)});
    const Type word = map.TextItem("Word");
    const Type out = map.Delimited("Out", ";", {Occurs(word, 0, c.max)});
    const Card input = map.Input("In", in);
    map.Output("Out", out, {{word, input[name]}});
    const RunResult result = RunMap(map, {"a,b,c,d"});
    EXPECT_EQ(result.code, NEX_OK) << c.max;
    EXPECT_EQ(result.output(), c.expected) << c.max;
  }
}

// The alternatives of a choice are tried in turn; the first with a value is written.
TEST(BuildProgram, AChoiceWritesItsFirstAlternativeWithAValue) {
  struct ChoiceCase {
    bool first;
    bool second;
    std::string expected;
  } const cases[] = {{true, true, "<1>"}, {false, true, "[2]"}, {false, false, ""}};
  for (const ChoiceCase& c : cases) {
    Map map;
    const Type one = map.TextItem("One").Initiator("<").Terminator(">");
    const Type two = map.TextItem("Two").Initiator("[").Terminator("]");
    const Type either = map.Choice("Either", {one, two});
    map.Output("Out", either, {{one, c.first ? Text("1") : None()}, {two, c.second ? Text("2") : None()}});
    const RunResult result = RunMap(map);
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), c.expected);
  }
}

// A delimiter that is a syntax item is written as the value that the item had in the input, or as its
// default when it had none.
TEST(BuildProgram, VariableDelimitersTakeTheCurrentValue) {
  struct VariableCase {
    std::string data;
    std::string expected;
  } const cases[] = {{"a|b|c", "a|b|c"}, {"a#b", "a#b"}, {"a", "a/x"}};
  for (const VariableCase& c : cases) {
    Map map;
    const Type separator = map.SyntaxItem("Separator").OneOf({"#", "|"});
    const Type word = map.TextItem("Word");
    const Type in = map.Delimited("In", AnyValueOf(separator), {Many(word)});
    const Type name = map.TextItem("Name");
    const Type out = map.Delimited("Out", LastValueOf(separator, "/"), {Many(name)});
    const Card input = map.Input("In", in);
    const Content names =
        c.data.size() > 1 ? Content{{name, input[word]}} : Content{{name, input[word]}, {name, Text("x")}};
    map.Output("Out", out, names);
    const RunResult result = RunMap(map, {c.data});
    EXPECT_EQ(result.code, NEX_OK) << c.data;
    EXPECT_EQ(result.output(), c.expected) << c.data;
  }
}

}  // namespace
}  // namespace nexapi::test
