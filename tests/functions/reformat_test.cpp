// REFORMAT: values written as objects of the type that the rule builds, whatever their own type, run through
// compiled maps. Expected bytes of binary forms come from Python's struct and codecs.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "mapbuilder/text.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

constexpr uint16_t kInvalidOutput = 14;  // a warning: an output holds an object that is not valid

Expr Reformat(const Expr& value) { return Call(Op::REFORMAT, value); }

const std::vector<date::Element> kIsoDay = {date::CCYY, date::MM, date::DD};
const std::vector<date::Element> kDayFirst = {date::DD, "/", date::MM, "/", date::CCYY};

// The kind of input item that feeds a target.
enum class From { Text, Number, Date };

// One item of an input row reformatted into one item of the output, as the input item and, but for a date,
// as a value computed from it; both must give the same bytes.
struct ItemCase {
  const char* what;
  std::function<Item(Map&)> target;
  From from;
  std::string input;
  std::string output;
  uint16_t code = NEX_OK;
};

void ExpectItems(const std::vector<ItemCase>& cases, std::vector<mapbuilder::MapFlag> flags = {}) {
  for (const ItemCase& c : cases) {
    for (const bool computed : {false, true}) {
      // A date has no computed form here that stays a date.
      if (computed && c.from == From::Date) continue;
      Map map;
      for (const mapbuilder::MapFlag flag : flags) map.Flag(flag);
      Item source = map.TextItem("V");
      if (c.from == From::Number) source = map.NumberItem("V");
      if (c.from == From::Date) source = map.DateItem("V", kIsoDay);
      const Card in = map.Input("In", map.Delimited("Row", ",", {source}));
      const Item target = c.target(map);
      const Item end = map.TextItem("End");
      Expr value = in[source];
      if (computed) value = c.from == From::Number ? value * Int(1) : value + Text("");
      map.Output("Out", map.Sequence("O", {target, end}), {{target, Reformat(value)}, {end, Text("|")}});
      const RunResult result = RunMap(map, {c.input});
      const std::string label = std::string(c.what) + (computed ? ", computed" : ", as the item");
      EXPECT_EQ(result.code, c.code) << label;
      EXPECT_EQ(result.output(), c.output + "|") << label;
    }
  }
}

TEST(Reformat, ItemsOfEveryPresentation) {
  ExpectItems({
      {"text", [](Map& m) { return m.TextItem("T"); }, From::Text, "ab c", "ab c"},
      {"padded text", [](Map& m) { return m.TextItem("T").PadLeft(5, "*"); }, From::Text, "ab", "***ab"},
      {"EBCDIC text", [](Map& m) { return m.TextItem("T").In(Charset::Ebcdic); }, From::Text, "ab",
       Hex("81 82")},
      {"UTF-16 text", [](Map& m) { return m.TextItem("T").In(Charset::Ucs2Le); }, From::Text, "ab",
       Hex("61 00 62 00")},
      // A number keeps its sign and places in a text item.
      {"number into text", [](Map& m) { return m.TextItem("T"); }, From::Number, "-12.5", "-12.5"},
      {"number into EBCDIC text", [](Map& m) { return m.TextItem("T").In(Charset::Ebcdic); }, From::Number,
       "-12.5", Hex("60 F1 F2 4B F5")},
      {"character number", [](Map& m) { return m.NumberItem("T"); }, From::Number, "-12.5", "-12.5"},
      {"packed", [](Map& m) { return m.PackedItem("T", 4); }, From::Number, "-125", Hex("00 00 12 5D")},
      {"packed with places", [](Map& m) { return m.PackedItem("T", 4, 2); }, From::Number, "-12.5",
       Hex("00 01 25 0D")},
      {"zoned", [](Map& m) { return m.ZonedItem("T", 5); }, From::Number, "-125", "0012N"},
      {"zoned with places", [](Map& m) { return m.ZonedItem("T", 4, 1); }, From::Number, "1.5", "001E"},
      {"integer", [](Map& m) { return m.IntegerItem("T", 4); }, From::Number, "-2", Hex("FF FF FF FE")},
      {"little-endian integer", [](Map& m) { return m.IntegerItem("T", 4, ByteOrder::Little); }, From::Number,
       "300", Hex("2C 01 00 00")},
      {"float", [](Map& m) { return m.FloatItem("T", 8); }, From::Number, "1.5",
       Hex("00 00 00 00 00 00 F8 3F")},
      {"date", [](Map& m) { return m.DateItem("T", kDayFirst); }, From::Date, "20240229", "29/02/2024"},
      {"date into text", [](Map& m) { return m.TextItem("T"); }, From::Date, "20240229", "20240229"},
      {"packed date", [](Map& m) { return m.PackedDateItem("T", 8, kIsoDay); }, From::Date, "20240229",
       Hex("02 02 40 22 9F")},
  });
}

// In a map whose own set is Shift_JIS the texts of numbers are in that set, and the digits of BCD are still
// read as digits.
TEST(Reformat, ItemsInADoubleByteMap) {
  ExpectItems(
      {
          {"number into text", [](Map& m) { return m.TextItem("T"); }, From::Number, "-12.5", "-12.5"},
          {"number into EBCDIC text", [](Map& m) { return m.TextItem("T").In(Charset::Ebcdic); },
           From::Number, "-12.5", Hex("60 F1 F2 4B F5")},
          {"BCD", [](Map& m) { return m.BcdItem("T", 2); }, From::Number, "123", Hex("F1 23")},
          {"packed", [](Map& m) { return m.PackedItem("T", 2); }, From::Number, "-12", Hex("01 2D")},
      },
      {mapbuilder::MapFlag::DoubleByte});
}

// BCD goes through the digit text: an odd count of digits is led by the filler F, and what has no such text
// (a sign, places) or does not fit fills the item with "#".
TEST(Reformat, BcdItemsAreSizedByTheirPadsOrFixedSize) {
  ExpectItems({
      {"fixed size", [](Map& m) { return m.BcdItem("T", 2); }, From::Number, "123", Hex("F1 23")},
      {"even digits", [](Map& m) { return m.BcdItem("T", 2); }, From::Number, "1234", Hex("12 34")},
      {"zero", [](Map& m) { return m.BcdItem("T", 2); }, From::Number, "0", Hex("00 F0")},
      // Fewer digits than the item holds keep the record's layout.
      {"fewer digits", [](Map& m) { return m.BcdItem("T", 3); }, From::Number, "123", Hex("00 F1 23")},
      {"forty digits", [](Map& m) { return m.BcdItem("T", 20); }, From::Number, std::string(4 * 10, '9'),
       std::string(20, '\x99')},
      {"pads to the maximum", [](Map& m) { return m.BcdItem("T", 0).PadRight(6, "x"); }, From::Number, "123",
       Hex("F1 23") + "xxxx"},
      // Whole copies of the pad, then zeros.
      {"a longer pad", [](Map& m) { return m.BcdItem("T", 0).PadRight(5, "xy"); }, From::Number, "123",
       Hex("F1 23") + "xy" + Hex("00")},
      {"too many digits", [](Map& m) { return m.BcdItem("T", 2); }, From::Number, "12345", "##",
       kInvalidOutput},
      {"too many digits to pad", [](Map& m) { return m.BcdItem("T", 0).PadRight(2, "x"); }, From::Number,
       "12345", "##", kInvalidOutput},
      {"negative", [](Map& m) { return m.BcdItem("T", 2); }, From::Number, "-12", "##", kInvalidOutput},
      {"places", [](Map& m) { return m.BcdItem("T", 2); }, From::Number, "1.5", "##", kInvalidOutput},
  });
}

// Values that are not the value of an item: NONE, literals, whole groups.
TEST(Reformat, OtherValues) {
  const struct {
    const char* what;
    std::function<Item(Map&)> target;
    std::function<Expr(const Card& in)> value;
    std::string output;
  } cases[] = {
      {"NONE", [](Map& m) { return m.TextItem("T"); }, [](const Card&) { return None(); }, ""},
      {"NONE into a number", [](Map& m) { return m.PackedItem("T", 2); }, [](const Card&) { return None(); },
       ""},
      {"a literal", [](Map& m) { return m.TextItem("T").In(Charset::Ebcdic); },
       [](const Card&) { return Text("ab"); }, Hex("81 82")},
      {"a literal number", [](Map& m) { return m.TextItem("T"); },
       [](const Card&) { return Decimal("-0.25"); }, "-.25"},
      {"a date", [](Map& m) { return m.DateItem("T", kDayFirst); },
       [](const Card&) { return Call(Op::TEXTTODATE, Text("20240229")); }, "29/02/2024"},
      // A group becomes the text of its bytes, and is no value for an item of another kind.
      {"a group into text", [](Map& m) { return m.TextItem("T"); }, [](const Card& in) { return Expr(in); },
       "x,7"},
      {"a group into a number", [](Map& m) { return m.NumberItem("T"); },
       [](const Card& in) { return Expr(in); }, ""},
  };
  for (const auto& c : cases) {
    Map map;
    const Card in = map.Input("In", map.Delimited("Row", ",", {map.TextItem("A"), map.NumberItem("N")}));
    const Item target = c.target(map);
    const Item end = map.TextItem("End");
    map.Output("Out", map.Delimited("O", ";", {Optional(target), end}),
               {{target, Reformat(c.value(in))}, {end, Text("|")}});
    const RunResult result = RunMap(map, {"x,7"});
    EXPECT_EQ(result.code, NEX_OK) << c.what;
    EXPECT_EQ(result.output(), c.output + ";|") << c.what;
  }
}

// An input group rebuilt as an output group whose components it feeds by position. Each case makes the
// input row and the output group, and the group's rule reformats the whole row.
struct GroupCase {
  const char* what;
  std::function<Type(Map&)> input;
  std::function<Group(Map&)> output;
  std::string data;
  std::string built;
};

void ExpectGroups(const std::vector<GroupCase>& cases) {
  for (const GroupCase& c : cases) {
    Map map;
    const Card in = map.Input("In", c.input(map));
    const Group group = c.output(map);
    const Item end = map.TextItem("End");
    map.Output("Out", map.Sequence("O", {Optional(group), end}), {{group, Reformat(in)}, {end, Text("|")}});
    const RunResult result = RunMap(map, {c.data});
    EXPECT_EQ(result.code, NEX_OK) << c.what;
    EXPECT_EQ(result.output(), c.built + "|") << c.what;
  }
}

TEST(Reformat, GroupsTakeTheirComponentsByPosition) {
  ExpectGroups({
      // Components of the same type still take their own occurrences.
      {"delimiters between",
       [](Map& m) {
         const Item a = m.TextItem("A");
         return m.Delimited("Row", ",", {a, m.NumberItem("N"), Many(a)});
       },
       [](Map& m) {
         const Item b = m.TextItem("B");
         return m.Delimited("Rec", ";", {b, m.PackedItem("P", 2), Many(b)});
       },
       "x,12,p,q,r", "x;" + Hex("01 2C") + ";p;q;r"},
      {"delimiters before", [](Map& m) { return m.Delimited("Row", ",", {Many(m.TextItem("A"))}); },
       [](Map& m) {
         return m.Delimited("Rec", "|", {Many(m.TextItem("B"))}).Delimiter("|", Placement::Prefix);
       },
       "x,y,z", "|x|y|z"},
      {"delimiters after",
       [](Map& m) {
         return m.Delimited("Row", ",", {m.TextItem("A"), m.TextItem("C")});
       },
       [](Map& m) {
         return m.Delimited("Rec", "|", {m.TextItem("B"), m.TextItem("D")})
             .Delimiter("|", Placement::Postfix);
       },
       "x,y", "x|y|"},
      // An absent optional component keeps the delimiter of its position.
      {"positions kept",
       [](Map& m) {
         return m.Delimited("Row", ",", {Optional(m.TextItem("A")), m.TextItem("C")});
       },
       [](Map& m) {
         return m.Delimited("Rec", ";", {Optional(m.TextItem("B")), m.TextItem("D")});
       },
       ",y", ";y"},
      {"at most the output's maximum",
       [](Map& m) { return m.Delimited("Row", ",", {Many(m.TextItem("A"))}); },
       [](Map& m) { return m.Delimited("Rec", ";", {Occurs(m.TextItem("B"), 1, 2)}); }, "x,y,z", "x;y"},
      // Missing required occurrences are pads, blanks of the item's set, or zero bytes.
      {"required occurrences", [](Map& m) { return m.Delimited("Row", ",", {Many(m.TextItem("A"))}); },
       [](Map& m) {
         return m.Delimited(
             "Rec", ";",
             {Occurs(m.TextItem("P").PadRight(3, "*"), 2, 3), Occurs(m.TextItem("B").Size(2, 5), 1, 1),
              Occurs(m.TextItem("E").In(Charset::Ebcdic).Size(2, 5), 1, 1),
              Occurs(m.BytesItem("Z", 2), 2, 2)});
       },
       "x", "x**;***;  ;" + Hex("40 40") + ";" + Hex("00 00 3B 00 00")},
      // A pad that the padded size does not hold a whole number of times leaves zero bytes behind it.
      {"required occurrences padded with a longer pad",
       [](Map& m) { return m.Delimited("Row", ",", {m.TextItem("A")}); },
       [](Map& m) {
         return m.Delimited("Rec", ";", {m.TextItem("B"), m.TextItem("P").PadRight(5, "xy")});
       },
       "x", "x;xyxy" + Hex("00")},
      // Blanks of a set that marks its byte order come without the mark, and so big-endian, as unmarked text
      // is read.
      {"required blanks of UTF-16 with a mark",
       [](Map& m) { return m.Delimited("Row", ",", {m.TextItem("A")}); },
       [](Map& m) {
         return m.Delimited("Rec", ";", {m.TextItem("B"), m.TextItem("U").In(Charset::IcuUtf16).Size(4, 8)});
       },
       "x", "x;" + Hex("00 20 00 20")},
      {"an empty required item",
       [](Map& m) {
         return m.Delimited("Row", ",", {m.TextItem("A"), m.TextItem("C"), m.TextItem("D")});
       },
       [](Map& m) {
         const Item p = m.TextItem("P").PadRight(3, "*");
         return m.Delimited("Rec", ";", {p, p, p});
       },
       "x,,z", "x**;***;z**"},
      {"a choice takes the first with data",
       [](Map& m) {
         return m.Delimited(
             "Row", ",",
             {Optional(m.TextItem("A").Initiator("a")), Optional(m.TextItem("C").Initiator("c"))});
       },
       [](Map& m) {
         return m.Choice("Ch", {m.TextItem("P").Initiator("P"), m.TextItem("Q").Initiator("Q")});
       },
       "a1,c2", "P1"},
      {"a choice passes over what is absent",
       [](Map& m) {
         return m.Delimited(
             "Row", ",",
             {Optional(m.TextItem("A").Initiator("a")), Optional(m.TextItem("C").Initiator("c"))});
       },
       [](Map& m) {
         return m.Choice("Ch", {m.TextItem("P").Initiator("P"), m.TextItem("Q").Initiator("Q")});
       },
       ",c2", "Q2"},
      {"a fixed group pads",
       [](Map& m) {
         return m.Delimited("Row", ",", {m.TextItem("A"), m.NumberItem("N")});
       },
       [](Map& m) {
         return m.Fixed("F", {m.TextItem("P").PadRight(4, "."), m.ZonedItem("Z", 4, 1)});
       },
       "x,-1.5", "x...001N"},
      {"the group's own syntax",
       [](Map& m) {
         return m.Delimited("Row", ",", {m.TextItem("A"), m.TextItem("C")});
       },
       [](Map& m) {
         return m.Delimited("Rec", "/", {m.TextItem("B"), m.TextItem("D")}).Initiator("<").Terminator(">");
       },
       "x,y", "<x/y>"},
      // Groups inside are rebuilt in turn, here into EBCDIC.
      {"nested groups",
       [](Map& m) {
         const Item a = m.TextItem("A");
         return m.Delimited("Row", ",", {m.Delimited("Inner", "/", {a, m.NumberItem("N")}), Many(a)});
       },
       [](Map& m) {
         const Item e = m.TextItem("E").In(Charset::Ebcdic);
         const Group inner = m.Delimited("OInner", Ebcdic("-"), {e, m.PackedItem("P", 2, 1)});
         return m.Delimited("Rec", Ebcdic(";"), {inner, Many(e)});
       },
       "ab/1.5,c,d", Hex("81 82 60 01 5C 5E 83 5E 84")},
      {"UTF-16", [](Map& m) { return m.Delimited("Row", ",", {Many(m.TextItem("A"))}); },
       [](Map& m) {
         return m.Delimited("Rec", Utf16Le(";"), {Many(m.TextItem("B").In(Charset::Ucs2Le))})
             .SyntaxIn(Charset::Ucs2Le);
       },
       "x,y", Hex("78 00 3B 00 79 00")},
      {"from EBCDIC",
       [](Map& m) {
         return m
             .Delimited("Row", Ebcdic(","),
                        {m.TextItem("A").In(Charset::Ebcdic), m.NumberItem("N").In(Charset::Ebcdic)})
             .SyntaxIn(Charset::Ebcdic);
       },
       [](Map& m) {
         return m.Delimited("Rec", ";", {m.TextItem("B"), m.PackedItem("P", 2)});
       },
       Ebcdic("ab,-12"), "ab;" + Hex("01 2D")},
      // An object that is no group becomes the first component.
      {"an item into a group", [](Map& m) { return m.TextItem("A"); },
       [](Map& m) { return m.Delimited("Rec", ";", {Occurs(m.TextItem("B").PadRight(2, "*"), 2, 2)}); }, "x",
       "x*;**"},
  });
}

// A partitioned output type has no one form to take, and a value that is no object has no components to
// give: nothing is written.
TEST(Reformat, GroupsWithoutAFormOrAnObjectGiveNone) {
  for (const bool partitionedTarget : {true, false}) {
    Map map;
    const Card in = map.Input("In", map.Delimited("Row", ",", {map.TextItem("A")}));
    Group target = map.Delimited("Rec", ";", {map.TextItem("B")});
    if (partitionedTarget) {
      target = map.Sequence("Part");
      target.Partitions({map.Sequence("X", {map.TextItem("P")}).Under(target)});
    }
    const Item end = map.TextItem("End");
    map.Output("Out", map.Sequence("O", {Optional(target), end}),
               {{target, Reformat(partitionedTarget ? Expr(in) : Text("a"))}, {end, Text("|")}});
    const RunResult result = RunMap(map, {"a"});
    EXPECT_EQ(result.code, NEX_OK) << partitionedTarget;
    EXPECT_EQ(result.output(), "|") << partitionedTarget;
  }
}

// The mapping trace follows each object built, and each empty occurrence, as the rules of an output do; the
// group is recorded once, when it closes.
TEST(Reformat, TraceShowsWhatIsBuilt) {
  Map map;
  const Card in = map.Input("In", map.Delimited("Row", ",", {Many(map.TextItem("A"))}));
  const Group rec = map.Delimited("Rec", ";", {Occurs(map.TextItem("P").PadRight(2, "*"), 2, 2)});
  map.Output("Out", map.Sequence("O", {rec}), {{rec, Reformat(in)}});
  const RunResult result = RunMap(map, {"x"}, {.trace = NEX_TRACE_MAPPING});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "x*;**");
  const auto count = [&](const std::string& line) {
    size_t found = 0;
    for (size_t at = result.trace.find(line); at != std::string::npos; at = result.trace.find(line, at + 1))
      ++found;
    return found;
  };
  EXPECT_EQ(count("TYPE X'0003' (P) has been built. ('x*')"), 1u);
  EXPECT_EQ(count("The rule for TYPE X'0003' (P) evaluated to NONE."), 1u);
  EXPECT_EQ(count("TYPE X'0004' (Rec) has been built."), 1u);
}

// Each item that REFORMAT writes is framed by a line before and a line after it; the writers of texts, dates
// and character numbers put a line with the item's data between the two.
TEST(Reformat, TraceFramesEveryItem) {
  Map map;
  const Item text = map.TextItem("Txt");
  const Item number = map.NumberItem("Num");
  const Item day = map.DateItem("Day", kIsoDay);
  const Card in = map.Input("In", map.Delimited("Row", ",", {text, number, day}));
  struct Target {
    const char* name;
    Item item;
    Expr value;
    const char* data;  // the end of the data line's excerpt, or none for a binary or zoned number
  };
  const std::vector<Target> targets = {
      {"OutTxt", map.TextItem("OutTxt"), in[text], "ab"},
      {"OutNum", map.NumberItem("OutNum"), in[number], "-12.5"},
      {"OutDay", map.DateItem("OutDay", kDayFirst), in[day], "31/12/2026"},
      {"OutZon", map.ZonedItem("OutZon", 3), in[number], nullptr},
  };
  std::vector<Component> items;
  std::vector<mapbuilder::Rule> rules;
  for (const Target& t : targets) {
    items.push_back(t.item);
    rules.push_back({t.item, Reformat(t.value)});
  }
  map.Output("Out", map.Delimited("O", ";", items), rules);
  const RunResult result = RunMap(map, {"ab,-12.5,20261231"}, {.trace = NEX_TRACE_MAPPING});
  ASSERT_EQ(result.code, NEX_OK);
  for (const Target& t : targets) {
    const std::string name = std::string("' (") + t.name + ")";
    const size_t before = result.trace.find(name + ".\n");
    const size_t after = result.trace.find(name + " has been built.\n");
    ASSERT_NE(before, std::string::npos) << t.name;
    ASSERT_NE(after, std::string::npos) << t.name;
    EXPECT_LT(before, after) << t.name;
    if (t.data == nullptr) continue;
    const size_t data = result.trace.find(name + " has been built. ('");
    ASSERT_NE(data, std::string::npos) << t.name;
    EXPECT_LT(before, data) << t.name;
    EXPECT_LT(result.trace.find(std::string(t.data) + "')\n", data), after) << t.name;
  }
}

}  // namespace
}  // namespace nexapi::test
