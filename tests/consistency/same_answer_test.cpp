// However a run pages its work files and its data (the size of a page, how many pages it keeps in memory,
// whether its work files are in memory or in a directory), whatever its instance ran before, and whether its
// host keeps files in memory or on a disk, every realistic map gives the same run code, output, trace and
// audit log.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <gtest/gtest.h>

#include "host/file_host.h"
#include "many_times_over.h"
#include "realistic/realistic_maps.h"
#include "support/temp_dir.h"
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

// Whether a card of the map keeps its work file for later runs, which then take it up in place of validating
// the card anew.
bool KeepsAWorkFile(const MapRunner& runner) {
  return std::any_of(runner.cards().begin(), runner.cards().end(),
                     [](const CardInfo& card) { return (card.byFlags & NEX_CARD_REUSE_WORK_FILE) != 0; });
}

// What the map gives with its own paging, on a fresh instance and on one that ran before, with its work files
// in memory and in a directory. The instance that ran before gives what a fresh one gives, but where a card
// keeps its work file in a directory: a later run there takes up that file and traces that it does.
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
      if (workDir && KeepsAWorkFile(runner)) continue;
      const char* where = workDir ? "in a directory" : "in memory";
      EXPECT_EQ(reused_[workDir]->trace, fresh_[workDir]->trace) << "a reused and a fresh instance " << where;
      EXPECT_EQ(reused_[workDir]->audit, fresh_[workDir]->audit) << "a reused and a fresh instance " << where;
    }
    EXPECT_EQ(fresh_[true]->trace, fresh_[false]->trace) << "a fresh run in a directory and in memory";
    EXPECT_EQ(fresh_[true]->audit, fresh_[false]->audit) << "a fresh run in a directory and in memory";
  }

  // A run on another host: fresh, or on an instance that ran before.
  void CheckOnAnotherHost(const RunResult& result, bool workDir, bool reused, const char* when) const {
    CheckResult(result, when, false);
    const Record& expected = *(reused ? reused_ : fresh_)[workDir];
    EXPECT_EQ(ComparableTrace(result.trace), expected.trace) << when;
    EXPECT_EQ(result.audit, expected.audit) << when;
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

// The current directory, for as long as one of these lives: the runs on disk name their files as those in
// memory do.
class InDirectory {
 public:
  explicit InDirectory(const std::string& path) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~InDirectory() { std::filesystem::current_path(previous_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& name, const std::string& bytes) {
  const std::filesystem::path path(name);
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

// A map loaded from a file, with one instance, run by the host over plain files in a fresh directory that
// is removed with everything in it: the map, the cards' data, the work files, the trace and the audit log.
class OnDisk {
 public:
  OnDisk(const RealisticMap& sample, RunOptions options) : options_(std::move(options)), in_(dir_.Path()) {
    host_.context = &options_;
    WriteFile(kMapFile, sample.compiled);
    if (!options_.workDir.empty()) std::filesystem::create_directories(options_.workDir);
    MapParms parms = Parms();
    map_ = LoadVorlMap(kMapFile, OnStatus, &parms, host_.io(), options_.onExit ? OnExit : nullptr, &status_);
    if (map_ == nullptr) return;
    instance_ = GetInstance(map_, host_.io());
    uint16_t count = 0;
    CardInfo* cards = GetCardInfo(kMapFile, &count, host_.io(), nullptr, &status_);
    cards_.assign(cards, cards + count);
    std::free(cards);
  }
  ~OnDisk() {
    if (instance_ != nullptr) FreeInstance(instance_, host_.io());
    if (map_ != nullptr) UnLoadVorlMap(map_, host_.io());
  }
  OnDisk(const OnDisk&) = delete;
  OnDisk& operator=(const OnDisk&) = delete;

  // Writes the inputs into the files of the input cards, runs, and reads the outputs back from theirs.
  RunResult Run(const std::vector<std::string>& inputs) {
    if (status_ != NEX_OK) return {.code = status_};
    if (options_.overrides) options_.overrides(cards_);
    size_t given = 0;
    for (const CardInfo& card : cards_) {
      if (IsInput(card) && given < inputs.size()) WriteFile(card.szCommand, inputs[given++]);
      if (!IsInput(card) && (card.byFlags & NEX_CARD_APPEND) == 0) std::filesystem::remove(card.szCommand);
    }
    MapParms parms = Parms();
    // The audit log is the host's to open, as a file of no class of the engine's.
    HOSTIO& io = *host_.io();
    const int32_t audit = options_.audit ? io.lpfnCreate(io.lpArg, kAuditFile, FileClass{}, 0) : -1;
    const auto overrides = static_cast<uint16_t>(options_.overrides ? cards_.size() : 0);
    FAILTEXT fail{};
    RunResult result;
    result.code = RunInstance(instance_, overrides != 0 ? cards_.data() : nullptr, overrides,
                              options_.workDir.c_str(), audit, host_.io(), &fail, &parms);
    if (audit >= 0) {
      EXPECT_EQ(io.lpfnClose(io.lpArg, audit, 0), 0);
    }
    if (fail.lpText != nullptr) result.failText.assign(fail.lpText, fail.dwLen);
    std::free(fail.lpText);
    result.trace = Take(kTraceFile);
    result.audit = Take(kAuditFile);
    for (const CardInfo& card : cards_) {
      if (!IsInput(card)) result.outputs.push_back(ReadFile(card.szCommand));
    }
    return result;
  }

 private:
  static bool IsInput(const CardInfo& card) { return (card.byFlags & NEX_CARD_INPUT) != 0; }

  static const RunOptions& OptionsOf(void* host) {
    return *static_cast<const RunOptions*>(static_cast<filehost::FileHost*>(host)->context);
  }
  static int32_t OnStatus(void* host, const char* text, const RUNSTATUS* status) {
    const RunOptions& options = OptionsOf(host);
    return !options.onStatus || options.onStatus(text, *status) ? 1 : 0;
  }
  static int32_t OnExit(void* host, uint16_t kind, const char* text1, const char* text2, ExitParms* parms) {
    return OptionsOf(host).onExit(kind, text1, text2, parms);
  }

  MapParms Parms() const {
    MapParms parms{};
    parms.szWorkDir = options_.workDir.c_str();
    parms.szTraceFile = kTraceFile;
    parms.szTempFile = kScratchFile;
    parms.dwPageSize = options_.pageSize;
    parms.hAudit = -1;
    parms.wPages = options_.pages;
    parms.byTrace = options_.trace;
    parms.byIgnore = options_.ignore;
    if (options_.adjust) options_.adjust(parms);
    return parms;
  }

  static std::string Take(const char* file) {
    std::string bytes = ReadFile(file);
    std::filesystem::remove(file);
    return bytes;
  }

  RunOptions options_;
  TempDir dir_;
  InDirectory in_;
  filehost::FileHost host_;
  std::vector<CardInfo> cards_;
  uint16_t status_ = NEX_OK;
  XMH map_ = nullptr;
  XIH instance_ = nullptr;
};

// The map's cards as files in a directory, its work files beside them or in memory, under its own paging and
// under others: the same answers as a host that keeps its files in memory gives, and nothing left of the
// directory afterwards.
TEST(SameAnswer, OnAHostOfPlainFiles) {
  for (const RealisticMap& sample : RealisticMaps()) {
    SCOPED_TRACE(sample.name);
    const Answer answer(sample);
    for (const bool workDir : {false, true}) {
      SCOPED_TRACE(workDir ? "work files in a directory" : "work files in memory");
      std::string directory;
      {
        OnDisk disk(sample, Stored(Traced(sample.options), workDir));
        directory = std::filesystem::current_path();
        answer.CheckOnAnotherHost(disk.Run(sample.inputs), workDir, false, "on a fresh instance");
        answer.CheckOnAnotherHost(disk.Run(sample.inputs), workDir, true, "run again");
      }
      EXPECT_FALSE(std::filesystem::exists(directory)) << directory;
    }
    for (const Paging& paging : Pagings()) {
      SCOPED_TRACE(paging.Label());
      OnDisk disk(sample, Under(sample, paging));
      answer.Check(disk.Run(sample.inputs), paging, false, "on a fresh instance");
      answer.Check(disk.Run(sample.inputs), paging, true, "run again");
    }
  }
}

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
