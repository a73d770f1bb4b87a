// The calls of the C interface that refuse, run once, or free everything.
#include <gmock/gmock.h>

#include "runtime/loaded_map.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using testing::ElementsAre;
using testing::IsEmpty;

// The map behind every test here: cards 1 and 2 are inputs, card 3 a literal output. The fixture
// gives the host neither input file, so a run that really takes place ends with NEX_INPUT_FAILED.
// The tests use that code to tell a run from a refused call, which answers with a bad-handle code.
Map TwoInputs() {
  Map map;
  const Type text = map.TextItem("Text");
  map.Input("First", text).File("first.txt");
  map.Input("Second", text).File("second.txt");
  map.Output("Out", text, Text("x")).File("out.txt");
  return map;
}

// Drives the C interface against a host kept in memory, which records each call it gets. Tests
// clear `host.calls` after their set-up, so that what they then check comes from the calls under
// test alone.
class EntryPoints : public testing::Test {
 protected:
  EntryPoints() {
    host.files[kMapFile] = TwoInputs().Bytes();
    parms.szTraceFile = kTraceFile;
    parms.hAudit = -1;
  }
  // Loaded maps and instances live in the engine's own lists and outlast a test, and many tests
  // leave some behind. This empties the lists before `host` is destroyed, since members go after
  // the destructor's body.
  ~EntryPoints() override { VorlAbort(); }

  // Each call loads the map anew and gives a handle of its own; `status` is overwritten each time.
  XMH Load() { return LoadVorlMap(kMapFile, nullptr, &parms, host.io(), nullptr, &status); }
  // The files in the order the host was asked to open them, failed attempts included. The map file
  // is among them unless the calls were cleared after the load.
  std::vector<std::string> Opened() const {
    std::vector<std::string> names;
    for (const RecordedCall& call : host.Calls(HostCall::Open)) names.push_back(call.file);
    return names;
  }
  size_t Locks() const { return host.Calls(HostCall::Lock).size(); }

  MemoryHost host;
  MapParms parms{};
  // Starts at a value that is not NEX_OK, so that a load which never writes its status cannot pass
  // for a success.
  uint16_t status = UINT16_MAX;
};

// The map and the instance are real, so the missing table is the only ground for each refusal
// below.
TEST_F(EntryPoints, RefuseAMissingHostTable) {
  const XMH map = Load();
  const XIH instance = GetInstance(map, host.io());
  ASSERT_TRUE(map && instance);
  host.calls.clear();

  EXPECT_EQ(LoadVorlMap(kMapFile, nullptr, &parms, nullptr, nullptr, &status), nullptr);
  EXPECT_EQ(status, NEX_MAP_NOT_OPENED);
  // A count other than 0 beforehand shows that the refused call writes the 0 itself. The next test
  // does the same.
  uint16_t count = 9;
  EXPECT_EQ(GetCardInfo(kMapFile, &count, nullptr, nullptr, &status), nullptr);
  EXPECT_EQ(status, NEX_MAP_NOT_OPENED);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(PerformMapping(kMapFile, nullptr, &parms, nullptr, nullptr, nullptr), NEX_MAP_NOT_OPENED);
  EXPECT_EQ(GetDBInfoFromXCF(kMapFile, "000100000001", nullptr), nullptr);

  EXPECT_EQ(CheckXMH(map, nullptr), nullptr);
  EXPECT_EQ(CheckXIH(instance, nullptr), nullptr);
  EXPECT_EQ(GetInstance(map, nullptr), nullptr);
  EXPECT_EQ(RunInstance(instance, nullptr, 0, nullptr, -1, nullptr, nullptr, nullptr),
            NEX_BAD_INSTANCE_HANDLE);
  EXPECT_EQ(RunVorlMap(map, nullptr, 0, nullptr, -1, nullptr, nullptr, nullptr), NEX_BAD_MAP_HANDLE);
  EXPECT_EQ(SetCardCharset(map, nullptr, 0, 1), 0);
  const BreakPoint breakPoint{};
  EXPECT_EQ(SetBreakPoint(map, nullptr, &breakPoint, 1), NEX_BAD_MAP_HANDLE);
  EXPECT_EQ(FreeInstance(instance, nullptr), 0);
  EXPECT_EQ(UnLoadVorlMap(map, nullptr), NEX_BAD_MAP_HANDLE);

  // Must come before the two checks below, which take the lock through the host and so add calls
  // of their own.
  EXPECT_THAT(host.calls, IsEmpty());
  // Shows that the refused FreeInstance and UnLoadVorlMap above left both handles in place.
  EXPECT_EQ(CheckXIH(instance, host.io()), instance);
  EXPECT_EQ(CheckXMH(map, host.io()), map);
}

TEST_F(EntryPoints, AnAbsentMapFileIsAStatusAndTheOutputsMayBeNull) {
  uint16_t count = 9;
  EXPECT_EQ(LoadVorlMap("absent.map", nullptr, &parms, host.io(), nullptr, &status), nullptr);
  EXPECT_EQ(status, NEX_MAP_NOT_OPENED);
  EXPECT_EQ(GetCardInfo("absent.map", &count, host.io(), nullptr, &status), nullptr);
  EXPECT_EQ(status, NEX_MAP_NOT_OPENED);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(GetDBInfoFromXCF("absent.map", "000100000001", host.io()), nullptr);
  EXPECT_EQ(GetDBInfo(nullptr), nullptr);
  // Here the status pointer is NULL as well, so a refusal has to skip writing it.
  EXPECT_EQ(LoadVorlMap(nullptr, nullptr, &parms, host.io(), nullptr, nullptr), nullptr);
  EXPECT_EQ(LoadVorlMap(kMapFile, nullptr, nullptr, host.io(), nullptr, nullptr), nullptr);

  const XMH map = LoadVorlMap(kMapFile, nullptr, &parms, host.io(), nullptr, nullptr);
  EXPECT_EQ(CheckXMH(map, host.io()), map);
  // The card array belongs to the caller, who must free it; HeapPtr does so even if an assertion
  // ends the test early.
  const HeapPtr<CardInfo[]> cards(GetCardInfo(kMapFile, nullptr, host.io(), nullptr, nullptr));
  ASSERT_NE(cards, nullptr);
  EXPECT_STREQ(cards[2].szCommand, "out.txt");
  EXPECT_THAT(host.OpenFiles(), IsEmpty());
}

TEST_F(EntryPoints, NullHandlesAreRefusedWithoutTheLock) {
  EXPECT_EQ(CheckXMH(nullptr, host.io()), nullptr);
  EXPECT_EQ(CheckXIH(nullptr, host.io()), nullptr);
  EXPECT_EQ(GetInstance(nullptr, host.io()), nullptr);
  EXPECT_EQ(FreeInstance(nullptr, host.io()), 0);
  EXPECT_EQ(UnLoadVorlMap(nullptr, host.io()), NEX_BAD_MAP_HANDLE);
  EXPECT_EQ(RunInstance(nullptr, nullptr, 0, nullptr, -1, host.io(), nullptr, nullptr),
            NEX_BAD_INSTANCE_HANDLE);
  EXPECT_EQ(RunVorlMap(nullptr, nullptr, 0, nullptr, -1, host.io(), nullptr, nullptr), NEX_BAD_MAP_HANDLE);
  // Checked before anything is loaded, so no clearing is needed: not one of the calls above
  // reached the host.
  EXPECT_THAT(host.calls, IsEmpty());

  // A freed instance is not touched either: its handle is only looked for.
  const XIH instance = GetInstance(Load(), host.io());
  ASSERT_EQ(FreeInstance(instance, host.io()), 1);
  EXPECT_EQ(FreeInstance(instance, host.io()), 0);
  host.calls.clear();
  EXPECT_EQ(RunInstance(instance, nullptr, 0, nullptr, -1, host.io(), nullptr, nullptr),
            NEX_BAD_INSTANCE_HANDLE);
  // One lock and one unlock are the whole of it: the handle is looked up in the list and not
  // found, and no card is opened and no pass ended.
  EXPECT_THAT(host.calls, ElementsAre(testing::Field(&RecordedCall::kind, HostCall::Lock),
                                      testing::Field(&RecordedCall::kind, HostCall::Unlock)));
}

TEST_F(EntryPoints, AHostWithoutALockServesOneThread) {
  HOSTIO& io = *host.io();
  io.lpfnLock = nullptr;
  io.lpfnUnlock = nullptr;
  const XMH map = Load();
  ASSERT_EQ(status, NEX_OK);
  const XIH instance = GetInstance(map, &io);
  ASSERT_EQ(CheckXIH(instance, &io), instance);
  EXPECT_EQ(RunInstance(instance, nullptr, 0, nullptr, -1, &io, nullptr, nullptr), NEX_INPUT_FAILED);
  EXPECT_EQ(RunVorlMap(map, nullptr, 0, nullptr, -1, &io, nullptr, nullptr), NEX_INPUT_FAILED);
  EXPECT_EQ(PerformMapping(kMapFile, nullptr, &parms, &io, nullptr, nullptr), NEX_INPUT_FAILED);
  EXPECT_EQ(FreeInstance(instance, &io), 1);
  EXPECT_EQ(UnLoadVorlMap(map, &io), 1);
  EXPECT_EQ(CheckXMH(map, &io), nullptr);
  // One pass for each of the three runs: by instance, by map and by file.
  EXPECT_THAT(host.Calls(HostCall::PassDone), testing::SizeIs(3));
}

// A run finds its instance without the lock while the list is as it was when it last found it; freeing the
// instance, on its own or with its map, must end that.
TEST_F(EntryPoints, AnInstanceThatRanIsRefusedOnceFreed) {
  const struct {
    const char* name;
    bool withTheMap;
  } cases[] = {{"freed", false}, {"freed with its map", true}};
  for (const auto& test : cases) {
    const XMH map = Load();
    const XIH instance = GetInstance(map, host.io());
    // A second instance of the same map, to show that freeing one leaves its sibling able to run.
    const XIH other = GetInstance(map, host.io());
    ASSERT_TRUE(instance && other) << test.name;
    EXPECT_EQ(RunInstance(instance, nullptr, 0, nullptr, -1, host.io(), nullptr, nullptr), NEX_INPUT_FAILED);
    // The first run looks the instance up; this one starts with that lookup remembered, which is
    // the state that freeing must undo.
    EXPECT_EQ(RunInstance(instance, nullptr, 0, nullptr, -1, host.io(), nullptr, nullptr), NEX_INPUT_FAILED);
    if (test.withTheMap) {
      EXPECT_EQ(UnLoadVorlMap(map, host.io()), 1);
    } else {
      EXPECT_EQ(FreeInstance(instance, host.io()), 1);
    }
    host.calls.clear();
    EXPECT_EQ(RunInstance(instance, nullptr, 0, nullptr, -1, host.io(), nullptr, nullptr),
              NEX_BAD_INSTANCE_HANDLE)
        << test.name;
    EXPECT_EQ(CheckXIH(instance, host.io()), nullptr) << test.name;
    // One lock for the refused run and one for CheckXIH. The run had to go back to the list
    // instead of relying on what it remembered.
    EXPECT_THAT(host.Calls(HostCall::Lock), testing::SizeIs(2)) << test.name;
    if (!test.withTheMap) {
      EXPECT_EQ(RunInstance(other, nullptr, 0, nullptr, -1, host.io(), nullptr, nullptr), NEX_INPUT_FAILED);
      EXPECT_EQ(FreeInstance(other, host.io()), 1);
      EXPECT_EQ(UnLoadVorlMap(map, host.io()), 1);
    }
  }
}

TEST_F(EntryPoints, PageBudgetsAreSharedAndRaisedByLoadAndRun) {
  // Data pages get half of the budget, rounded down, and work-file pages the rest.
  const struct {
    // A share of 0 becomes 1 in a load and 4 in a run, and a load also cuts each share to 1024.
    // With 1 page, data gets 1 / 2 = 0 and work 1 - 0 = 1: the load has 1 and 1, the run 4 and 1.
    // With 7 the shares are 3 and 4 in both. With 5000 they are 2500 each, which the load cuts to
    // 1024.
    uint16_t pages, loadData, loadWork, runData, runWork;
  } cases[] = {
      {0, 1, 1, 4, 4}, {1, 1, 1, 4, 1}, {2, 1, 1, 1, 1}, {7, 3, 4, 3, 4}, {5000, 1024, 1024, 2500, 2500},
  };
  for (const auto& c : cases) {
    parms.wPages = c.pages;
    const XMH map = Load();
    ASSERT_EQ(status, NEX_OK);
    // The handle is the address of the loaded map itself, so the test can read the options that
    // the C interface does not show.
    const MS& loaded = *reinterpret_cast<const MS*>(map);
    EXPECT_EQ(loaded.options.dataPages, c.loadData) << c.pages;
    EXPECT_EQ(loaded.options.workPages, c.loadWork) << c.pages;
    const nexapi::RunOptions run = loaded.OptionsFor(parms);
    EXPECT_EQ(run.dataPages, c.runData) << c.pages;
    EXPECT_EQ(run.workPages, c.runWork) << c.pages;
    UnLoadVorlMap(map, host.io());
  }
}

TEST_F(EntryPoints, BreakPointsCanBeClearedWithoutANewOne) {
  const XMH map = Load();
  const MS& loaded = *reinterpret_cast<const MS*>(map);
  BreakPoint breakPoint{};
  // Equal break points are not merged: three calls make three entries.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(SetBreakPoint(map, host.io(), &breakPoint, 1), NEX_OK);
  EXPECT_EQ(SetBreakPoint(map, host.io(), nullptr, 1), NEX_OK);
  EXPECT_EQ(loaded.breakPoints.size(), 3u);
  // 0x100 is not 0 but its low byte is, and it clears the list, where the 1 above left all three
  // entries.
  EXPECT_EQ(SetBreakPoint(map, host.io(), nullptr, 0x100), NEX_OK);
  EXPECT_THAT(loaded.breakPoints, IsEmpty());
}

TEST_F(EntryPoints, RunVorlMapRunsInAnInstanceOfItsOwn) {
  const XMH map = Load();
  const XIH kept = GetInstance(map, host.io());
  host.calls.clear();
  EXPECT_EQ(RunVorlMap(map, nullptr, 0, nullptr, -1, host.io(), nullptr, nullptr), NEX_INPUT_FAILED);
  // The missing first input does not keep the second from being tried, while the output file is
  // never opened.
  EXPECT_THAT(Opened(), ElementsAre("first.txt", "second.txt"));
  EXPECT_EQ(host.Calls(HostCall::PassDone).size(), 1u);
  EXPECT_EQ(Locks(), host.Calls(HostCall::Unlock).size());
  EXPECT_THAT(host.OpenFiles(), IsEmpty());

  // The temporary instance is gone; the map and its other instance are not.
  EXPECT_EQ(CheckXIH(kept, host.io()), kept);
  EXPECT_EQ(UnLoadVorlMap(map, host.io()), 1);
  EXPECT_EQ(CheckXIH(kept, host.io()), nullptr);
}

TEST_F(EntryPoints, PerformMappingLoadsWithoutOverridesAndRunsWithThem) {
  EXPECT_EQ(PerformMapping("absent.map", nullptr, &parms, host.io(), nullptr, nullptr), NEX_MAP_NOT_OPENED);
  EXPECT_EQ(PerformMapping(kMapFile, nullptr, nullptr, host.io(), nullptr, nullptr), NEX_BAD_OPTIONS);

  uint16_t count = 0;
  CardInfo* cards = GetCardInfo(kMapFile, &count, host.io(), nullptr, &status);
  ASSERT_EQ(count, 3);
  // Copies of the two input cards, so the engine's array can be freed at once. The vector must
  // outlive PerformMapping, as `parms` points into it.
  std::vector<CardInfo> overrides(cards, cards + 2);
  std::free(cards);
  SetFieldText(overrides[0].szCommand, "other.txt");
  SetFieldText(overrides[1].szCommand, "another.txt");
  // A load that took overrides would write the card's mark into each of them.
  overrides[1].byExternalDocument = 7;
  parms.lpOverrides = overrides.data();
  parms.dwOverrides = 2;
  host.calls.clear();
  EXPECT_EQ(PerformMapping(kMapFile, nullptr, &parms, host.io(), nullptr, nullptr), NEX_INPUT_FAILED);
  EXPECT_EQ(parms.dwOverrides, 2u);
  EXPECT_EQ(overrides[1].byExternalDocument, 7);
  // The map file comes first because PerformMapping loads it itself; the overriding names then
  // replace first.txt and second.txt.
  EXPECT_THAT(Opened(), ElementsAre(kMapFile, "other.txt", "another.txt"));
  EXPECT_EQ(Locks(), host.Calls(HostCall::Unlock).size());
  EXPECT_THAT(host.OpenFiles(), IsEmpty());
}

TEST(StatusProc, IsToldOfEveryCardAndTheEndOfThePass) {
  struct Seen {
    bool text;
    uint32_t inputs, outputs, inCard, phase, interval;
    bool operator==(const Seen&) const = default;
  };
  // Declared before the runner, whose callback holds a reference to it.
  std::vector<Seen> seen;
  MapRunner runner(TwoInputs(), {.onStatus = [&](const char* text, const RUNSTATUS& status) {
                     seen.push_back({text != nullptr, status.dwInputs, status.dwOutputs, status.dwInCard,
                                     status.dwPhase, status.dwInterval});
                     // True lets the run go on; false would cancel it.
                     return true;
                   }});
  EXPECT_EQ(runner.Run().code, NEX_INPUT_FAILED);
  // The missing inputs are the run's error, so no output is built.
  EXPECT_THAT(seen, ElementsAre(Seen{false, 2, 1, 1, NEX_PHASE_VALIDATING, 64},
                                Seen{false, 2, 1, 2, NEX_PHASE_VALIDATING, 64},
                                Seen{false, 2, 1, 2, NEX_PHASE_VALIDATING, 64}));
}

// Work directory, traces and scratch file are all set so that the runs have side files and state
// to leave behind. One instance runs twice, the other once, and first.txt exists so that one card
// gets as far as its data.
TEST_F(EntryPoints, AbortFreesWhatRunsLeftWithoutTheHost) {
  parms.szWorkDir = "work/";
  parms.byTrace = NEX_TRACE_VALIDATION | NEX_TRACE_MAPPING;
  parms.szTempFile = kScratchFile;
  const XMH map = Load();
  const XIH first = GetInstance(map, host.io());
  const XIH second = GetInstance(map, host.io());
  host.files["first.txt"] = "abc";
  for (const XIH instance : {first, second, first}) {
    EXPECT_NE(RunInstance(instance, nullptr, 0, nullptr, -1, host.io(), nullptr, nullptr), NEX_OK);
  }
  // The handle of this second map is dropped, so only VorlAbort can free it.
  ASSERT_EQ(Load() != nullptr, true);
  host.calls.clear();

  VorlAbort();
  EXPECT_THAT(host.calls, IsEmpty());
  EXPECT_EQ(CheckXMH(map, host.io()), nullptr);
  EXPECT_EQ(CheckXIH(first, host.io()), nullptr);
  EXPECT_EQ(CheckXIH(second, host.io()), nullptr);
  // Aborting with nothing loaded must be harmless, as the fixture's destructor does it once more.
  VorlAbort();
  // VorlAbort made no host call, so it closed no file: the failed runs had already closed their
  // own.
  EXPECT_THAT(host.OpenFiles(), IsEmpty());
}

}  // namespace
}  // namespace nexapi::test
