// Items validated on their own at the top of the card: what the level says of them afterwards, and whether
// they are there at all.
#include "mapbuilder/edit_string.h"
#include "validate/group_walk.h"
#include "validate/parser.h"
#include "validate/validate_rig.h"

namespace nexapi {
namespace {

class ItemRig : public ValidateRig {
 protected:
  ItemRig() {
    right = map.TextItem("Right").PadLeft(6);
    price = map.NumberItem("Price").Size(5).Format(
        {number::DefaultText("NONE"), number::ZeroText("NIL"), number::Minus(), number::Point(".")});
    code = map.TextItem("Code").Initiator("#").Size(1, 1).OneOf({"A", "B"}).IdentifiedByRestriction();
    listed = map.TextItem("Listed").Initiator("#").Size(1, 1).OneOf({"A", "B"});
    closedNumber = map.NumberItem("ClosedNumber").Terminator(";");
    openNumber = map.NumberItem("OpenNumber");
    wideChars = map.TextItem("WideChars").In(Charset::Utf8).Size(2, 10).Characters(3, 4);
    closed = map.TextItem("Closed").Terminator(";");
    four = map.TextItem("Four").Initiator("x").Size(4, 4);
    any = map.TextItem("Any").Initiator("x");
    pick = map.TextItem("Pick").Partitions({four, any});
    blank = map.TextItem("Blank").Size(1, 6).PadRight(6).PadToMinimum(0xC0);
    required = map.TextItem("Required").Size(1, 6).PadRight(6);
    count = map.TextItem("Count").Initiator("#").Terminator(";").Release("?").Size(1, 1);
    zeroLed = map.NumberItem("ZeroLed").PadLeft(5, "0");
    zeroTrailed = map.NumberItem("ZeroTrailed").PadRight(5, "0");
    zeroLedText = map.TextItem("ZeroLedText").PadLeft(5, "0");
    blankLed = map.NumberItem("BlankLed").PadLeft(5);
  }

  Outcome Try(Type type, ParseFlags flags = {}) {
    return ValidateInput(is(), is().type(type.number()), flags);
  }
  LS& top() { return is().parser.levels.top(); }

  Type right, price, code, listed, closedNumber, openNumber, wideChars, closed, four, any, pick, blank,
      required, count, zeroLed, zeroTrailed, zeroLedText, blankLed;
};

TEST_F(ItemRig, LeadingPadsMoveTheItemBehindThem) {
  Start("  Abcd");
  ASSERT_EQ(Try(right), Outcome::Found);
  EXPECT_EQ(top().dwItemOffset, 2u);
  EXPECT_EQ(top().dwItemSize, 4u);
  EXPECT_EQ(top().dwLength, 6u);
  EXPECT_EQ(top().byStatus.bits(), 0);
}

TEST_F(ItemRig, TheDefaultOrZeroTextPassesWhateverItsSize) {
  const struct {
    const char* data;
    uint8_t status;
    bool isDefault;
  } cases[] = {
      {"NONE", 0, true},
      {"NIL", 0, false},
      {"NONX", 3, false},
  };
  for (const auto& c : cases) {
    Start(c.data);
    EXPECT_EQ(Try(price), Outcome::Found) << c.data;
    EXPECT_EQ(top().byStatus.bits(), c.status) << c.data;
    EXPECT_EQ(top().byState.Has(LevelState::DefaultMatched), c.isDefault) << c.data;
  }
}

TEST_F(ItemRig, DataOutsideARestrictionThatIdentifiesTheTypeIsNoItem) {
  Start("#C");
  EXPECT_EQ(Try(code), Outcome::Absent);
  EXPECT_EQ(top().dwOffset, 0u);
  EXPECT_EQ(top().wInitLen, 0u);
  EXPECT_EQ(top().byStatus.bits(), 0);

  Start("#C");
  EXPECT_EQ(Try(listed), Outcome::Found);
  EXPECT_EQ(top().byStatus.bits(), 1);

  Start("#B");
  EXPECT_EQ(Try(code), Outcome::Found);
  EXPECT_EQ(top().byStatus.bits(), 0);
  EXPECT_EQ(top().wInitLen, 1u);
}

TEST_F(ItemRig, ABadNumberIsInvalidOnlyWhereADelimitedEndShowsIt) {
  Start("ab;");
  EXPECT_EQ(Try(closedNumber), Outcome::Found);
  EXPECT_EQ(top().byStatus.bits(), 2);
  EXPECT_EQ(top().dwLength, 2u);

  // The end of the data ends it as well; as a warning the fault lets it pass.
  Start("ab");
  is().options.byIgnore.Set(Ignore::PresentationFaults);
  EXPECT_EQ(Try(openNumber), Outcome::Found);
  EXPECT_EQ(top().byStatus.bits(), 18);
  EXPECT_EQ(top().dwLength, 2u);
}

TEST_F(ItemRig, CharacterLimitsAreErrorsButNotWarnings) {
  const struct {
    const char* data;
    uint8_t status;
  } cases[] = {
      {"\xC3\xA9", 13},                                  // two bytes, one character
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 0},                   // three characters
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 0},           // four
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 14},  // five, within the bytes
  };
  for (const auto& c : cases) {
    Start(c.data);
    EXPECT_EQ(Try(wideChars), Outcome::Found) << c.data;
    EXPECT_EQ(top().byStatus.bits(), c.status) << c.data;
  }

  Start("\xC3\xA9");
  is().options.byIgnore.Set(Ignore::SizeFaults);
  EXPECT_EQ(Try(wideChars), Outcome::Found);
  EXPECT_EQ(top().byStatus.bits(), 0);
}

TEST_F(ItemRig, AMissingTerminatorAfterContentIsAFault) {
  Start("ab");
  EXPECT_EQ(Try(closed), Outcome::Found);
  EXPECT_EQ(top().byStatus.bits(), 5);

  Start("");
  EXPECT_EQ(Try(closed), Outcome::Absent);
  EXPECT_EQ(top().byStatus.bits(), 0);
}

// Nothing but pads: an item that must have content is not there, but its pads are used up.
TEST_F(ItemRig, AnItemOfPadsAloneIsEmpty) {
  Start("      x");
  EXPECT_EQ(Try(blank), Outcome::Absent);
  EXPECT_EQ(top().dwOffset, 6u);
  EXPECT_EQ(top().dwLength, 0u);
  EXPECT_TRUE(is().parser.bKeepOffset);

  Start("      x");
  EXPECT_EQ(Try(required), Outcome::Found);
  EXPECT_EQ(top().byStatus.bits(), 13);
  EXPECT_EQ(top().dwOffset, 0u);
  EXPECT_EQ(top().dwLength, 6u);
}

// A number padded with zeros that holds nothing else keeps its last zero and reads as 0; text, and numbers
// with other pads, are left empty.
TEST_F(ItemRig, ZerosAloneLeaveANumberItsLastZero) {
  const struct {
    Type type;
    const char* data;
    uint32_t offset, size;
  } cases[] = {
      {zeroLed, "00000", 4, 1},     {zeroTrailed, "00000", 0, 1}, {zeroLed, "00120", 2, 3},
      {zeroTrailed, "12000", 0, 2}, {zeroLedText, "00000", 5, 0}, {blankLed, "     ", 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    Start(c.data);
    Try(c.type);
    EXPECT_EQ(top().dwItemOffset, c.offset);
    EXPECT_EQ(top().dwItemSize, c.size);
  }
}

// A floating item in error is not taken: it leaves nothing behind for what comes next, not even the
// content that its release character set aside.
TEST_F(ItemRig, AnInvalidFloatingItemLeavesNothingBehind) {
  Start("#?;1;");
  EXPECT_FALSE(HandleFloatComp(is(), is().type(root.number()), is().type(count.number()), {}));
  EXPECT_EQ(top().dwOffset, 0u);
  EXPECT_EQ(top().wInitLen, 0u);
  EXPECT_EQ(top().byStatus.bits(), 0);
  EXPECT_FALSE(top().byState.Has(LevelState::ContentWaiting));
  EXPECT_TRUE(Items().empty());
}

// A partition in error is not the one; as a warning the fault lets it be.
TEST_F(ItemRig, APartitionWithAnErrorGivesWayToTheNext) {
  Start("xab");
  ASSERT_EQ(Try(pick), Outcome::Found);
  EXPECT_EQ(Items(), (std::vector<Recorded>{{any.number(), 1, 2, 0, 0}, {pick.number(), 1, 2, 0, 0}}));

  Start("xab");
  is().options.byIgnore.Set(Ignore::SizeFaults);
  ASSERT_EQ(Try(pick), Outcome::Found);
  EXPECT_EQ(Items(), (std::vector<Recorded>{{four.number(), 1, 2, 29, 0}, {pick.number(), 1, 2, 29, 0}}));
}

}  // namespace
}  // namespace nexapi
