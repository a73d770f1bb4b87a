// Every failure, in turn: for each realistic map, each host call that a run makes is failed, one run at a
// time, then each allocation, and the run is cancelled at each call of its status callback; the host answers
// the end of each pass with each code, and its exits fail each of their calls in each way an exit can fail.
// The same is done to the load and the freeing around the runs, and to the profile that an instance writes
// when it is freed. A run must then end with a code that names the failure, or else write all of its
// outputs as they should be; it must close every handle and remove its side files, and the same instance
// must then run again as if nothing had happened. Leaks are the sanitizer build's to find.
//
// In the ordinary run the larger maps are swept at a stride, each under its own options and one other set-up
// in turn; NEXAPI_SWEEP_ALL=1 in the environment fails every call and every allocation of every map under
// every set-up, and sends every code from the end of a pass.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <sstream>

#include <gmock/gmock.h>

#include "consistency/many_times_over.h"
#include "engine/counting_heap.h"
#include "nexapi/profile.h"
#include "realistic/realistic_maps.h"
#include "support/run_map.h"
#include "support/temp_dir.h"

namespace nexapi::test {
namespace {

// In the ordinary run, the n that are failed at each end of a sweep, and how many between them.
constexpr size_t kAtEachEnd = 2;
constexpr size_t kBetween = 1;

bool SweepAll() {
  const char* all = std::getenv("NEXAPI_SWEEP_ALL");
  return all != nullptr && *all != '\0' && *all != '0';
}

// The n to fail, from 1 to `total`: all of them, or the first few, the last few and a spread between them;
// and one past the end, where nothing fails.
std::vector<size_t> Choose(size_t total) {
  std::set<size_t> chosen;
  for (size_t n = 1; n <= total; ++n) {
    if (SweepAll() || n <= kAtEachEnd || n + kAtEachEnd > total) chosen.insert(n);
  }
  for (size_t step = 1; step <= kBetween && total > 2 * kAtEachEnd; ++step) {
    chosen.insert(kAtEachEnd + step * (total - 2 * kAtEachEnd) / (kBetween + 1));
  }
  chosen.insert(total + 1);
  return {chosen.begin(), chosen.end()};
}

std::string Describe(const RecordedCall& call) {
  static constexpr const char* kKinds[] = {"open",  "create", "seek",      "seek64",    "read", "write",
                                           "close", "delete", "card done", "pass done", "lock", "unlock"};
  std::ostringstream text;
  text << kKinds[static_cast<int>(call.kind)] << " of '" << call.file << "' (class " << call.fileClass
       << ", amount " << call.amount << ")";
  return text.str();
}

std::set<std::string> Names(const MemoryHost& host) {
  std::set<std::string> names;
  for (const auto& [file, data] : host.files) names.insert(file);
  return names;
}

// How the run was set up, on top of the map's own options.
struct Variant {
  std::string name;
  std::string workDir;
  uint8_t trace = 0;
  bool withoutOptionalSlots = false;
  // The smallest page that suits the map, from this size up, and few of them: work files then page in and
  // out all through the run.
  uint32_t pageSize = 0;
  uint16_t pages = 0;
  // The instance has run once before.
  bool reused = false;
  // Inputs read this many occurrences at a time, a pass for each; for the maps whose outputs are the same.
  uint32_t fetchUnit = 0;
};

const std::vector<Variant>& Variants() {
  static const std::vector<Variant> variants = {
      {.name = "own"},
      {.name = "work-dir-traced",
       .workDir = "sweep/",
       .trace = NEX_TRACE_VALIDATION | NEX_TRACE_MAPPING | NEX_TRACE_SUMMARY},
      {.name = "no-optional-slots",
       .workDir = "sweep/",
       .trace = NEX_TRACE_SUMMARY,
       .withoutOptionalSlots = true},
      {.name = "small-pages", .workDir = "sweep/", .pageSize = 512, .pages = 2},
      {.name = "reused", .workDir = "sweep/", .trace = NEX_TRACE_SUMMARY, .reused = true},
      {.name = "fetch-units", .workDir = "sweep/", .fetchUnit = 2},
  };
  return variants;
}

// One map under one variant: makes fresh runners, runs them and judges what they did.
class MapUnderFault {
 public:
  MapUnderFault(const RealisticMap& sample, const Variant& variant) : sample_(sample), variant_(variant) {
    options_ = sample.options;
    if (!variant.workDir.empty() && options_.workDir.empty()) options_.workDir = variant.workDir;
    options_.trace |= variant.trace;
    if (variant.pages != 0) options_.pages = variant.pages;
    if (variant.fetchUnit != 0) {
      options_.overrides = [unit = variant.fetchUnit](std::vector<CardInfo>& cards) {
        for (CardInfo& card : cards) {
          if ((card.byFlags & NEX_CARD_INPUT) == 0) continue;
          card.dwIntegral = 0;
          card.dwOccurrenceLimit = unit;
        }
      };
      applies_ = IsCorrect(MapRunner(sample.compiled, options_).Run(sample.inputs));
    }
    if (variant.pageSize == 0) return;
    options_.pageSize = variant.pageSize;
    while (options_.pageSize < 0x10000 &&
           MapRunner(sample.compiled, options_).Run(sample.inputs).code == NEX_PAGE_SIZE_UNUSABLE) {
      options_.pageSize *= 2;
    }
  }

  // Whether the map gives its outputs under the variant at all.
  bool applies() const { return applies_; }

  // A runner as the variant has it, before the run to fail.
  std::unique_ptr<MapRunner> Prepared() const {
    auto runner = NewRunner();
    if (variant_.reused) ExpectCorrect(runner->Run(sample_.inputs), "in the run before");
    return runner;
  }

  // A run may have to grow its page cache past its budget, and say so.
  bool IsCorrect(const RunResult& result) const {
    const bool budget = options_.pageSize != 0 && result.code == NEX_PAGE_BUDGET_EXCEEDED;
    return (result.code == sample_.code || budget) && result.outputs == sample_.outputs;
  }

  std::unique_ptr<MapRunner> NewRunner() const {
    auto runner = std::make_unique<MapRunner>(sample_.compiled, options_);
    if (variant_.withoutOptionalSlots) {
      HOSTIO& io = *runner->host().io();
      io.lpfnSeek64 = nullptr;
      io.lpfnLock = nullptr;
      io.lpfnUnlock = nullptr;
    }
    return runner;
  }

  std::string Where(const std::string& what) const {
    return sample_.name + " [" + variant_.name + "] " + what;
  }

  // Whether the run did what the map must do. A failed run may leave outputs behind; it must say so.
  void ExpectCorrect(const RunResult& result, const std::string& what) const {
    if (IsCorrect(result)) return;
    EXPECT_EQ(result.code, sample_.code) << Where(what) << " " << result.failText;
    EXPECT_EQ(result.outputs, sample_.outputs) << Where(what);
  }

  // Nothing open, nothing left but the map, the cards' data and what was there before.
  void ExpectTidy(MapRunner& runner, const std::set<std::string>& allowed, const std::string& what) const {
    EXPECT_THAT(runner.host().OpenFiles(), testing::IsEmpty()) << Where(what);
    const std::vector<RecordedCall> refused = runner.host().Calls(HostCall::Delete);
    for (const auto& entry : runner.host().files) {
      const std::string& file = entry.first;
      const bool kept = std::any_of(refused.begin(), refused.end(), [&](const RecordedCall& call) {
        return call.failed && call.file == file;
      });
      EXPECT_TRUE(allowed.contains(file) || kept)
          << Where(what) << ": the side file '" << file << "' is left";
    }
  }

  // The files that a clean run leaves, and those left when its instance and then its map are freed.
  struct CleanFiles {
    std::set<std::string> ofRun;
    std::set<std::string> ofFree;
    std::set<std::string> ofUnload;
  };

  CleanFiles FilesOfCleanRun() const {
    auto runner = NewRunner();
    const RunResult clean = runner->Run(sample_.inputs);
    ExpectCorrect(clean, "without a fault");
    CleanFiles files{.ofRun = Names(runner->host())};
    EXPECT_TRUE(runner->Free()) << Where("without a fault");
    files.ofFree = Names(runner->host());
    EXPECT_TRUE(runner->Unload()) << Where("without a fault");
    files.ofUnload = Names(runner->host());
    return files;
  }

  // The engine takes back the instance and then the map, and leaves no more than a clean run's did.
  void ExpectTidyWhenFreed(MapRunner& runner, const CleanFiles& clean, const std::string& what) const {
    EXPECT_TRUE(runner.Free()) << Where(what) << ": the instance is not freed";
    ExpectTidy(runner, clean.ofFree, what + ", freed");
    EXPECT_TRUE(runner.Unload()) << Where(what) << ": the map is not unloaded";
    ExpectTidy(runner, clean.ofUnload, what + ", unloaded");
  }

 private:
  const RealisticMap& sample_;
  const Variant& variant_;
  RunOptions options_;
  bool applies_ = true;
};

// The codes that name the failure of this call: what a run whose outcome it changed may end with. A host may
// fail to delete a file, and nothing is lost by that, so the run is not told. A run that ends with its own
// code must have written its own outputs.
std::set<uint16_t> CodesNaming(const RecordedCall& failed, const std::vector<CardInfo>& cards) {
  const auto card = std::find_if(cards.begin(), cards.end(),
                                 [&](const CardInfo& info) { return failed.file == info.szCommand; });
  const bool input = card != cards.end() && (card->byFlags & NEX_CARD_INPUT) != 0;
  const bool output = card != cards.end() && !input;
  switch (failed.kind) {
    case HostCall::Open:
    case HostCall::Create:
      if (input) return {NEX_INPUT_FAILED};
      if (output) return {NEX_OUTPUT_FAILED};
      if (failed.file == kTraceFile) return {NEX_TRACE_WRITE_FAILED};
      if (failed.file == kScratchFile) return {NEX_SCRATCH_FILE_FAILED};
      return {NEX_WORK_FILE_NOT_CREATED, NEX_WORK_FILE_NOT_REUSABLE};
    case HostCall::Seek:
    case HostCall::Seek64:
    case HostCall::Read:
    case HostCall::Write:
      // An input's data that a window reads back after the card's validation, such as that of objects that
      // an external parser reported, cannot be read back.
      if (input) return {NEX_INPUT_FAILED, NEX_READ_BACK_FAILED};
      if (failed.file == kTraceFile) return {NEX_TRACE_WRITE_FAILED};
      return {NEX_WRITE_FAILED, NEX_READ_BACK_FAILED};
    case HostCall::Close:
      if (failed.file == kTraceFile) return {NEX_TRACE_WRITE_FAILED};
      return {NEX_OUTPUT_FAILED, NEX_CLOSE_FAILED};
    case HostCall::CardDone:
      // An input whose rest the host discards, or that it says has no more data though some is left; an
      // output that it refuses.
      if (input) return {NEX_UNKNOWN_DATA_AT_END};
      return {NEX_OUTPUT_FAILED};
    default:
      return {};
  }
}

// The host calls that a fault of one kind counts.
struct HostFault {
  std::string name;
  std::function<void(MemoryHost&, size_t)> arm;
  std::function<bool(const RecordedCall&)> counts;
};

const std::vector<HostFault>& HostFaults() {
  static const std::vector<HostFault> faults = {
      {"file call", [](MemoryHost& host, size_t n) { host.FailCall(n); },
       [](const RecordedCall& call) { return call.kind <= HostCall::Close; }},
      {"delete", [](MemoryHost& host, size_t n) { host.FailNth(HostCall::Delete, n); },
       [](const RecordedCall& call) { return call.kind == HostCall::Delete; }},
      {"card done, rest discarded", [](MemoryHost& host, size_t n) { host.FailNth(HostCall::CardDone, n); },
       [](const RecordedCall& call) { return call.kind == HostCall::CardDone; }},
      {"card done, no more data",
       [](MemoryHost& host, size_t n) {
         host.failedCardDone = 1;
         host.FailNth(HostCall::CardDone, n);
       },
       [](const RecordedCall& call) { return call.kind == HostCall::CardDone; }},
  };
  return faults;
}

class FailureSweep : public testing::Test {
 protected:
  // Each failed allocation is logged; the log goes where it is cleared away.
  static void SetUpTestSuite() {
    abortLog_ = std::make_unique<TempDir>();
    setenv("PYM_TMP_DIR", abortLog_->Path().c_str(), 1);
  }
  static void TearDownTestSuite() {
    unsetenv("PYM_TMP_DIR");
    abortLog_.reset();
  }

  static const std::vector<RealisticMap>& Maps() { return RealisticMaps(); }

  // Each map under each variant; in the ordinary run, each map under its own options and one other variant,
  // in turn.
  static std::vector<std::pair<const RealisticMap*, const Variant*>> Subjects() {
    std::vector<std::pair<const RealisticMap*, const Variant*>> subjects;
    const std::vector<Variant>& variants = Variants();
    for (size_t index = 0; index < Maps().size(); ++index) {
      for (size_t which = 0; which < variants.size(); ++which) {
        const bool turn = which == 0 || which == 1 + index % (variants.size() - 1);
        if (SweepAll() || turn) subjects.emplace_back(&Maps()[index], &variants[which]);
      }
    }
    return subjects;
  }

 private:
  static inline std::unique_ptr<TempDir> abortLog_;
};

TEST_F(FailureSweep, EveryHostCallOfARun) {
  for (const auto& [map, variant] : Subjects()) {
    const RealisticMap& sample = *map;
    const MapUnderFault subject(sample, *variant);
    if (!subject.applies()) continue;
    const MapUnderFault::CleanFiles clean = subject.FilesOfCleanRun();
    const std::set<std::string>& allowed = clean.ofRun;
    for (const HostFault& fault : HostFaults()) {
      size_t total = 0;
      {
        auto runner = subject.Prepared();
        runner->Run(sample.inputs);
        total = std::count_if(runner->host().calls.begin(), runner->host().calls.end(), fault.counts);
      }
      for (const size_t n : Choose(total)) {
        auto runner = subject.Prepared();
        fault.arm(runner->host(), n);
        const RunResult result = runner->Run(sample.inputs);
        const auto failed = std::find_if(runner->host().calls.begin(), runner->host().calls.end(),
                                         [](const RecordedCall& call) { return call.failed; });
        const std::string what = fault.name + " " + std::to_string(n) + " of " + std::to_string(total) +
                                 (failed != runner->host().calls.end() ? ", " + Describe(*failed) : "");
        if (failed == runner->host().calls.end()) {
          subject.ExpectCorrect(result, what);
        } else if (!subject.IsCorrect(result)) {
          EXPECT_THAT(CodesNaming(*failed, runner->cards()), testing::Contains(result.code))
              << subject.Where(what) << " ends with code " << result.code;
        }
        subject.ExpectTidy(*runner, allowed, what);
        runner->host().FailNothing();
        subject.ExpectCorrect(runner->Run(sample.inputs), what + ", then again");
        subject.ExpectTidy(*runner, allowed, what + ", then again");
        subject.ExpectTidyWhenFreed(*runner, clean, what);
      }
    }
  }
}

// The host's status callback stops the run at each of its calls in turn.
TEST_F(FailureSweep, CancelledAtEveryStatusCall) {
  for (const auto& [map, variant] : Subjects()) {
    const RealisticMap& sample = *map;
    const MapUnderFault subject(sample, *variant);
    if (!subject.applies()) continue;
    const MapUnderFault::CleanFiles clean = subject.FilesOfCleanRun();
    const std::set<std::string>& allowed = clean.ofRun;
    size_t total = 0;
    {
      auto runner = subject.Prepared();
      runner->options.onStatus = [&](const char*, const RUNSTATUS&) { return ++total != 0; };
      runner->Run(sample.inputs);
    }
    for (const size_t n : Choose(total)) {
      auto runner = subject.Prepared();
      size_t calls = 0;
      runner->options.onStatus = [&](const char*, const RUNSTATUS&) { return ++calls != n; };
      const RunResult result = runner->Run(sample.inputs);
      const std::string what =
          "cancelled at status call " + std::to_string(n) + " of " + std::to_string(total);
      if (calls < n) {
        subject.ExpectCorrect(result, what);
      } else if (!subject.IsCorrect(result)) {
        EXPECT_EQ(result.code, NEX_CANCELLED) << subject.Where(what);
      }
      subject.ExpectTidy(*runner, allowed, what);
      runner->options.onStatus = nullptr;
      subject.ExpectCorrect(runner->Run(sample.inputs), what + ", then again");
      subject.ExpectTidy(*runner, allowed, what + ", then again");
      subject.ExpectTidyWhenFreed(*runner, clean, what);
    }
  }
}

TEST_F(FailureSweep, EveryAllocationOfARun) {
  for (const auto& [map, variant] : Subjects()) {
    const RealisticMap& sample = *map;
    const MapUnderFault subject(sample, *variant);
    if (!subject.applies()) continue;
    const MapUnderFault::CleanFiles clean = subject.FilesOfCleanRun();
    const std::set<std::string>& allowed = clean.ofRun;
    size_t total = 0;
    {
      auto runner = subject.Prepared();
      heap::FailAllocation(0);
      runner->Run(sample.inputs);
      total = heap::Counted();
    }
    for (const size_t n : Choose(total)) {
      auto runner = subject.Prepared();
      heap::FailAllocation(n);
      const RunResult result = runner->Run(sample.inputs);
      const bool failed = heap::HasFailed();
      heap::FailAllocation(0);
      const std::string what = "allocation " + std::to_string(n) + " of " + std::to_string(total);
      if (!failed) {
        subject.ExpectCorrect(result, what);
      } else if (!subject.IsCorrect(result)) {
        // A page cache that cannot grow its table of pages is full.
        EXPECT_THAT(result.code, testing::AnyOf(NEX_OUT_OF_MEMORY, NEX_PAGE_CACHE_FULL))
            << subject.Where(what);
      }
      subject.ExpectTidy(*runner, allowed, what);
      subject.ExpectCorrect(runner->Run(sample.inputs), what + ", then again");
      subject.ExpectTidy(*runner, allowed, what + ", then again");
      subject.ExpectTidyWhenFreed(*runner, clean, what);
    }
  }
}

// Loads the map, makes an instance, reads the cards, and frees them again, as a host does around its runs. A
// step that fails ends the sequence; whatever was made is freed, and what the engine answers to the freeing
// and the files it leaves after each are kept.
class Lifecycle {
 public:
  explicit Lifecycle(const RealisticMap& sample) { host.files[kMapFile] = sample.compiled; }

  // The status of the load, or of the call that failed after it.
  uint16_t Go() {
    MapParms parms{};
    parms.szTraceFile = kTraceFile;
    parms.szTempFile = kScratchFile;
    parms.hAudit = -1;
    parms.wPages = 16;
    uint16_t status = NEX_OK;
    XMH map = LoadVorlMap(kMapFile, nullptr, &parms, host.io(), nullptr, &status);
    if (map == nullptr) return status;
    loaded = true;
    XIH instance = GetInstance(map, host.io());
    uint16_t count = 0;
    CardInfo* cards = GetCardInfo(kMapFile, &count, host.io(), nullptr, &status);
    std::free(cards);
    if (cards == nullptr && status == NEX_OK) status = NEX_MAP_DAMAGED;
    if (instance == nullptr) status = NEX_OUT_OF_MEMORY;
    made = instance != nullptr;
    if (made) freed = FreeInstance(instance, host.io());
    afterFree = Names(host);
    unloaded = UnLoadVorlMap(map, host.io());
    afterUnload = Names(host);
    return status;
  }

  // Every handle that was made is taken back, nothing is open, and after the instance is freed and after
  // the map is unloaded the files are those of a clean sequence.
  void ExpectTidy(const Lifecycle& clean, const std::string& what) const {
    EXPECT_THAT(host.OpenFiles(), testing::IsEmpty()) << what;
    if (!loaded) {
      EXPECT_EQ(Names(host), clean.afterUnload) << what << ": the files after a failed load";
      return;
    }
    if (made) {
      EXPECT_EQ(freed, 1) << what << ": what freeing the instance answers";
    }
    EXPECT_EQ(unloaded, 1) << what << ": what unloading the map answers";
    EXPECT_EQ(afterFree, clean.afterFree) << what << ": the files after the instance is freed";
    EXPECT_EQ(afterUnload, clean.afterUnload) << what << ": the files after the map is unloaded";
  }

  MemoryHost host;
  bool loaded = false;
  bool made = false;  // the instance
  int32_t freed = 0;
  uint16_t unloaded = 0;
  std::set<std::string> afterFree;
  std::set<std::string> afterUnload;
};

TEST_F(FailureSweep, EveryHostCallAndAllocationAroundTheRuns) {
  for (const RealisticMap& sample : Maps()) {
    size_t calls = 0;
    size_t allocations = 0;
    Lifecycle clean(sample);
    heap::FailAllocation(0);
    ASSERT_EQ(clean.Go(), NEX_OK) << sample.name;
    clean.ExpectTidy(clean, sample.name + " without a fault");
    allocations = heap::Counted();
    calls = clean.host.Calls(HostCall::Open).size() + clean.host.Calls(HostCall::Read).size() +
            clean.host.Calls(HostCall::Seek).size() + clean.host.Calls(HostCall::Close).size();
    for (const size_t n : Choose(calls)) {
      Lifecycle lifecycle(sample);
      lifecycle.host.FailCall(n);
      const uint16_t status = lifecycle.Go();
      const std::string what = sample.name + " host call " + std::to_string(n);
      if (lifecycle.host.HasFailed()) {
        EXPECT_THAT(status, testing::AnyOf(NEX_OK, NEX_MAP_NOT_OPENED, NEX_MAP_DAMAGED)) << what;
      } else {
        EXPECT_EQ(status, NEX_OK) << what;
      }
      lifecycle.ExpectTidy(clean, what);
    }
    for (const size_t n : Choose(allocations)) {
      Lifecycle lifecycle(sample);
      heap::FailAllocation(n);
      const uint16_t status = lifecycle.Go();
      const bool failed = heap::HasFailed();
      heap::FailAllocation(0);
      EXPECT_TRUE(status == NEX_OK || (failed && status == NEX_OUT_OF_MEMORY))
          << sample.name << " ends with " << status << " after allocation " << n;
      lifecycle.ExpectTidy(clean, sample.name + " allocation " + std::to_string(n));
    }
    // Nothing that failed is left in the engine's lists to trouble the next host.
    const RunResult after = RunRealistic(sample);
    EXPECT_EQ(after.code, sample.code) << sample.name;
    EXPECT_EQ(after.outputs, sample.outputs) << sample.name;
  }
}

// The weight of each run code: 0 success, 4 a warning, 8 an error, 16 fatal. A host may return any code at
// the end of a pass; one that the engine does not know counts as fatal.
int WeightOf(uint16_t code) {
  static constexpr int kWeights[40] = {0, 16, 16, 8,  8,  8,  16, 8,  8,  8,  16, 8, 8, 8,
                                       4, 8,  8,  8,  4,  16, 8,  4,  8,  8,  8,  8, 4, 4,
                                       4, 4,  16, 16, 16, 16, 4,  16, 16, 16, 16, 16};
  return code < std::size(kWeights) ? kWeights[code] : 16;
}

// The host answers the n-th end of a pass with a code of its own, which the run merges into its result by
// weight. A code that outweighs the run's own ends the run with it, the outputs of a pass that was not the
// last left unfinished; the warnings that a run goes on after must leave the outputs whole.
TEST_F(FailureSweep, EveryCodeFromTheEndOfEveryPass) {
  // In the ordinary run, one code of each kind: success, a warning that ends the run, the three that it goes
  // on after, an error, a fatal error, and codes that the engine does not know.
  std::vector<uint16_t> codes = {NEX_OK,
                                 NEX_OUTPUT_INVALID,
                                 NEX_RESOURCES_HELD,
                                 NEX_UNKNOWN_DATA_AT_END,
                                 NEX_INPUT_INVALID,
                                 NEX_OUTPUT_FAILED,
                                 NEX_CANCELLED,
                                 40,
                                 0xFFFF};
  if (SweepAll()) {
    codes = {40, 0xFFFF};
    for (uint16_t code = 0; code < 40; ++code) codes.push_back(code);
  }
  for (const auto& [map, variant] : Subjects()) {
    const RealisticMap& sample = *map;
    const MapUnderFault subject(sample, *variant);
    if (!subject.applies()) continue;
    const MapUnderFault::CleanFiles clean = subject.FilesOfCleanRun();
    const std::set<std::string>& allowed = clean.ofRun;
    size_t total = 0;
    {
      auto runner = subject.Prepared();
      runner->Run(sample.inputs);
      total = runner->host().Calls(HostCall::PassDone).size();
    }
    for (size_t n = 1; n <= total; ++n) {
      for (const uint16_t code : codes) {
        auto runner = subject.Prepared();
        size_t calls = 0;
        bool last = false;
        runner->host().onPassDone = [&](const RecordedCall& call) -> uint16_t {
          if (++calls != n) return 0;
          last = call.flag != 0;
          return code;
        };
        const RunResult result = runner->Run(sample.inputs);
        const std::string what = "code " + std::to_string(code) + " at the end of pass " + std::to_string(n) +
                                 " of " + std::to_string(total);
        const bool tolerated =
            code == NEX_RESOURCES_HELD || code == NEX_UNKNOWN_DATA_AT_END || code == NEX_INPUT_INVALID;
        if (WeightOf(code) < WeightOf(sample.code)) {
          subject.ExpectCorrect(result, what);
        } else if (WeightOf(code) > WeightOf(sample.code)) {
          EXPECT_EQ(result.code, code) << subject.Where(what);
          if (last || tolerated) {
            EXPECT_EQ(result.outputs, sample.outputs) << subject.Where(what);
          }
        } else if (!subject.IsCorrect(result)) {
          EXPECT_EQ(result.code, code) << subject.Where(what);
        }
        subject.ExpectTidy(*runner, allowed, what);
        runner->host().onPassDone = nullptr;
        subject.ExpectCorrect(runner->Run(sample.inputs), what + ", then again");
        subject.ExpectTidy(*runner, allowed, what + ", then again");
        subject.ExpectTidyWhenFreed(*runner, clean, what);
      }
    }
  }
}

// One question that a run put to its host's exit.
struct ExitQuestion {
  uint16_t kind = 0;
  std::string text1;
  std::string buffer;
  size_t asked = 0;  // how often the same question was put before, in the same run
};

// How an exit can fail a call: it refuses it, it refuses it with a result all the same, or it succeeds
// without a result, or with a result of no length, whose bytes stay the host's. A refusal comes with the
// longest message that the host's field holds, of which a run keeps 99 characters.
enum class ExitFailure { Refused, RefusedWithResult, NoResult, EmptyResult };

struct ExitFault {
  std::string name;
  ExitFailure failure;
};

const std::vector<ExitFault>& ExitFaults() {
  static const std::vector<ExitFault> faults = {{"refused", ExitFailure::Refused},
                                                {"refused with a result", ExitFailure::RefusedWithResult},
                                                {"without a result", ExitFailure::NoResult},
                                                {"with a result of no length", ExitFailure::EmptyResult}};
  return faults;
}

std::string RefusalText(size_t n) {
  std::string text = "call " + std::to_string(n) + " refused by the host ";
  while (text.size() < sizeof ExitParms{}.szErrorText - 1) text += static_cast<char>('a' + text.size() % 26);
  return text;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

std::string Join(const std::vector<std::string>& parts, const std::string& separator) {
  std::string text;
  for (size_t index = 0; index < parts.size(); ++index) text += (index != 0 ? separator : "") + parts[index];
  return text;
}

// What the exchange-rates map writes when its host fails one question. Each transfer asks for its currency's
// rate twice, first for the amount in kroner and then for the rate shown, and for its counterparty once;
// only the field that the failed answer feeds changes. An amount without a rate is 0, a rate that failed
// shows the host's message, and a counterparty without an answer is unknown. None for another map.
std::optional<std::vector<std::string>> AfterExitFailure(const RealisticMap& sample,
                                                         const ExitQuestion& failed, ExitFailure failure,
                                                         const std::string& message) {
  if (sample.name != "exchange_rates") return std::nullopt;
  std::string transfer;
  size_t field = 0;
  if (failed.kind == NEX_EXIT_EXIT) {
    for (const std::string& line : Split(sample.inputs[0], '\n')) {
      const std::vector<std::string> columns = Split(line, ',');
      if (columns.size() == 3 && columns[1] == failed.buffer) transfer = columns[0];
    }
    field = failed.asked == 0 ? 1 : 2;
  } else if (failed.kind == NEX_EXIT_DBLOOKUP) {
    const size_t open = failed.text1.find('\'');
    transfer = failed.text1.substr(open + 1, failed.text1.find('\'', open + 1) - open - 1);
    field = 3;
  }
  std::vector<std::string> lines = Split(sample.outputs[0], '\n');
  for (std::string& line : lines) {
    std::vector<std::string> fields = Split(line, ';');
    if (fields[0] != transfer) continue;
    const bool withResult = failure == ExitFailure::RefusedWithResult;
    const bool refused = failure == ExitFailure::Refused || failure == ExitFailure::RefusedWithResult;
    if (field == 1 && !withResult) fields[1] = "0";
    if (field == 2) fields[2] = refused ? message.substr(0, 99) : "";
    if (field == 3 && !withResult) fields[3] = "(unknown)";
    line = Join(fields, ";");
  }
  return std::vector<std::string>{Join(lines, "\n") + "\n"};
}

// The map's exits fail each of their calls in turn, in each way that an exit can fail. The run goes on with
// what the map makes of the failure: its code is the clean run's, and where the map's own answer to each
// failure is known, its outputs are that answer.
TEST_F(FailureSweep, EveryExitCallFailingInEachWay) {
  for (const auto& [map, variant] : Subjects()) {
    const RealisticMap& sample = *map;
    if (!sample.options.onExit) continue;
    const MapUnderFault subject(sample, *variant);
    if (!subject.applies()) continue;
    const MapUnderFault::CleanFiles clean = subject.FilesOfCleanRun();
    const std::set<std::string>& allowed = clean.ofRun;
    size_t total = 0;
    {
      auto runner = subject.Prepared();
      runner->options.onExit = [&](uint16_t kind, const char* text1, const char* text2, ExitParms* parms) {
        ++total;
        return sample.options.onExit(kind, text1, text2, parms);
      };
      runner->Run(sample.inputs);
    }
    for (const ExitFault& fault : ExitFaults()) {
      for (const size_t n : Choose(total)) {
        auto runner = subject.Prepared();
        std::vector<ExitQuestion> questions;
        std::optional<ExitQuestion> failed;
        const std::string message = RefusalText(n);
        // The bytes of a result of no length, which the run must leave alone.
        std::unique_ptr<char, decltype(&std::free)> kept(nullptr, std::free);
        runner->options.onExit = [&](uint16_t kind, const char* text1, const char* text2, ExitParms* parms) {
          ExitQuestion question{.kind = kind, .text1 = text1 != nullptr ? text1 : ""};
          if (parms->lpBuffer != nullptr && kind != NEX_EXIT_PARSER) {
            const auto* buffer = static_cast<const char*>(parms->lpBuffer);
            question.buffer.assign(buffer, strnlen(buffer, parms->dwBufSize));
          }
          question.asked = std::count_if(questions.begin(), questions.end(), [&](const ExitQuestion& before) {
            return before.kind == question.kind && before.text1 == question.text1 &&
                   before.buffer == question.buffer;
          });
          questions.push_back(question);
          if (questions.size() != n) return sample.options.onExit(kind, text1, text2, parms);
          failed = question;
          if (fault.failure == ExitFailure::NoResult) return 1;
          if (fault.failure == ExitFailure::EmptyResult) {
            kept.reset(static_cast<char*>(std::malloc(8)));
            std::memcpy(kept.get(), "leftover", 8);
            parms->lpResult = kept.get();
            return 1;
          }
          if (fault.failure == ExitFailure::RefusedWithResult)
            sample.options.onExit(kind, text1, text2, parms);
          parms->iRetCode = -1;
          std::memcpy(parms->szErrorText, message.c_str(), message.size() + 1);
          return 0;
        };
        const RunResult result = runner->Run(sample.inputs);
        const std::string what = "exit call " + std::to_string(n) + " of " + std::to_string(total) + " " +
                                 fault.name + (failed ? ", of kind " + std::to_string(failed->kind) : "");
        if (!failed) {
          subject.ExpectCorrect(result, what);
        } else {
          const bool budget = variant->pageSize != 0 && result.code == NEX_PAGE_BUDGET_EXCEEDED;
          // The host's parser and serializer answer for their own errors: the engine traces them and goes on
          // with what they recorded or wrote. A parser that refuses a whole card records nothing of it, so
          // the card's verdict may change, but never to success.
          const bool parse = failed->kind == NEX_EXIT_PARSER || failed->kind == NEX_EXIT_PARSE_ELEMENTS ||
                             failed->kind == NEX_EXIT_PARSE_ADAPTER;
          if (parse && result.code != sample.code) {
            EXPECT_NE(result.code, NEX_OK) << subject.Where(what) << " " << result.failText;
          } else if (!budget) {
            EXPECT_EQ(result.code, sample.code) << subject.Where(what) << " " << result.failText;
          }
          if (const auto expected = AfterExitFailure(sample, *failed, fault.failure, message)) {
            EXPECT_EQ(result.outputs, *expected) << subject.Where(what);
          }
        }
        subject.ExpectTidy(*runner, allowed, what);
        runner->options.onExit = sample.options.onExit;
        subject.ExpectCorrect(runner->Run(sample.inputs), what + ", then again");
        subject.ExpectTidy(*runner, allowed, what + ", then again");
        subject.ExpectTidyWhenFreed(*runner, clean, what);
      }
    }
  }
}

// How many times over the data of the map that gives a record for each record it reads make a profile of more
// entries than it keeps in memory.
constexpr int kSpillingTimes = 800;

// The allocations of such a profile's writing to fail: every one of the first, which gather the entries back,
// and then a spread of those that are made for one entry after another.
std::vector<size_t> ChooseInSpilledProfile(size_t total) {
  constexpr size_t kFirst = 40;
  constexpr size_t kSpread = 40;
  std::vector<size_t> chosen;
  for (size_t n = 1; n <= std::min(total, kFirst); ++n) chosen.push_back(n);
  const size_t stride = std::max<size_t>(1, total / kSpread);
  for (size_t n = kFirst + stride; n <= total; n += stride) chosen.push_back(n);
  chosen.push_back(total);
  return chosen;
}

// The profile of a map's runs, which its instance writes when it is freed, with every section.
class ProfiledMap {
 public:
  static constexpr char kReport[] = "sweep.profile";

  explicit ProfiledMap(const RealisticMap& sample) : sample_(sample) {
    options_ = {.wFnBreakdown = 1,
                .wTypeBreakdown = 1,
                .wFnThreshold = NEX_PROFILE_EVERY_ROW,
                .wTypeThreshold = NEX_PROFILE_EVERY_ROW,
                .wFnSummary = 1,
                .wTypeSummary = 1,
                .dwCSV = 0,
                .lpszReportFile = kReport};
  }

  // A runner that has run the map once, profiled.
  std::unique_ptr<MapRunner> Ran() const {
    RunOptions options = sample_.options;
    options.adjust = [this, adjust = sample_.options.adjust](MapParms& parms) {
      if (adjust) adjust(parms);
      parms.lpProfOpts = const_cast<PROFOPTS*>(&options_);
    };
    auto runner = std::make_unique<MapRunner>(sample_.compiled, options);
    const RunResult result = runner->Run(sample_.inputs);
    EXPECT_EQ(result.code, sample_.code) << sample_.name << " profiled";
    EXPECT_EQ(result.outputs, sample_.outputs) << sample_.name << " profiled";
    runner->host().calls.clear();
    return runner;
  }

  // The report as it reads whenever it is written: its date and its times in milliseconds vary, and with them
  // the width of their columns.
  static std::string Comparable(const std::string& report) {
    std::vector<std::string> lines = Split(report, '\n');
    if (lines.size() > 2) lines[2].clear();
    std::string text = Join(lines, "\n");
    std::string masked;
    for (const char c : text) {
      const bool digit = c >= '0' && c <= '9';
      if (digit || c == ' ') {
        const char mark = digit ? '#' : ' ';
        if (masked.empty() || masked.back() != mark) masked.push_back(mark);
      } else {
        masked.push_back(c);
      }
    }
    return masked;
  }

  static std::optional<std::string> ReportOf(MapRunner& runner) {
    const auto found = runner.host().files.find(kReport);
    if (found == runner.host().files.end()) return std::nullopt;
    return found->second;
  }

 private:
  const RealisticMap& sample_;
  PROFOPTS options_;
};

// The profile is written when the profiled instance is freed: each host call and each allocation of that
// writing fails in turn. The report is then whole or not there at all, nothing is left open or behind, and
// the next instance of the map runs and writes its profile as if nothing had happened.
TEST_F(FailureSweep, EveryHostCallAndAllocationOfTheProfile) {
  // With every n, also a profile of enough entries that it keeps some of them in its files until the report
  // is written. Its tens of thousands of allocations are much the same, for one entry after another: past
  // the first, they are failed at a spread of them.
  std::vector<RealisticMap> maps = Maps();
  if (SweepAll()) maps.push_back(ManyTimesOver(kRecordByRecord, kSpillingTimes));
  for (const RealisticMap& sample : maps) {
    const ProfiledMap profiled(sample);
    const bool spills = SweepAll() && &sample == &maps.back();
    std::string clean;
    std::set<std::string> allowedAfterFree;
    std::set<std::string> allowed;
    size_t calls = 0;
    size_t allocations = 0;
    {
      auto runner = profiled.Ran();
      if (spills) {
        ASSERT_TRUE(runner->host().files.contains(std::string(kScratchFile) + ".prof1"))
            << "the profile of " << sample.name << " keeps all of its entries in memory";
      }
      heap::FailAllocation(0);
      EXPECT_TRUE(runner->Free()) << sample.name;
      allowedAfterFree = Names(runner->host());
      EXPECT_TRUE(runner->Unload()) << sample.name;
      allocations = heap::Counted();
      calls = std::count_if(runner->host().calls.begin(), runner->host().calls.end(),
                            [](const RecordedCall& call) { return call.kind <= HostCall::Close; });
      const std::optional<std::string> report = ProfiledMap::ReportOf(*runner);
      ASSERT_TRUE(report.has_value()) << sample.name;
      clean = ProfiledMap::Comparable(*report);

      for (const auto& [file, data] : runner->host().files) allowed.insert(file);
    }
    // Frees the instance and then the map, each of which the engine must take back whatever failed, and
    // keeps the files that the freeing of the instance left.
    const auto unload = [&](MapRunner& runner, const std::string& what) {
      EXPECT_TRUE(runner.Free()) << sample.name << " " << what << ": the instance is not freed";
      const std::set<std::string> afterFree = Names(runner.host());
      EXPECT_TRUE(runner.Unload()) << sample.name << " " << what << ": the map is not unloaded";
      return afterFree;
    };
    const auto judge = [&](MapRunner& runner, bool failed, const std::set<std::string>& afterFree,
                           const std::string& what) {
      for (const std::string& file : afterFree) {
        EXPECT_TRUE(allowedAfterFree.contains(file))
            << sample.name << " " << what << ": '" << file << "' is left when the instance is freed";
      }
      const std::optional<std::string> report = ProfiledMap::ReportOf(runner);
      if (!failed) {
        EXPECT_TRUE(report.has_value()) << sample.name << " " << what;
      }
      if (report) {
        EXPECT_TRUE(ProfiledMap::Comparable(*report) == clean)
            << sample.name << " " << what << ": the report differs from a clean one:\n"
            << report->substr(0, 4000);
      }
      EXPECT_THAT(runner.host().OpenFiles(), testing::IsEmpty()) << sample.name << " " << what;
      for (const auto& [file, data] : runner.host().files) {
        EXPECT_TRUE(allowed.contains(file)) << sample.name << " " << what << ": '" << file << "' is left";
      }
      // A fresh instance profiles its runs anew.
      auto again = profiled.Ran();
      EXPECT_TRUE(again->Unload()) << sample.name << " " << what << ", then again";
      const std::optional<std::string> next = ProfiledMap::ReportOf(*again);
      ASSERT_TRUE(next.has_value()) << sample.name << " " << what << ": no profile again";
      EXPECT_TRUE(ProfiledMap::Comparable(*next) == clean)
          << sample.name << " " << what << ", then again: the report differs from a clean one:\n"
          << next->substr(0, 4000);
    };
    for (const size_t n : Choose(calls)) {
      auto runner = profiled.Ran();
      runner->host().FailCall(n);
      const std::string what = "host call " + std::to_string(n) + " of " + std::to_string(calls);
      const std::set<std::string> afterFree = unload(*runner, what);
      judge(*runner, runner->host().HasFailed(), afterFree, what);
    }
    for (const size_t n : spills ? ChooseInSpilledProfile(allocations) : Choose(allocations)) {
      auto runner = profiled.Ran();
      const std::string what = "allocation " + std::to_string(n) + " of " + std::to_string(allocations);
      heap::FailAllocation(n);
      const std::set<std::string> afterFree = unload(*runner, what);
      const bool failed = heap::HasFailed();
      heap::FailAllocation(0);
      judge(*runner, failed, afterFree, what);
    }
  }
}

}  // namespace
}  // namespace nexapi::test
