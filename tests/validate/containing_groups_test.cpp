// A rule finds an object at any depth of a group only where every group between them is valid.
#include <string>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

// The first way of reading the data takes each value as a line of its own, looks for a value and fails, and
// backs out. The second takes the values as one line, which is invalid when one of them is: its values are
// then no occurrences, though the first way found the first of them in a valid line recorded right after it.
TEST(ContainingGroups, AreLookedAtAfreshWhenAGroupBacksOut) {
  const struct {
    std::string data;
    bool found;  // whether the second way finds a value
    uint16_t code;
  } cases[] = {
      {"1:2:3;e", true, NEX_OK},
      {"1:2:x;e", false, NEX_INPUT_INVALID},
  };
  for (const auto& c : cases) {
    Map map;
    const Item value = map.NumberItem("Value");
    const Item end = map.TextItem("End");
    const Group single = map.Delimited("Single", ",", {OneOrMore(value)});
    const Group singles = map.Delimited("Singles", ":", {Many(single).Restart()});
    const Expr fails = BindAbs(Eq(Either(Ref(singles).Within(value), Int(0)), Int(-1)));
    const Type lines = map.Delimited("Lines", ";", {singles, One(end).Where(fails)});
    const Group line = map.Delimited("Line", ":", {OneOrMore(value)});
    const Group oneLine = map.Delimited("OneLine", ",", {Many(line).Restart()});
    const Path values = Ref(oneLine).Within(value);
    const Expr holds = BindAbs(c.found ? Present(values) : Absent(values));
    const Type whole = map.Delimited("Whole", ";", {oneLine, One(end).Where(holds)});
    map.Input("In", map.Choice("File", {lines, whole}));
    EXPECT_EQ(RunMap(map, {c.data}).code, c.code) << c.data;
  }
}

// The first way of reading the data records a group of values, looks at its first value and backs out. The
// second records a group of a text and a value in the same place: its first value is the one after the text.
TEST(ContainingGroups, FirstItemsAreLookedForAfreshWhenAGroupBacksOut) {
  const struct {
    std::string data;
    uint16_t code;
  } cases[] = {
      {"1:2;e", NEX_OK}, {"1:3;e", NEX_INPUT_TYPE_IN_ERROR},  // neither way holds
  };
  for (const auto& c : cases) {
    Map map;
    const Item value = map.NumberItem("Value");
    const Item label = map.TextItem("Label");
    const Item end = map.TextItem("End");
    const Group values = map.Delimited("Values", ":", {OneOrMore(value)});
    const Expr fails = BindAbs(Eq(Either(Ref(values).Within(value), Int(0)), Int(-1)));
    const Type first = map.Delimited("First", ";", {values, One(end).Where(fails)});
    const Group labelled = map.Delimited("Labelled", ":", {One(label), OneOrMore(value)});
    const Expr holds = BindAbs(Eq(Either(Ref(labelled).Within(value), Int(0)), Int(2)));
    const Type second = map.Delimited("Second", ";", {labelled, One(end).Where(holds)});
    map.Input("In", map.Choice("File", {first, second}));
    EXPECT_EQ(RunMap(map, {c.data}).code, c.code) << c.data;
  }
}

}  // namespace
}  // namespace nexapi::test
