// Component rules that range over the occurrences of their rule parameters, run through the C interface.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

struct Rows {
  Map map;
  Item value = map.NumberItem("Value");
  Group row = map.Delimited("Row", ",", {OneOrMore(value)}).Terminator("\n");
};

// The rows of the input, each of which must satisfy the rule.
RunResult RunRows(const std::string& data, Expr (*rule)(const Rows&)) {
  Rows r;
  r.map.Input("In", r.map.Sequence("File", {OneOrMore(r.row).Where(rule(r))}));
  return RunMap(r.map, {data}, {.trace = NEX_TRACE_VALIDATION});
}

bool Refused(const RunResult& result) {
  return result.code != NEX_OK && result.trace.find("failed COMPONENT RULE") != std::string::npos;
}

// Each value against the one before it in its row.
Expr StepsByOne(const Rows& r) {
  return BindAbs(Eq(Ref(r.row)[r.value] - Ref(r.row)[r.value].Last(), Int(1)));
}
Expr Ascending(const Rows& r) { return BindAbs(Lt(Ref(r.row)[r.value].Last(), Ref(r.row)[r.value])); }
// Every value of the row, with no pairing.
Expr AllBelowTen(const Rows& r) { return BindAbs(Lt(Ref(r.row)[r.value], Int(10))); }
Expr AllButOneBelowTen(const Rows& r) {
  return BindAbs(Or(Lt(Ref(r.row)[r.value], Int(10)), Eq(Ref(r.row)[r.value], Int(12))));
}

TEST(BoundRule, PairsEachOccurrenceWithTheNext) {
  const struct {
    std::string data;
    Expr (*rule)(const Rows&);
    bool holds;
  } cases[] = {
      // The pairs are (1, 2) and (2, 3): never (1, 3).
      {"1,2,3\n", StepsByOne, true},
      {"1,2,3\n4,5\n", StepsByOne, true},
      {"1,2,4\n", StepsByOne, false},
      {"1,3,4\n", StepsByOne, false},
      {"2,3\n5,7\n", StepsByOne, false},
      // One value makes no pair, and the rule holds without being tested.
      {"7\n", StepsByOne, true},
      {"1,5,9\n", Ascending, true},
      {"1,9,5\n", Ascending, false},
      {"3,3\n", Ascending, false},
  };
  for (const auto& c : cases) {
    const RunResult result = RunRows(c.data, c.rule);
    if (c.holds) {
      EXPECT_EQ(result.code, NEX_OK) << c.data << result.trace;
    } else {
      EXPECT_TRUE(Refused(result)) << c.data << " gave " << result.code;
    }
  }
}

TEST(BoundRule, HoldsOnlyWhenEveryOccurrenceSatisfiesIt) {
  EXPECT_EQ(RunRows("1,2,9\n", AllBelowTen).code, NEX_OK);
  EXPECT_TRUE(Refused(RunRows("1,12,9\n", AllBelowTen)));
  EXPECT_TRUE(Refused(RunRows("1,2,9\n3,4,10\n", AllBelowTen)));
  EXPECT_EQ(RunRows("1,12,9\n", AllButOneBelowTen).code, NEX_OK);
}

}  // namespace
}  // namespace nexapi::test
