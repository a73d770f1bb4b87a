// Eight threads run every realistic map at the same time, each on a host of its own: on an instance of a map
// that all of them share, and on a map that each loads and unloads for itself. Every run must give what the
// map gives when it runs alone, and leave no file open.
#include <algorithm>
#include <barrier>
#include <cstdlib>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "many_times_over.h"
#include "mapbuilder/mapbuilder.h"
#include "realistic/realistic_maps.h"
#include "trace_text.h"

namespace nexapi::test {
namespace {

constexpr int kThreads = 8;
// Each thread runs the set twice, or as often as NEXAPI_THREAD_ROUNDS says, for a longer run.
int Rounds() {
  const char* rounds = std::getenv("NEXAPI_THREAD_ROUNDS");
  return rounds != nullptr ? std::max(std::atoi(rounds), 1) : 2;
}

// Every map runs with both traces on, since its trace must be the same as well as its output.
RunOptions Traced(RunOptions options) {
  options.trace = NEX_TRACE_VALIDATION | NEX_TRACE_MAPPING;
  return options;
}

struct Run {
  uint16_t code = 0;
  std::vector<std::string> outputs;
  std::string trace;  // as ComparableTrace() gives it
};

Run Comparable(const RunResult& result) {
  return {result.code, result.outputs, ComparableTrace(result.trace)};
}

// What a map gives when it runs alone: on a fresh instance, and on the same instance again, where an input
// whose work file is kept in a directory is taken from the file the first run kept (with or without a work
// directory, as the thread that it stands for has it).
struct Expected {
  Run fresh;
  Run again[2];  // in memory, in a work directory
};

Expected RunAlone(const RealisticMap& sample) {
  Expected expected;
  for (int inDirectory = 0; inDirectory < 2; ++inDirectory) {
    RunOptions options = Traced(sample.options);
    if (inDirectory == 0) options.workDir.clear();
    if (inDirectory == 1 && options.workDir.empty()) options.workDir = "work/";
    MapRunner runner(sample.compiled, options);
    const Run fresh = Comparable(runner.Run(sample.inputs));
    if (inDirectory == 0) expected.fresh = fresh;
    expected.again[inDirectory] = Comparable(runner.Run(sample.inputs));
  }
  return expected;
}

// The invoices map keeps the work file of its first card, the customers. Run again in the same directory, it
// takes the customers from that file: it reports the card's reuse in place of validating it, and the rest of
// the run is what it was.
TEST(Threads, AgainInItsDirectoryTheInvoicesMapReusesTheCustomers) {
  const auto& maps = RealisticMaps();
  const auto invoices =
      std::find_if(maps.begin(), maps.end(), [](const auto& map) { return map.name == "invoices"; });
  ASSERT_NE(invoices, maps.end());
  const Expected expected = RunAlone(*invoices);
  EXPECT_EQ(expected.again[0].trace, expected.fresh.trace);
  const std::string validated = "\n   End of Validation messages for INPUT CARD 1.\n";
  const size_t end = expected.fresh.trace.find(validated);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(expected.again[1].trace, "\n   Reusing an earlier work file for INPUT CARD 1.\n" +
                                         expected.fresh.trace.substr(end + validated.size()));
  EXPECT_EQ(expected.again[1].outputs, invoices->outputs);
  EXPECT_EQ(expected.again[1].code, invoices->code);
}

void ExpectSame(const Run& expected, const std::string& name, const RunResult& result,
                const std::string& how) {
  EXPECT_EQ(result.code, expected.code) << name << ", " << how << ": " << result.failText;
  EXPECT_EQ(result.outputs, expected.outputs) << name << ", " << how;
  EXPECT_EQ(ComparableTrace(result.trace), expected.trace) << name << ", " << how;
}

constexpr char kReport[] = "profile.txt";

// Half of the threads keep their work files in a directory of their own, the others in memory; half of
// each take the smallest pages in place of the map's. The first thread profiles its runs, which only one
// instance at a time may do, while the others do not.
RunOptions OptionsOf(const RealisticMap& sample, int thread, PROFOPTS& profile) {
  RunOptions options = Traced(sample.options);
  if (thread % 2 == 1) options.workDir = "work" + std::to_string(thread) + "/";
  if (thread % 4 >= 2) options.pageSize = 2048;
  if (thread == 0) {
    options.adjust = [&profile, adjust = sample.options.adjust](MapParms& parms) {
      if (adjust) adjust(parms);
      parms.lpProfOpts = &profile;
    };
  }
  return options;
}

// The report that freeing a profiled instance writes.
bool HasReport(MapRunner& runner) {
  runner.Unload();
  const auto report = runner.host().files.find(kReport);
  return report != runner.host().files.end() && !report->second.empty();
}

TEST(Threads, RunEveryMapAtOnceOnASharedMapAndOnMapsOfTheirOwn) {
  std::vector<RealisticMap> maps = RealisticMaps();
  maps.push_back(ManyTimesOver(kRecordByRecord, 20));
  std::vector<Expected> expected;
  for (const RealisticMap& sample : maps) {
    expected.push_back(RunAlone(sample));
    // The map's own expectations hold of its run alone, and so the comparisons below with what it gives
    // alone hold the threads to them too.
    EXPECT_EQ(expected.back().fresh.code, sample.code) << sample.name;
    EXPECT_EQ(expected.back().fresh.outputs, sample.outputs) << sample.name;
  }

  // Each map is loaded once for all the threads, and unloaded when all of them are done.
  std::vector<std::unique_ptr<MapRunner>> loaded;
  for (const RealisticMap& sample : maps) {
    loaded.push_back(std::make_unique<MapRunner>(sample.compiled, sample.options));
    ASSERT_NE(loaded.back()->map(), nullptr) << sample.name;
  }

  const int rounds = Rounds();
  std::barrier start(kThreads);
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&, thread] {
      PROFOPTS profile{.wFnSummary = 1, .wTypeSummary = 1, .lpszReportFile = kReport};
      start.arrive_and_wait();
      // Each thread takes the maps in another order, so that different maps run side by side.
      for (int round = 0; round < rounds; ++round) {
        for (size_t step = 0; step < maps.size(); ++step) {
          const size_t index = (step + thread) % maps.size();
          const RealisticMap& sample = maps[index];
          const RunOptions options = OptionsOf(sample, thread, profile);
          const std::string where = ", thread " + std::to_string(thread);
          {
            MapRunner shared(loaded[index]->map(), sample.compiled, options);
            ExpectSame(expected[index].fresh, sample.name, shared.Run(sample.inputs), "shared" + where);
            EXPECT_TRUE(shared.host().OpenFiles().empty()) << sample.name << where;
            EXPECT_EQ(HasReport(shared), thread == 0) << sample.name << where;
          }
          MapRunner own(sample.compiled, options);
          ExpectSame(expected[index].fresh, sample.name, own.Run(sample.inputs), "own map" + where);
          ExpectSame(expected[index].again[options.workDir.empty() ? 0 : 1], sample.name,
                     own.Run(sample.inputs), "own map again" + where);
          EXPECT_TRUE(own.host().OpenFiles().empty()) << sample.name << where;
          EXPECT_EQ(HasReport(own), thread == 0) << sample.name << where;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  loaded.clear();
}

// Only one instance at a time may be profiled, but others are freed beside it all the while.
TEST(Threads, FreeInstancesBesideAProfiledRun) {
  mapbuilder::Map map;
  const mapbuilder::Type text = map.TextItem("Text");
  map.Input("In", text).File("in.txt");
  map.Output("Out", text, mapbuilder::Text("x")).File("out.txt");
  const std::string compiled = map.Bytes();

  std::thread profiled([&] {
    PROFOPTS profile{.wFnSummary = 1, .lpszReportFile = kReport};
    for (int round = 0; round < 50; ++round) {
      MapRunner runner(compiled, {.adjust = [&](MapParms& parms) { parms.lpProfOpts = &profile; }});
      EXPECT_EQ(runner.Run({"abc"}).code, NEX_OK);
      EXPECT_TRUE(HasReport(runner));
    }
  });
  std::thread plain([&] {
    for (int round = 0; round < 50; ++round) {
      MapRunner runner(compiled);
      EXPECT_EQ(runner.Run({"abc"}).code, NEX_OK);
      EXPECT_FALSE(HasReport(runner));
    }
  });
  profiled.join();
  plain.join();
}

}  // namespace
}  // namespace nexapi::test
