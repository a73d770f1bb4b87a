#include <random>

#include "storage/storage_rig.h"

namespace nexapi {
namespace {

using Windows = StorageRig;

TEST_F(Windows, ServeAnyRangeOfAnInputAndKeepItForItsHolder) {
  const std::string data = Pattern(3000);
  BeginRun();
  DS& ds = OpenInput(data);
  std::minstd_rand random(1);
  std::vector<std::pair<CardBytes, std::string>> held(2);
  for (uint32_t round = 0; round < 2000; ++round) {
    if (round % 3 == 0) ds.ReadMoreData(round);
    const uint32_t offset = round % 2 == 0 ? round : random() % (round * 2);
    const uint32_t length = random() % (round % 5 == 0 ? 400 : 40);
    const std::string expected = data.substr(std::min<size_t>(offset, data.size()), length);
    held[round % 2] = {storage_.GetData(ds, offset, length), expected};
    for (const auto& [bytes, text] : held) ASSERT_EQ(Text(bytes), text) << round;

    const std::string more = Text(storage_.GetDPC(ds, offset, length));
    ASSERT_GE(more.size(), expected.size());
    ASSERT_EQ(more, data.substr(std::min<size_t>(offset, data.size()), more.size()));
  }
  EXPECT_EQ(ds.dwDataSize, 3000U);
}

TEST_F(Windows, TheCurrentOneFindsTheEndOfTheData) {
  const struct {
    size_t size;
    uint32_t refillAt;
    bool endSeen;
    uint32_t windowEnd;
  } cases[] = {
      {0, 0, true, 0},
      {kTinyPage - 1, 100, true, kTinyPage - 1},
      {kTinyPage, 0, false, kTinyPage},
      {kTinyPage, 100, true, kTinyPage},
      {kTinyPage, kTinyPage, true, kTinyPage},
      {1000, 100, false, 100 + kTinyPage},
      {1000, 5000, true, 1000},
  };
  for (const auto& test : cases) {
    BeginRun();
    DS& ds = OpenInput(Pattern(test.size));
    ds.ReadMoreData(test.refillAt);
    EXPECT_EQ(ds.endSeen(), test.endSeen);
    EXPECT_EQ(ds.dwDataSize, test.endSeen ? test.size : 0);
    EXPECT_EQ(ds.byFlags.Has(DSFlag::Empty), test.size == 0);
    const Window& window = ds.window();
    ASSERT_EQ(window.end(), test.windowEnd);
    EXPECT_EQ(AsText(window.From(window.start())), Pattern(window.end()).substr(window.start()));
  }
}

TEST_F(Windows, GrowWhileLockedAndAreTrimmedAfterTheCard) {
  BeginRun();
  DS& ds = OpenInput(Pattern(2000));
  std::vector<CardBytes> held;
  for (const uint32_t offset : {0, 400, 800, 1200}) held.push_back(storage_.GetData(ds, offset, 10));
  held.push_back(storage_.GetData(ds, 100, 1000));

  const Leftovers found = storage_.EndCard();
  EXPECT_EQ(found.windowLocks, std::vector<uint32_t>(3, 1));
  EXPECT_EQ(found.windowsOverBudget, 10U);
  for (const uint32_t offset : {300, 600, 900, 1500}) storage_.GetData(ds, offset, 10);
  EXPECT_EQ(Text(held[3]), Pattern(1210).substr(1200));
  EXPECT_EQ(storage_.EndPass().windowsOverBudget, 0U);
}

TEST_F(Windows, StartWhereThePlacerSaysIfThatServes) {
  BeginRun();
  DS& ds = OpenInput(Pattern(2000));
  storage_.SetWindowPlacer([](DS&, uint32_t, uint32_t) { return 500; });
  EXPECT_EQ(storage_.GetDPC(ds, 600, 10).bytes.size(), kTinyPage - 100);
  EXPECT_EQ(storage_.GetDPC(ds, 670, 10).bytes.size(), kTinyPage);
  EXPECT_EQ(storage_.GetDPC(ds, 400, 10).bytes.size(), kTinyPage);
}

TEST_F(Windows, FollowAChangeOfTheInput) {
  std::string data = Pattern(1000);
  BeginRun();
  DS& ds = OpenInput(data, {.openForUpdate = true});
  storage_.GetData(ds, kTinyPage - 1, 20);
  // Bytes that no one window holds, read before the change, keep what they were for their holder.
  const CardBytes before = storage_.GetData(ds, 0, 2 * kTinyPage);
  storage_.Overwrite(ds, kTinyPage - 4, AsBytes("########"));
  const std::string old = data.substr(0, 2 * kTinyPage);
  data.replace(kTinyPage - 4, 8, "########");
  EXPECT_EQ(File("in"), data);
  for (uint32_t offset = 0; offset < 300; ++offset) {
    EXPECT_EQ(Text(storage_.GetData(ds, offset, 2)), data.substr(offset, 2));
  }
  EXPECT_EQ(Text(before), old);
  EXPECT_EQ(Text(storage_.GetData(ds, 0, 2 * kTinyPage)), data.substr(0, 2 * kTinyPage));
}

// What validation copied, because it was too long for a window, serves the rule that reads it again.
TEST_F(Windows, ReadALongStretchAgainFromItsCopy) {
  const std::string data = Pattern(1000);
  BeginRun();
  DS& ds = OpenInput(data);
  const auto reads = [&] { return host_.Calls(test::HostCall::Read, "in").size(); };
  const size_t before = reads();
  const CardBytes first = storage_.GetData(ds, 10, 3 * kTinyPage);
  const CardBytes again = storage_.GetData(ds, 20, 2 * kTinyPage);
  EXPECT_EQ(reads(), before + 1);
  EXPECT_EQ(Text(first), data.substr(10, 3 * kTinyPage));
  EXPECT_EQ(Text(again), data.substr(20, 2 * kTinyPage));
  // Once only: a third read copies anew.
  storage_.GetData(ds, 10, 3 * kTinyPage);
  EXPECT_EQ(reads(), before + 2);
}

TEST_F(Windows, AnOutputReadsBackAsItStandsWhileItIsBuilt) {
  File("out") = "old";
  BeginRun();
  DS& ds = *storage_.OpenDS({.card = 1, .input = false, .name = "out", .append = true});
  std::minstd_rand random(2);
  std::string built;
  uint32_t committed = 0;
  const auto write = [&](const std::string& text) {
    CopyBytes(ds.GetDataPageSpace(built.size(), committed, text.size()).data(), AsBytes(text));
    built += text;
  };
  for (int round = 1; round < 2000; ++round) {
    write(Pattern(1 + random() % (round % 50 == 0 ? 600 : 30), round));
    if (round % 200 > 40) committed = built.size();
    if (round % 7 == 0) built.resize(std::max<size_t>(committed, built.size() - random() % 2));
    if (round % 333 == 0) built.resize(committed -= 400);

    const uint32_t offset = built.size() - 1 - random() % std::min<size_t>(built.size(), 500);
    const uint32_t length = random() % (built.size() - offset + 1);
    ASSERT_EQ(Text(storage_.GetData(ds, offset, length)), built.substr(offset, length)) << round;
  }
  write(Pattern(500));
  ds.FlushOutput(built.size() - 1);
  EXPECT_EQ(File("out"), "old" + built.substr(0, built.size() - 1));
  ds.FinishOutput(built.size());
  storage_.CompleteDS(ds);
  EXPECT_EQ(File("out"), "old" + built);
  EXPECT_EQ(Text(storage_.GetData(ds, 5, UINT32_MAX)), built.substr(5));

  ASSERT_TRUE(storage_.ReopenForAudit(ds));
  EXPECT_EQ(AsText(ds.window().From(0)), built.substr(0, kTinyPage));
}

TEST_F(Windows, SyntaxTakenBackAtTheEndOfAnOutputNeverReachesTheFile) {
  for (uint32_t length = kTinyPage - 10; length < kTinyPage + 10; ++length) {
    BeginRun();
    DS& ds = *storage_.OpenDS({.input = false, .name = "out"});
    for (uint32_t position = 0; position < length + 8; ++position) {
      ds.GetDataPageSpace(position, position, 1)[0] = 'x';
    }
    ds.FinishOutput(length);
    EXPECT_EQ(File("out").size(), length);
  }
}

TEST_F(Windows, AnOutputEndsWithACodeAtTheLimitOfOffsets) {
  BeginRun();
  DS& ds = *storage_.OpenDS({.input = false, .name = "out"});
  EXPECT_EQ(CodeOf([&] { ds.GetDataPageSpace(UINT32_MAX - 10, 0, 20); }), RunCode::WriteFailed);
}

}  // namespace
}  // namespace nexapi
