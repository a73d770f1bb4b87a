// How a run goes over its cards, pass by pass, and what the host is told.
#include <cstring>

#include <gmock/gmock.h>

#include "runtime/instance.h"
#include "runtime/loaded_map.h"
#include "storage/storage.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

constexpr char kWorkDir[] = "work/";

// One input, read whole, whose root is a group; the map has no output to build.
Map OneRecordInput(bool reuseWorkFile = true) {
  Map map;
  const Type field = map.TextItem("Field");
  const auto input = map.Input("Records", map.Sequence("Record", {field}));
  if (reuseWorkFile) input.ReuseWorkFile();
  return map;
}

// Leaves in the work directory what a run that had validated `data` as the first input would keep: its root
// object, and the count of the objects that it found.
void KeepWorkFile(MapRunner& runner, const std::string& data, uint32_t objects) {
  const MS& map = *reinterpret_cast<const MS*>(runner.map());
  const std::string name = runner.cards().at(0).szCommand;
  runner.host().files[name] = data;

  ErrorRecord error;
  RUNSTATUS status{};
  Storage storage(error, status);
  const auto types = static_cast<uint16_t>(map.types.size());
  storage.BeginRun({.host = runner.host().io(),
                    .geometry = *PageGeometry::For(map.options.pageSize, types, true),
                    .cards = 1,
                    .workDirectory = kWorkDir});
  DS* ds = storage.OpenDS({.name = name});
  ASSERT_NE(ds, nullptr);
  ds->Record({.wType = map.cards[0].rootType, .dwLength = static_cast<uint32_t>(data.size())});
  status.dwValidated = objects;
  storage.CompleteDS(*ds);
  storage.EndRun();
}

TEST(RunPasses, AKeptWorkFileStandsInForValidation) {
  std::vector<uint32_t> validatedBeforeCard;
  MapRunner runner(OneRecordInput(), {.workDir = kWorkDir,
                                      .trace = NEX_TRACE_SUMMARY,
                                      .onStatus = [&](const char*, const RUNSTATUS& status) {
                                        validatedBeforeCard.push_back(status.dwValidated);
                                        return true;
                                      }});
  KeepWorkFile(runner, "abc", 7);
  const std::string kept = runner.host().files.at("work/I01");
  const RunResult result = runner.Run();

  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_THAT(result.trace, HasSubstr("Reusing an earlier work file for INPUT CARD 1."));
  // The card is not validated, and so the host hears nothing of it.
  EXPECT_THAT(runner.host().Calls(HostCall::CardDone), IsEmpty());
  // Before the card, and at the end of the pass with the objects of the earlier run counted.
  EXPECT_THAT(validatedBeforeCard, ElementsAre(0u, 7u));
  const std::vector<RecordedCall> passes = runner.host().Calls(HostCall::PassDone);
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_EQ(passes[0].flag, 1u) << "nothing was consumed, so the pass is the last";
  EXPECT_EQ(runner.host().files.at("work/I01"), kept);
  EXPECT_THAT(runner.host().OpenFiles(), IsEmpty());
}

// A list of amounts that later runs take from the work file, and their sum.
Map ReusedAmounts(uint32_t fewestLines) {
  Map map;
  const Type label = map.TextItem("Label");
  const Type amount = map.NumberItem("Amount");
  const Type line = map.Delimited("Line", ",", {label, amount}).Terminator("\n");
  const Type lines = map.Sequence("Lines", {{line, fewestLines, 0}});
  const mapbuilder::Card in = map.Input("Amounts", lines).ReuseWorkFile();
  map.Output("Total", map.NumberItem("Total"), Sum(in[line][amount]));
  return map;
}

// The second run on the same data answers as the first did: a work file is kept only for a card that was
// valid throughout, and the runs after reuse it; any other card is validated again.
TEST(RunPasses, ARunOnTheSameDataAnswersAsTheRunThatKeptTheWorkFile) {
  const struct {
    uint32_t fewestLines;
    const char* data;
    uint16_t code;
    const char* total;
    bool kept;
  } cases[] = {
      {1, "a,1\nb,2\n", NEX_OK, "3", true},
      // A work file kept for any of these would be mapped as valid, refused, or reused without the warning.
      {1, "a,1\nb,x\n", NEX_INPUT_TYPE_IN_ERROR, "", false},
      {1, "a,1", NEX_INPUT_TYPE_IN_ERROR, "", false},  // nothing recorded
      {1, "a,1\nb", NEX_UNKNOWN_DATA_AT_END, "1", false},
      {0, "", NEX_OK, "0", false},  // valid, but with no root
  };
  for (const auto& c : cases) {
    MapRunner runner(ReusedAmounts(c.fewestLines), {.workDir = kWorkDir});
    for (const char* run : {"first", "second"}) {
      const RunResult result = runner.Run({c.data});
      EXPECT_EQ(result.code, c.code) << c.data << ", " << run;
      EXPECT_EQ(result.output(), c.total) << c.data << ", " << run;
    }
    // A reused card is not validated, and the host hears nothing of it.
    EXPECT_EQ(runner.host().Calls(HostCall::CardDone, runner.cards().at(0).szCommand).size(),
              c.kept ? 0u : 1u)
        << c.data;
  }
}

TEST(RunPasses, AKeptWorkFileServesRunsOfAnyBudget) {
  MapRunner runner(OneRecordInput(), {.workDir = kWorkDir, .trace = NEX_TRACE_SUMMARY});
  KeepWorkFile(runner, "abc", 7);
  for (const uint16_t pages : {16, 2, 16, 0}) {
    runner.options.pages = pages;
    const RunResult result = runner.Run();
    EXPECT_EQ(result.code, NEX_OK) << pages;
    EXPECT_THAT(result.trace, HasSubstr("Reusing an earlier work file")) << pages;
  }
}

TEST(RunPasses, TheHostsCodeForAPassEndsTheRun) {
  MapRunner runner(OneRecordInput(), {.workDir = kWorkDir});
  KeepWorkFile(runner, "abc", 7);
  runner.host().onPassDone = [](const RecordedCall&) { return uint16_t{NEX_INPUT_TYPE_IN_ERROR}; };
  EXPECT_EQ(runner.Run().code, NEX_INPUT_TYPE_IN_ERROR);
  runner.host().onPassDone = [](const RecordedCall&) { return uint16_t{NEX_UNKNOWN_DATA_AT_END}; };
  EXPECT_EQ(runner.Run().code, NEX_UNKNOWN_DATA_AT_END);
}

TEST(RunPasses, SlotsLeftInUseSpoilASuccessOnlyBeyondOneBlockAndOneSlotABlock) {
  MapRunner runner(OneRecordInput(), {.workDir = kWorkDir});
  KeepWorkFile(runner, "abc", 7);
  BufferPool& pool = reinterpret_cast<IS*>(runner.instance())->pool;
  std::vector<Buffer> held;
  const struct {
    size_t held, blocks;
    uint16_t code;
  } cases[] = {
      {0, 0, NEX_OK},
      {32, 1, NEX_OK},  // one block, however full, is never counted
      {33, 2, NEX_RESOURCES_HELD},
      {3, 2, NEX_RESOURCES_HELD},
      {2, 2, NEX_OK},  // no more slots in use than there are blocks
      {0, 2, NEX_OK},
  };
  for (const auto& c : cases) {
    held.resize(std::min(held.size(), c.held));
    while (held.size() < c.held) held.emplace_back(pool, AsBytes("kept past the run"));
    EXPECT_EQ(runner.Run().code, c.code) << c.held;
    EXPECT_EQ(pool.blocks(), c.blocks) << c.held;
    EXPECT_EQ(pool.slotsInUse(), c.held);
  }
}

TEST(RunPasses, AnOverridesFileStaysButItsFlagsLastOneRun) {
  MapRunner runner(OneRecordInput(false), {.workDir = kWorkDir});
  runner.options.overrides = [](std::vector<CardInfo>& cards) {
    std::strcpy(cards[0].szCommand, "other");
    cards[0].byFlags |= NEX_CARD_REUSE_WORK_FILE;
  };
  runner.host().files["other"] = "abc";
  runner.Run();
  EXPECT_EQ(runner.host().Calls(HostCall::Open, "other").size(), 1u);
  EXPECT_EQ(runner.host().Calls(HostCall::Open, "work/I01").size(), 1u) << "tried for reuse";

  runner.options.overrides = nullptr;
  runner.Run();
  EXPECT_EQ(runner.host().Calls(HostCall::Open, "other").size(), 1u);
  EXPECT_THAT(runner.host().Calls(HostCall::Open, "work/I01"), IsEmpty());
  EXPECT_EQ(runner.host().Calls(HostCall::Create, "work/I01").size(), 1u);
}

TEST(RunPasses, AnInputThatIsMissingHasNoWorkFileSize) {
  MapRunner runner(OneRecordInput(false), {.overrides = [](std::vector<CardInfo>&) {}});
  EXPECT_EQ(runner.Run().code, NEX_INPUT_FAILED);
  EXPECT_EQ(runner.cards().at(0).dwOccurrenceLimit, 0u);
}

TEST(RunPasses, ADamagedWorkFileEndsTheRun) {
  MapRunner runner(OneRecordInput(), {.workDir = kWorkDir, .trace = NEX_TRACE_SUMMARY});
  KeepWorkFile(runner, "abc", 7);
  // The size of the bitmap, behind the marker and the version, after the one page.
  constexpr size_t kBitmapSize = 8;
  ++runner.host()
        .files.at("work/I01")
        .at(reinterpret_cast<const MS*>(runner.map())->options.pageSize + kBitmapSize);
  const RunResult result = runner.Run();
  EXPECT_EQ(result.code, NEX_WORK_FILE_NOT_REUSABLE);
  EXPECT_THAT(result.trace, HasSubstr("INPUT 1 does not exist."));
  EXPECT_THAT(runner.host().OpenFiles(), IsEmpty());
}

}  // namespace
}  // namespace nexapi::test
