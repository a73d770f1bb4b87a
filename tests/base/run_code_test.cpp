/*
 * Checks which of two run codes MergeCode leaves in its first argument.
 */
#include "base/run_code.h"

#include <gtest/gtest.h>

namespace nexapi {
namespace {

TEST(MergeCode, KeepsTheHeavierAndBetweenEqualsTheFirst) {
  const struct {
    int held, merged, result;
  } cases[] = {{0, 21, 21}, {28, 21, 28}, {28, 8, 8}, {8, 12, 8}, {8, 14, 8}, {12, 33, 33}, {8, 999, 999}};
  // Weight does not follow the number: 8 replaces 28, 12 leaves 8 in place, and 33 replaces 12.
  for (const auto& [held, merged, result] : cases) {
    auto worst = static_cast<RunCode>(held);
    MergeCode(worst, static_cast<RunCode>(merged));
    EXPECT_EQ(static_cast<int>(worst), result) << held << " and " << merged;
  }
}

}  // namespace
}  // namespace nexapi
