// Which page or window gives way when another is wanted.
#include "storage/frame_table.h"

#include <array>
#include <optional>
#include <vector>

#include <gmock/gmock.h>

namespace nexapi {
namespace {

struct Frame : FrameUsage {
  const void* owner = nullptr;
  size_t lockCount = 0;
  size_t locks() const { return lockCount; }
};

constexpr int kOwner = 0;

class FrameTableTest : public testing::Test {
 protected:
  // Every frame is owned; each has a score, uses and locks.
  void Fill(std::initializer_list<std::array<uint32_t, 3>> frames) {
    table_.Resize(frames.size());
    size_t index = 0;
    for (const auto& [score, uses, locks] : frames) {
      Frame& frame = table_[index++];
      frame.owner = &kOwner;
      frame.dwScore = score;
      frame.dwUses = uses;
      frame.lockCount = locks;
    }
  }
  std::optional<uint32_t> Victim() {
    const Frame* victim = table_.ChooseVictim();
    return victim ? std::optional(table_.IndexOf(*victim)) : std::nullopt;
  }
  std::vector<uint32_t> Scores() {
    std::vector<uint32_t> scores;
    for (const Frame& frame : table_) scores.push_back(frame.dwScore);
    return scores;
  }

  FrameTable<Frame> table_;
};

TEST_F(FrameTableTest, TheIdlestUnusedUnlockedFrameGivesWayAndAllScoresAge) {
  // score, uses since the last search, locks
  Fill({{4, 0, 0}, {2, 3, 0}, {2, 0, 0}, {1, 0, 1}, {2, 0, 0}});
  EXPECT_EQ(Victim(), 2u) << "the lowest score among frames neither used nor locked; the first on a tie";
  EXPECT_THAT(Scores(), testing::ElementsAre(2, 2, 1, 0, 1));

  table_[2].dwUses = 1;  // taken by its new owner
  EXPECT_EQ(Victim(), 4u);
  EXPECT_THAT(Scores(), testing::ElementsAre(1, 1, 1, 0, 0));
}

TEST_F(FrameTableTest, WhenEveryFrameWasUsedTheTurnGoesRoundTheUnlockedOnes) {
  Fill({{0, 1, 0}, {0, 1, 1}, {0, 1, 0}, {0, 1, 1}});
  std::vector<uint32_t> victims;
  for (int i = 0; i < 3; ++i) {
    for (Frame& frame : table_) frame.dwUses = 1;
    victims.push_back(*Victim());
  }
  EXPECT_THAT(victims, testing::ElementsAre(0, 2, 0));

  for (Frame& frame : table_) frame.lockCount = 1;
  EXPECT_EQ(Victim(), std::nullopt);
  table_[1].lockCount = 0;
  for (Frame& frame : table_) frame.dwUses = 1;
  EXPECT_EQ(Victim(), 1u) << "the turn starts again at the first frame";
}

TEST_F(FrameTableTest, AFreeFrameIsTakenBeforeAnyOwnedOne) {
  Fill({{0, 0, 0}, {5, 2, 0}});
  table_[1].owner = nullptr;
  EXPECT_EQ(Victim(), 1u);
  EXPECT_THAT(Scores(), testing::ElementsAre(0, 5)) << "taking a free frame ages nothing";
}

}  // namespace
}  // namespace nexapi
