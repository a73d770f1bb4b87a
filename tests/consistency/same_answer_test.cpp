// However a run pages its work files and its data (the size of a page, how many pages it keeps in memory,
// whether its work files are in memory or in a directory) and whatever its instance ran before, every
// realistic map gives the same run code, output, trace and audit log.
#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

#include "many_times_over.h"
#include "realistic/realistic_maps.h"
#include "trace_text.h"

namespace nexapi::test {
namespace {

// A budget of pages that no map of the set exceeds.
constexpr uint16_t kEnoughPages = 16;

struct Paging {
  uint32_t pageSize;
  uint16_t pages;
  bool workDir;

  std::string Label() const {
    return std::to_string(pageSize) + "-byte pages, " + std::to_string(pages) + " in memory, work files " +
           (workDir ? "in a directory" : "in memory");
  }
};

// With NEXAPI_EVERY_PAGING set in the environment, the tests go through every paging of the grid, and through
// much more data.
bool EveryPaging() { return std::getenv("NEXAPI_EVERY_PAGING") != nullptr; }

// The grid: every size of page with a budget that is not in the way, and every budget with the smallest
// pages, where the budget matters most; each in memory and in a directory. The smallest page that the engine
// takes is 2 KB, and 1 MB the largest. Without EveryPaging(), a few of them that between them take each
// extreme.
std::vector<Paging> Pagings() {
  if (!EveryPaging()) {
    return {{2048, kEnoughPages, false},
            {1048576, kEnoughPages, false},
            {6144, kEnoughPages, true},
            {2048, 1, true},
            {2048, 3, false},
            {65536, 2048, true}};
  }
  std::vector<Paging> pagings;
  for (const bool workDir : {false, true}) {
    for (const uint32_t size : {2048u, 4096u, 6144u, 22528u, 65536u, 1048576u})
      pagings.push_back({size, kEnoughPages, workDir});
    for (const uint16_t pages : {1, 2, 3, 5, 64, 2048}) pagings.push_back({2048, pages, workDir});
  }
  return pagings;
}

RunOptions Traced(RunOptions options) {
  options.trace |= NEX_TRACE_VALIDATION | NEX_TRACE_MAPPING;
  return options;
}

// Work files in a directory, or in memory.
RunOptions Stored(RunOptions options, bool workDir) {
  if (workDir && options.workDir.empty()) options.workDir = "work/";
  if (!workDir) options.workDir.clear();
  return options;
}

RunOptions Under(const RealisticMap& sample, const Paging& paging) {
  RunOptions options = Stored(Traced(sample.options), paging.workDir);
  options.pageSize = paging.pageSize;
  options.pages = paging.pages;
  return options;
}

// What of a run does not depend on its paging.
struct Record {
  explicit Record(const RunResult& run) : trace(ComparableTrace(run.trace)), audit(run.audit) {}

  std::string trace;
  std::string audit;
};

// What the map gives with its own paging, on a fresh instance and on one that ran before, with its work files
// in memory and in a directory. A card may keep its work file for later runs, which then reuse it in place of
// validating the card anew; so later runs can differ from the first where work files are kept in a directory.
class Answer {
 public:
  explicit Answer(const RealisticMap& sample) : sample_(sample) {
    for (const bool workDir : {false, true}) {
      MapRunner runner(sample.compiled, Stored(Traced(sample.options), workDir));
      const RunResult first = runner.Run(sample.inputs);
      const RunResult later = runner.Run(sample.inputs);
      CheckResult(first, "alone", false);
      CheckResult(later, "alone, run again", false);
      fresh_[workDir].emplace(first);
      reused_[workDir].emplace(later);
    }
    EXPECT_EQ(fresh_[true]->trace, fresh_[false]->trace) << "a fresh run in a directory and in memory";
    EXPECT_EQ(fresh_[true]->audit, fresh_[false]->audit) << "a fresh run in a directory and in memory";
  }

  // A budget smaller than the run needs is exceeded, which the run code may tell.
  void Check(const RunResult& result, const Paging& paging, bool reused, const char* when) const {
    CheckResult(result, when, paging.pages < kEnoughPages);
    const Record& expected = *(reused ? reused_ : fresh_)[paging.workDir];
    EXPECT_EQ(ComparableTrace(result.trace), expected.trace) << when;
    EXPECT_EQ(result.audit, expected.audit) << when;
  }

 private:
  void CheckResult(const RunResult& result, const char* when, bool tightBudget) const {
    if (!tightBudget || result.code != NEX_PAGE_BUDGET_EXCEEDED) {
      EXPECT_EQ(result.code, sample_.code) << when << ": " << result.failText;
    }
    EXPECT_EQ(result.outputs, sample_.outputs) << when;
  }

  const RealisticMap& sample_;
  std::optional<Record> fresh_[2];  // by whether work files are in a directory
  std::optional<Record> reused_[2];
};

TEST(SameAnswer, UnderEveryPagingOnAFreshAndOnAReusedInstance) {
  std::vector<RealisticMap> maps = RealisticMaps();
  maps.push_back(ManyTimesOver(kRecordByRecord, EveryPaging() ? 100 : 12));
  for (size_t index = 0; index < maps.size(); ++index) {
    const RealisticMap& sample = maps[index];
    const RealisticMap& other = maps[(index + 1) % maps.size()];
    SCOPED_TRACE(sample.name);
    const Answer answer(sample);

    for (const Paging& paging : Pagings()) {
      SCOPED_TRACE(paging.Label());
      MapRunner runner(sample.compiled, Under(sample, paging));
      MapRunner neighbour(other.compiled, Under(other, paging));
      answer.Check(runner.Run(sample.inputs), paging, false, "on a fresh instance");
      answer.Check(runner.Run(sample.inputs), paging, true, "run again");
      neighbour.Run(other.inputs);
      answer.Check(runner.Run(sample.inputs), paging, true, "after another map's run");
    }
  }
}

}  // namespace
}  // namespace nexapi::test
