// A run that cannot allocate what a rule function keeps between evaluations ends out of memory, and its trace
// says what was being allocated: the marks of INDEX, or the series that CLONE and EXTRACT hand out.
#include <string>

#include <gtest/gtest.h>

#include "engine/counting_heap.h"
#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

TEST(KeptMemory, AFailureNamesWhatTheFunctionKeeps) {
  const struct {
    const char* what;
    Expr (*rule)(const Expr& value);
    const char* line;
  } cases[] = {
      {"INDEX", [](const Expr& v) { return Index(v); }, "*** Memory Error #14: "},
      {"CLONE", [](const Expr& v) { return Clone(v, Int(2)); }, "*** Memory Error #13: "},
      {"EXTRACT", [](const Expr& v) { return Extract(v, Gt(v, Int(1))); }, "*** Memory Error #13: "},
  };
  for (const auto& c : cases) {
    Map map;
    const Item value = map.NumberItem("Value");
    const Card in = map.Input("In", map.Delimited("Row", ",", {Many(value)}));
    const Item word = map.TextItem("Word");
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, c.rule(in[value])}});
    const std::string compiled = map.Bytes();
    bool named = false;
    for (size_t n = 1; !named; ++n) {
      MapRunner runner(compiled, {.trace = NEX_TRACE_SUMMARY});
      heap::FailAllocation(n);
      const RunResult result = runner.Run({"1,2,3"});
      const bool failed = heap::HasFailed();
      heap::FailAllocation(0);
      if (!failed) break;
      named = result.code == NEX_OUT_OF_MEMORY && result.trace.find(c.line) != std::string::npos;
    }
    EXPECT_TRUE(named) << c.what;
  }
}

}  // namespace
}  // namespace nexapi::test
