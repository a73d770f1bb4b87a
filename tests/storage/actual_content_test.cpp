/*
 * Checks the store of contents that stand in for the source's own bytes. A content is built as a
 * pending record, and Commit gives it its address; the records together form an image that can be
 * loaded again. The last test reads through the storage, which needs a marked item as well as a
 * stored record.
 */
#include "storage/storage_rig.h"

namespace nexapi {
namespace {

using namespace std::string_view_literals;

TEST(ActualContent, APendingRecordIsOverwrittenUntilItIsCommitted) {
  ActualContent store;
  store.Add(DIADDR(0, 1), AsBytes("first"));
  store.Add(DIADDR(0, 2), AsBytes("rolled back"));
  store.SetUpRDH(AsBytes("rejected"));
  store.SetUpRDH(AsBytes("  ab"));
  store.SetUpRDH(Drop(store.pending(), 2)).byFlags = 7;
  store.DropFrom(DIADDR(0, 2));
  store.AppendToPending(AsBytes("c"));
  store.Commit(DIADDR(3, 5));

  EXPECT_FALSE(store.Find(DIADDR(0, 2)));
  EXPECT_EQ(store.Find(DIADDR(3, 5))->contentFlags, 7);
  // Each record has 12 bytes of address, length and flags, then its data padded to a multiple of
  // 4: "first" takes 8 bytes and "abc" takes 4.
  EXPECT_EQ(Text(store.Image()),
            "\0\0\1\0\5\0\0\0\0\0\0\0first\0\0\0"
            "\3\0\5\0\3\0\0\0\7\0\0\0abc\0"sv);
}

TEST(ActualContent, GrowsBy32KBOrByWhatALargerRecordNeedsInWholeKB) {
  // The 12 bytes in front count too: 32756 + 12 fills 32768 exactly, and one byte more needs 33
  // KB.
  const struct {
    size_t first;
    size_t capacity;
  } cases[] = {{10, 32768}, {32756, 32768}, {32757, 33792}, {40000, 40960}};
  for (const auto& test : cases) {
    ActualContent store;
    store.SetUpRDH({}, test.first);
    EXPECT_EQ(store.capacity(), test.capacity) << test.first;
  }
  ActualContent store;
  store.Add(DIADDR(0, 1), AsBytes(Pattern(30000)));
  store.SetUpRDH({}, 10000);
  EXPECT_EQ(store.capacity(), 2 * 32768U);
}

TEST(ActualContent, HoldersKeepTheirBytesThroughGrowthAndReplacement) {
  ActualContent store;
  const std::string big = Pattern(30000);
  store.Add(DIADDR(0, 1), AsBytes(big));
  // The source lies in the store's own memory, which has to grow during this call, so the old
  // bytes must outlast the copy.
  store.SetUpRDH(store.Image().bytes.subspan(sizeof(RDH)));
  store.AppendToPending(store.pending());
  store.Commit(DIADDR(0, 2));
  const CardBytes held = *store.Find(DIADDR(0, 1));
  store.Replace(DIADDR(0, 1), AsBytes("new"));

  const CardBytes image = store.Image();
  SharedBytes file(image.bytes.size(), Allocation::Buffer);
  CopyBytes(file.data(), image.bytes);
  ASSERT_TRUE(store.Load(file));
  EXPECT_EQ(Text(*store.Find(DIADDR(0, 1))), "new");
  EXPECT_EQ(Text(*store.Find(DIADDR(0, 2))), big + big);
  EXPECT_EQ(Text(held), big);
}

using ObjectContent = StorageRig;

TEST_F(ObjectContent, IsActualOnlyWithBothTheMarkAndTheRecord) {
  BeginRun();
  DS& ds = OpenInput("a?,b");
  const auto read = [&](bool marked, bool stored) {
    DI item = Item(1, 0, 4);
    if (marked) item.byStatus.Set(StatusBit::ActualContent);
    const DIADDR address = ds.Record(item);
    if (stored) ds.actualContent.Add(address, AsBytes("a,b"));
    return Text(storage_.GetDataPtr(ds, address, 0, 4));
  };
  EXPECT_EQ(read(true, true), "a,b");
  EXPECT_EQ(read(true, false), "a?,b");
  EXPECT_EQ(read(false, true), "a?,b");
}

}  // namespace
}  // namespace nexapi
