// Every realistic map runs on its own data and gives the run code and the output bytes worked out for it
// without the engine.
#include <gtest/gtest.h>

#include "realistic/realistic_maps.h"

namespace nexapi::test {
namespace {

TEST(RealisticMaps, GiveTheirExpectedCodeAndOutput) {
  for (const RealisticMap& sample : RealisticMaps()) {
    const RunResult result = RunRealistic(sample);
    EXPECT_EQ(result.code, sample.code) << sample.name << ": " << result.failText;
    EXPECT_EQ(result.outputs, sample.outputs) << sample.name;
  }
}

}  // namespace
}  // namespace nexapi::test
