// The map profiler, through the report that it writes when the profiled instance is freed.
#include <cstdlib>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr char kReport[] = "test.profile";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of a report's section, after its heading and up to the two empty lines of the next one.
std::vector<std::string> Section(const std::string& report, const std::string& heading) {
  const std::vector<std::string> lines = Lines(report);
  std::vector<std::string> rows;
  size_t at = 0;
  while (at < lines.size() && lines[at] != heading) ++at;
  for (++at; at < lines.size() && !(lines[at].empty() && at + 1 < lines.size() && lines[at + 1].empty());
       ++at)
    rows.push_back(lines[at]);
  return rows;
}

// Times are all but always 0 ms here, and are not what is tested.
std::vector<std::string> WithoutTimes(const std::vector<std::string>& rows, const std::string& pattern) {
  std::vector<std::string> kept;
  const std::regex time(pattern);
  for (const std::string& row : rows) kept.push_back(std::regex_replace(row, time, "t"));
  return kept;
}

// Words, written out twice: as they are, by a rule that refers to them alone, and with "!".
struct Rig {
  explicit Rig(PROFOPTS wanted) : options(wanted) {
    const Item word = map.TextItem("Word");
    const mapbuilder::Card in = map.Input("In", map.Delimited("Words", ",", {Many(word)}));
    const Item left = map.TextItem("Left");
    const Item right = map.TextItem("Right");
    map.Output("Plain", map.Delimited("Plains", ";", {Many(left)}), {{left, in[word]}});
    map.Output("Loud", map.Delimited("Louds", ";", {Many(right)}), {{right, in[word] + Text("!")}});
    this->options.lpszReportFile = kReport;
    runner = std::make_unique<MapRunner>(map, nexapi::test::RunOptions{.adjust = [this](MapParms& parms) {
                                           parms.lpProfOpts = &this->options;
                                         }});
  }

  // The report, once the instance is freed.
  std::string Report() {
    runner->Unload();
    return runner->host().files.count(kReport) ? runner->host().files.at(kReport) : "<none>";
  }

  Map map;
  PROFOPTS options;
  std::unique_ptr<MapRunner> runner;
};

[[maybe_unused]] std::string Words(size_t count) {
  std::string words;
  for (size_t i = 0; i < count; ++i) words += (i ? "," : "") + std::to_string(i % 10);
  return words;
}

// Every card and every function evaluated is an entry; the same function on the same type, again at the same
// depth, folds into the entry before it.
TEST(Profiler, ReportsEveryEntryWithConsecutiveOnesFolded) {
  Rig rig({.wFnBreakdown = 1, .wFnThreshold = NEX_PROFILE_EVERY_ROW, .wFnSummary = 1, .dwCSV = 1});
  const RunResult result = rig.runner->Run({"a,b,c"});
  ASSERT_EQ(result.code, NEX_OK);
  ASSERT_EQ(result.output(0), "a;b;c");
  ASSERT_EQ(result.output(1), "a!;b!;c!");
  const std::string report = rig.Report();

  EXPECT_THAT(report, HasSubstr("ProfilingFor test.map\nTotalEntries: 13\nTotalMapSets: 1\n\n"));
  const std::regex time("^([A-Z_]+,[0-9]+,[0-9]+,)[0-9]+");
  std::vector<std::string> rows;
  for (const std::string& row : Section(report, "IndividualFnBreakdown"))
    rows.push_back(std::regex_replace(row, time, "$1t"));
  EXPECT_THAT(
      rows,
      ElementsAre("Function,Depth,Iterations,Time,Map,Type", "Validation",  //
                  "VALIDATE_CARD,0,1,t,Main,", "", "Mapping",               //
                  "BUILD_CARD,0,1,t,Main,",                                 //
                  "TYPE_NAME,1,3,t,Main,Left",  // three words, one after the other
                  "BUILD_CARD,0,1,t,Main,",     //
                  "ADD_OP,1,1,t,Main,Right", "TYPE_NAME,2,1,t,Main,Right", "STRING_LITERAL,2,1,t,Main,Right",
                  "ADD_OP,1,1,t,Main,Right", "TYPE_NAME,2,1,t,Main,Right", "STRING_LITERAL,2,1,t,Main,Right",
                  "ADD_OP,1,1,t,Main,Right", "TYPE_NAME,2,1,t,Main,Right", "STRING_LITERAL,2,1,t,Main,Right"))
      << report;
  EXPECT_THAT(WithoutTimes(Section(report, "FunctionSummary"), ",[0-9]+$"),
              ElementsAre("Function,Iterations,Time", "VALIDATE_CARD,1t", "BUILD_CARD,2t", "TYPE_NAME,6t",
                          "STRING_LITERAL,3t", "ADD_OP,3t"));
}

// In fixed columns, each section's labels are underlined; the types are totalled by stretches of consecutive
// records, and those without a name are left out of the summary.
TEST(Profiler, TypeSectionsInFixedColumns) {
  Rig rig({.wTypeBreakdown = 1, .wTypeThreshold = NEX_PROFILE_EVERY_ROW, .wTypeSummary = 1});
  ASSERT_EQ(rig.runner->Run({"a,b,c"}).code, NEX_OK);
  const std::string report = rig.Report();
  const std::string columns = "      Time      Map                 \tType\n";
  EXPECT_THAT(report, HasSubstr("\n\nTypePerRuleBreakdown\n" + columns +
                                std::string(columns.size() + 8, '-') + "\nValidation\n"));
  EXPECT_THAT(
      WithoutTimes(Section(report, "TypePerRuleBreakdown"), "^ *[0-9]+"),
      ElementsAre(columns.substr(0, columns.size() - 1), std::string(columns.size() + 8, '-'), "Validation",
                  "", "Mapping",  // the first stretch holds the first card of each phase
                  "t      Main                \t", "t      Main                \tLeft",
                  "t      Main                \t", "t      Main                \tRight"))
      << report;
  const std::string summary = "Iterations        Time  Map                 \tType\n";
  // The time's whole column of ten, so that a time of more digits reads the same.
  EXPECT_THAT(WithoutTimes(Section(report, "TypePerRuleSummary"), "[ 0-9]{10}(?=  Main)"),
              ElementsAre(summary.substr(0, summary.size() - 1), std::string(summary.size() + 8, '-'),
                          "Validation", "", "Mapping", "         1  t  Main                \tLeft",
                          "         1  t  Main                \tRight"))
      << report;
  EXPECT_THAT(report, ::testing::Not(HasSubstr("FunctionSummary")));
  EXPECT_THAT(report, ::testing::Not(HasSubstr("IndividualFnBreakdown")));
}

// A row is written only when its time is over the threshold, unless the threshold lets every row through.
TEST(Profiler, ThresholdsHoldBackQuickRows) {
  for (const uint16_t threshold : {uint16_t{0}, uint16_t{NEX_PROFILE_EVERY_ROW}}) {
    Rig rig({.wFnBreakdown = 1, .wFnThreshold = threshold, .dwCSV = 1});
    ASSERT_EQ(rig.runner->Run({"a,b,c"}).code, NEX_OK);
    const std::vector<std::string> rows = Section(rig.Report(), "IndividualFnBreakdown");
    size_t shown = 0;
    for (const std::string& row : rows) {
      std::smatch time;
      if (!std::regex_search(row, time, std::regex("^[A-Z_]+,[0-9]+,[0-9]+,([0-9]+),"))) continue;
      ++shown;
      if (threshold == 0) {
        EXPECT_GT(std::stoi(time[1]), 0) << row;
      }
    }
    if (threshold != 0) {
      EXPECT_EQ(shown, 13u);
    }
  }
}

// Past a chunk of 50,000 entries, entries go to two files beside the scratch file and come back for the
// report, which counts them as if they had stayed; the files are gone afterwards.
TEST(Profiler, SpilledEntriesComeBackAndTheirFilesAreDeleted) {
  constexpr size_t kWords = 17'000;  // 4 + 3 x 17,000 entries
  Rig rig({.wFnBreakdown = 1, .wFnThreshold = NEX_PROFILE_EVERY_ROW, .wFnSummary = 1, .dwCSV = 1});
  ASSERT_EQ(rig.runner->Run({Words(kWords)}).code, NEX_OK);
  const std::string report = rig.Report();
  EXPECT_THAT(report, HasSubstr("TotalEntries: 51004\n"));
  EXPECT_THAT(WithoutTimes(Section(report, "FunctionSummary"), ",[0-9]+$"),
              ElementsAre("Function,Iterations,Time", "VALIDATE_CARD,1t", "BUILD_CARD,2t", "TYPE_NAME,34000t",
                          "STRING_LITERAL,17000t", "ADD_OP,17000t"));
  // Every row kept its type and its depth, on either side of the spill.
  const std::vector<std::string> rows = Section(report, "IndividualFnBreakdown");
  ASSERT_EQ(rows.size(), 4 + 51004u);  // the labels, "Validation", and an empty line before "Mapping"
  const std::regex loud("^(ADD_OP,1|TYPE_NAME,2|STRING_LITERAL,2),1,[0-9]+,Main,Right$");
  for (size_t row = 8; row < rows.size(); ++row)
    ASSERT_TRUE(std::regex_match(rows[row], loud)) << row << rows[row];

  MemoryHost& host = rig.runner->host();
  for (const std::string file : {"test.tmp.prof1", "test.tmp.prof2"}) {
    EXPECT_EQ(host.Calls(HostCall::Create, file).size(), 1u) << file;
    EXPECT_EQ(host.Calls(HostCall::Delete, file).size(), 1u) << file;
    EXPECT_EQ(host.files.count(file), 0u) << file;
  }
  EXPECT_THAT(host.OpenFiles(), IsEmpty());
}

// A stop asked for while the spilled entries are gathered leaves no report; one asked for while rows are
// written shortens it. Either way the files are deleted.
TEST(Profiler, AStopWhileReportingGivesUpOrShortensTheReport) {
  struct Case {
    std::string stopAt;
    bool reported;
  } const cases[] = {{"GatheringProfileData", false},
                     {"GatheringProfileTypes", false},
                     {"AnalyzingProfileTypes", false},
                     {"LoggingFunctionData", true}};
  for (const Case& c : cases) {
    Rig rig({.wFnBreakdown = 1, .wFnThreshold = NEX_PROFILE_EVERY_ROW, .wFnSummary = 1, .dwCSV = 1});
    ASSERT_EQ(rig.runner->Run({Words(17'000)}).code, NEX_OK);
    rig.runner->options.onStatus = [&](const char* text, const RUNSTATUS&) {
      return !text || c.stopAt != text;
    };
    const std::string report = rig.Report();
    if (c.reported) {
      // The first row is written before the first stop, and the summary still has its heading.
      EXPECT_EQ(Section(report, "IndividualFnBreakdown").size(), 3u) << report.substr(0, 500);
      EXPECT_THAT(report, HasSubstr("FunctionSummary\nFunction,Iterations,Time\nVALIDATE_CARD,1,"));
    } else {
      EXPECT_EQ(report, "<none>") << c.stopAt;
    }
    MemoryHost& host = rig.runner->host();
    EXPECT_EQ(host.files.count("test.tmp.prof1") + host.files.count("test.tmp.prof2"), 0u) << c.stopAt;
    EXPECT_THAT(host.OpenFiles(), IsEmpty()) << c.stopAt;
  }
}

// The runs of one instance add to one report, written once when it is freed; a report that cannot be
// created, written or closed is given up without leaving a file open or a part of the report behind.
TEST(Profiler, OneReportForAllRunsOfTheInstance) {
  Rig rig({.wFnSummary = 1});
  for (int run = 0; run < 2; ++run) ASSERT_EQ(rig.runner->Run({"a,b,c"}).code, NEX_OK);
  EXPECT_THAT(rig.Report(), HasSubstr("TotalEntries: 26\n"));
  EXPECT_EQ(rig.runner->host().Calls(HostCall::Create, kReport).size(), 1u);
  rig.runner->Unload();
  EXPECT_EQ(rig.runner->host().Calls(HostCall::Create, kReport).size(), 1u);

  for (const HostCall refusal : {HostCall::Create, HostCall::Write, HostCall::Close}) {
    Rig refused({.wFnSummary = 1});
    refused.runner->host().FailAll(refusal, kReport);
    ASSERT_EQ(refused.runner->Run({"a,b,c"}).code, NEX_OK);
    EXPECT_EQ(refused.Report(), "<none>") << static_cast<int>(refusal);
    EXPECT_THAT(refused.runner->host().OpenFiles(), IsEmpty());
  }
}

// A map that a RUN exit runs adds its entries under the RUN level, and its names stay for the report after it
// is unloaded.
TEST(Profiler, MapsRunFromAnExitAddTheirEntriesUnderTheirLevel) {
  Map inner("Inner");
  inner.Output("InnerOut", inner.TextItem("Greeting"), Text("hello"));
  Map outer;
  outer.Flag(mapbuilder::MapFlag::LiteralsCarryCharset);
  outer.Input("In", outer.TextItem("In"));
  const Item first = outer.TextItem("First"), second = outer.TextItem("Second");
  outer.Output("Out", outer.Delimited("Row", "|", {first, second}),
               {{first, Call(Op::RUN_OP, Text("inner.map"), Text(""))},
                {second, Call(Op::RUN_OP, Text("inner.map"), Text(""))}});

  PROFOPTS options{
      .wFnBreakdown = 1, .wFnThreshold = NEX_PROFILE_EVERY_ROW, .dwCSV = 1, .lpszReportFile = kReport};
  MemoryHost* memory = nullptr;
  nexapi::test::RunOptions run{.adjust = [&](MapParms& parms) { parms.lpProfOpts = &options; }};
  run.onExit = [&](uint16_t kind, const char* map, const char*, ExitParms* parms) -> int32_t {
    if (kind != NEX_EXIT_RUN) return 0;
    // The inner run asks for no profile of its own.
    MapParms innerParms{};
    innerParms.hAudit = -1;
    innerParms.wPages = 16;
    const uint16_t code = PerformMapping(map, nullptr, &innerParms, memory->io(), nullptr, nullptr);
    const std::string written = memory->files["InnerOut"] + std::to_string(code);
    parms->lpResult = std::malloc(written.size());
    std::memcpy(parms->lpResult, written.data(), written.size());
    parms->dwResultLen = static_cast<uint32_t>(written.size());
    return 1;
  };
  MapRunner runner(outer, run);
  memory = &runner.host();
  memory->files["inner.map"] = inner.Bytes();
  const RunResult result = runner.Run({"x"});
  ASSERT_EQ(result.code, NEX_OK);
  ASSERT_EQ(result.output(), "hello0|hello0");
  runner.Unload();
  const std::string report = runner.host().files[kReport];

  EXPECT_THAT(report, HasSubstr("TotalMapSets: 3\n")) << "the map and the two that its exits loaded";
  std::vector<std::string> levels, inners;
  for (const std::string& row : Section(report, "IndividualFnBreakdown")) {
    if (row.starts_with("=====")) levels.push_back(row);
    if (row.find(",Inner,") != std::string::npos) inners.push_back(row.substr(0, row.find(',')));
  }
  const std::string one = "============================= RUN MAP Level 1 =============================";
  const std::string zero = "============================= RUN MAP Level 0 =============================";
  // The pass over stretches of types marks the levels too, even with its section off.
  EXPECT_THAT(levels, ElementsAre(one, zero, one, one, zero, one)) << report;
  EXPECT_THAT(inners, ElementsAre("BUILD_CARD", "STRING_LITERAL", "BUILD_CARD", "STRING_LITERAL")) << report;
}

// An instance that is not profiled, and the maps that its RUN exits run, leave the profile of another
// instance alone.
TEST(Profiler, RunsFromAnInstanceNotProfiledStayOutOfAnotherProfile) {
  Rig rig({.wFnSummary = 1});
  ASSERT_EQ(rig.runner->Run({"a,b,c"}).code, NEX_OK);

  Map inner("Inner");
  inner.Output("InnerOut", inner.TextItem("Greeting"), Text("hello"));
  Map outer;
  outer.Input("In", outer.TextItem("In"));
  outer.Output("Out", outer.TextItem("Out"), Call(Op::RUN_OP, Text("inner.map"), Text("")));
  MemoryHost* memory = nullptr;
  nexapi::test::RunOptions run;
  run.onExit = [&](uint16_t kind, const char* map, const char*, ExitParms*) -> int32_t {
    if (kind != NEX_EXIT_RUN) return 0;
    MapParms innerParms{};
    innerParms.hAudit = -1;
    innerParms.wPages = 16;
    return PerformMapping(map, nullptr, &innerParms, memory->io(), nullptr, nullptr) == NEX_OK;
  };
  MapRunner plain(outer, run);
  memory = &plain.host();
  memory->files["inner.map"] = inner.Bytes();
  ASSERT_EQ(plain.Run({"x"}).code, NEX_OK);
  ASSERT_EQ(memory->files["InnerOut"], "hello");
  plain.Unload();

  EXPECT_THAT(rig.Report(), HasSubstr("TotalEntries: 13\nTotalMapSets: 1\n"));
}

}  // namespace
}  // namespace nexapi::test
