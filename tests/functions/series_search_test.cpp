// SEARCHUP and SEARCHDOWN in the rules of output objects: a table of keys and tags in one input, values to
// look up in another, and the tag found for each value, or "-".
#include <string>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

struct Case {
  Op search;
  const char* table;
  const char* values;
  const char* output;
};

void ExpectSearches(Item (*keyItem)(Map& map, const char* name), const std::vector<Case>& cases,
                    RunOptions options = {}) {
  for (const Case& c : cases) {
    Map map;
    const Item key = keyItem(map, "Key");
    const Item tag = map.TextItem("Tag");
    const Group pair = map.Delimited("Pair", ":", {key, tag});
    const Card table = map.Input("Table", map.Delimited("Rows", ",", {Many(pair)}));
    const Item value = keyItem(map, "Value");
    const Card values = map.Input("Values", map.Delimited("Wanted", ",", {Many(value)}));
    const Item word = map.TextItem("Word");
    const Expr found = Call(c.search, table[pair][tag], table[pair][key], values[value]);
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, Either(found, Text("-"))}});
    const RunResult result = RunMap(map, {c.table, c.values}, options);
    EXPECT_EQ(result.code, NEX_OK) << c.table << " / " << c.values;
    EXPECT_EQ(result.outputs.empty() ? "" : result.output(), c.output) << c.table << " / " << c.values;
  }
}

Item NumberKey(Map& map, const char* name) { return map.NumberItem(name); }
Item TextKey(Map& map, const char* name) { return map.TextItem(name); }

TEST(SeriesSearch, FindsTheMemberWithTheKey) {
  ExpectSearches(
      NumberKey,
      {
          {Op::SEARCHUP, "1:a,3:b,5:c,7:d,9:e", "7,4,1,9,10,0,3,5", "d,-,a,e,-,-,b,c"},
          {Op::SEARCHDOWN, "9:e,7:d,5:c,3:b,1:a", "7,4,1,9,10,0,3,5", "d,-,a,e,-,-,b,c"},
          {Op::SEARCHUP, "1:a,2:b,3:c,4:d,5:e,6:f", "7,6,1,3", "-,f,a,c"},
          {Op::SEARCHUP, "4:a", "4,3,5", "a,-,-"},
          // Numbers keep their signs and places.
          {Op::SEARCHUP, "-2:a,-1.5:b,0:c,1.5:d,2.25:e", "1.50,-1.5,2.250,-2,2.2,0.0", "d,b,e,a,-,c"},
          // With equal keys the search gives the first that its probes meet.
          {Op::SEARCHUP, "1:a,2:b,2:c,2:d,3:e", "2", "d"},
          {Op::SEARCHUP, "1:a,1:b,1:c,2:d", "1", "b"},
          {Op::SEARCHDOWN, "3:a,2:b,2:c,2:d,1:e", "2", "d"},
      });
}

TEST(SeriesSearch, TextKeysAndEmptyTables) {
  ExpectSearches(
      TextKey,
      {
          {Op::SEARCHUP, "ant:1,bee:2,cat:3,dog:4", "cat,ant,dog,bee,cow,aa", "3,1,4,2,-,-"},
          {Op::SEARCHDOWN, "dog:4,cat:3,bee:2,ant:1", "cat,ant,dog,bee,cow", "3,1,4,2,-"},
          {Op::SEARCHUP, "", "cat", "-"},
          // A member without a key takes no part: the search probes bee, then ant.
          {Op::SEARCHUP, "ant:1,:x,bee:2", "ant,bee", "1,2"},
          // Keys that part only after their first eight bytes, or where one ends.
          {Op::SEARCHUP, "partnumber-1:a,partnumber-2:b,partnumber-20:c,partnumber-3:d,partnumbers:e",
           "partnumber-20,partnumber-2,partnumber-,partnum,partnumber-3x,partnumber-3,partnumbers",
           "c,b,-,-,-,d,e"},
      });
}

// Keys in EBCDIC, whose letters order before its digits, against values in the native set: each value is
// compared in the keys' set.
TEST(SeriesSearch, KeysInAnotherSetThanTheValues) {
  const auto ebcdic = [](std::string_view text) { return Encoded(text, "IBM037"); };
  const std::string table =
      ebcdic("aa") + ":x," + ebcdic("a1") + ":y," + ebcdic("b") + ":z," + ebcdic("1") + ":w";
  ExpectSearches(
      [](Map& map, const char* name) {
        const Item item = map.TextItem(name);
        return std::string_view(name) == "Key" ? item.In(Charset::Ebcdic) : item;
      },
      {{Op::SEARCHUP, table.c_str(), "a1,1,aa,b,a2", "y,w,x,z,-"}});
}

// Members without a key are left out wherever they stand, the first one included.
TEST(SeriesSearch, MembersWithoutKeys) {
  const std::vector<Case> cases = {
      {Op::SEARCHUP, ":x,ant:1,bee:2,cat:3", "ant,bee,cat,cow", "1,2,3,-"},
      {Op::SEARCHDOWN, ":x,cat:3,bee:2,ant:1", "ant,bee,cat,cow", "1,2,3,-"},
      {Op::SEARCHUP, "ant:1,bee:2,:z", "ant,bee,cow", "1,2,-"},
      {Op::SEARCHUP, ":x,ant:1,:y,bee:2,:z", "bee,ant,aa", "2,1,-"},
      {Op::SEARCHUP, ":x,:y,:z", "ant,bee", "-,-"},
      {Op::SEARCHUP, ":x", "ant", "-"},
  };
  ExpectSearches(TextKey, cases);
  ExpectSearches(NumberKey, {
                                {Op::SEARCHUP, ":x,1:a,3:b,5:c", "5,1,3,2", "c,a,b,-"},
                                {Op::SEARCHDOWN, ":x,5:c,:y,1:a", "1,5,3", "a,c,-"},
                                {Op::SEARCHUP, ":x,:y", "1", "-"},
                            });
}

// Over many small pages, with the first member, the last and every seventh one without a key.
TEST(SeriesSearch, MembersWithoutKeysOverManyPages) {
  std::string table, values, output;
  for (int i = 0; i < 400; ++i) {
    const bool keyless = i % 7 == 0 || i == 399;
    table += (i ? "," : "") + (keyless ? std::string() : std::to_string(i * 2)) + ":t" + std::to_string(i);
  }
  for (int i = 0; i < 60; ++i) {
    const int wanted = i * 53 % 800;
    const bool found = wanted % 2 == 0 && (wanted / 2) % 7 != 0 && wanted / 2 != 399;
    values += (i ? "," : "") + std::to_string(wanted);
    output += (i ? "," : "") + (found ? "t" + std::to_string(wanted / 2) : std::string("-"));
  }
  ExpectSearches(NumberKey, {{Op::SEARCHUP, table.c_str(), values.c_str(), output.c_str()}},
                 {.pageSize = 256});
}

// Dates compare as the days they name, whatever their texts.
TEST(SeriesSearch, DateKeys) {
  ExpectSearches(
      [](Map& map, const char* name) {
        return map.DateItem(name, {date::DD, ".", date::MM, ".", date::CCYY});
      },
      {
          {Op::SEARCHUP, "31.12.2019:a,01.01.2020:b,29.02.2020:c,01.03.2020:d",
           "29.02.2020,31.12.2019,01.03.2020,02.01.2020,01.01.2020", "c,a,d,-,b"},
          {Op::SEARCHDOWN, "01.03.2020:d,29.02.2020:c,01.01.2020:b,31.12.2019:a",
           "29.02.2020,31.12.2019,01.03.2020,02.01.2020", "c,a,d,-"},
      });
}

// In a component rule the search runs over the occurrences of the card being validated.
TEST(SeriesSearch, InComponentRules) {
  const struct {
    Op search;
    const char* row;
    bool holds;
  } cases[] = {
      {Op::SEARCHUP, "1:a,3:b,5:c;5;c", true},
      {Op::SEARCHUP, "1:a,3:b,5:c;1;a", true},
      {Op::SEARCHUP, "1:a,3:b,5:c;3;c", false},
      {Op::SEARCHUP, "1:a,3:b,5:c;4;b", false},
      {Op::SEARCHDOWN, "5:c,3:b,1:a;3;b", true},
      {Op::SEARCHUP, ";3;b", false},
      // Members without a key: the first, one in the middle, the last, all of them.
      {Op::SEARCHUP, ":z,1:a,3:b,5:c;1;a", true},
      {Op::SEARCHUP, ":z,1:a,3:b,5:c;5;c", true},
      {Op::SEARCHUP, ":z,1:a,3:b,5:c;4;b", false},
      {Op::SEARCHDOWN, ":z,5:c,:y,1:a;1;a", true},
      {Op::SEARCHUP, "1:a,3:b,:z;3;b", true},
      {Op::SEARCHUP, "1:a,:z,3:b,5:c;5;c", true},
      {Op::SEARCHUP, ":y,:z;3;b", false},
  };
  for (const auto& c : cases) {
    Map map;
    const Item key = map.NumberItem("Key");
    const Item tag = map.TextItem("Tag");
    const Group pair = map.Delimited("Pair", ":", {key, tag});
    const Group pairs = map.Delimited("Pairs", ",", {Many(pair)});
    const Item wanted = map.NumberItem("Wanted");
    const Item mark = map.TextItem("Mark");
    const Expr found = Call(c.search, Ref(pairs)[pair][tag], Ref(pairs)[pair][key], Ref(wanted));
    map.Input("In",
              map.Delimited("Row", ";", {pairs, wanted, One(mark).Where(BindAbs(Eq(Ref(mark), found)))}));
    const RunResult result = RunMap(map, {c.row});
    EXPECT_EQ(result.code == NEX_OK, c.holds) << c.row << " " << result.code;
  }
}

TEST(SeriesSearch, OverManyPages) {
  std::string table, values, output;
  for (int i = 0; i < 500; ++i) table += (i ? "," : "") + std::to_string(i * 3) + ":t" + std::to_string(i);
  for (int i = 0; i < 40; ++i) {
    const int wanted = i * 37 % 1510;
    values += (i ? "," : "") + std::to_string(wanted);
    output += (i ? "," : "") + (wanted % 3 == 0 ? "t" + std::to_string(wanted / 3) : std::string("-"));
  }
  ExpectSearches(NumberKey, {{Op::SEARCHUP, table.c_str(), values.c_str(), output.c_str()}},
                 {.pageSize = 256});
}

}  // namespace
}  // namespace nexapi::test

namespace nexapi::test {
namespace {

// A search through two levels: over the blocks by the key of their first pair, then, failing there, over the
// pairs of the block before the last probe. The searches go from one block to another and back, and each
// block keeps the list of its pairs.
TEST(SeriesSearch, InsideEachContainer) {
  // Three blocks of twenty pairs, with the even keys from 0 to 118.
  std::string blocks;
  for (int key = 0; key < 120; key += 2)
    blocks += (key == 0 ? "" : key % 40 == 0 ? ";" : ",") + std::to_string(key) + ":t" + std::to_string(key);
  const struct {
    std::string table;
    std::string values;
    std::string output;
  } cases[] = {
      {"1:a,3:b,5:c;6:d,8:e;9:f", "3,8,9,4,6,5,7,8", "b,e,f,-,d,c,-,e"},
      {blocks, "10,50,12,90,52,13,0,38,118,40", "t10,t50,t12,t90,t52,-,t0,t38,t118,t40"},
  };
  for (const auto& c : cases) {
    Map map;
    const Item key = map.NumberItem("Key");
    const Item tag = map.TextItem("Tag");
    const Group pair = map.Delimited("Pair", ":", {key, tag});
    const Group block = map.Delimited("Block", ",", {Many(pair)});
    const Card table = map.Input("Table", map.Delimited("Blocks", ";", {Many(block)}));
    const Item value = map.NumberItem("Value");
    const Card values = map.Input("Values", map.Delimited("Wanted", ",", {Many(value)}));
    const Item word = map.TextItem("Word");
    const Expr found = Call(Op::SEARCHUP, table[block][pair][tag], table[block][pair][key], values[value]);
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, Either(found, Text("-"))}});
    const RunResult result = RunMap(map, {c.table, c.values});
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.outputs.empty() ? "" : result.output(), c.output) << c.values;
  }
}

}  // namespace
}  // namespace nexapi::test
