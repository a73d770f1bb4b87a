#include <algorithm>
#include <random>

#include <gmock/gmock.h>

#include "storage/storage_rig.h"

namespace nexapi {
namespace {

using ::testing::ElementsAre;
using namespace std::string_view_literals;

// Records a random tree of objects as a parser would, with attempts that fail, and keeps a plain list beside.
class Tree {
 public:
  Tree(DS& ds, unsigned seed) : ds_(ds), random_(seed) {}

  void Grow(uint8_t level = 0) {
    const uint32_t start = offset_;
    const int components = level == 0 ? 25 : level < 4 ? Below(5) : 0;
    for (int i = 0; i < components; ++i) Below(4) == 0 ? Attempt(level + 1) : Grow(level + 1);
    offset_ += 1 + Below(3);
    // The last type is rare, so that most pages lack it.
    const uint16_t type = Below(30) == 0 ? kTypes - 1 : 1 + Below(kTypes - 2);
    DI item = Item(type, start, offset_ - start, level);
    const bool ownContent = Below(3) == 0;
    if (ownContent) item.byStatus.Set(StatusBit::ActualContent);
    const DIADDR address = ds_.Record(item);
    list_.push_back({address, item, ownContent ? Pattern(Below(9), Below(26)) : ""});
    if (ownContent) ds_.actualContent.Add(address, AsBytes(list_.back().content));
    if (Below(5) == 0) MarkOneInvalid();
  }

  void ExpectSameAsList() {
    ItemRef walked = GethpDI(ds_, kFirstDI);
    for (const Listed& listed : list_) {
      ASSERT_EQ(walked.address(), listed.address);
      ExpectItem(*walked, listed);
      walked = ItemAfter(std::move(walked));
    }
    EXPECT_FALSE(walked);
    for (uint16_t type = 1; type < kTypes; ++type) ExpectTypeAsListed(type);
  }

  void ExpectContainment() {
    for (const Listed& outer : list_) {
      const ItemRef container = GethpDI(ds_, outer.address);
      for (uint16_t type = 1; type < kTypes; ++type) {
        const auto inside = Select([&](const Listed& listed) {
          return listed.item.wType == type && listed.address < outer.address &&
                 listed.item.dwOffset >= outer.item.dwOffset;
        });
        EXPECT_EQ(Follow(Get1stContainedDI(container, type), ds_.items.Before(outer.address)), inside);
        EXPECT_EQ(GetLastContainedDI(container, type).address(), inside.empty() ? DIADDR() : inside.back());
      }
    }
  }

 private:
  struct Listed {
    DIADDR address;
    DI item;
    std::string content;
  };

  int Below(int limit) { return static_cast<int>(random_() % limit); }

  void Attempt(uint8_t level) {
    const DIADDR mark = ds_.diNext();
    const size_t listed = list_.size();
    const uint32_t offset = offset_;
    Grow(level);
    ds_.ReleaseDIsAfter(mark);
    list_.resize(listed);
    offset_ = offset;
    EXPECT_EQ(ds_.diNext(), mark);
    if (level == 1) ExpectSameAsList();
  }

  void MarkOneInvalid() {
    Listed& listed = list_[list_.size() - 1 - Below(std::min<int>(list_.size(), 20))];
    listed.item.byStatus.Set(StatusBit::Invalid);
    GethpDI(ds_, listed.address).Edit().byStatus.Set(StatusBit::Invalid);
  }

  template <typename Test>
  std::vector<DIADDR> Select(Test test) const {
    std::vector<DIADDR> selected;
    for (const Listed& listed : list_) {
      if (test(listed)) selected.push_back(listed.address);
    }
    return selected;
  }

  void ExpectItem(const DI& item, const Listed& listed) {
    const auto fields = [](const DI& of) {
      return std::tuple(of.wType, of.byLevel, of.byStatus.bits(), of.dwOffset, of.dwLength);
    };
    EXPECT_EQ(fields(item), fields(listed.item));
    const std::optional<CardBytes> content = ds_.actualContent.Find(listed.address);
    ASSERT_EQ(content.has_value(), listed.item.hasActualContent());
    EXPECT_EQ(content ? Text(*content) : "", listed.content);
  }

  void ExpectTypeAsListed(uint16_t type) {
    const auto expected = Select([&](const Listed& listed) { return listed.item.wType == type; });
    EXPECT_EQ(Follow(GethpDI(ds_, ds_.items.firstDI(type))), expected);
    std::vector<DIADDR> backwards;
    for (ItemRef item = GethpDI(ds_, ds_.items.lastDI(type)); item; item = GetPreviousDI(std::move(item))) {
      backwards.push_back(item.address());
    }
    std::ranges::reverse(backwards);
    EXPECT_EQ(backwards, expected);
  }

  DS& ds_;
  std::minstd_rand random_;
  std::vector<Listed> list_;
  uint32_t offset_ = 0;
};

class Items : public StorageRig, public ::testing::WithParamInterface<const char*> {
 protected:
  DS& OpenCard(uint32_t pageSize = kTinyPage) {
    BeginRun({.pageSize = pageSize, .workDirectory = GetParam()});
    return OpenInput("data");
  }
};
INSTANTIATE_TEST_SUITE_P(InMemoryAndOnFile, Items, ::testing::Values("", kWorkDirectory));

TEST_P(Items, AgreeWithAPlainListThroughRollbacks) {
  for (const uint32_t pageSize : {96, 160, 1000}) {
    DS& ds = OpenCard(pageSize);
    Tree tree(ds, pageSize);
    tree.Grow();
    storage_.CompleteDS(ds);
    tree.ExpectSameAsList();
    tree.ExpectContainment();
    EXPECT_FALSE(storage_.EndCard().anyLocks());
    EXPECT_EQ(error_.wErrorDetail, 0);
  }
  // Without a work directory, items and their tables stay in memory.
  EXPECT_EQ(host_.Calls(test::HostCall::Create).empty(), *GetParam() == '\0');
}

TEST_P(Items, AreFoundByOffset) {
  DS& ds = OpenCard();
  std::vector<DIADDR> tens;
  for (uint32_t offset = 0; offset < 600; ++offset) {
    const bool ten = offset % 10 == 0 && (offset < 200 || offset >= 400);
    const DIADDR address = ds.Record(Item(ten ? 1 : 2, offset, 1));
    if (ten) tens.push_back(address);
  }
  for (uint32_t offset = 0; offset < 610; ++offset) {
    const auto next =
        std::ranges::find_if(tens, [&](DIADDR at) { return GethpDI(ds, at)->dwOffset >= offset; });
    EXPECT_EQ(FirstOfTypeAtOffset(ds, 1, offset).address(), next == tens.end() ? DIADDR() : *next);
    EXPECT_EQ(LastOfTypeBeforeOffset(ds, 1, offset).address(), next == tens.begin() ? DIADDR() : next[-1]);
  }
  EXPECT_EQ(GetPreviousDI(GethpDI(ds, tens[2]), 10).address(), tens[1]);
  EXPECT_FALSE(GetPreviousDI(GethpDI(ds, tens[2]), 11));
}

TEST_P(Items, AtTheEdgeOfAContainer) {
  DS& ds = OpenCard();
  ds.Record(Item(1, 10, 0, 2));  // empty, at the end of the first record
  ds.Record(Item(2, 0, 10, 1));
  const DIADDR own = ds.Record(Item(1, 10, 0, 2));
  const DIADDR second = ds.Record(Item(2, 10, 5, 1));
  DI padded = Item(3, 15, 8, 1);
  padded.byStatus.Set(StatusBit::ActualContent);
  const DIADDR partition = ds.Record(padded);
  const DIADDR parent = ds.Record(Item(4, 18, 5, 1));

  EXPECT_EQ(Get1stContainedDI(GethpDI(ds, second), 1).address(), own);
  EXPECT_EQ(Get1stContainedDI(GethpDI(ds, parent), 3).address(), partition);
  EXPECT_FALSE(Get1stContainedDI(GethpDI(ds, parent), 2));
}

TEST_P(Items, StayPinnedWhileTheirPageIsLeftBehind) {
  DS& ds = OpenCard();
  ItemRef pinned = GethpDI(ds, ds.Record(Item(1, 7, 1)));
  RecordMany(ds, 50);
  pinned.Edit().dwLength = 99;
  pinned.Release();
  EXPECT_EQ(Follow(GethpDI(ds, ds.items.firstDI(2))).size(), 50U);
  EXPECT_EQ(GethpDI(ds, kFirstDI)->dwLength, 99U);

  pinned = GethpDI(ds, kFirstDI);
  RecordMany(OpenCard(2 * kTinyPage), 1);
  EXPECT_EQ(pinned->dwOffset, 7U);
}

TEST_P(Items, RollbackSparesTheBytesThatARestartSkipped) {
  DS& ds = OpenCard();
  const DIADDR mark = ds.diNext();
  RecordMany(ds, 20);
  DI skipped = Item(1, 20, 1);
  skipped.byStatus = kSkippedBytes;
  const DIADDR kept = ds.Record(skipped);
  ds.userMessages.Add(kept, AsBytes("one"));
  RecordMany(ds, 20);
  const DIADDR dropped = ds.items.lastRecorded();
  ds.userMessages.Add(dropped, AsBytes("gone"));
  ds.userMessages.Add(kept, AsBytes("two"));

  ds.ReleaseDIsAfter(mark, {.keepsSkippedBytes = true});
  EXPECT_EQ(ds.items.lastRecorded(), kept);
  ASSERT_EQ(ds.userMessages.Of(kept).size(), 2U);
  EXPECT_EQ(ds.userMessages.Of(kept)[1].text, "two");
  EXPECT_TRUE(ds.userMessages.Of(dropped).empty());
  EXPECT_FALSE(GethpDI(ds, dropped));

  ds.ReleaseDIsAfter(DIADDR());
  EXPECT_EQ(ds.diNext(), kFirstDI);
  EXPECT_FALSE(ds.items.firstDI(1) || ds.items.lastDI(2));
}

TEST_P(Items, RollbackCountsTheObjectsBackToTheMark) {
  BeginRun({.workDirectory = GetParam()});
  File("in") = "data";
  for (const bool input : {true, false}) {
    DS& ds =
        Open({.card = static_cast<uint16_t>(input ? 0 : 1), .input = input, .name = input ? "in" : "out"});
    uint32_t& counted = input ? status_.dwValidated : status_.dwBuilt;
    const uint32_t& other = input ? status_.dwBuilt : status_.dwValidated;
    const uint32_t otherBefore = other;
    counted = 0;
    DIADDR mark;
    for (uint32_t offset = 0; offset < 4 * kItemsPerTinyPage; ++offset) {
      if (offset == 3) mark = ds.diNext();
      ds.Record(Item(2, offset, 1));
      ++counted;
    }
    ds.ReleaseDIsAfter(mark);
    EXPECT_EQ(counted, 3U) << input;
    EXPECT_EQ(other, otherBefore) << input;
    EXPECT_EQ(Follow(GethpDI(ds, kFirstDI)).size(), 3U);
  }
}

TEST_P(Items, ACancelledRollbackLeavesTheRestIntact) {
  BeginRun({.workDirectory = GetParam(), .statusProc = [](void*, const char* text, const RUNSTATUS*) {
              EXPECT_STREQ(text, "Attempting RESTART");
              return 0;
            }});
  DS& ds = OpenInput("data");
  RecordMany(ds, 6);
  status_.dwValidated = 6;
  status_.dwInterval = 4;
  ds.ReleaseDIsAfter(kFirstDI, {.inProgress = true});
  EXPECT_EQ(error_.wError, RunCode::Cancelled);
  EXPECT_EQ(ds.diNext(), DIADDR(0, 5));
  EXPECT_EQ(Follow(GethpDI(ds, kFirstDI)).size(), 4U);
}

TEST_P(Items, EndAtThePageLimit) {
  BeginRun({.workDirectory = GetParam(), .pageLimit = 3});
  DS& ds = OpenInput("data");
  RecordMany(ds, 3 * kItemsPerTinyPage);
  EXPECT_FALSE(error_.failed());
  EXPECT_FALSE(ds.Record(Item(1, 0, 1)));
  EXPECT_EQ(error_.wError, RunCode::WorkFileFull);
  EXPECT_EQ(ds.items.pageCount(), 3U);
}

using PageCacheTest = StorageRig;

TEST_F(PageCacheTest, GrowsWhenAllIsLockedAndReportsTheLocks) {
  BeginRun({.workDirectory = kWorkDirectory});
  DS& ds = OpenInput("data");
  RecordMany(ds, 40);
  storage_.CompleteDS(ds);
  const ItemRef first = GethpDI(ds, DIADDR(0, 1));
  const ItemRef again = GethpDI(ds, DIADDR(0, 2));
  const ItemRef second = GethpDI(ds, DIADDR(1, 1));
  EXPECT_EQ(error_.wErrorDetail, 0);
  GethpDI(ds, DIADDR(2, 1));
  EXPECT_EQ(error_.wErrorDetail, 34);

  EXPECT_THAT(storage_.EndCard().pageLocks, ElementsAre(2, 1));
  EXPECT_EQ(Follow(GethpDI(ds, kFirstDI)).size(), 40U);
  EXPECT_EQ(again->dwOffset, 1U);
  EXPECT_FALSE(storage_.EndPass().anyLocks());
}

TEST_F(PageCacheTest, LoadsNoPageThatLacksTheTypeSought) {
  BeginRun({.workDirectory = kWorkDirectory});
  DS& ds = OpenInput("data");
  const DIADDR rare = ds.Record(Item(3, 0, 1, 2));
  RecordMany(ds, 3 * kItemsPerTinyPage);
  ds.Record(Item(4, 0, 3 * kItemsPerTinyPage, 1));
  storage_.CompleteDS(ds);
  storage_.EndCard();
  host_.calls.clear();

  const ItemRef container = GethpDI(ds, ds.items.lastDI(4));
  ASSERT_EQ(container.address().page(), 3);
  EXPECT_THAT(Follow(Get1stContainedDI(container, 3), container.address()), ElementsAre(rare));
  EXPECT_EQ(host_.Calls(test::HostCall::Read, "work/I01").size(), 2U);
}

TEST_F(PageCacheTest, WritesAChangedPageToItsOwnFileBeforeReusingItsMemory) {
  BeginRun({.workDirectory = kWorkDirectory});
  File("in2") = "data";
  DS& first = OpenInput("data");
  RecordMany(first, 3 * kItemsPerTinyPage);
  storage_.CompleteDS(first);
  DS& second = Open({.card = 1, .number = 2, .name = "in2"});
  RecordMany(second, 3 * kItemsPerTinyPage);
  storage_.CompleteDS(second);

  GethpDI(first, kFirstDI).Edit().dwLength = 77;
  EXPECT_EQ(Follow(GethpDI(second, kFirstDI)).size(), 3U * kItemsPerTinyPage);
  // The length of the item in slot 1 of page 0.
  constexpr size_t kLength = 8 * kTypes + 16 + 12;
  EXPECT_EQ(File("work/I01").substr(kLength, 4), "M\0\0\0"sv);
  EXPECT_EQ(File("work/I02").substr(kLength, 4), "\1\0\0\0"sv);
  EXPECT_EQ(GethpDI(first, kFirstDI)->dwLength, 77U);
}

TEST(PageGeometry, FollowsFromThePageSizeAndTheTypes) {
  EXPECT_EQ(PageGeometry::For(2048, 31, false)->wSlots, 112);
  EXPECT_EQ(PageGeometry::For(4096, 31, false)->wPageLimit, 65535);
  EXPECT_EQ(PageGeometry::For(1 << 20, 31, false)->wPageLimit, 4096);
  EXPECT_EQ(PageGeometry::For(1 << 20, 31, true)->wPageLimit, 65535);
  EXPECT_FALSE(PageGeometry::For(2048, 130, true));
  EXPECT_FALSE(PageGeometry::For(32, 2, true));
  EXPECT_FALSE(PageGeometry::For(1 << 21, 31, true));
}

}  // namespace
}  // namespace nexapi
