// The series aggregates in output rules, where they range over the rule parameters of their scope.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

// Rows of a name, an optional amount and a day. A row whose amount is no number is kept as invalid.
struct Ledger {
  Map map;
  Item name = map.TextItem("Name");
  Item amount = map.NumberItem("Amount");
  Item day = map.DateItem("Day", {date::CCYY, "-", date::MM, "-", date::DD});
  Item word = map.TextItem("Word");
  Group row = map.Delimited("Row", ";", {name, Optional(amount), day}).Terminator("\n");
  Card in = map.Input("In", map.Sequence("File", {Many(row).Restart()}));
  Group words = map.Delimited("Words", ",", {Many(word)});

  Expr names() const { return in[row][name]; }
  Expr amounts() const { return in[row][amount]; }
  Expr days() const { return in[row][day]; }
};

constexpr char kLedger[] =
    "a;1.5;2024-03-01\n"
    "b;;2023-12-31\n"
    "e;x;2024-01-01\n"
    "c;2;2024-01-15\n"
    "d;-1.25;2024-02-29\n";

Expr CountAbs(const Expr& series) { return Call(Op::COUNTABS, series); }

TEST(AggregatesInOutputRules, ReduceTheOccurrencesOfTheirScope) {
  const struct {
    Expr (*rule)(const Ledger&);
    const char* output;
  } cases[] = {
      // The invalid row e counts for COUNTABS only.
      {[](const Ledger& l) { return Count(l.names()); }, "4"},
      {[](const Ledger& l) { return CountAbs(l.names()); }, "5"},
      {[](const Ledger& l) { return Count(l.amounts()); }, "3"},
      // Row b has no amount to count, valid or not.
      {[](const Ledger& l) { return CountAbs(l.amounts()); }, "4"},
      {[](const Ledger& l) { return Sum(l.amounts()); }, "2.25"},
      {[](const Ledger& l) { return Max(l.amounts()); }, "2"},
      {[](const Ledger& l) { return Min(l.amounts()); }, "-1.25"},
      {[](const Ledger& l) { return Max(l.names()); }, "d"},
      {[](const Ledger& l) { return Min(l.names()); }, "a"},
      {[](const Ledger& l) { return SeriesToText(l.names()); }, "abcd"},
      {[](const Ledger& l) { return SeriesToText(l.amounts()); }, "1.52-1.25"},
      {[](const Ledger& l) { return Call(Op::CSERIESTOTEXT, l.names(), Text("UTF-8")); }, "abcd"},
      // Dates by the moments they name, not by their text.
      {[](const Ledger& l) { return Max(l.days()); }, "2024-03-01"},
      {[](const Ledger& l) { return Min(l.days()); }, "2023-12-31"},
      // Any expression over the scope's parameters; the rows it gives NONE for are passed over.
      {[](const Ledger& l) { return Sum(If(Gt(l.amounts(), Int(0)), l.amounts())); }, "3.5"},
      {[](const Ledger& l) { return SeriesToText(If(Gt(l.amounts(), Int(0)), l.names())); }, "ac"},
      // A text that is no number adds nothing, first or later.
      {[](const Ledger& l) { return Sum(If(Eq(l.names(), Text("a")), Text("x"), l.amounts())); }, ".75"},
      {[](const Ledger& l) { return Sum(If(Eq(l.names(), Text("c")), Text("x"), l.amounts())); }, ".25"},
      {[](const Ledger& l) { return Count(If(Lt(l.days(), l.days()), l.names())); }, "0"},
      // Nothing to reduce: the counts and the sum are 0, the others NONE, and NONE writes nothing.
      {[](const Ledger& l) { return Sum(If(Eq(l.names(), Text("z")), l.amounts())); }, "0"},
      {[](const Ledger& l) { return Max(If(Eq(l.names(), Text("z")), l.amounts())); }, ""},
      {[](const Ledger& l) { return SeriesToText(If(Eq(l.names(), Text("z")), l.names())); }, ""},
      // MEMBER goes on past the row without an amount.
      {[](const Ledger& l) { return If(Member(Int(2), l.amounts()), Text("y"), Text("n")); }, "y"},
      {[](const Ledger& l) { return If(Member(Int(3), l.amounts()), Text("y"), Text("n")); }, "n"},
      // Nested: the rows whose name is one of a list.
      {[](const Ledger& l) {
         return Count(If(Member(l.names(), List({Text("a"), Text("d")})), l.names()));
       },
       "2"},
  };
  for (size_t index = 0; index < std::size(cases); ++index) {
    Ledger l;
    l.map.Output("Out", l.words, {{l.word, cases[index].rule(l)}});
    const RunResult result = RunMap(l.map, {kLedger});
    EXPECT_EQ(result.code, NEX_INPUT_INVALID) << index;
    EXPECT_EQ(result.output(), cases[index].output) << index;
  }
}

// Over a series function the aggregate takes the members that the function hands out, and counts them
// without taking them.
TEST(AggregatesInOutputRules, OverSeriesFunctions) {
  const struct {
    Expr (*rule)(const Ledger&);
    const char* output;
  } cases[] = {
      {[](const Ledger& l) { return Count(Extract(l.names(), Gt(l.amounts(), Int(0)))); }, "2"},
      {[](const Ledger& l) { return CountAbs(Extract(l.names(), Gt(l.days(), l.days()))); }, "0"},
      {[](const Ledger& l) { return Sum(Extract(l.amounts(), Lt(l.names(), Text("d")))); }, "3.5"},
      {[](const Ledger& l) { return Sum(Extract(l.amounts(), Eq(l.names(), Text("z")))); }, "0"},
      {[](const Ledger& l) { return Max(SortDown(l.amounts())); }, "2"},
      {[](const Ledger& l) { return Min(Extract(l.days(), Ne(l.names(), Text("b")))); }, "2024-01-15"},
      {[](const Ledger& l) { return SeriesToText(SortUp(l.names())); }, "abcd"},
      {[](const Ledger& l) { return SeriesToText(SortDown(l.names())) + Text("!"); }, "dcba!"},
      {[](const Ledger& l) { return Count(Unique(l.days())); }, "4"},
      {[](const Ledger& l) { return Text("<") + Count(Unique(l.days())); }, "<4"},
      {[](const Ledger& l) {
         return If(Member(Text("c"), Extract(l.names(), Gt(l.amounts(), Int(1)))), Text("y"), Text("n"));
       },
       "y"},
      {[](const Ledger& l) {
         return If(Member(Text("a"), Extract(l.names(), Gt(l.amounts(), Int(2)))), Text("y"), Text("n"));
       },
       "n"},
  };
  for (size_t index = 0; index < std::size(cases); ++index) {
    Ledger l;
    l.map.Output("Out", l.words, {{l.word, cases[index].rule(l)}});
    const RunResult result = RunMap(l.map, {kLedger});
    EXPECT_EQ(result.code, NEX_INPUT_INVALID) << index;
    EXPECT_EQ(result.output(), cases[index].output) << index;
  }
}

// The texts are joined in the set of the first: the others are converted into it, however long they get.
TEST(AggregatesInOutputRules, JoinsTextsInTheSetOfTheFirst) {
  const std::string longName(300, 'n');
  for (const bool wideFirst : {false, true}) {
    Map map;
    const Item name = map.TextItem("Name");
    const Item wide = map.TextItem("Wide").In(Charset::Ebcdic);
    const Item word = map.TextItem("Word");
    const Group row = map.Delimited("Row", ";", {name, wide}).Terminator("\n");
    const Card in = map.Input("In", map.Sequence("File", {Many(row)}));
    const Expr first = wideFirst ? Expr(in[row][wide]) : Expr(in[row][name]);
    const Expr member = If(Eq(in[row][name], Text("a")), first, in[row][name]);
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, SeriesToText(member)}});
    const RunResult result = RunMap(map, {"a;\xC1\xC2\n" + longName + ";\xC3\nb;\xC4\n"});
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), (wideFirst ? "AB" : "a") + longName + "b") << wideFirst;
  }
}

// Members that grow when they are converted: one-byte Latin-1 letters joined to a UTF-8 text take two bytes.
TEST(AggregatesInOutputRules, JoinsMembersThatGrowInTheSetOfTheFirst) {
  Map map;
  const Item name = map.TextItem("Name").In(Charset::Utf8);
  const Item latin = map.TextItem("Latin").In(Charset::Latin1);
  const Group row = map.Delimited("Row", ";", {name, latin}).Terminator("\n");
  const Card in = map.Input("In", map.Sequence("File", {Many(row)}));
  const Item word = map.TextItem("Word").In(Charset::Utf8);
  const Expr member = If(Eq(in[row][name], Text("a")), in[row][name], in[row][latin]);
  map.Output("Out", map.Delimited("Words", ",", {word}), {{word, SeriesToText(member)}});
  const std::string accents(300, '\xE9');
  const RunResult result = RunMap(map, {"a;x\nb;" + accents + "\nc;" + accents + "\n"});
  EXPECT_EQ(result.code, NEX_OK);
  // ("a" + "\u00e9" * 600).encode("utf-8")
  std::string expected = "a";
  for (int i = 0; i < 600; ++i) expected += "\xC3\xA9";
  EXPECT_EQ(result.output(), expected);
}

// The data of groups are joined in the set of their type, or named one by CSERIESTOTEXT.
TEST(AggregatesInOutputRules, JoinsTheDataOfGroups) {
  for (const bool named : {false, true}) {
    Map map;
    const Item letter = map.TextItem("Letter").In(Charset::Ebcdic).Size(1);
    const Group pair = map.Sequence("Pair", {letter, letter}).In(Charset::Ebcdic);
    const Card in = map.Input("In", map.Sequence("File", {Many(pair)}));
    const Item word = map.TextItem("Word");
    const Expr joined = named ? Call(Op::CSERIESTOTEXT, in[pair], Text("EBCDIC")) : SeriesToText(in[pair]);
    map.Output("Out", map.Delimited("Words", ",", {word}), {{word, joined}});
    const RunResult result = RunMap(map, {"\xC1\xC2\xC3\xC4\xC5\xC6"});
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), "ABCDEF") << named;
  }
}

// In a set that shifts between single and double bytes, two double-byte runs that meet become one.
TEST(AggregatesInOutputRules, JoinsDoubleByteRunsIntoOne) {
  Map map;
  const Item word = map.TextItem("Word").In(Charset::Qel);
  const Card in = map.Input("In", map.Delimited("Words", ":", {Many(word)}));
  const Item joined = map.TextItem("Joined").In(Charset::Qel);
  map.Output("Out", map.Delimited("Out", ",", {joined}), {{joined, SeriesToText(in[word])}});
  const RunResult result = RunMap(map, {"\x0E\x42\xC1\x0F:\x0E\x42\xC2\x0F:\xC3"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "\x0E\x42\xC1\x42\xC2\x0F\xC3");
}

// Many rows on small work-file pages: each aggregate meets every row once.
TEST(AggregatesInOutputRules, SeriesOverManyPages) {
  std::string data;
  int64_t cents = 0;
  std::string names;
  for (int i = 1; i <= 400; ++i) {
    const std::string name = "n" + std::to_string(i % 10);
    data += name + ";" + std::to_string(i / 100) + "." + std::to_string(i % 100 / 10) +
            std::to_string(i % 10) + ";2024-01-01\n";
    cents += i;
    names += name;
  }
  // A number is written with neither trailing zeros nor a leading one: 802.00 is "802".
  ASSERT_EQ(cents, 80200);
  const struct {
    Expr (*rule)(const Ledger&);
    std::string output;
  } cases[] = {
      {[](const Ledger& l) { return Count(l.names()); }, "400"},
      {[](const Ledger& l) { return Sum(l.amounts()); }, "802"},
      {[](const Ledger& l) { return Max(l.amounts()); }, "4"},
      {[](const Ledger& l) { return Min(l.amounts()); }, ".01"},
      {[](const Ledger& l) { return SeriesToText(l.names()); }, names},
  };
  for (const auto& c : cases) {
    Ledger l;
    l.map.Output("Out", l.words, {{l.word, c.rule(l)}});
    const RunResult result = RunMap(l.map, {data}, {.pageSize = 256});
    EXPECT_EQ(result.code, NEX_OK) << c.output.substr(0, 20);
    EXPECT_EQ(result.output(), c.output);
  }
}

// Order lines of a second card totalled for each customer of the first: SUM over the lines whose customer is
// the one being written. The totals are those Python's decimal gives for the same lines. The lines belong to
// the scope of SUM alone: a path used in two series functions would belong to the rule.
TEST(AggregatesInOutputRules, TotalsTheOrderLinesOfEachCustomer) {
  // The amounts of the customer's lines by a condition on each, or the prices of the lines that EXTRACT
  // keeps.
  for (const bool extract : {false, true}) {
    Map map;
    const Item id = map.TextItem("Id");
    const Item customerName = map.TextItem("CustomerName");
    const Group customer = map.Delimited("Customer", ";", {id, customerName}).Terminator("\n");
    const Card customers = map.Input("Customers", map.Sequence("CustomerFile", {Many(customer)}));
    const Item buyer = map.TextItem("Buyer");
    const Item quantity = map.NumberItem("Quantity");
    const Item price = map.NumberItem("Price");
    const Group line = map.Delimited("Line", ";", {buyer, quantity, price}).Terminator("\n");
    const Card lines = map.Input("Lines", map.Sequence("LineFile", {Many(line)}));
    const Item total = map.TextItem("Total");
    const Group report = map.Delimited("Report", "\n", {Many(total)});
    const Expr mine = Eq(lines[line][buyer], customers[customer][id]);
    const Expr amount = lines[line][quantity] * lines[line][price];
    const Expr sum = extract ? Sum(Extract(lines[line][price], mine)) : Sum(If(mine, amount));
    map.Output("Out", report, {{total, customers[customer][customerName] + Text("=") + sum}});
    const RunResult result = RunMap(
        map, {"C1;Ames\nC2;Bose\nC3;Cruz\n", "C2;3;19.99\nC1;1;250.00\nC2;12;0.35\nC1;2;0.05\nC2;1;-5.00\n"});
    EXPECT_EQ(result.code, NEX_OK) << extract;
    // Decimal("250.00") + 2 * Decimal("0.05") is 250.10; 3 * Decimal("19.99") + 12 * Decimal("0.35") -
    // Decimal("5.00") is 59.17. The prices: 250.00 + 0.05 is 250.05; 19.99 + 0.35 - 5.00 is 15.34.
    EXPECT_EQ(result.output(),
              extract ? "Ames=250.05\nBose=15.34\nCruz=0" : "Ames=250.1\nBose=59.17\nCruz=0");
  }
}

}  // namespace
}  // namespace nexapi::test
