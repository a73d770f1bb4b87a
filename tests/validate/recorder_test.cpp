// Recording found objects, on an input card whose levels the tests set up as the parser would.
#include "validate/recorder.h"

#include <tuple>
#include <vector>

#include "validate/validate_rig.h"

namespace nexapi {
namespace {

constexpr uint8_t kInvalid = 0x20;
constexpr uint8_t kContent = 0x40;

using Recorder = ValidateRig;

TEST_F(Recorder, AGroupAndItsFirstComponentAreBothRecordedAndRecordedOnlyOnce) {
  IS& is = Start();
  is.parser.levels.Push();
  Describe(0, 5);
  Found(name);
  is.parser.levels.Pop();
  Describe(0, 5);
  Found(record);
  EXPECT_EQ(is.Status.dwValidated, 2u);

  // Again at the same offset, the component only changes its status.
  is.parser.levels.Push();
  Describe(0, 5, VSTATUS::WrongSize);
  Found(name);
  EXPECT_TRUE(is.parser.byInvalidSeen);
  EXPECT_EQ(Items(), (std::vector<Recorder::Recorded>{{name.number(), 0, 5, kInvalid | 3, 1},
                                                      {record.number(), 0, 5, 0, 0}}));
  EXPECT_EQ(is.Status.dwValidated, 2u);
}

TEST_F(Recorder, APartitionStandsForItsPartitionedTypeToo) {
  IS& is = Start("aXY");
  is.parser.levels.Push();
  Describe(0, 3);
  Found(partA);
  EXPECT_EQ(Items(),
            (std::vector<Recorder::Recorded>{{partA.number(), 0, 3, 0, 1}, {either.number(), 0, 3, 0, 1}}));
  EXPECT_EQ(is.Status.dwValidated, 2u);

  // The partitioned type alone is recorded through its partitions, unless it is invalid.
  Describe(3, 0);
  Found(either);
  EXPECT_EQ(Items().size(), 2u);
  Describe(1, 2);
  Found(either, RecordAs::Invalid);
  EXPECT_EQ(std::get<3>(Items().back()), kInvalid);
}

TEST_F(Recorder, EmptyObjectsAreRecordedOnlyWithSyntaxOrAFault) {
  const struct {
    uint32_t initiator;
    ObjectStatus status;
    bool recorded;
  } cases[] = {
      {0, {}, false},
      {1, {}, true},
      {0, VSTATUS::ComponentMissing, true},
      {0, {VSTATUS::WrongSize, StatusBit::Warning}, true},
  };
  for (const auto& test : cases) {
    IS& is = Start();
    is.parser.levels.Push();
    Describe(4, 0, test.status).wInitLen = test.initiator;
    Found(name);
    EXPECT_EQ(Items().size(), test.recorded ? 1u : 0u) << test.initiator << ' ' << int{test.status.bits()};
  }

  // A type that is not recorded becomes an item only when it is invalid.
  IS& is = Start();
  is.parser.levels.Push();
  Describe(6, 4);
  Found(quiet);
  EXPECT_TRUE(Items().empty());
  Found(quiet, RecordAs::Invalid);
  EXPECT_EQ(Items(), (std::vector<Recorder::Recorded>{{quiet.number(), 6, 4, kInvalid, 1}}));

  // The root of a card is recorded even when it is empty.
  IS& empty = Start("");
  Describe(0, 0);
  EXPECT_EQ(SetRootFound(empty, empty.type(root.number())), kFirstDI);
  EXPECT_EQ(Items(), (std::vector<Recorder::Recorded>{{root.number(), 0, 0, 0, 0}}));
}

TEST_F(Recorder, AnItemIsRecordedWithoutItsPadsOrWithItsValueAsContent) {
  IS& is = Start();
  is.parser.levels.Push();
  Describe(6, 6).dwItemSize = 4;
  Found(padded);
  Found(unpadded);
  EXPECT_EQ(Items(), (std::vector<Recorder::Recorded>{{padded.number(), 6, 4, 0, 1},
                                                      {unpadded.number(), 6, 6, kContent, 1}}));

  DS& ds = *is.lpCurDS;
  const DIADDR second(0, 2);
  EXPECT_EQ(AsText(is.storage.GetDataPtr(ds, second, 6, 6).bytes), "Beta");
  EXPECT_EQ(AsText(is.storage.GetDataPtr(ds, DIADDR(0, 1), 6, 4).bytes), "Beta");

  // Content that an external parser set waits for the next item.
  ds.actualContent.SetUpRDH(AsBytes(std::string_view("given")));
  Describe(13, 5).byState.Set(LevelState::ContentWaiting);
  Found(name);
  EXPECT_FALSE(is.parser.levels.top().byState.Has(LevelState::ContentWaiting));
  EXPECT_EQ(std::get<3>(Items().back()), kContent);
  EXPECT_EQ(AsText(is.storage.GetDataPtr(ds, DIADDR(0, 3), 13, 5).bytes), "given");

  // Invalid, it keeps its bytes, but no content.
  Describe(0, 5, VSTATUS::WrongSize).dwItemSize = 3;
  Found(unpadded);
  EXPECT_EQ(Items().back(), Recorder::Recorded(unpadded.number(), 0, 5, kInvalid | 3, 1));
}

// The item of a value without its leading pads lies where the object begins, and is found there when the
// object is recorded again.
TEST_F(Recorder, AValueWithoutLeadingPadsIsRecordedOnce) {
  const Type right = map.TextItem("Right").PadLeft(6).ContentWithoutPads();
  IS& is = Start("  Beta,x");
  is.parser.levels.Push();
  LS& level = Describe(0, 6);
  level.dwItemOffset = 2;
  level.dwItemSize = 4;
  Found(right);
  EXPECT_EQ(Items(), (std::vector<Recorder::Recorded>{{right.number(), 0, 6, kContent, 1}}));
  EXPECT_EQ(AsText(is.storage.GetDataPtr(*is.lpCurDS, DIADDR(0, 1), 0, 6).bytes), "Beta");

  level.byStatus = VSTATUS::WrongSize;
  Found(right);
  ASSERT_EQ(Items().size(), 1u);
  EXPECT_EQ(std::get<3>(Items()[0]) & (kInvalid | 0x0F), kInvalid | 3);
  EXPECT_TRUE(is.parser.byInvalidSeen);
}

TEST_F(Recorder, WithdrawsWhatALevelRecordedSinceAMark) {
  IS& is = Start();
  LS& group = is.parser.levels.Push();
  group.dwStartDI = is.lpCurDS->diNext();
  for (uint32_t offset : {0, 6}) {
    Describe(offset, 5);
    Found(name);
  }
  group.dwGoodDI = DIADDR(0, 2);
  group.dwGoodOffset = 5;
  Describe(13, 5).wTermLen = 1;
  Found(name);

  UnSetTypeFound(is, Since::LastGoodComponent);
  EXPECT_EQ(Items().size(), 1u);
  EXPECT_EQ(is.Status.dwValidated, 1u);
  EXPECT_EQ(std::make_tuple(group.dwOffset, group.dwLength, group.wTermLen), std::make_tuple(5u, 0u, 0u));

  is.parser.levels[0].dwOffset = 0;
  group.dwOffset = 12;
  UnSetTypeFound(is, Since::LevelStart);
  EXPECT_TRUE(Items().empty());
  EXPECT_EQ(group.dwOffset, 0u);
}

TEST_F(Recorder, ARestartEndsWithTheFirstObjectThatIsNotInvalid) {
  IS& is = Start();
  is.options.szTraceFile = "trace";
  is.trace.byTraceFlags.Set(TraceFlag::Validation);
  std::vector<std::string> texts;
  runner->options.onStatus = [&](const char* text, const RUNSTATUS&) {
    texts.emplace_back(text ? text : "");
    return true;
  };
  is.trace.byTraceFlags.Set(TraceFlag::InRestart);
  is.parser.levels.Push();
  LS& level = Describe(0, 5, VSTATUS::WrongSize);
  level.byState.Set({LevelState::InRestart, LevelState::BeganRestart});
  Found(name);
  EXPECT_TRUE(level.byState.Has(LevelState::InRestart));
  EXPECT_TRUE(texts.empty());

  // A partitioned type with a warning is recorded while the restart goes on, and only then.
  level.byStatus = {VSTATUS::WrongSize, StatusBit::Warning};
  Found(either);
  EXPECT_FALSE(level.byState.HasAny({LevelState::InRestart, LevelState::BeganRestart}));
  EXPECT_FALSE(is.trace.byTraceFlags.Has(TraceFlag::InRestart));
  EXPECT_EQ(texts, std::vector<std::string>{"RESTART complete"});
  is.trace.hTrace.Close();
  EXPECT_EQ(runner->host().files["trace"],
            "\nRESTART completed at offset 0 ('Alpha...') with TYPE\n   X'0008' (Either).\n"
            "\nData at offset 0 ('Alpha') was found to be of TYPE\n   X'0008' (Either).\n");
  Describe(6, 5, {VSTATUS::WrongSize, StatusBit::Warning});
  Found(either);
  EXPECT_EQ(Items(), (std::vector<Recorder::Recorded>{{name.number(), 0, 5, 0x23, 1},
                                                      {either.number(), 0, 5, 0x13, 1}}));
}

// Offsets of the objects in the trace, with a 9 for the invalid ones.
std::string OffsetsTraced(const std::string& trace) {
  std::string offsets;
  for (size_t at = trace.find("Data at offset "); at != std::string::npos;
       at = trace.find("Data at offset ", at + 1)) {
    offsets += trace.substr(at + 15, trace.find(' ', at + 15) - at - 15);
    offsets += trace.find("INVALID", at) < trace.find("Data at offset ", at + 1) ? "9 " : " ";
  }
  return offsets;
}

TEST_F(Recorder, TracesTheObjectsOfTheTracedStretch) {
  IS& is = Start("abcdefgh");
  is.options.szTraceFile = "trace";
  is.options.traceScope.firstObject = 1;
  is.options.traceScope.lastObject = 4;
  is.parser.levels.Push();
  for (uint32_t offset = 0; offset < 6; ++offset) {
    Describe(offset, 1, offset == 3 ? VSTATUS::WrongSize : VSTATUS::Valid);
    Found(name);
  }
  is.trace.hTrace.Close();
  const std::string trace = runner->host().files["trace"];
  EXPECT_EQ(OffsetsTraced(trace), "1 2 39 ");
  EXPECT_NE(trace.find("\nData at offset 3 ('d') is INVALID data of TYPE\n   X'0001' (Name).\n"),
            std::string::npos)
      << trace;
}

TEST_F(Recorder, TellsTheHostOfProgressAndStopsWhenItCancels) {
  std::vector<std::string> texts;
  int calls = 0;
  IS& is = Start();
  runner->options.onStatus = [&](const char* text, const RUNSTATUS&) {
    texts.emplace_back(text ? text : "");
    return ++calls < 2;
  };
  is.Status.dwInterval = 2;
  is.parser.levels.Push();
  for (uint32_t offset = 0; offset < 5; ++offset) {
    Describe(offset, 1);
    Found(name);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(is.error.wError, RunCode::Cancelled);
  EXPECT_EQ(Items().size(), 3u);
}

}  // namespace
}  // namespace nexapi
