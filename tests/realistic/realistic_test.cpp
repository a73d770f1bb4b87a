// Every realistic map runs on its own data and gives the run code and the output bytes worked out for it
// without the engine.
#include <set>

#include <gmock/gmock.h>

#include "realistic/realistic_maps.h"

namespace nexapi::test {
namespace {

using testing::HasSubstr;

TEST(RealisticMaps, GiveTheirExpectedCodeAndOutput) {
  std::set<std::string> names;
  for (const RealisticMap& sample : RealisticMaps()) {
    EXPECT_TRUE(names.insert(sample.name).second) << sample.name << " names two maps";
    const RunResult result = RunRealistic(sample);
    EXPECT_EQ(result.code, sample.code) << sample.name << ": " << result.failText;
    EXPECT_EQ(result.outputs, sample.outputs) << sample.name;
    // A map that audits its objects gets them listed in the log, and one with a trace gets it.
    if (sample.options.audit) {
      EXPECT_THAT(result.audit, HasSubstr("<object ")) << sample.name;
    }
    if (sample.options.trace != 0) {
      EXPECT_THAT(result.trace, HasSubstr("INPUT 1")) << sample.name;
    }
  }
}

}  // namespace
}  // namespace nexapi::test
