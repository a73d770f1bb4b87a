// Runs at the limits of the engine: cards whose offsets reach 4 GB, work files that fill up, and data, rules
// and type trees nested far deeper than any stack would hold by recursion. Each ends with a run code.
#include <cstdlib>
#include <functional>
#include <string>

#include <gmock/gmock.h>

#include "limits/huge_file.h"
#include "realistic/realistic_maps.h"
#include "support/run_map.h"
#include "support/small_stack.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

constexpr uint64_t k4G = uint64_t{1} << 32;

// For the test's own recursion, in building and freeing a deep map.
void OnLargeStack(const std::function<void()>& work) { OnStack(512 * kMegabyte, work); }

// Every map of the realistic set, with its own data, needs no more stack than a run is promised.
TEST(Limits, RealisticMapsRunOnTheStackThatARunIsPromised) {
  for (const RealisticMap& sample : RealisticMaps()) {
    SCOPED_TRACE(sample.name);
    OnSmallStack([&] {
      const RunResult result = RunRealistic(sample);
      EXPECT_EQ(result.code, sample.code);
      EXPECT_EQ(result.outputs, sample.outputs);
    });
  }
}

// Data that nests a group in itself, far deeper than any stack could follow it by recursion. The output
// copies the input, so that the builder goes as deep as the parser did. The run ends when the stack that it
// may use is spent, with the code of a table that could not grow; the instance then runs as before.
TEST(Limits, DataNestedDeepEndsTheRun) {
  Map map;
  const Group nest = map.Sequence("Nest").Initiator("(").Terminator(")");
  nest.Components({Optional(nest)});
  const Card in = map.Input("In", map.Sequence("File", {nest}));
  map.Output("Out", map.Sequence("Copy", {nest}), {{nest, in[nest]}});
  const struct {
    size_t depth;
    bool fits;
  } cases[] = {{50, true},   {254, true},     {255, true},     {256, false},
               {300, false}, {100000, false}, {2000000, false}};
  MapRunner runner(map);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    const std::string data = std::string(c.depth, '(') + std::string(c.depth, ')');
    OnSmallStack([&] {
      const RunResult result = runner.Run({data});
      EXPECT_EQ(result.code, c.fits ? NEX_OK : NEX_OUT_OF_MEMORY);
      EXPECT_EQ(result.output(), c.fits ? data : "");
      const RunResult again = runner.Run({"(())"});
      EXPECT_EQ(again.code, NEX_OK);
      EXPECT_EQ(again.output(), "(())");
    });
  }
}

// A data item names its level in one byte. Objects found or built below level 255 end the run, where they
// used to be recorded near the top and left out of the copy that the run reported as a success.
TEST(Limits, NoObjectIsRecordedDeeperThanAnItemCanSay) {
  // A copy of the input as it is, and one two levels deeper.
  const auto copying = [](bool wrapped) {
    Map map;
    const Group nest = map.Sequence("Nest").Initiator("(").Terminator(")");
    nest.Components({Optional(nest)});
    const Card in = map.Input("In", map.Sequence("File", {nest}));
    if (wrapped) {
      const Group inner = map.Sequence("Inner", {nest});
      const Group outer = map.Sequence("Outer", {inner});
      map.Output("Out", map.Sequence("Copy", {outer}), {{outer, {{inner, {{nest, in[nest]}}}}}});
    } else {
      map.Output("Out", map.Sequence("Copy", {nest}), {{nest, in[nest]}});
    }
    return map;
  };
  const struct {
    bool wrapped;
    size_t depth;
    uint16_t code;
  } cases[] = {
      {false, 255, NEX_OK},
      {false, 256, NEX_OUT_OF_MEMORY},
      {true, 253, NEX_OK},
      {true, 254, NEX_OUT_OF_MEMORY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << (c.wrapped ? " wrapped" : ""));
    const std::string data = std::string(c.depth, '(') + std::string(c.depth, ')');
    const RunResult result = RunMap(copying(c.wrapped), {data});
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.output(), c.code == NEX_OK ? data : "");
  }
}

// A call with `inner` as its first argument, made without copying it: the tree may be very deep.
Expr Around(Op op, Expr inner, std::vector<Expr> more = {}) {
  Expr call(op);
  call.children.push_back(std::move(inner));
  for (Expr& argument : more) call.children.push_back(std::move(argument));
  return call;
}

// Rules whose expressions nest deep: the loader walks them, and the evaluators go down them. Each nesting
// leaves its value as it was, or adds one.
TEST(Limits, RulesNestedDeepEndTheRun) {
  for (const size_t depth : {size_t{100}, size_t{2000}, size_t{5000}, size_t{8000}}) {
    SCOPED_TRACE(depth);
    std::string compiled;
    OnLargeStack([&] {
      Map map;
      const Card in = map.Input("In", map.TextItem("Word"));
      Expr text = in;
      Expr number = TextToNumber(in);
      Expr condition = Eq(in, Text("7"));
      // A rule holds at most 64 KB of code: calls with a constant take 12 bytes, NOT takes 4.
      for (size_t i = 0; i < std::min<size_t>(depth, 5000); ++i) {
        text = Around(Op::LEFT_OP, std::move(text), {Int(100)});
        number = Around(Op::ADD_OP, std::move(number), {Int(1)});
      }
      for (size_t i = 0; i < depth; ++i) condition = Around(Op::NOT, Around(Op::NOT, std::move(condition)));
      map.Output("Text", map.TextItem("Same"), text);
      map.Output("Number", map.NumberItem("More"), number);
      map.Output("Condition", map.TextItem("Verdict"), If(condition, Text("y"), Text("n")));
      compiled = map.Bytes();
    });
    OnSmallStack([&] {
      MapRunner runner(compiled);
      ASSERT_NE(runner.map(), nullptr);
      const RunResult result = runner.Run({"7"});
      if (depth <= 100) {
        EXPECT_EQ(result.code, NEX_OK);
        EXPECT_THAT(result.outputs, testing::ElementsAre("7", std::to_string(7 + depth), "y"));
      } else {
        EXPECT_EQ(result.code, NEX_OUT_OF_MEMORY);
      }
    });
  }
}

// A type tree that nests groups one in another, each the parent of the next, thousands of levels deep. The
// map loads; data that follows the tree down ends the run as deep data does, and data that leaves the tree
// out runs, with rules that search the whole tree.
TEST(Limits, TypeTreesNestedDeepEndTheRun) {
  for (const size_t depth : {size_t{20}, size_t{3000}, size_t{20000}}) {
    SCOPED_TRACE(depth);
    std::string compiled;
    OnLargeStack([&] {
      Map map;
      std::vector<Group> groups;
      for (size_t level = 0; level < depth; ++level) {
        groups.push_back(map.Sequence("G" + std::to_string(level)).Initiator("<"));
        if (level > 0) groups[level].Under(groups[level - 1]);
      }
      const Item leaf = map.TextItem("Leaf").Terminator(";").Under(groups.back());
      for (size_t level = 0; level + 1 < depth; ++level) groups[level].Components({One(groups[level + 1])});
      groups.back().Components({One(leaf)});
      const Type tree = groups.front();
      const Item word = map.TextItem("Word").Initiator("=");
      const Card in = map.Input("In", map.Sequence("File", {Optional(tree), One(word)}));
      map.Output("Copy", map.Sequence("Copy", {Optional(tree)}), {{tree, in[tree]}});
      map.Output("Leaves", map.NumberItem("Leaves"), Count(in.Within(leaf)));
      map.Output("Word", map.TextItem("Same"), in[word]);
      compiled = map.Bytes();
    });
    OnSmallStack([&] {
      MapRunner runner(compiled,
                       {.pageSize = 1024 * 1024, .trace = NEX_TRACE_VALIDATION | NEX_TRACE_MAPPING});
      ASSERT_NE(runner.map(), nullptr);
      const std::string deep = std::string(depth, '<') + "leaf;=w";
      const RunResult result = runner.Run({deep});
      if (depth <= 20) {
        EXPECT_EQ(result.code, NEX_OK);
        EXPECT_THAT(result.outputs, testing::ElementsAre(deep.substr(0, depth + 5), "1", "w"));
      } else {
        EXPECT_EQ(result.code, NEX_OUT_OF_MEMORY);
      }
      const RunResult shallow = runner.Run({"=w"});
      EXPECT_EQ(shallow.code, NEX_OK);
      EXPECT_THAT(shallow.outputs, testing::ElementsAre("", "0", "w"));
    });
  }
}

// Runs that take 4 GB of memory are left out unless NEXAPI_LONG_LIMITS is set; so, under the sanitizers, is
// the full work file, which takes minutes there (it runs in every other build).
bool LongRunsWanted() { return std::getenv("NEXAPI_LONG_LIMITS") != nullptr; }
bool SlowRunsWanted() {
#if __has_feature(address_sanitizer) || defined(__SANITIZE_ADDRESS__)
  return LongRunsWanted();
#else
  return true;
#endif
}

// A length that a size component gives, the body that it measures, and a tail behind it: "#" and two bytes.
struct Measured {
  Measured() {
    map.Input("In", map.Sequence("File", {One(length).SizeOfNext(), One(body), One(tail)})).File("in.dat");
  }

  Map map;
  Item length = map.NumberItem("Length").Terminator(":");
  Item body = map.BytesItem("Body");
  Item tail = map.TextItem("Tail").Initiator("#");
};

// Offsets of a card's objects, and the card's size, that reach 4 GB: what a size component claims is measured
// against the card's end, and a card whose end no offset can name fails to be read.
TEST(Limits, CardsAtTheLimitOfOffsets) {
  const Measured measured;
  const uint64_t largest = k4G - 2;  // the last offset is one less, and 4 GB - 1 is a failed seek
  const struct {
    const char* what;
    uint64_t size;
    uint64_t claimed;
    uint16_t code;
    bool readsAll;
  } cases[] = {
      {"a short card whose body would end past 4 GB", 100, k4G - 20, NEX_INPUT_TYPE_IN_ERROR, false},
      {"a card larger than an offset can name", k4G + 100, k4G - 20, NEX_INPUT_FAILED, false},
      {"a body that would end exactly at 4 GB", k4G + 100, k4G - 11, NEX_INPUT_FAILED, false},
      {"a body that ends at the largest card's end", largest, largest - 11 - 3, NEX_OK, true},
      {"a body one short of it", largest, largest - 11 - 4, NEX_INPUT_TYPE_IN_ERROR, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.readsAll && !LongRunsWanted()) continue;
    MapRunner runner(measured.map);
    HugeFiles files(runner.host());
    files.Serve({.name = "in.dat", .head = std::to_string(c.claimed) + ":", .size = c.size, .tail = "#ab"});
    const RunResult result = runner.Run();
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(files.read() >= k4G - 20, c.readsAll) << files.read();
  }
}

// Records that go on past what an offset can name: the last one, which crosses that limit, is read back
// into a copy of its own, and the input has failed, not the host.
TEST(Limits, ACardThatGoesOnPast4GBFailsToBeRead) {
  Map map;
  map.Input("In", map.Sequence("File", {Many(map.BytesItem("Record", 60000))})).File("in.dat");
  MapRunner runner(map);
  HugeFiles files(runner.host());
  files.Serve({.name = "in.dat", .size = k4G + 100});
  EXPECT_EQ(runner.Run().code, NEX_INPUT_FAILED);
  EXPECT_GE(files.read(), k4G - 2);
}

// Records that are each written twice, so that the output passes 4 GB when half of the input is read.
TEST(Limits, AnOutputThatWouldPass4GBFails) {
  Map map;
  const uint16_t size = 60000;
  const Item record = map.BytesItem("Record", size);
  const Card in = map.Input("In", map.Sequence("Records", {Many(record)})).File("in.dat");
  const Item first = map.BytesItem("First", size);
  const Item second = map.BytesItem("Second", size);
  const Group pair = map.Sequence("Pair", {One(first), One(second)});
  const FunctionalMap twice = map.Function("Twice");
  const Card r = twice.Input("R", record);
  twice.Output("P", pair, {{first, r}, {second, r}});
  map.Output("Out", map.Sequence("Pairs", {Many(pair)}), {{pair, twice(in[record])}}).File("out.dat");
  const uint64_t records = k4G / (2 * size) + 10;

  MapRunner runner(map, {.workDir = "work/"});
  HugeFiles files(runner.host());
  files.Serve({.name = "in.dat", .size = records * size, .filler = 'r'});
  files.Serve({.name = "out.dat"});
  EXPECT_EQ(runner.Run().code, NEX_WRITE_FAILED);
  EXPECT_LT(files.size("out.dat"), k4G);
  EXPECT_GT(files.size("out.dat"), k4G - 4 * size);
}

// A work file reaches its page limit, that of an input or of an output, in memory and in a work directory.
// The smallest page holds 63 items, so a few million objects fill one. The instance then runs as before.
TEST(Limits, AFullWorkFileEndsTheRun) {
  Map map;
  const Item letter = map.TextItem("Letter").Size(1);
  const Card in = map.Input("In", map.Sequence("Letters", {Many(letter)}));
  const Item first = map.TextItem("First");
  const Item second = map.TextItem("Second");
  const Group pair = map.Sequence("Pair", {One(first), One(second)});
  const FunctionalMap twice = map.Function("Twice");
  const Card l = twice.Input("L", letter);
  twice.Output("P", pair, {{first, l}, {second, l}});
  map.Output("Out", map.Sequence("Pairs", {Many(pair)}), {{pair, twice(in[letter])}});
  // Types that take half of every page for their directory entries, so that it holds the fewest items.
  for (int spare = 0; spare < 119; ++spare) map.TextItem("Spare" + std::to_string(spare));

  const struct {
    const char* what;
    size_t letters;
    std::string workDir;
  } cases[] = {
      {"the input's, in memory", 4200000, ""},
      {"the input's, in a work directory", 4200000, "work/"},
      {"the output's, with three objects for each letter", 1500000, "work/"},
  };
  if (!SlowRunsWanted()) GTEST_SKIP() << "records millions of objects";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MapRunner runner(map, {.pageSize = 2048, .pages = 4, .workDir = c.workDir});
    const RunResult result = runner.Run({std::string(c.letters, 'a')});
    EXPECT_EQ(result.code, NEX_WORK_FILE_FULL);
    // What had gone to the host of an output stays, and is less than all.
    EXPECT_LT(result.output().size(), 2 * c.letters);
    EXPECT_EQ(result.output().find_first_not_of('a'), std::string::npos);
    const RunResult again = runner.Run({"ab"});
    EXPECT_EQ(again.code, NEX_OK);
    EXPECT_EQ(again.output(), "aabb");
  }
}

}  // namespace
}  // namespace nexapi::test
