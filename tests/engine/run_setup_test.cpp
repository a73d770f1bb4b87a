// What a run does before any card is parsed.
#include <cstring>

#include <gmock/gmock.h>

#include "runtime/instance.h"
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

TEST(RunSetUp, OverridesChangeTheInstancesCardsAndLimitAFetchUnit) {
  Map map;
  const Type field = map.TextItem("Field");
  map.Input("In", map.Sequence("Records", {Many(field)})).ParserCommand("mapped");
  map.Output("Out", field, Text("x")).File("out");
  const struct {
    const char* parserCommand;
    const char* expected;  // an empty text leaves the map's
  } cases[] = {{"", "mapped"}, {"given", "given"}};
  for (const auto& c : cases) {
    MapRunner runner(map, {.overrides = [&](std::vector<CardInfo>& cards) {
                       for (CardInfo& card : cards) {
                         card.dwIntegral = 0;
                         card.dwOccurrenceLimit = 5;
                       }
                       cards[0].wAdapterKind = 7;
                       cards[0].byObjectCheck = 3;
                       std::strcpy(cards[0].szParserCmd, c.parserCommand);
                     }});
    runner.Run({"data"});
    const IS& is = *reinterpret_cast<const IS*>(runner.instance());
    const Card& input = is.lpCards[0];
    EXPECT_EQ(input.adapterKind, 7);
    EXPECT_EQ(static_cast<int>(input.byObjectCheck), 3);
    EXPECT_FALSE(input.isIntegral());
    EXPECT_EQ(input.occurrenceLimit, 5u);
    EXPECT_EQ(is.lpComps[is.type(input.rootType).firstComp].maxOccurs, 5u) << "one pass, one fetch unit";
    EXPECT_STREQ(is.lpCardInfo[0].szParserCmd, c.expected);
    EXPECT_EQ(runner.host().Calls(HostCall::Open).at(0).fileClass, 7);
    EXPECT_TRUE(is.lpCards[1].isIntegral()) << "an output is always read whole";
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
  Map map = TwoInputs();
  map.Audit(map.Input("Third", map.TextItem("Other")), "Third");
  MapRunner runner(map, {.audit = true});
  const RunResult result = runner.Run();
  EXPECT_EQ(result.code, NEX_INPUT_FAILED);
  // An input that was not read has no root object, and is passed over.
  EXPECT_EQ(result.audit, "\n<DataLog></DataLog>\n");
  EXPECT_EQ(runner.host().Calls(HostCall::PassDone).size(), 1u);
  EXPECT_THAT(runner.host().OpenFiles(), IsEmpty());
}

TEST(RunSetUp, StopsAtTheStopCardOnCancellationAndOnFailingFiles) {
  MapRunner stopping(TwoInputs(), {.adjust = [](MapParms& parms) { parms.wStopCard = 1; }});
  EXPECT_EQ(stopping.Run().code, 12);
  EXPECT_THAT(stopping.host().Calls(HostCall::Open, "Second"), IsEmpty());
  EXPECT_THAT(stopping.host().Calls(HostCall::Create, "FNL"), IsEmpty()) << "no work directory, no side file";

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
