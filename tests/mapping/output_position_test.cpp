#include "mapping/output_position.h"

#include <gtest/gtest.h>

#include "mapping/output_rig.h"

namespace nexapi {
namespace {

using mapbuilder::Map;

class OutputPosition : public PositionRig {
 protected:
  void SetUp() override {
    name = map.TextItem("Name");
    amount = map.PackedItem("Amount", 2);
    loose = map.TextItem("Loose").NotRecorded();
    record = map.Sequence("Record", {name, amount, loose});
  }
  mapbuilder::Type name, amount, loose, record;
};

TEST_F(OutputPosition, AnonymousSyntaxWaitsForItsWriterToCommitIt) {
  Start(record);
  level().dwPos = level().dwCommit = 0;
  const auto room = SetTypeBuilt(is(), {.size = 5});
  ASSERT_TRUE(room);
  EXPECT_EQ(room->size(), 5u);
  EXPECT_EQ(level().dwPos, 0u);
  CopyBytes(room->data(), AsBytes("ab,cd"));
  // Fewer bytes written than reserved: only those count.
  CommitSyntax(is(), 5, 3);
  EXPECT_EQ(level().dwPos, 3u);
  EXPECT_EQ(level().dwCommit, 3u);
  EXPECT_EQ(Output(), "ab,");
  EXPECT_EQ(is().Status.dwBuilt, 0u);
  EXPECT_TRUE(ItemsOf(name).empty());
}

TEST_F(OutputPosition, HeldSyntaxGoesOutBeforeTheNextItem) {
  Start(record);
  Write("a");
  Hold(",");
  WriteItem(name, "xyz");
  EXPECT_EQ(Output(), "a,xyz");
  EXPECT_EQ(level().dwCommit, 2u);
  EXPECT_EQ(level().dwPos, 5u);
  EXPECT_TRUE(held().empty());
  EXPECT_TRUE(level().byBuild.Has(BuildBit::BUILD_WRITTEN));
  const std::vector<DI> items = ItemsOf(name);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].dwOffset, 2u);
  EXPECT_EQ(items[0].dwLength, 3u);
  EXPECT_EQ(is().output.lpTypeCounts.at(id(name)), 1u);
  EXPECT_EQ(is().Status.dwBuilt, 1u);
}

TEST_F(OutputPosition, AnonymousSyntaxAndAbsorbingEntriesKeepTheHeldBytes) {
  Start(record);
  Hold(",");
  Write(";");
  EXPECT_EQ(std::string(AsText(held().newest().bytes.view())), ",;");
  EXPECT_EQ(held().newest().mark, 2u);

  held().newest().flags.Set(HeldFlag::HELD_ABSORB);
  WriteItem(name, "abc");
  EXPECT_EQ(std::string(AsText(held().newest().bytes.view())), ",;abc");
  EXPECT_EQ(level().dwPos, 0u);
  EXPECT_EQ(Output(), "");
  EXPECT_TRUE(ItemsOf(name).empty());

  // A group whose bytes are written already is recorded, and adds nothing to the entry.
  EXPECT_FALSE(
      SetTypeBuilt(is(), {.typePlus1 = id(record) + 1u, .size = 3, .flags = BuiltFlag::AlreadyWritten}));
  EXPECT_EQ(std::string(AsText(held().newest().bytes.view())), ",;abc");
  EXPECT_EQ(ItemsOf(record).size(), 1u);
}

TEST_F(OutputPosition, EmptyObjectsFlushOnlyWhenAsked) {
  Start(record);
  Hold(",");
  WriteItem(name, "");
  EXPECT_FALSE(held().empty());
  EXPECT_EQ(ItemsOf(name).size(), 1u);
  WriteItem(name, "", BuiltFlag::FlushAlways);
  EXPECT_TRUE(held().empty());
  EXPECT_EQ(Output(), ",");
}

// The provisional bytes behind the committed end stay when the held syntax begins with them; then the held
// syntax follows them. Only bytes before the output position count.
TEST_F(OutputPosition, ProvisionalOutputIsComparedWithTheOldestHeldEntry) {
  struct Case {
    std::string provisional;  // after "0123456789", committed up to there
    std::string stale;        // in the window, past the output position
    std::string held;
    Flags<HeldFlag> flags;
    Flags<SyntaxBit> syntax;
    std::string expected;
  };
  const Case cases[] = {
      {",", "", ";", {}, {}, "0123456789;x"},
      {",", "", ",", {}, {}, "0123456789,,x"},
      {",", "", ";", HeldFlag::HELD_FIRM, {}, "0123456789,;x"},
      {",", "", ";", {}, SyntaxBit::SYN_OPEN, "0123456789,;x"},
      // Stale bytes past the output position do not make a match.
      {",", ";", ",;", {}, {}, "0123456789,;x"},
  };
  Start(record);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    level() = {};
    Write("0123456789");
    Write(c.provisional + c.stale);
    level().dwPos -= static_cast<uint32_t>(c.stale.size());
    level().dwCommit = 10;
    level().bySyntax = c.syntax;
    Hold(c.held, c.flags);
    WriteItem(name, "x");
    EXPECT_EQ(Output(), c.expected);
  }
}

TEST_F(OutputPosition, AWrittenGroupIsRecordedBeforeItsEndSyntax) {
  Start(record);
  Write("(abcdef)");
  level().wEndSyntax = 4;
  const auto none =
      SetTypeBuilt(is(), {.typePlus1 = id(record) + 1u, .size = 3, .flags = BuiltFlag::AlreadyWritten});
  EXPECT_FALSE(none);
  EXPECT_EQ(level().wEndSyntax, 0u);
  EXPECT_EQ(level().dwPos, 8u);
  const std::vector<DI> items = ItemsOf(record);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].dwOffset, 1u);
  EXPECT_EQ(items[0].dwLength, 3u);
}

TEST_F(OutputPosition, InvalidObjectsLeaveTheOutputInvalidWarning) {
  Start(record);
  WriteItem(name, "a", BuiltFlag::Invalid);
  EXPECT_EQ(is().error.wErrorDetail, static_cast<uint16_t>(RunCode::OutputInvalid));
  ASSERT_EQ(ItemsOf(name).size(), 1u);
  EXPECT_TRUE(ItemsOf(name)[0].isInvalid());

  is().error.wErrorDetail = 0;
  WriteItem(loose, "b");
  EXPECT_TRUE(ItemsOf(loose).empty());
  EXPECT_EQ(is().error.wErrorDetail, 0u);
  WriteItem(loose, "c", BuiltFlag::Invalid);
  EXPECT_EQ(is().error.wErrorDetail, static_cast<uint16_t>(RunCode::OutputInvalid));
  // Asked for, an item is recorded even of a type that is not.
  WriteItem(loose, "d", BuiltFlag::Record);
  ASSERT_EQ(ItemsOf(loose).size(), 1u);
  EXPECT_EQ(ItemsOf(loose)[0].dwOffset, 3u);
}

TEST_F(OutputPosition, AnOutputWithoutItemsRecordsNone) {
  Start(record);
  ds().byFlags.Set(DSFlag::NoItems);
  WriteItem(name, "a", BuiltFlag::Record);
  EXPECT_TRUE(ItemsOf(name).empty());
  EXPECT_EQ(is().Status.dwBuilt, 1u);
}

TEST_F(OutputPosition, ItemsMayBeGivenAnOffsetAndLengthOfTheirOwn) {
  Start(record);
  Write("..");
  const auto room =
      SetTypeBuilt(is(), {.typePlus1 = id(name) + 1u, .size = 6, .offsetAdd = 1, .lengthOverride = 4});
  ASSERT_TRUE(room);
  EXPECT_EQ(level().dwPos, 8u);
  const DI item = ItemsOf(name).at(0);
  EXPECT_EQ(item.dwOffset, 3u);
  EXPECT_EQ(item.dwLength, 4u);
}

TEST_F(OutputPosition, TheHostHearsOfEveryIntervalOfObjects) {
  Start(record);
  std::vector<uint32_t> heard;
  runner().options.onStatus = [&](const char*, const RUNSTATUS& status) {
    heard.push_back(status.dwBuilt);
    return status.dwBuilt < 6;
  };
  for (const uint32_t interval : {3u, 4u}) {
    is().Status.dwInterval = interval;
    is().Status.dwBuilt = 0;
    heard.clear();
    for (int i = 0; i < 9; ++i) WriteItem(name, "a");
    EXPECT_EQ(is().output.wRuleCountdown, interval);
    const std::vector<uint32_t> expected =
        interval == 3 ? std::vector<uint32_t>{3, 6, 9} : std::vector<uint32_t>{4, 8};
    EXPECT_EQ(heard, expected);
  }
  // The answer at 6 asked to stop, and the building goes on to the callers' next look at the error.
  EXPECT_EQ(is().error.wError, RunCode::Cancelled);
}

class PartitionedOutput : public PositionRig {
 protected:
  void SetUp() override {
    word = map.TextItem("Word");
    number = map.TextItem("Number");
    value = map.TextItem("Value").Partitions({word, number});
    record = map.Sequence("Record", {value});
  }
  mapbuilder::Type word, number, value, record;
};

// The object is an occurrence of its partition and of the partitioned type; each item has its own record of
// the content kept for it.
TEST_F(PartitionedOutput, APartitionIsRecordedForItsParentTooEachWithItsContent) {
  Start(record);
  Write("-");
  ds().actualContent.SetUpRDH(AsBytes("ABC"));
  const auto room = SetTypeBuilt(is(), {.typePlus1 = id(word) + 1u, .size = 3, .inRDH = true});
  ASSERT_TRUE(room);
  EXPECT_EQ(is().Status.dwBuilt, 2u);
  const std::vector<DI> words = ItemsOf(word), values = ItemsOf(value);
  ASSERT_EQ(words.size(), 1u);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(words[0].dwOffset, values[0].dwOffset);
  EXPECT_EQ(words[0].dwLength, values[0].dwLength);
  EXPECT_EQ(is().output.diLastBuilt, ds().items.lastDI(id(value)));
  for (const DIADDR item : {ds().items.lastDI(id(word)), ds().items.lastDI(id(value))}) {
    ASSERT_TRUE(GethpDI(ds(), item)->hasActualContent());
    const std::optional<CardBytes> kept = Storage::ActualContentOf(ds(), item);
    ASSERT_TRUE(kept);
    EXPECT_EQ(AsText(kept->bytes), "ABC");
  }
  EXPECT_FALSE(ds().actualContent.hasPending());
}

// Without content kept apart, a changed object is read from the card.
TEST_F(PartitionedOutput, NoContentRecordMeansNoContentFlag) {
  Start(record);
  level().bySyntax.Set(SyntaxBit::SYN_CHANGED);
  WriteItem(word, "abc");
  EXPECT_FALSE(ItemsOf(word).at(0).hasActualContent());
  EXPECT_FALSE(ItemsOf(value).at(0).hasActualContent());
}

// Content that no item took is not left for the next object.
TEST_F(PartitionedOutput, UntakenContentIsDropped) {
  Start(record);
  ds().actualContent.SetUpRDH(AsBytes("ABC"));
  WriteItem(number, "abc");
  EXPECT_FALSE(ds().actualContent.hasPending());
  WriteItem(word, "xyz", BuiltFlag::ShiftOut);
  EXPECT_FALSE(ItemsOf(word).at(0).hasActualContent());
}

class ShiftMerge : public PositionRig {
 protected:
  void SetUp() override {
    name = map.TextItem("Name");
    amount = map.PackedItem("Amount", 2).Unsigned();
    record = map.Sequence("Record", {name, amount});
  }
  mapbuilder::Type name, amount, record;
};

TEST_F(ShiftMerge, AShiftInBeforeAShiftOutGoesWithIt) {
  Start(record);
  WriteItem(name, "AB\x0F");
  const auto room = SetTypeBuilt(is(), {.typePlus1 = id(name) + 1u, .size = 3, .flags = BuiltFlag::ShiftOut});
  ASSERT_TRUE(room);
  ASSERT_TRUE(level().bySyntax.Has(SyntaxBit::SYN_SIDROP));
  // The writer drops its shift-out.
  ASSERT_EQ(room->size(), 2u);
  CopyBytes(room->data(), AsBytes("CD"));
  EXPECT_EQ(Output(), "ABCD");
  const std::vector<DI> items = ItemsOf(name);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].dwLength, 2u);
  EXPECT_EQ(items[1].dwOffset, 2u);
  EXPECT_EQ(items[1].dwLength, 2u);
}

// The text and the group that it ended both give up the shift-in; an earlier item does not.
TEST_F(ShiftMerge, EveryObjectEndingWithTheShiftInLosesIt) {
  Start(record);
  WriteItem(name, "AB");
  WriteItem(name, "C\x0F");
  Write("", id(record) + 1u);
  level().dwCommit = level().dwPos;
  SetTypeBuilt(is(), {.typePlus1 = id(record) + 1u, .size = 4, .flags = BuiltFlag::AlreadyWritten});
  ASSERT_TRUE(SetTypeBuilt(is(), {.typePlus1 = id(name) + 1u, .size = 2, .flags = BuiltFlag::ShiftOut}));
  const std::vector<DI> names = ItemsOf(name), records = ItemsOf(record);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0].dwLength, 2u);
  EXPECT_EQ(names[1].dwLength, 1u);
  EXPECT_EQ(names[2].dwOffset, 3u);
  ASSERT_EQ(records.size(), 2u);
  // The empty object at the group's end moves with it.
  EXPECT_EQ(records[0].dwOffset, 3u);
  EXPECT_EQ(records[1].dwLength, 3u);
}

// A shift-in that ends the committed output belongs to the text before it: the provisional bytes behind it
// are compared with the whole oldest held entry, as anywhere else, whether or not the object that follows
// begins with a shift-out. That shift-out goes with the last byte before the object: a held shift-in, or,
// when nothing is held and no provisional byte stays, the committed one.
TEST_F(ShiftMerge, HeldSyntaxBehindACommittedShiftInIsComparedWhole) {
  struct Case {
    std::string provisional;
    std::string held;
    std::string expected;  // after "\x0E" "AB"
  };
  const std::string object =
      "\x0E"
      "CD"
      "\x0F";
  const Case cases[] = {
      // A one-byte entry that differs takes the provisional byte's place.
      {",", ";", "\x0F;" + object},
      {",", ",", "\x0F,," + object},
      {",;", ",;", "\x0F,;,;" + object},
      {",;", ",:", "\x0F,:" + object},
      {",",
       "\x0E"
       "XY"
       "\x0F",
       "\x0F\x0E"
       "XY"
       "CD"
       "\x0F"},
      {"", "", "CD\x0F"},
  };
  Start(record);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.provisional + "|" + c.held);
    level() = {};
    WriteItem(name,
              "\x0E"
              "AB"
              "\x0F");
    Write(c.provisional);
    level().dwCommit = 4;
    Hold(c.held);
    const auto room =
        SetTypeBuilt(is(), {.typePlus1 = id(name) + 1u, .size = 4, .flags = BuiltFlag::ShiftOut});
    ASSERT_TRUE(room);
    const bool merged = level().bySyntax.Has(SyntaxBit::SYN_SIDROP);
    level().bySyntax.Clear(SyntaxBit::SYN_SIDROP);
    const std::string bytes = merged ? object.substr(1) : object;
    ASSERT_EQ(room->size(), bytes.size());
    CopyBytes(room->data(), AsBytes(bytes));
    EXPECT_EQ(Output(),
              "\x0E"
              "AB" +
                  c.expected);
  }
  // Only the text whose shift-in went lost a byte.
  const std::vector<DI> items = ItemsOf(name);
  ASSERT_EQ(items.size(), 2 * std::size(cases));
  for (size_t i = 0; i + 2 < items.size(); i += 2) EXPECT_EQ(items[i].dwLength, 4u);
  EXPECT_EQ(items[items.size() - 2].dwLength, 3u);
  EXPECT_EQ(items.back().dwOffset, 3u);
  EXPECT_EQ(items.back().dwLength, 3u);
}

TEST_F(ShiftMerge, TheLastByteOfAPackedNumberIsNoShiftIn) {
  Start(record);
  WriteItem(amount, std::string("\x10\x0F", 2));
  const auto room = SetTypeBuilt(is(), {.typePlus1 = id(name) + 1u, .size = 3, .flags = BuiltFlag::ShiftOut});
  ASSERT_TRUE(room);
  EXPECT_FALSE(level().bySyntax.Has(SyntaxBit::SYN_SIDROP));
  EXPECT_EQ(room->size(), 3u);
  EXPECT_EQ(level().dwPos, 5u);
  EXPECT_EQ(ItemsOf(amount).at(0).dwLength, 2u);
}

TEST_F(ShiftMerge, SyntaxEndingInAShiftInMergesButLeavesEarlierItemsAlone) {
  Start(record);
  WriteItem(name, "AB");
  Write("\x0F");
  const auto room = SetTypeBuilt(is(), {.size = 2, .flags = BuiltFlag::ShiftOut});
  ASSERT_TRUE(room);
  ASSERT_TRUE(level().bySyntax.Has(SyntaxBit::SYN_SIDROP));
  ASSERT_EQ(room->size(), 1u);
  (*room)[0] = 'C';
  CommitSyntax(is(), 1);
  EXPECT_EQ(Output(), "ABC");
  EXPECT_EQ(ItemsOf(name).at(0).dwLength, 2u);
}

}  // namespace
}  // namespace nexapi
