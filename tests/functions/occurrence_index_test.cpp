// INDEX and INDEXABS in the rules of compiled maps: the position of each occurrence among its siblings.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

std::string Joined(size_t from, size_t to, char separator = ',') {
  std::string text;
  for (size_t n = from; n <= to; ++n) text += (n > from ? std::string(1, separator) : "") + std::to_string(n);
  return text;
}

// One word for each occurrence of a value in the input row.
RunResult RunOverValues(Expr (*rule)(const Expr& value), const std::string& row, uint32_t pageSize = 0) {
  Map map;
  const Item value = map.NumberItem("Value");
  const Card in = map.Input("In", map.Delimited("Row", ",", {Many(value).Restart()}));
  const Item word = map.TextItem("Word");
  map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, rule(in[value])}});
  return RunMap(map, {row}, {.pageSize = pageSize});
}

TEST(OccurrenceIndex, CountsTheOccurrencesUpToTheCurrentOne) {
  const struct {
    Expr (*rule)(const Expr& value);
    std::string row;
    uint16_t code;
    std::string output;
  } cases[] = {
      {[](const Expr& v) { return Index(v); }, "7,8,9,10,11", NEX_OK, "1,2,3,4,5"},
      {[](const Expr& v) { return Call(Op::INDEXABS, v); }, "7,8,9", NEX_OK, "1,2,3"},
      // An invalid occurrence is counted by INDEXABS alone.
      {[](const Expr& v) { return Index(v); }, "7,x,9,10", NEX_INPUT_INVALID, "1,2,3"},
      {[](const Expr& v) { return Call(Op::INDEXABS, v); }, "7,x,9,10", NEX_INPUT_INVALID, "1,3,4"},
      {[](const Expr& v) { return Index(v) + v; }, "10,20", NEX_OK, "11,22"},
  };
  for (const auto& c : cases) {
    const RunResult result = RunOverValues(c.rule, c.row);
    EXPECT_EQ(result.code, c.code) << c.row;
    EXPECT_EQ(result.output(), c.output) << c.row;
  }
}

// Over thousands of occurrences the sampled positions are thinned out as they fill up, and every count stays
// exact.
TEST(OccurrenceIndex, CountsLongSeries) {
  std::string row = Joined(1, 3000);
  row.replace(row.find(",1500,"), 6, ",x,");
  // On small pages the occurrences lie on many of them.
  for (const uint32_t pageSize : {0u, 256u}) {
    const RunResult index = RunOverValues([](const Expr& v) { return Index(v); }, row, pageSize);
    EXPECT_EQ(index.code, NEX_INPUT_INVALID);
    EXPECT_EQ(index.output(), Joined(1, 2999));
    const RunResult absolute =
        RunOverValues([](const Expr& v) { return Call(Op::INDEXABS, v); }, row, pageSize);
    EXPECT_EQ(absolute.output(), Joined(1, 1499) + "," + Joined(1501, 3000));
  }
}

// The position of a nested occurrence counts within its container only.
TEST(OccurrenceIndex, CountsWithinTheContainer) {
  Map map;
  const Item value = map.TextItem("Value");
  const Type line = map.Delimited("Line", ",", {Many(value)});
  const Card in = map.Input("In", map.Delimited("Lines", "\n", {Many(line)}));
  const Item word = map.TextItem("Word");
  map.Output("Out", map.Delimited("Words", ",", {Many(word)}),
             {{word, in[line][value] + Index(in[line][value])}});
  const RunResult result = RunMap(map, {"a,b,c\nd,e\nf"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "a1,b2,c3,d1,e2,f1");
}

// In the card being built, a path without a parameter stands for the occurrence built last, and so counts
// the occurrences built so far; before the first it is 1.
TEST(OccurrenceIndex, CountsWhatTheOutputHoldsSoFar) {
  Map map;
  const Item value = map.TextItem("Value");
  const Card in = map.Input("In", map.Delimited("Row", ",", {Many(value)}));
  const Item word = map.TextItem("Word");
  const Card out = map.Output("Out", map.Delimited("Words", ",", {Many(word)}));
  out.Rules({{word, in[value] + Index(out[word]) + Index(in)}});
  const RunResult result = RunMap(map, {"a,b,c,d"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "a11,b11,c21,d31");
}

// An occurrence that is not there stands first, in an input and in an output built before: the second
// output's rule reads pairs of the first, the first pair without a word.
TEST(OccurrenceIndex, AnOccurrenceNotThereIsTheFirst) {
  for (const bool fromOutput : {false, true}) {
    Map map;
    const Item value = map.TextItem("Value"), mark = map.TextItem("Mark");
    const Group pair = map.Delimited("Pair", ":", {Optional(value), mark});
    const Card in = map.Input("In", map.Delimited("Row", ",", {Many(pair)}));
    const Item word = map.TextItem("Word"), tag = map.TextItem("Tag");
    const Group copy = map.Delimited("Copy", ":", {word, tag});
    const FunctionalMap copyPair = map.Function("CopyPair");
    const Card one = copyPair.Input("One", pair);
    copyPair.Output("Copied", copy, {{word, one[value]}, {tag, one[mark]}});
    const Card first =
        map.Output("First", map.Delimited("Copies", ",", {Many(copy)}), {{copy, copyPair(in[pair])}});
    const Item said = map.TextItem("Said");
    const Expr rule =
        fromOutput ? first[copy][tag] + Index(first[copy][word]) : in[pair][mark] + Index(in[pair][value]);
    map.Output("Second", map.Delimited("Saids", ",", {Many(said)}), {{said, rule}});
    const RunResult result = RunMap(map, {":p,b:q,c:r"});
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(0), ":p,b:q,c:r");
    EXPECT_EQ(result.output(1), "p1,q1,r1") << fromOutput;
  }
}

// In a component rule that ranges over its parameters, each occurrence is counted within its own row.
TEST(OccurrenceIndex, CountsInComponentRules) {
  const struct {
    std::string data;
    uint16_t code;
  } cases[] = {
      {"5,6\n", NEX_OK},
      {"5,6,7\n", NEX_INPUT_TYPE_IN_ERROR},
      {"5,6\n8,9\n", NEX_OK},
      {"1,2\n5,6,7\n", NEX_UNKNOWN_DATA_AT_END},
  };
  for (const auto& c : cases) {
    Map map;
    const Item value = map.NumberItem("Value");
    const Type row = map.Delimited("Row", ",", {OneOrMore(value)}).Terminator("\n");
    map.Input("In",
              map.Sequence("File", {OneOrMore(row).Where(BindAbs(Lt(Index(Ref(row)[value]), Int(3))))}));
    EXPECT_EQ(RunMap(map, {c.data}).code, c.code) << c.data;
  }
}

// Two cards of one type count their own occurrences, though the paths of their rules are the same.
TEST(OccurrenceIndex, CardsOfOneTypeCountApart) {
  const struct {
    std::string first, second;
    uint16_t code;
  } cases[] = {
      {"1,2,3,4,5\n", "1,x,2,3\n", NEX_INPUT_INVALID},
      {"1,x,2,3\n", "1,2,3,4,5\n", NEX_INPUT_INVALID},
      {"1,2,3\n", "1,3\n", NEX_INPUT_TYPE_IN_ERROR},
  };
  for (const auto& c : cases) {
    Map map;
    const Item value = map.NumberItem("Value");
    const Type row = map.Delimited("Row", ",", {Many(value).Restart()}).Terminator("\n");
    // Each valid value is its position in the row.
    const Expr rule = BindAbs(Eq(Index(Ref(row)[value]), Ref(row)[value]));
    const Type file = map.Sequence("File", {OneOrMore(row).Where(rule)});
    map.Input("A", file);
    map.Input("B", file);
    EXPECT_EQ(RunMap(map, {c.first, c.second}).code, c.code) << c.first << c.second;
  }
}

// A group that fails backs out the occurrences it recorded, and the next way of reading the data records
// others where they stood: the counts learnt from the first are not carried over. The first way takes the
// first line as the row and then fails on the second; the second way takes the first line as a note and the
// second as the row, whose values must each be their position in it.
TEST(OccurrenceIndex, CountsAfreshWhenAGroupBacksOut) {
  const struct {
    std::string data;
    uint16_t code;
  } cases[] = {
      {"1,2\n1,2,3,4\n", NEX_OK},
      {"1,2,3\n1,2,3,4,5,6\n", NEX_OK},
      {"1,2\n1,3,3\n", NEX_INPUT_TYPE_IN_ERROR},
      // Counted on from the first way, these would be the third to fifth.
      {"1,2,3\n3,4,5\n", NEX_INPUT_TYPE_IN_ERROR},
  };
  for (const auto& c : cases) {
    Map map;
    const Item value = map.NumberItem("Value");
    const Type row = map.Delimited("Row", ",", {OneOrMore(value)}).Terminator("\n");
    const Expr rule = BindAbs(Eq(Index(Ref(row)[value]), Ref(row)[value]));
    const Type pair = map.Delimited("Pair", ",", {value, value}).Terminator("\n");
    const Type note = map.Sequence("Note", {map.TextItem("Text")}).Terminator("\n");
    const Type rowThenPair = map.Sequence("RowThenPair", {Component(row).Where(rule), pair});
    const Type noteThenRow = map.Sequence("NoteThenRow", {note, Component(row).Where(rule)});
    map.Input("In", map.Choice("File", {rowThenPair, noteThenRow}));
    EXPECT_EQ(RunMap(map, {c.data}).code, c.code) << c.data;
  }
}

}  // namespace
}  // namespace nexapi::test
