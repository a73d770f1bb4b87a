// What the item writers leave in an output card: its bytes, the data items recorded for them and the content
// kept apart from the bytes.
#include <gtest/gtest.h>

#include "build/item_writers.h"
#include "build/output_rig.h"

namespace nexapi {
namespace {

using mapbuilder::Charset;
using mapbuilder::Hex;
using mapbuilder::Type;

class ItemOutput : public OutputRig {
 protected:
  Value Number(std::string text) {
    Value value = Text(std::move(text));
    value->itemClass.Set(ItemClass::Number);
    return value;
  }
};

TEST_F(ItemOutput, RightJustifiedTextIsRecordedAfterItsPads) {
  const Type name = map.TextItem("Name").PadLeft(6);
  Start(name);
  EXPECT_TRUE(WriteTextItem(is(), Id(name), Text("ab").get()).writtenAndValid());
  EXPECT_EQ(Output(), "    ab");
  const std::vector<DI> items = Items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].dwOffset, 4u);
  EXPECT_EQ(items[0].dwLength, 2u);
  EXPECT_FALSE(items[0].hasActualContent());
  EXPECT_EQ(is().output.MapLS.dwCommit, 6u);
}

// An empty value without pads takes no bytes and leaves no data item; with pads it is its pads, recorded.
TEST_F(ItemOutput, AnEmptyValueIsWrittenOnlyAsItsPads) {
  const Type bare = map.TextItem("Bare");
  const Type padded = map.TextItem("Padded").PadRight(3);
  Start(map.Sequence("Both", {bare, padded}));
  EXPECT_TRUE(WriteTextItem(is(), Id(bare), Text("").get()).writtenAndValid());
  EXPECT_TRUE(Items().empty());
  EXPECT_EQ(is().output.MapLS.dwPos, 0u);
  EXPECT_TRUE(WriteTextItem(is(), Id(padded), Text("").get()).writtenAndValid());
  EXPECT_EQ(Output(), "   ");
  const std::vector<DI> items = Items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].wType, Id(padded));
  EXPECT_EQ(items[0].dwOffset, 0u);
  EXPECT_EQ(items[0].dwLength, 3u);
}

TEST_F(ItemOutput, ContentIsKeptForThePartitionAndTheTypeAboveIt) {
  const Type escaped = map.TextItem("Escaped").Translating({{"&lt;", "<"}}, {{"<", "&lt;"}}, "ab");
  const Type kind = map.Sequence("Kind").Partitions({escaped});
  Start(kind);
  EXPECT_TRUE(WriteTextItem(is(), Id(escaped), Text("a<b").get()).writtenAndValid());
  EXPECT_EQ(Output(), "a&lt;b");
  const std::vector<DI> items = Items();
  ASSERT_EQ(items.size(), 2u);
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_TRUE(items[i].hasActualContent()) << i;
    EXPECT_EQ(ContentOf(i), "a<b") << i;
  }
}

// An item that is not recorded leaves no content behind for the next one to take.
TEST_F(ItemOutput, ContentOfAnUnrecordedItemIsDropped) {
  const Type escaped =
      map.TextItem("Escaped").Translating({{"&lt;", "<"}}, {{"<", "&lt;"}}, "ab").NotRecorded();
  const Type plain = map.TextItem("Plain").In(Charset::Qel);
  Start(map.Sequence("Both", {escaped, plain}));
  EXPECT_TRUE(WriteTextItem(is(), Id(escaped), Text("<").get()).writtenAndValid());
  EXPECT_FALSE(ds().actualContent.hasPending());
  EXPECT_TRUE(WriteTextItem(is(), Id(plain), Text(Hex("0e 4541 0f"), CharSet::QEL).get()).writtenAndValid());
  const std::vector<DI> items = Items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(ContentOf(0), Hex("0e 4541 0f"));
}

// The shift-in that ends one double-byte run and the shift-out that begins the next cancel out.
TEST_F(ItemOutput, DoubleByteRunsInARowBecomeOne) {
  const Type first = map.TextItem("First").In(Charset::Qel);
  const Type second = map.TextItem("Second").In(Charset::Qel);
  Start(map.Sequence("Pair", {first, second}));
  EXPECT_TRUE(WriteTextItem(is(), Id(first), Text(Hex("0e 4541 0f"), CharSet::QEL).get()).writtenAndValid());
  EXPECT_TRUE(WriteTextItem(is(), Id(second), Text(Hex("0e 4542 0f"), CharSet::QEL).get()).writtenAndValid());
  EXPECT_EQ(Output(), Hex("0e 4541 4542 0f"));
  EXPECT_FALSE(is().output.MapLS.bySyntax.Has(SyntaxBit::SYN_SIDROP));
  const std::vector<DI> items = Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].dwOffset, 0u);
  EXPECT_EQ(items[0].dwLength, 3u);
  EXPECT_EQ(items[1].dwOffset, 3u);
  EXPECT_EQ(items[1].dwLength, 3u);
  // Each keeps its run whole.
  EXPECT_EQ(ContentOf(0), Hex("0e 4541 0f"));
  EXPECT_EQ(ContentOf(1), Hex("0e 4542 0f"));
}

TEST_F(ItemOutput, APaddedNumberKeepsItsDigitsAsContent) {
  const Type amount = map.NumberItem("Amount").PadLeft(6).PadBeforeSign().ContentWithoutPads();
  Start(amount);
  EXPECT_TRUE(WriteNumberItem(is(), Id(amount), *Number("42")).writtenAndValid());
  EXPECT_EQ(Output(), "    42");
  const std::vector<DI> items = Items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].dwOffset, 0u);
  EXPECT_EQ(items[0].dwLength, 6u);
  EXPECT_EQ(ContentOf(0), "42");
}

// As a text is: the data item of a right-justified number starts after its pads, unless its sign is in
// front of them.
// A number that keeps its content without its pads keeps it however its sign stands.
TEST_F(ItemOutput, ARightJustifiedNumberIsRecordedAfterItsPads) {
  const Type amount = map.NumberItem("Amount").PadLeft(6);
  const Type kept = map.NumberItem("Kept").PadLeft(6).ContentWithoutPads();
  Start(map.Sequence("Amounts", {amount, amount, kept}));
  EXPECT_TRUE(WriteNumberItem(is(), Id(amount), *Number("42")).writtenAndValid());
  EXPECT_TRUE(WriteNumberItem(is(), Id(amount), *Number("-42")).writtenAndValid());
  EXPECT_TRUE(WriteNumberItem(is(), Id(kept), *Number("42")).writtenAndValid());
  EXPECT_EQ(Output(), "    42-   42    42");
  const std::vector<DI> items = Items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].dwOffset, 4u);
  EXPECT_EQ(items[0].dwLength, 2u);
  EXPECT_EQ(items[1].dwOffset, 6u);
  EXPECT_EQ(items[1].dwLength, 6u);
  EXPECT_EQ(items[2].dwOffset, 12u);
  EXPECT_EQ(items[2].dwLength, 6u);
  EXPECT_EQ(ContentOf(2), "42");
}

TEST_F(ItemOutput, ANumberThatDoesNotFitIsWrittenInvalid) {
  const Type small = map.IntegerItem("Small", 1);
  Start(small);
  const WriteResult result = WriteNumberItem(is(), Id(small), *Number("300"));
  EXPECT_TRUE(result.written);
  EXPECT_FALSE(result.valid);
  EXPECT_EQ(Output(), Hex("2c"));  // 300 & 0xFF
  const std::vector<DI> items = Items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(items[0].isInvalid());
  EXPECT_EQ(is().error.wErrorDetail, static_cast<uint16_t>(RunCode::OutputInvalid));
}

}  // namespace
}  // namespace nexapi
