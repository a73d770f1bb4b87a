#include <functional>

#include <gmock/gmock.h>

#include "storage/storage_rig.h"

namespace nexapi {
namespace {

using namespace std::string_view_literals;

constexpr int kPages = 10;
constexpr size_t kTrailer = kPages * kTinyPage;
constexpr size_t kBitmap = kTrailer + 24;
constexpr size_t kTables = kBitmap + 2 * kTypes;
constexpr size_t kContent = kTables + 8 * kTypes;
constexpr size_t kFirstItem = 8 * kTypes + 16;
constexpr int kFields = (kPages - 1) * kItemsPerTinyPage + 2;

class KeptFile : public StorageRig {
 protected:
  // By default the actual content is long enough to put a page boundary behind the trailer.
  void SetUp() override { Keep(kTinyPage); }

  void Keep(size_t contentLength) {
    BeginRun({.workDirectory = kWorkDirectory});
    DS& ds = OpenInput(Pattern(kFields));
    RecordMany(ds, kFields);
    ds.actualContent.Add(DIADDR(1, 2), AsBytes(Pattern(contentLength)));
    GethpDI(ds, DIADDR(1, 2)).Edit().byStatus.Set(StatusBit::ActualContent);
    ds.Record(Item(1, 0, kFields, 0));
    status_.dwValidated = 66;
    storage_.CompleteDS(ds);
    storage_.EndRun();
  }

  std::string& file() { return File("work/I01"); }

  DS* Reuse(StatusProc statusProc = nullptr) {
    BeginRun({.workDirectory = kWorkDirectory, .statusProc = statusProc});
    return storage_.OpenDS({.name = "in", .reuseWorkFile = true});
  }
};

TEST_F(KeptFile, HasItsFormat) {
  EXPECT_EQ(file().substr(kTrailer, 24), "EndOfWF\1\14\0\0\0\60\0\0\0\274\0\0\0\102\0\0\0"sv);
  EXPECT_EQ(file().substr(kBitmap, 12), "\0\0\377\0\0\0\0\100\300\0\0\0"sv);
  // Type 2 in page 0: seven items, from slot 1 to 7, the middle one in slot 4. Then the second of them.
  EXPECT_EQ(file().substr(16, 8), "\7\0\1\0\7\0\4\0"sv);
  EXPECT_EQ(file().substr(kFirstItem + 16, 16), "\3\0\1\0\0\1\2\0\1\0\0\0\1\0\0\0"sv);
  EXPECT_EQ(file().substr(kTables + 4, 8), "\11\0\3\0\0\0\1\0"sv);
  EXPECT_FALSE(Exists("work/FNL"));
}

TEST_F(KeptFile, IsReused) {
  const std::string before = file();
  DS* ds = Reuse();
  ASSERT_TRUE(ds);
  EXPECT_EQ(ds->reusedObjectCount(), 66U);
  const ItemRef root = GethpDI(*ds, ds->items.lastDI(1));
  EXPECT_EQ(root.address(), ds->items.lastRecorded());
  EXPECT_EQ(Follow(Get1stContainedDI(root, 2)).size(), size_t{kFields});
  EXPECT_EQ(Text(storage_.GetDataPtr(*ds, DIADDR(1, 2), 8, 1)), Pattern(kTinyPage));
  storage_.EndRun();
  EXPECT_EQ(file(), before);
}

TEST_F(KeptFile, OfTheFirstVersionIsReused) {
  // Its page header held the page size and the number of directory entries.
  file().replace(0, 6, "\260\0\0\0\6\0"sv);
  file()[kTrailer + 7] = '\0';
  DS* ds = Reuse();
  ASSERT_TRUE(ds);
  EXPECT_EQ(Follow(GethpDI(*ds, ds->items.firstDI(2))).size(), size_t{kFields});
}

TEST_F(KeptFile, CanBeCancelledWhileItsTrailerIsSought) {
  static int reports = 0;
  EXPECT_FALSE(Reuse([](void*, const char* text, const RUNSTATUS*) {
    EXPECT_EQ(text, nullptr);
    ++reports;
    return 0;
  }));
  EXPECT_EQ(error_.wError, RunCode::Cancelled);
  EXPECT_EQ(reports, 1);
  storage_.EndRun();
  EXPECT_THAT(host_.OpenFiles(), ::testing::IsEmpty());
}

TEST_F(KeptFile, IsFoundWhereverItsSectionsEnd) {
  // The sections take 96 bytes and the content: less than a page, exactly two, or a few bytes past one.
  for (const size_t contentLength : {1, 8, 80, 84, 90, 256, 270}) {
    Keep(contentLength);
    const size_t past = (file().size() - kTrailer) % kTinyPage;
    DS* ds = Reuse();
    ASSERT_TRUE(ds && ds->reusedObjectCount()) << contentLength << " bytes, " << past << " past a page";
    EXPECT_EQ(Text(storage_.GetDataPtr(*ds, DIADDR(1, 2), 8, 1)), Pattern(contentLength));
    storage_.EndRun();
  }
}

TEST_F(KeptFile, IsRefusedWhenDamaged) {
  const std::string sound = file();
  const struct {
    const char* what;
    size_t offset;
    std::string_view bytes;
  } cases[] = {
      {"obsolete marker", kTrailer, "EndOfWrk"},
      {"version", kTrailer + 7, "\2"},
      {"first version, later header", kTrailer + 7, "\0"sv},
      {"other page size", 4, "\1"},
      {"other types", 6, "\10"},
      {"bitmap size", kTrailer + 8, "\377"},
      {"table size", kTrailer + 12, "\70"},
      {"first item beyond the pages", kTables + 8, "\77"},
      {"first item beyond the slots", kTables + 10, "\77"},
      {"content beyond its buffer", kContent + 5, "\1"},
      {"root longer than the data", kTrailer - kTinyPage + kFirstItem + 2 * 16 + 12, "\377"},
      {"link beyond the page", 3 * kTinyPage + kFirstItem, "\377\177"},
      {"link in a circle", 3 * kTinyPage + kFirstItem + 16, "\1"},
      {"unknown type", 3 * kTinyPage + kFirstItem + 6, "\6"},
      {"directory", 3 * kTinyPage + 18, "\77"},
  };
  for (const auto& damage : cases) {
    file() = sound;
    file().replace(damage.offset, damage.bytes.size(), damage.bytes);
    const RunCode code = CodeOf([&] {
      if (DS* ds = Reuse()) Follow(GethpDI(*ds, kFirstDI));
    });
    EXPECT_EQ(code, RunCode::WorkFileNotReusable) << damage.what;
  }
}

TEST_F(KeptFile, IsReplacedWhenUnfinished) {
  const std::string sound = file();
  for (const size_t size : {size_t{0}, size_t{100}, kTrailer, kTables, sound.size() - 1}) {
    file() = sound.substr(0, size);
    DS* ds = Reuse();
    ASSERT_TRUE(ds) << size;
    EXPECT_FALSE(ds->reusedObjectCount());
    EXPECT_EQ(ds->Record(Item(3, 0, 1)), kFirstDI);
    EXPECT_FALSE(ds->items.firstDI(2));
    EXPECT_EQ(file(), "");
  }
}

TEST_F(KeptFile, IsEmptiedWhenItsCardGoesOnToAnotherFetchUnit) {
  BeginRun({.workDirectory = kWorkDirectory});
  const CardSource source{.name = "in", .burst = true, .reuseWorkFile = true};
  EXPECT_TRUE(Open(source).reusedObjectCount());
  EXPECT_FALSE(Open(source).reusedObjectCount());
  EXPECT_EQ(file(), "");
}

TEST_F(KeptFile, ThatCannotBeReplacedForTheNextFetchUnitClosesItsCard) {
  BeginRun({.workDirectory = kWorkDirectory});
  const CardSource source{.name = "in", .burst = true, .reuseWorkFile = true};
  Open(source);
  host_.FailNth(test::HostCall::Create, 1, "work/I01");
  EXPECT_FALSE(storage_.OpenDS(source));
  EXPECT_EQ(error_.wError, RunCode::WorkFileNotCreated);
  EXPECT_THAT(host_.OpenFiles(), ::testing::ElementsAre("work/FNL"));
}

TEST(WorkFileName, HasTwoCharactersForTheCard) {
  const std::pair<uint32_t, const char*> cases[] = {{1, "dI01"},   {99, "dI99"},  {100, "dI00"},
                                                    {101, "dI0A"}, {126, "dI0Z"}, {127, "dI1A"}};
  for (const auto& [number, name] : cases) EXPECT_EQ(WorkFileName("d", true, number), name);
  EXPECT_EQ(WorkFileName("d/", false, 2), "d/O02");
}

}  // namespace
}  // namespace nexapi
