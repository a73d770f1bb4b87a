/*
 * Opens and closes groups directly through PushGroupStack and PopGroupStack and checks the output
 * position, flags, recorded items and delimiter records they leave behind. The GroupStack tests
 * call Begin first, so their expected offsets count from 2, and then set fields of level() by hand
 * to bring about the state in which a group ends. The GroupSyntax tests start on a record and look
 * at the entries of is().delims that an opening group links and a closing one unlinks. Groups
 * close in the reverse order of opening, and a Close acts on the top entry alone.
 */
#include "mapping/group_stack.h"

#include <gtest/gtest.h>

#include "charset/literal.h"
#include "mapping/output_rig.h"

namespace nexapi {
namespace {

using mapbuilder::LastValueOf;

// The types nest: outer is fixed and holds inner, which holds name. Only outer asks for padding,
// which the padding test relies on.
class GroupStack : public PositionRig {
 protected:
  void SetUp() override {
    name = map.TextItem("Name");
    inner = map.Sequence("Inner", {name});
    outer = map.Fixed("Outer", {inner});
  }
  void Open(mapbuilder::Type group) { PushGroupStack(is(), id(group)); }
  void Close() { PopGroupStack(is()); }
  // Leaves two bytes in the output and no group on the stack, so the first Open gives depth 1 and
  // start position 2. SYN_ALWAYS is turned off because with it on, even a group without content is
  // recorded.
  void Begin() {
    Start(outer);
    Write("ab");
    level().bySyntax.Clear(SyntaxBit::SYN_ALWAYS);
  }
  mapbuilder::Type name, inner, outer;
};

// A group in which nothing was written is taken back, with what was recorded inside it; one begun while
// syntax was written whatever follows is recorded over the bytes it committed.
TEST_F(GroupStack, AGroupEndsRecordedOrTakenBack) {
  Begin();
  // Both rounds use the same output. The first has to bring everything back to position 2, or the
  // second would start its group elsewhere and find more than one item.
  for (const bool always : {false, true}) {
    SCOPED_TRACE(always);
    if (always) level().bySyntax.Set(SyntaxBit::SYN_ALWAYS);
    Open(inner);
    EXPECT_EQ(is().output.wGSDepth, 1u);
    EXPECT_EQ(is().output.topGroup().startPos, 2u);
    WriteItem(name, "xyz");
    // Moves the mark and the commit position to 5 along with the output position, so that taking
    // the group back has to reset all three to 2.
    level().dwMark = level().dwCommit = level().dwPos;
    Close();
    EXPECT_EQ(is().output.wGSDepth, 0u);
    if (always) {
      EXPECT_EQ(level().dwPos, 5u);
      EXPECT_TRUE(level().byBuild.Has(BuildBit::BUILD_VALUE));
      ASSERT_EQ(ItemsOf(inner).size(), 1u);
      EXPECT_EQ(ItemsOf(inner)[0].dwOffset, 2u);
      // The group runs from its start at 2 to the committed position 5, hence 3 bytes.
      EXPECT_EQ(ItemsOf(inner)[0].dwLength, 3u);
      EXPECT_EQ(ItemsOf(name).size(), 1u);
    } else {
      EXPECT_EQ(level().dwPos, 2u);
      EXPECT_EQ(level().dwMark, 2u);
      EXPECT_EQ(level().dwCommit, 2u);
      EXPECT_FALSE(level().bySyntax.Has(SyntaxBit::SYN_ALWAYS));
      EXPECT_TRUE(ItemsOf(name).empty());
      EXPECT_TRUE(ItemsOf(inner).empty());
    }
  }
}

// End syntax is cut from the recorded length: the output "abxyz]]" ends at 7, less 2 bytes of end
// syntax and less the start at 2 leaves 3.
TEST_F(GroupStack, EndSyntaxIsNoPartOfTheGroup) {
  Begin();
  Open(inner);
  WriteItem(name, "xyz");
  level().byBuild.Set(BuildBit::BUILD_WRITTEN);
  Write("]]");
  level().wEndSyntax = 2;
  Close();
  const DI group = ItemsOf(inner).at(0);
  EXPECT_EQ(group.dwOffset, 2u);
  EXPECT_EQ(group.dwLength, 3u);
  // The count is used up by the group that ended. Left at 2, it would still be there when the
  // enclosing group ends.
  EXPECT_EQ(level().wEndSyntax, 0u);
  // The enclosing group has content now.
  EXPECT_TRUE(level().byBuild.Has(BuildBit::BUILD_WRITTEN));
}

// The group's last bytes and its end syntax wait in the held syntax, which its end writes out first.
TEST_F(GroupStack, EndSyntaxFlushedFromHeldSyntaxIsNoPartOfTheGroupEither) {
  Begin();
  Open(inner);
  Hold("xyz]]", HeldFlag::HELD_KEEP, id(inner));
  level().byBuild.Set(BuildBit::BUILD_WRITTEN);
  level().wEndSyntax = 2;
  // The size of 5 covers all of "xyz]]", content and end syntax together; wEndSyntax alone tells
  // the two apart when the group closes.
  EXPECT_FALSE(SetTypeBuilt(is(), {.size = 5, .flags = {BuiltFlag::AlreadyWritten, BuiltFlag::FlushAlways}}));
  EXPECT_EQ(Output(), "abxyz]]");
  EXPECT_TRUE(ItemsOf(name).empty());
  Close();
  const DI group = ItemsOf(inner).at(0);
  EXPECT_EQ(group.dwOffset, 2u);
  EXPECT_EQ(group.dwLength, 3u);
}

TEST_F(GroupStack, AGroupBehindItsOwnHeldSyntaxStartsAfterIt) {
  Begin();
  // The held "<" belongs to inner itself, so the entry notes 1 held byte and starts at 2 + 1 = 3.
  Hold("<", {HeldFlag::HELD_KEEP, HeldFlag::HELD_FIRM}, id(inner));
  Open(inner);
  const GS& entry = is().output.topGroup();
  EXPECT_EQ(entry.held, 1u);
  EXPECT_EQ(entry.startPos, 3u);
  EXPECT_EQ(entry.commit, 3u);
  // Taken back, it gives up the held bytes' place too.
  level().dwPos = 6;
  // Nothing marks the group as written, so it is taken back to its start less its held byte, 3 - 1
  // = 2, and not merely to 3.
  Close();
  EXPECT_EQ(level().dwPos, 2u);
  EXPECT_EQ(level().dwCommit, 2u);
}

// A group that begins behind syntax of its own starts after the held bytes; groups opened inside it, at the
// output position, start before them. Once the held bytes are written, each group covers only its own.
TEST_F(GroupStack, GroupsInsideOneBehindHeldSyntaxLeaveTheHeldBytesOut) {
  const mapbuilder::Type mid = map.Sequence("Mid", {inner});
  const mapbuilder::Type top = map.Sequence("Top", {mid});
  Begin();
  Hold("<", {HeldFlag::HELD_KEEP, HeldFlag::HELD_FIRM}, id(top));
  Open(top);
  Open(mid);
  Open(inner);
  // Entries count from 1, outermost first. Only top owns the held byte and starts at 3; mid and
  // inner start at 2, and their offsets must move up by 1 when they close.
  EXPECT_EQ(is().output.lpGS[1].startPos, 3u);
  EXPECT_EQ(is().output.lpGS[2].startPos, 2u);
  EXPECT_EQ(is().output.lpGS[3].startPos, 2u);
  WriteItem(name, "xyz");
  level().dwCommit = level().dwPos;
  EXPECT_EQ(Output(), "ab<xyz");
  // The innermost finds the held bytes two levels up, the middle one in its parent, the outer one in itself.
  Close();
  Close();
  Close();
  // All three cover just "xyz": offset 3, and 6 - 3 = 3 bytes.
  for (const mapbuilder::Type group : {inner, mid, top}) {
    SCOPED_TRACE(TypeOf(group).id);
    const DI item = ItemsOf(group).at(0);
    EXPECT_EQ(item.dwOffset, 3u);
    EXPECT_EQ(item.dwLength, 3u);
  }
}

// The bit is set by the fixed group and passed on to inner, which does not ask for it. Closing
// inner must therefore leave it set; closing outer clears it.
TEST_F(GroupStack, PaddingIsInheritedUntilTheGroupThatAskedForItEnds) {
  Begin();
  Open(outer);
  EXPECT_TRUE(level().byBuild.Has(BuildBit::BUILD_PADGROUP));
  Open(inner);
  EXPECT_TRUE(level().byBuild.Has(BuildBit::BUILD_PADGROUP));
  Close();
  EXPECT_TRUE(level().byBuild.Has(BuildBit::BUILD_PADGROUP));
  Close();
  EXPECT_FALSE(level().byBuild.Has(BuildBit::BUILD_PADGROUP));
}

// SYN_CHOICE describes the innermost open group only, so opening a sequence inside the choice
// clears it and closing that sequence restores it. SYN_SKIP is put aside when the choice opens.
TEST_F(GroupStack, SkipAndChoiceBitsComeBackAtTheEnd) {
  mapbuilder::Type choice = map.Choice("Either", {map.TextItem("One"), map.TextItem("Two")});
  Begin();
  level().bySyntax.Set(SyntaxBit::SYN_SKIP);
  Open(choice);
  EXPECT_TRUE(level().bySyntax.Has(SyntaxBit::SYN_CHOICE));
  EXPECT_FALSE(level().bySyntax.Has(SyntaxBit::SYN_SKIP));
  Open(inner);
  EXPECT_FALSE(level().bySyntax.Has(SyntaxBit::SYN_CHOICE));
  Close();
  EXPECT_TRUE(level().bySyntax.Has(SyntaxBit::SYN_CHOICE));
  // Nothing written: the skip goes on.
  Close();
  EXPECT_FALSE(level().bySyntax.Has(SyntaxBit::SYN_CHOICE));
  EXPECT_TRUE(level().bySyntax.Has(SyntaxBit::SYN_SKIP));
}

TEST_F(GroupStack, TheStackGrowsAndAnEmptyOneIgnoresAClose) {
  Begin();
  Close();
  for (int i = 0; i < 40; ++i) Open(inner);
  EXPECT_EQ(is().output.wGSDepth, 40u);
  // The 41st Close meets an empty stack, as did the one before the loops; the depth has to stay at
  // 0 rather than drop below it.
  for (int i = 0; i < 41; ++i) Close();
  EXPECT_EQ(is().output.wGSDepth, 0u);
}

// list and sublist have the same delimiter and release character on purpose of sharing, while
// variable takes its delimiter from the value of sep, with "#" as the default.
class GroupSyntax : public PositionRig {
 protected:
  void SetUp() override {
    sep = map.SyntaxItem("Sep");
    name = map.TextItem("Name");
    list = map.Delimited("List", ";", {name}).Release("?");
    sublist = map.Delimited("Sublist", ";", {name}).Release("?");
    variable = map.Delimited("Variable", LastValueOf(sep, "#"), {name});
    record = map.Sequence("Record", {sep, list, sublist, variable});
  }
  mapbuilder::Type sep, name, list, sublist, variable, record;
};

// The record stays linked until the last group using it closes, while wRelGroups counts the open
// groups that have a release character: 2, then 1, then 0. Records count from 1, so an id of 0
// means none.
TEST_F(GroupSyntax, NestedGroupsWithTheSameSyntaxShareARecord) {
  Start(record);
  PushGroupStack(is(), id(list));
  PushGroupStack(is(), id(sublist));
  ASSERT_EQ(is().delims.size(), 1u);
  const Delim& shared = is().delims[1];
  EXPECT_EQ(AsText(shared.release.bytes()), "?");
  EXPECT_EQ(is().output.wRelGroups, 2u);
  EXPECT_TRUE(shared.isLinked());
  EXPECT_EQ(is().output.topGroup().delimId, 1u);
  PopGroupStack(is());
  EXPECT_TRUE(shared.isLinked());
  EXPECT_EQ(is().output.wRelGroups, 1u);
  PopGroupStack(is());
  EXPECT_FALSE(shared.isLinked());
  EXPECT_EQ(is().output.wRelGroups, 0u);
}

TEST_F(GroupSyntax, AVariableDelimiterTakesTheItemsValueOrItsDefault) {
  Start(record);
  PushGroupStack(is(), id(variable));
  const DelimId id1 = is().output.topGroup().delimId;
  ASSERT_NE(id1, 0u);
  EXPECT_EQ(is().delims[id1].wSource, id(sep));
  // sep has been given no value, so the record holds the default. Only the first wLitLen bytes of
  // the stored literal count.
  EXPECT_TRUE(
      Equal(is().delims[id1].value().bytes(),
            is().Literal(TypeOf(variable).delimiter.defaultLiteral).bytes().first(is().delims[id1].wLitLen)));
  EXPECT_TRUE(is().delims[id1].isLinked());
  PopGroupStack(is());
  // Closing unlinks the record but its id can still be looked up.
  EXPECT_FALSE(is().delims[id1].isLinked());
}

// A literal terminator needs a record only to carry a release character; a syntax item's always has one.
TEST_F(GroupSyntax, TerminatorsGetARecordWhenTheyNeedOne) {
  const mapbuilder::Type plain = map.Delimited("Plain", ",", {name}).Terminator("!");
  const mapbuilder::Type released = map.Delimited("Released", ",", {name}).Terminator("!").Release("?");
  const mapbuilder::Type current = map.Delimited("Current", ",", {name}).Terminator(LastValueOf(sep, "#"));
  Start(record);
  PushGroupStack(is(), id(plain));
  EXPECT_EQ(is().output.topGroup().termId, 0u);
  EXPECT_FALSE(is().output.topGroup().flags.Has(GSFlag::TermActive));
  PopGroupStack(is());

  PushGroupStack(is(), id(released));
  const DelimId withRelease = is().output.topGroup().termId;
  ASSERT_NE(withRelease, 0u);
  // Delimiter "," and terminator "!" differ in text, so they cannot share a record even though
  // both carry the release character "?".
  EXPECT_NE(withRelease, is().output.topGroup().delimId);
  EXPECT_EQ(is().delims[withRelease].wSource, 0u);
  EXPECT_EQ(AsText(is().delims[withRelease].release.bytes()), "?");
  EXPECT_TRUE(is().delims[withRelease].isLinked());
  PopGroupStack(is());
  EXPECT_FALSE(is().delims[withRelease].isLinked());

  PushGroupStack(is(), id(current));
  const DelimId fromItem = is().output.topGroup().termId;
  ASSERT_NE(fromItem, 0u);
  EXPECT_EQ(is().delims[fromItem].wSource, id(sep));
  // The length is that of the default "#", as sep has no value yet.
  EXPECT_EQ(is().delims[fromItem].wMatchLen, 1u);
  EXPECT_TRUE(is().output.topGroup().flags.Has(GSFlag::TermActive));
  PopGroupStack(is());
  EXPECT_FALSE(is().delims[fromItem].isLinked());
}

TEST_F(GroupSyntax, LongSyntaxIsKeptWhole) {
  const mapbuilder::Type wide =
      map.Delimited("Wide", std::string(1500, '-'), {name}).Release(std::string(12, '?'));
  Start(record);
  PushGroupStack(is(), id(wide));
  const Delim& delimiter = is().delims[is().output.topGroup().delimId];
  EXPECT_EQ(delimiter.wMatchLen, 1500u);
  EXPECT_EQ(AsText(delimiter.release.bytes()), std::string(12, '?'));
  // The group is still open here, so it is counted and its delimiter is linked.
  EXPECT_EQ(is().output.wRelGroups, 1u);
  EXPECT_TRUE(delimiter.isLinked());
}

// The second argument names a syntax item and the third a default literal, with 0 for none.
// Without a default, an item that has no value gives no text.
TEST_F(GroupSyntax, CurrentTextsOfSyntaxObjects) {
  Start(record);
  const PoolId fallback = TypeOf(variable).delimiter.defaultLiteral;
  EXPECT_FALSE(GetCtrlChar(is(), 0, 0));
  EXPECT_FALSE(GetCtrlChar(is(), id(sep), 0));
  const std::optional<BStr> literal = GetCtrlChar(is(), 0, fallback);
  ASSERT_TRUE(literal);
  // Neither the failed lookups nor a plain literal creates a record; only the lookup of an item
  // with a default does, below.
  EXPECT_EQ(is().delims.size(), 0u);

  // The default becomes the item's value.
  const std::optional<BStr> first = GetCtrlChar(is(), id(sep), fallback);
  ASSERT_TRUE(first);
  EXPECT_TRUE(Equal(first->bytes(), literal->bytes()));
  ASSERT_EQ(is().delims.size(), 1u);
  EXPECT_TRUE(is().delims[1].hasValue());
  // No group has been opened, so the record has a value without being linked.
  EXPECT_FALSE(is().delims[1].isLinked());

  // A value of the item's own wins over the default.
  ASSERT_TRUE(is().delims[1].SetRun(AsBytes("|")));
  const std::optional<BStr> own = GetCtrlChar(is(), id(sep), fallback);
  ASSERT_TRUE(own);
  Buffer text;
  CopyLiteral(*own, CharSet::NATIVE, text);
  EXPECT_EQ(AsText(text.view()), "|");
}

}  // namespace
}  // namespace nexapi
