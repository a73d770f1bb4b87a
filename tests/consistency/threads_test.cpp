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

struct Expected {
  const RealisticMap& sample;
  std::string trace;  // of the run alone, as ComparableTrace() gives it
};

void ExpectSame(const Expected& expected, const RunResult& result, const std::string& how) {
  const RealisticMap& sample = expected.sample;
  EXPECT_EQ(result.code, sample.code) << sample.name << ", " << how << ": " << result.failText;
  EXPECT_EQ(result.outputs, sample.outputs) << sample.name << ", " << how;
  EXPECT_EQ(ComparableTrace(result.trace), expected.trace) << sample.name << ", " << how;
}

constexpr char kReport[] = "profile.txt";

// Half of the threads keep their work files in a directory of their own, the others in memory; half of
// each take the smallest pages in place of the map's. The first thread profiles its runs, which only one
// instance at a time may do, while the others do not.
RunOptions OptionsOf(const RealisticMap& sample, int thread, PROFOPTS& profile) {
  RunOptions options = sample.options;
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
    expected.push_back({sample, ComparableTrace(RunRealistic(sample).trace)});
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
            ExpectSame(expected[index], shared.Run(sample.inputs), "shared" + where);
            EXPECT_TRUE(shared.host().OpenFiles().empty()) << sample.name << where;
            EXPECT_EQ(HasReport(shared), thread == 0) << sample.name << where;
          }
          MapRunner own(sample.compiled, options);
          ExpectSame(expected[index], own.Run(sample.inputs), "own map" + where);
          ExpectSame(expected[index], own.Run(sample.inputs), "own map again" + where);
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
