// Recording found objects, on an input card whose levels the tests set up as the parser would.
#include "validate/recorder.h"

#include <memory>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "storage/navigation.h"
#include "support/run_map.h"

namespace nexapi {
namespace {

using namespace mapbuilder;

// type, offset, length, status, level
using Recorded = std::tuple<TypeId, uint32_t, uint32_t, uint8_t, uint8_t>;

constexpr uint8_t kInvalid = 0x20;
constexpr uint8_t kWarning = 0x10;
constexpr uint8_t kContent = 0x40;

class Recorder : public ::testing::Test {
 protected:
  Recorder() {
    name = map.TextItem("Name");
    padded = map.TextItem("Padded").PadRight(6);
    unpadded = map.TextItem("Unpadded").PadRight(6).ContentWithoutPads();
    quiet = map.TextItem("Quiet").NotRecorded();
    partA = map.TextItem("A").Initiator("a");
    partB = map.TextItem("B").Initiator("b");
    either = map.TextItem("Either").Partitions({partA, partB});
    record = map.Delimited("Record", ",", {name, Optional(quiet)});
    root = map.Sequence("File", {Many(record)});
    map.Input("In", root);
    map.Output("Out", name, Text("x"));
  }

  IS& Start(const std::string& data = "Alpha,Beta  ,Gamma") {
    runner = std::make_unique<test::MapRunner>(map);
    IS& is = *reinterpret_cast<IS*>(runner->instance());
    is.InitializeInstance(*runner->host().io(), nullptr);
    is.Status.dwInterval = 0;
    const uint16_t types = static_cast<uint16_t>(is.map().types.size());
    is.storage.BeginRun({.host = runner->host().io(),
                         .geometry = *PageGeometry::For(1024, types, true),
                         .cards = 2,
                         .pageBudget = 2,
                         .windowBudget = 2});
    runner->host().files["in"] = data;
    is.lpCurDS = is.storage.OpenDS({.card = 0, .name = "in"});
    is.parser.BeginCard(0);
    return is;
  }

  IS& is() { return *reinterpret_cast<IS*>(runner->instance()); }

  // The top level describes an object at the offset.
  LS& Describe(uint32_t offset, uint32_t length, ObjectStatus status = {}) {
    LS& top = is().parser.levels.top();
    top.dwOffset = top.dwItemOffset = offset;
    top.dwLength = top.dwItemSize = length;
    top.byStatus = status;
    return top;
  }
  void Found(Type type, RecordAs as = RecordAs::Found) { SetTypeFound(is(), is().type(type.number()), as); }

  std::vector<Recorded> Items() {
    std::vector<Recorded> items;
    DS& ds = *is().lpCurDS;
    for (ItemRef item = GethpDI(ds, kFirstDI); item; item = ItemAfter(std::move(item))) {
      items.emplace_back(item->wType, item->dwOffset, item->dwLength, item->byStatus.bits(), item->byLevel);
    }
    return items;
  }

  Map map;
  Type name, padded, unpadded, quiet, partA, partB, either, record, root;
  std::unique_ptr<test::MapRunner> runner;
};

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
  EXPECT_EQ(Items(),
            (std::vector<Recorded>{{name.number(), 0, 5, kInvalid | 3, 1}, {record.number(), 0, 5, 0, 0}}));
  EXPECT_EQ(is.Status.dwValidated, 2u);
}

TEST_F(Recorder, APartitionStandsForItsPartitionedTypeToo) {
  IS& is = Start("aXY");
  is.parser.levels.Push();
  Describe(0, 3);
  Found(partA);
  EXPECT_EQ(Items(), (std::vector<Recorded>{{partA.number(), 0, 3, 0, 1}, {either.number(), 0, 3, 0, 1}}));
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
  EXPECT_EQ(Items(), (std::vector<Recorded>{{quiet.number(), 6, 4, kInvalid, 1}}));
}

TEST_F(Recorder, AnItemIsRecordedWithoutItsPadsOrWithItsValueAsContent) {
  IS& is = Start();
  is.parser.levels.Push();
  Describe(6, 6).dwItemSize = 4;
  Found(padded);
  Found(unpadded);
  EXPECT_EQ(Items(),
            (std::vector<Recorded>{{padded.number(), 6, 4, 0, 1}, {unpadded.number(), 6, 6, kContent, 1}}));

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
