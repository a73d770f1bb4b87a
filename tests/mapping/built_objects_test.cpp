// Output built through compiled maps: groups that get nothing are taken back with their syntax, built objects
// are recorded for the rules that refer to them, and the host hears how many objects have been built.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

TEST(BuiltObjects, AGroupThatGetsNothingLeavesNoSyntax) {
  const struct {
    std::string input;
    std::string expected;
  } cases[] = {
      {"a,,\n", "a\n"},
      {"a,1,\n", "a,1\n"},
      {"a,,x\n", "a,;x\n"},
      {"a,1,x\n", "a,1;x\n"},
  };
  for (const auto& c : cases) {
    Map map;
    const Type name = map.TextItem("Name");
    const Type amount = map.TextItem("Amount");
    const Type city = map.TextItem("City");
    const Type in = map.Delimited("In", ",", {name, Optional(amount), Optional(city)}).Terminator("\n");
    const Type outName = map.TextItem("OutName");
    const Type outAmount = map.TextItem("OutAmount");
    const Type outCity = map.TextItem("OutCity");
    const Type extra = map.Delimited("Extra", ";", {Optional(outAmount), Optional(outCity)});
    const Type out = map.Delimited("Out", ",", {outName, Optional(extra)}).Terminator("\n");
    const Card input = map.Input("Input", in);
    map.Output("Output", out,
               {{outName, input[name]}, {extra, {{outAmount, input[amount]}, {outCity, input[city]}}}});
    const RunResult result = RunMap(map, {c.input});
    EXPECT_EQ(result.code, NEX_OK) << c.input;
    EXPECT_EQ(result.output(), c.expected) << c.input;
  }
}

// A number too large for its item is written invalid: the trace says so, and the run ends with the warning
// that the output holds invalid objects.
TEST(BuiltObjects, AnInvalidObjectIsTracedAndWarnsTheRun) {
  Map map;
  const Type value = map.NumberItem("Value");
  const Type in = map.Delimited("In", ",", {value});
  const Type amount = map.PackedItem("Amount", 2);
  const Type out = map.Sequence("Rec", {amount});
  const Card input = map.Input("Input", in);
  map.Output("Output", out, {{amount, input[value]}});
  for (const auto& [data, invalid] : {std::pair{"123", false}, std::pair{"123456", true}}) {
    const RunResult result = RunMap(map, {data}, {.trace = NEX_TRACE_MAPPING});
    EXPECT_EQ(result.code, invalid ? NEX_OUTPUT_INVALID : NEX_OK) << data;
    const bool traced = result.trace.find("(Amount) has been built, but is invalid.\n") != std::string::npos;
    EXPECT_EQ(traced, invalid) << result.trace;
  }
}

// A rule may use what an earlier rule built into the same card.
TEST(BuiltObjects, RulesSeeTheObjectsBuiltBeforeThem) {
  Map map;
  const Type name = map.TextItem("Name");
  const Type in = map.Delimited("In", ",", {name}).Terminator("\n");
  const Type first = map.TextItem("First");
  const Type again = map.TextItem("Again");
  const Type out = map.Delimited("Out", "|", {first, again});
  const Card input = map.Input("Input", in);
  const Card output = map.Output("Output", out);
  output.Rules({{first, input[name]}, {again, output[first]}});
  const RunResult result = RunMap(map, {"abc\n"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "abc|abc");
}

// Every 32 objects built the host is told, and may stop the run there.
TEST(BuiltObjects, TheHostHearsOfObjectsBuiltAndMayStop) {
  Map map;
  const Type name = map.TextItem("Name");
  const Type row = map.Delimited("Row", ",", {name}).Terminator("\n");
  const Type file = map.Sequence("File", {Many(row)});
  const Card input = map.Input("Input", file);
  map.Output("Output", file, input);
  std::string data;
  for (int i = 0; i < 30; ++i) data += "n" + std::to_string(i) + "\n";

  for (const bool stop : {false, true}) {
    std::vector<uint32_t> heard;
    RunOptions options;
    options.onStatus = [&](const char*, const RUNSTATUS& status) {
      if (status.dwPhase != NEX_PHASE_BUILDING || status.dwBuilt == 0 || status.dwBuilt % 32 != 0)
        return true;
      heard.push_back(status.dwBuilt);
      return !stop;
    };
    MapRunner runner(map, options);
    const RunResult result = runner.Run({data});
    // A row and its name are two objects.
    EXPECT_EQ(heard.front(), 32u);
    if (stop) {
      EXPECT_EQ(result.code, NEX_CANCELLED);
    } else {
      EXPECT_EQ(result.code, NEX_OK);
      EXPECT_EQ(result.output(), data);
    }
  }
}

}  // namespace
}  // namespace nexapi::test
