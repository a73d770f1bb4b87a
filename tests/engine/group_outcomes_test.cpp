// How the outcome of one component steers the walk over its group: choices that give up an alternative,
// components that are invalid or absent, and groups cut short by the syntax of an enclosing level.
#include <string>

#include <gmock/gmock.h>

#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

RunResult Validate(const Map& map, const std::string& data) {
  return RunMap(map, {data}, {.trace = NEX_TRACE_VALIDATION});
}

// An optional choice whose initiator stands at the position but none of whose alternatives follow is not
// there: the bytes of its initiator belong to what comes next.
TEST(GroupOutcomes, AnOptionalComponentThatIsNotThereGivesBackItsInitiator) {
  Map map;
  const Type a = map.TextItem("A").Initiator("a");
  const Type b = map.TextItem("B").Initiator("b");
  const Type choice = map.Choice("Either", {a, b}).Initiator("C:");
  map.Input("In", map.Sequence("File", {Optional(choice), map.TextItem("Rest")}));

  const RunResult result = Validate(map, "C:zz");
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_THAT(result.trace,
              AllOf(HasSubstr("occurrence 1 is optional and does not exist.\n"),
                    HasSubstr("\nData at offset 0 ('C:zz') was found to be of TYPE\n   X'0004' (Rest).\n"),
                    Not(HasSubstr("('zz') was found"))));
}

}  // namespace
}  // namespace nexapi::test
