// Values that begin with white space, in data with long runs of blanks. The leading white space of a value
// takes at most 512 bytes from where it starts, and the rest of the value is compared where it stopped.
#include <string>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

std::string Blanks(size_t count) { return std::string(count, ' '); }

// A line "a", blanks, ";c" in fields that a value of white space delimits; the first field is written.
TEST(WhiteSpaceRuns, TheLeadingWhiteSpaceOfAValueTakesAtMost512BytesFromEachBlank) {
  const struct {
    Literal delimiter;
    size_t blanks;
    std::string first;
  } cases[] = {
      // From the last 512 blanks on, the run ends at the semicolon.
      {WhiteSpace() + ";", 1, "a"},
      {WhiteSpace() + ";", 512, "a"},
      {WhiteSpace() + ";", 513, "a "},
      {WhiteSpace() + ";", 2000, "a" + Blanks(1488)},
      {OptionalWhiteSpace() + ";", 700, "a" + Blanks(188)},
      // A blank and a semicolon follow white space only where 512 blanks leave one of the run.
      {WhiteSpace() + " ;", 2, "a" + Blanks(2) + ";c"},
      {WhiteSpace() + " ;", 512, "a" + Blanks(512) + ";c"},
      {WhiteSpace() + " ;", 513, "a"},
      {WhiteSpace() + " ;", 514, "a "},
      {WhiteSpace() + " ;", 2000, "a" + Blanks(1487)},
  };
  for (const auto& c : cases) {
    Map map;
    const Item field = map.TextItem("Field");
    const Group row = map.Delimited("Row", c.delimiter, {Many(field)}).Terminator("\n");
    const Card in = map.Input("In", map.Sequence("File", {OneOrMore(row)}));
    map.Output("Out", map.TextItem("First"), in[row][field].Nth(1));
    const RunResult result = RunMap(map, {"a" + Blanks(c.blanks) + ";c\n"});
    EXPECT_EQ(result.code, NEX_OK) << c.blanks;
    EXPECT_EQ(result.output(), c.first) << c.blanks;
  }
}

}  // namespace
}  // namespace nexapi::test
