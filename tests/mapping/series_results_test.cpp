// The order in which a rule's series functions hand out their members.
#include "mapping/series_results.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace nexapi {
namespace {

// Blocks of the given sizes, oldest first, as each function leaves its block after the first evaluation:
// one member handed out.
std::vector<SeriesResult> Blocks(const std::vector<uint32_t>& counts) {
  std::vector<SeriesResult> blocks(counts.size());
  for (size_t i = 0; i < counts.size(); ++i) {
    blocks[i].count = counts[i];
    blocks[i].nextIndex = counts[i] != 0 ? 1 : 0;
  }
  return blocks;
}

// The members that the evaluations take, one digit per block, until the blocks give out.
std::string Walk(std::vector<SeriesResult> blocks) {
  std::string taken;
  const auto evaluate = [&] {
    for (SeriesResult& block : blocks) {
      if (block.nextIndex < block.count) taken += static_cast<char>('0' + block.nextIndex);
      ++block.nextIndex;
    }
    taken += ' ';
  };
  for (SeriesResult& block : blocks) {
    if (block.nextIndex != 0) taken += '0';
  }
  taken += ' ';
  bool stepPending = false;
  for (int guard = 0; guard < 100; ++guard) {
    if (ChooseNextMember(blocks, stepPending) == NextMember::Step) return taken;
    evaluate();
  }
  return taken + "and on";
}

TEST(SeriesResults, TheFirstFunctionsMembersChangeFastest) {
  EXPECT_EQ(Walk(Blocks({5})), "0 1 2 3 4 ");
  EXPECT_EQ(Walk(Blocks({3, 2})), "00 10 20 01 11 21 ");
  EXPECT_EQ(Walk(Blocks({2, 1, 2})), "000 100 001 101 ");
  EXPECT_EQ(Walk(Blocks({1, 1})), "00 ");
}

TEST(SeriesResults, NoBlocksMeanAStepOnlyWhenOneIsPending) {
  bool pending = false;
  EXPECT_EQ(ChooseNextMember({}, pending), NextMember::Evaluate);
  pending = true;
  EXPECT_EQ(ChooseNextMember({}, pending), NextMember::Step);
}

}  // namespace
}  // namespace nexapi
