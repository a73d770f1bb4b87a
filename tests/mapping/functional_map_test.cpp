// Functional maps: called from a rule, a functional map writes its output where the caller's object goes.
#include <string>

#include <gmock/gmock.h>

#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

// Rows of a word and a number; each row becomes a line, made by a functional map that calls another for its
// first field.
TEST(FunctionalMaps, EachCallBuildsOneObjectAndCallsNest) {
  Map map;
  const Item word = map.TextItem("Word");
  const Item number = map.NumberItem("Number");
  const Group row = map.Delimited("Row", ",", {word, number}).Terminator("\n");
  const Group rows = map.Sequence("Rows", {OneOrMore(row)});
  const Item shout = map.TextItem("Shout");
  const Item next = map.NumberItem("Next");
  const Item echo = map.TextItem("Echo");
  const Group line = map.Delimited("Line", ":", {shout, next, echo}).Terminator("\n");
  const Group lines = map.Sequence("Lines", {OneOrMore(line)});

  const Card in = map.Input("In", rows);
  const FunctionalMap exclaim = map.Function("Exclaim");
  exclaim.Output("S", shout, exclaim.Input("W", word) + Text("!"));
  const FunctionalMap perRow = map.Function("PerRow");
  const Card r = perRow.Input("R", row);
  // After the nested call the rule of the next component still finds its row.
  perRow.Output("L", line, {{shout, exclaim(r[word])}, {next, r[number] + Int(1)}, {echo, r[word]}});
  map.Output("Out", lines, {{line, perRow(in[row])}});

  const RunResult result = RunMap(map, {"ab,1\ncd,41\nef,-3\n"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "ab!:2:ab\ncd!:42:cd\nef!:-2:ef\n");
}

// The rules of a functional map see what it has built so far of its own output, call after call.
TEST(FunctionalMaps, RulesReferToTheOutputThatTheCallBuilds) {
  Map map;
  const Item word = map.TextItem("Word");
  const Group row = map.Delimited("Row", ",", {word}).Terminator("\n");
  const Group rows = map.Sequence("Rows", {OneOrMore(row)});
  const Item first = map.TextItem("First");
  const Item second = map.TextItem("Second");
  const Group line = map.Delimited("Line", ":", {first, second}).Terminator("\n");
  const Group lines = map.Sequence("Lines", {OneOrMore(line)});

  const Card in = map.Input("In", rows);
  const FunctionalMap perRow = map.Function("PerRow");
  const Card r = perRow.Input("R", row);
  const Card built = perRow.Output("L", line);
  built.Rules({{first, r[word] + Text("?")}, {second, built[first] + Text("!")}});
  map.Output("Out", lines, {{line, perRow(in[row])}});

  const RunResult result = RunMap(map, {"ab\ncd\nef\n"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "ab?:ab?!\ncd?:cd?!\nef?:ef?!\n");
}

// A NONE argument, or an empty text that a rule computed, refuses the call: nothing is built. An empty text
// of an empty card is a value like any other.
TEST(FunctionalMaps, ArgumentsThatAreNoValueRefuseTheCall) {
  Map map;
  const Item word = map.TextItem("Word");
  const Item note = map.TextItem("Note");
  const Group row = map.Delimited("Row", ",", {word, Optional(note)});
  const Item piece = map.TextItem("Piece");
  const Group line = map.Delimited("Line", "|", {Occurs(piece, 0, 5)});

  const Card in = map.Input("In", row);
  const Card empty = map.Input("Empty", word);
  const FunctionalMap mark = map.Function("Mark");
  mark.Output("P", piece, Text("<") + mark.Input("T", word) + Text(">"));
  map.Output("Out", line,
             {{piece, mark(in[word])},
              {piece, mark(in[note])},
              {piece, mark(Text(""))},
              {piece, mark(empty)},
              {piece, mark(Text("z"))}});

  const RunResult result = RunMap(map, {"ab", ""});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "<ab>|||<>|<z>");
}

// Arguments are evaluated in order up to the first that refuses the call; those after it are passed over. A
// functional map without inputs runs at once; a call with fewer arguments than inputs runs nothing, and one
// with more passes over those left over.
TEST(FunctionalMaps, ArgumentsAfterARefusalAreNotEvaluated) {
  Map map;
  const Item word = map.TextItem("Word");
  const Item note = map.TextItem("Note");
  const Group row = map.Delimited("Row", ",", {word, Optional(note)});
  const Item piece = map.TextItem("Piece");
  const Group line = map.Delimited("Line", "|", {Occurs(piece, 0, 5)});

  const Card in = map.Input("In", row);
  const FunctionalMap three = map.Function("Three");
  three.Output("P", piece, three.Input("A", word) + three.Input("B", word) + three.Input("C", word));
  const FunctionalMap fixed = map.Function("Fixed");
  fixed.Output("P", piece, Text("fixed"));
  map.Output("Out", line,
             {{piece, three(in[word], in[note], Fail(Text("evaluated")))},
              {piece, three(in[word], Text("-"), in[word])},
              {piece, fixed()},
              {piece, MapCall(three.number(), {in[word], Text("+"), in[word], Fail(Text("evaluated"))})},
              {piece, MapCall(three.number(), {in[word], in[word]})}});

  const RunResult result = RunMap(map, {"ab"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "|ab-ab|fixed|ab+ab");
}

// Numbers down to 0 and back up, written by a map that calls itself for the middle of the list: its argument
// is computed from the map's own input as the outer call bound it, and after the nested call the outer one
// finds its input again.
struct Countdown {
  Countdown() {
    down.Components({n, Optional(down), up});
    const Card k = self.Input("K", n);
    self.Output("D", down, {{n, k}, {down, If(Ne(k, Int(0)), self(k - Int(1)))}, {up, k}});
    map.Output("Out", down, self(map.Input("In", n)));
  }

  static std::string Expected(int from) {
    std::string list;
    for (int k = from; k >= 0; --k) list += std::to_string(k) + ",";
    for (int k = 0; k <= from; ++k) list += std::to_string(k) + (k < from ? "," : "");
    return list;
  }

  Map map;
  Item n = map.NumberItem("N");
  Item up = map.NumberItem("Up");
  Group down = map.Delimited("Down", ",", {n}).NotPositional();
  FunctionalMap self = map.Function("Down");
};

TEST(FunctionalMaps, AMapCallsItselfDeeplyAndTheInstanceRunsAgain) {
  Countdown countdown;
  MapRunner runner(countdown.map);
  for (const int from : {0, 3, 200}) {
    const RunResult result = runner.Run({std::to_string(from)});
    EXPECT_EQ(result.code, NEX_OK) << from;
    EXPECT_EQ(result.output(), Countdown::Expected(from));
  }
}

// A tree, copied by a map that calls itself for each child of a node: after each nested call, the rule of
// the caller goes on to the next child of its own node, and the rules after it find that node again.
TEST(FunctionalMaps, AMapCallingItselfForEachChildWalksATree) {
  Map map;
  const Item name = map.TextItem("Name");
  const Group node = map.Delimited("Node", ",", {name}).Initiator("(").Terminator(")");
  node.Components({name, Many(node)});
  const Item tail = map.TextItem("Tail");
  const Group copy = map.Delimited("Copy", ",", {name}).Initiator("[").Terminator("]").NotPositional();
  copy.Components({name, Many(copy), tail});
  const FunctionalMap self = map.Function("Copy");
  const Card k = self.Input("K", node);
  self.Output("C", copy, {{name, k[name] + Text("!")}, {copy, self(k[node])}, {tail, k[name]}});
  map.Output("Out", copy, self(map.Input("In", node)));

  const struct {
    const char* tree;
    const char* copy;
  } cases[] = {
      {"(a)", "[a!,a]"},
      {"(a,(b),(c,(d),(e,(f))),(g))", "[a!,[b!,b],[c!,[d!,d],[e!,[f!,f],e],c],[g!,g],a]"},
  };
  MapRunner runner(map);
  for (const auto& c : cases) {
    const RunResult result = runner.Run({c.tree});
    EXPECT_EQ(result.code, NEX_OK) << c.tree;
    EXPECT_EQ(result.output(), c.copy);
  }
}

// A map that calls itself refers to what it has built of its own output: after the nested call, that is
// still its own object, not the one that the nested call built last.
TEST(FunctionalMaps, AMapCallingItselfFindsItsOwnOutputAfterTheNestedCall) {
  Map map;
  const Item n = map.NumberItem("N");
  const Item up = map.NumberItem("Up");
  const Group down = map.Delimited("Down", ",", {n}).NotPositional();
  down.Components({n, Optional(down), up});
  const FunctionalMap self = map.Function("Down");
  const Card k = self.Input("K", n);
  const Card built = self.Output("D", down);
  built.Rules({{n, k}, {down, If(Ne(k, Int(0)), self(k - Int(1)))}, {up, built[n] * Int(10)}});
  map.Output("Out", down, self(map.Input("In", n)));

  const RunResult result = RunMap(map, {"3"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "3,2,1,0,0,10,20,30");
}

// A text reaches the functional map in the set of its input's root item, whatever set it was computed or read
// in; the functional map's output item writes it in its own.
TEST(FunctionalMaps, TextArgumentsArriveInTheSetOfTheInput) {
  Map map;
  const Item ebcdic = map.TextItem("Ebcdic").In(Charset::Ebcdic);
  const Item ascii = map.TextItem("Ascii").In(Charset::Ascii);
  const Item utf16 = map.TextItem("Utf16").In(Charset::Ucs2Be);
  const Group pair = map.Delimited("Pair", "|", {Occurs(ascii, 2, 2)});
  const FunctionalMap spell = map.Function("Spell");
  spell.Output("S", ascii, spell.Input("E", ebcdic));
  const Card in = map.Input("In", utf16);
  map.Output("Out", pair, {{ascii, spell(Text("Oslo 42"))}, {ascii, spell(in)}});

  const RunResult result = RunMap(map, {Encoded("Bergen", Charset::Ucs2Be)});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "Oslo 42|Bergen");
}

}  // namespace
}  // namespace nexapi::test
