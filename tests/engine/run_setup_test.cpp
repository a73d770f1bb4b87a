// What a run does before any card is parsed.
#include <gmock/gmock.h>

#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using testing::IsEmpty;

Map TwoInputs() {
  Map map;
  const Type text = map.TextItem("Text");
  map.Input("First", text);
  map.Input("Second", text);
  map.Output("Out", text, Text("x"));
  return map;
}

TEST(RunSetUp, RefusesUnusablePageSizesAndOverrides) {
  Map map = TwoInputs();
  for (int i = 0; i < 128; ++i) map.TextItem("Filler");
  MapRunner runner(map);
  for (const uint32_t pageSize : {16u, 2048u, 2u << 20}) {
    runner.options.pageSize = pageSize;
    EXPECT_EQ(runner.Run().code, 22) << pageSize;
  }
  runner.options.pageSize = 0;
  for (const uint16_t card : {0, 3}) {
    runner.options.overrides = [card](std::vector<CardInfo>& cards) { cards[0].wCard = card; };
    EXPECT_EQ(runner.Run().code, 7) << card;
  }
}

TEST(RunSetUp, ReportsEveryMissingInputAndBuildsNothing) {
  MapRunner runner(TwoInputs(), {.workDir = "work/", .trace = NEX_TRACE_SUMMARY});
  const RunResult result = runner.Run();
  EXPECT_EQ(result.code, 12);
  EXPECT_EQ(
      result.trace,
      "\n   INPUT 1 does not exist.\n\n   INPUT 2 does not exist.\n\n\n   End of Execution messages.\n");
  const MemoryHost& host = runner.host();
  EXPECT_THAT(host.Calls(HostCall::Create, "Out"), IsEmpty());
  EXPECT_EQ(host.Calls(HostCall::PassDone).at(0).code, 12);
  EXPECT_EQ(host.Calls(HostCall::Delete, "work/FNL").size(), 1u);
  EXPECT_THAT(host.OpenFiles(), IsEmpty());
}

// The audit log also lists inputs that were found wanting, so a failed input phase does not skip it.
TEST(RunSetUp, AuditsAlsoARunWhoseInputsAreMissing) {
  MapRunner runner(TwoInputs(), {.audit = true});
  // The audit log cannot be written yet; reaching it ends the run with this code.
  EXPECT_EQ(runner.Run().code, NEX_FUNCTION_NOT_ALLOWED);
  EXPECT_THAT(runner.host().Calls(HostCall::PassDone), IsEmpty()) << "no notice after an unwind";
  EXPECT_THAT(runner.host().OpenFiles(), IsEmpty());
}

TEST(RunSetUp, StopsAtTheStopCardOnCancellationAndOnFailingFiles) {
  MapRunner stopping(TwoInputs(), {.adjust = [](MapParms& parms) { parms.wStopCard = 1; }});
  EXPECT_EQ(stopping.Run().code, 12);
  EXPECT_THAT(stopping.host().Calls(HostCall::Open, "Second"), IsEmpty());

  MapRunner cancelling(TwoInputs(), {.onStatus = [](const char*, const RUNSTATUS&) { return false; }});
  EXPECT_EQ(cancelling.Run({"a", "b"}).code, 1);
  EXPECT_THAT(cancelling.host().Calls(HostCall::Open), IsEmpty());

  MapRunner failing(TwoInputs(), {.workDir = "work/", .trace = NEX_TRACE_SUMMARY});
  failing.host().FailNth(HostCall::Create, 1, "work/FNL");
  EXPECT_EQ(failing.Run().code, 13);
  failing.host().FailNth(HostCall::Write, 1, kTraceFile);
  EXPECT_EQ(failing.Run().code, 11);
  EXPECT_THAT(failing.host().OpenFiles(), IsEmpty());
}

}  // namespace
}  // namespace nexapi::test
