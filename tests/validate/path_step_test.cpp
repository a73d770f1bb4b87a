// Finding the occurrences of a step of a rule path among the items of a card.
#include "storage/path_step.h"

#include <string>
#include <vector>

#include "validate/item_layout.h"

namespace nexapi {
namespace {

constexpr uint16_t kFirst = kFirstOccurrence, kLast = kLastOccurrence, kSecond = 3, kThird = 4;
constexpr StepFlag kUnderCard = StepFlag::UnderCard, kDirect = StepFlag::Direct,
                   kInvalidToo = StepFlag::CountsInvalid, kPrevious = StepFlag::Previous;

// A card of three records, the third invalid. The second holds a group, and the group two names of its own.
class StepOccurrences : public ItemLayout {
 protected:
  void RecordCard() {
    StartCard();
    n1 = Put(name, 0, 5, 2);
    n2 = Put(name, 5, 5, 2, kBad);
    r1 = Put(record, 0, 10, 1);
    n3 = Put(name, 10, 5, 2);
    n4 = Put(name, 15, 5, 3);
    n5 = Put(name, 20, 5, 3);
    Put(group, 15, 10, 2);
    n6 = Put(name, 25, 5, 2);
    r2 = Put(record, 10, 20, 1);
    n7 = Put(name, 30, 5, 2);
    r3 = Put(record, 30, 10, 1, kBad);
    file = Put(root, 0, 40, 0);
  }

  // The card before and after its root is known.
  StepCard Card(DIADDR rootItem = {}) {
    return {.ds = *is().lpCurDS,
            .types = is().map().types,
            .rootType = root.number(),
            .root = rootItem,
            .dataOffset = 0,
            .dataLength = 40};
  }
  static PathStep Step(Type type, Flags<StepFlag> flags = {}, DIADDR parent = {}, Type parentType = {}) {
    return {.type = type.number(), .flags = flags, .parentType = parentType.number(), .parentItem = parent};
  }
  DIADDR Contained(const StepCard& card, DIADDR container, const PathStep& step, uint16_t which) {
    const DI item = *GethpDI(*is().lpCurDS, container);
    return GetContainedDI(card, item, container, step, which);
  }

  DIADDR n1, n2, n3, n4, n5, n6, n7, r1, r2, r3, file;
};

TEST_P(StepOccurrences, FindsTheOccurrencesInsideTheItemThatTheParentStandsOn) {
  RecordCard();
  const struct {
    DIADDR container;
    Flags<StepFlag> flags;
    uint16_t which;
    DIADDR found;
  } cases[] = {
      {r2, {}, kFirst, n3},
      {r2, {}, kSecond, n4},
      // A direct step counts only the names of the record, not those of its group.
      {r2, kDirect, kSecond, n6},
      {r2, kDirect, kThird, {}},
      {r2, {}, kLast, n6},
      {r2, kDirect, kLast, n6},
      {r2, kPrevious, kLast, n5},
      {r1, {}, kFirst, n1},
      {r1, {}, kLast, n1},
      {r1, kInvalidToo, kLast, n2},
      {r1, {}, kSecond, {}},
      {r1, kInvalidToo, kSecond, n2},
      {r1, kPrevious, kLast, n1},
      // The names inside an invalid record are occurrences in it.
      {r3, {}, kLast, n7},
  };
  for (const auto& test : cases) {
    const DIADDR found =
        Contained(Card(), test.container, Step(name, test.flags, test.container), test.which);
    EXPECT_EQ(found, test.found) << test.container.slot() << ' ' << int{test.flags.bits()} << ' '
                                 << test.which;
  }

  // A record whose only name is invalid has no last name, nor one before it: the valid name of the record
  // before is not inside it.
  Put(name, 40, 5, 2, kBad);
  const DIADDR r4 = Put(record, 40, 5, 1);
  for (const auto flags : {Flags<StepFlag>(), Flags<StepFlag>(kPrevious), Flags<StepFlag>(kDirect)}) {
    EXPECT_EQ(Contained(Card(), r4, Step(name, flags, r4), kLast), DIADDR()) << int{flags.bits()};
  }
}

TEST_P(StepOccurrences, FindsTheOccurrencesInTheCardOnceItsRootIsKnown) {
  RecordCard();
  const struct {
    Type type;
    Flags<StepFlag> flags;
    uint32_t hi;
    uint16_t which;
    DIADDR found;
  } cases[] = {
      // No name lies directly in the card.
      {name, {kUnderCard, kDirect}, 0, kLast, {}},
      {name, {kUnderCard, kDirect}, 0, kFirst, {}},
      {record, {kUnderCard, kDirect}, 0, kLast, r2},
      {record, {kUnderCard, kDirect, kInvalidToo}, 0, kLast, r3},
      {record, {kUnderCard, kDirect}, 0, kSecond, r2},
      {record, {kUnderCard, kDirect}, 0, kThird, {}},
      {record, {kUnderCard, kDirect, kInvalidToo}, 0, kThird, r3},
      // The last name lies in an invalid record.
      {name, kUnderCard, 0, kLast, n6},
      {name, kUnderCard, 0, kFirst, n1},
      // Only the counting stops at the upper limit.
      {name, kUnderCard, 12, kSecond, n3},
      {name, kUnderCard, 10, kSecond, {}},
      {name, kUnderCard, 10, kFirst, n1},
  };
  for (const auto& test : cases) {
    const DIADDR found = GetFirstDI(Card(file), 0, test.hi, test.which, Step(test.type, test.flags));
    EXPECT_EQ(found, test.found) << test.type.number() << ' ' << int{test.flags.bits()} << ' ' << test.hi
                                 << ' ' << test.which;
  }
}

TEST_P(StepOccurrences, SearchesARangeOfTheCardBeforeItsRootIsKnown) {
  RecordCard();
  const struct {
    Type type;
    Flags<StepFlag> flags;
    uint32_t lo, hi;
    uint16_t which;
    DIADDR found;
  } cases[] = {
      {name, kUnderCard, 10, 30, kFirst, n3},
      {name, kUnderCard, 12, 0, kFirst, n4},
      {name, kUnderCard, 31, 0, kFirst, {}},
      {name, kUnderCard, 0, 20, kThird, n4},
      {name, kUnderCard, 0, 20, 5, {}},
      {name, kUnderCard, 10, 30, kLast, n6},
      // The last valid name in the range, not a later one.
      {name, kUnderCard, 0, 10, kLast, n1},
      {name, kUnderCard, 30, 0, kLast, {}},
      {name, kUnderCard, 0, 0, kLast, n6},
      // Every name lies inside a record, which lies inside the card.
      {name, {kUnderCard, kDirect}, 0, 0, kFirst, {}},
      {record, {kUnderCard, kDirect}, 5, 0, kFirst, r2},
      {record, {kUnderCard, kDirect}, 0, 30, kLast, r2},
  };
  for (const auto& test : cases) {
    const DIADDR found = GetFirstDI(Card(), test.lo, test.hi, test.which, Step(test.type, test.flags));
    EXPECT_EQ(found, test.found) << test.type.number() << ' ' << int{test.flags.bits()} << ' ' << test.lo
                                 << ' ' << test.hi << ' ' << test.which;
  }

  const DI unrecorded{.byStatus = ObjectStatus(VSTATUS::Valid, StatusBit::Unrecorded),
                      .wType = record.number(),
                      .dwOffset = 10,
                      .dwLength = 20};
  // A container that no page holds is searched by its offsets, whether or not the card's root is known.
  for (const StepCard& card : {Card(), Card(file)}) {
    EXPECT_EQ(GetContainedDI(card, unrecorded, {}, Step(name), kFirst), n3);
    EXPECT_EQ(GetContainedDI(card, unrecorded, {}, Step(name), kSecond), n4);
    EXPECT_EQ(GetContainedDI(card, unrecorded, {}, Step(name), kLast), n6);
    EXPECT_EQ(GetContainedDI(card, unrecorded, {}, Step(amount), kFirst), DIADDR());
  }
}

TEST_P(StepOccurrences, TellsWhetherAnItemLiesWhereTheStepSays) {
  RecordCard();
  // What lies between an item and its parent must be valid.
  EXPECT_TRUE(TestContainingTypes(Card(file), Step(name, kUnderCard), n6));
  EXPECT_FALSE(TestContainingTypes(Card(file), Step(name, kUnderCard), n7));
  EXPECT_TRUE(TestContainingTypes(Card(), Step(name, {}, r3), n7));
  EXPECT_TRUE(TestContainingTypes(Card(), Step(name, {}, r2), n4));
  EXPECT_TRUE(TestContainingTypes(Card(), Step(name), n4));
  EXPECT_FALSE(TestContainingTypes(Card(), Step(name), n7));
  // A direct step lies one level below its parent, and a step below the card directly in its whole data.
  EXPECT_TRUE(TestDirect(Card(), Step(name, kDirect, r2), n6));
  EXPECT_FALSE(TestDirect(Card(), Step(name, kDirect, r2), n5));
  EXPECT_TRUE(TestDirect(Card(), Step(record, {kDirect, kUnderCard}), r3));
  const DIADDR loose = Put(name, 40, 2, 2);
  EXPECT_TRUE(TestDirect(Card(), Step(name, {kDirect, kUnderCard}), loose));
  Put(root, 0, 42, 0);
  EXPECT_FALSE(TestDirect(Card(), Step(name, {kDirect, kUnderCard}), loose));
  EXPECT_TRUE(TestDirect({.ds = *is().lpCurDS, .types = is().map().types, .dataLength = 42},
                         Step(name, {kDirect, kUnderCard}), loose));

  // A partition lies at the level of what it partitions, where that begins unless its content is its own.
  const DIADDR partition = Put(partA, 50, 2, 2);
  const DIADDR moved = Put(partA, 48, 4, 2, ObjectStatus(VSTATUS::Valid, StatusBit::ActualContent));
  const DIADDR late = Put(partA, 51, 1, 2);
  const DIADDR sameLevel = Put(name, 50, 1, 2);
  const DIADDR partitioned = Put(either, 50, 2, 2);
  EXPECT_TRUE(TestDirect(Card(), Step(partA, kDirect, partitioned), partition));
  EXPECT_TRUE(TestDirect(Card(), Step(partA, kDirect, partitioned), moved));
  EXPECT_FALSE(TestDirect(Card(), Step(partA, kDirect, partitioned), late));
  EXPECT_FALSE(TestDirect(Card(), Step(name, kDirect, partitioned), sameLevel));
}

// What is learnt of the groups around siblings holds only while the items stay as they were: a rollback may
// put other objects where the learnt ones stood, and a group may turn out invalid afterwards.
TEST_P(StepOccurrences, ChecksTheGroupsAroundAnItemAfterARollbackOrAChangeOfStatus) {
  IS& is = StartCard();
  DS& ds = *is.lpCurDS;
  const DIADDR first = Put(name, 0, 5, 3);
  const DIADDR mark = ds.diNext();
  const DIADDR second = Put(name, 5, 5, 3);
  const DIADDR inner = Put(group, 0, 10, 2);
  const DIADDR outer = Put(record, 0, 10, 1);
  EXPECT_TRUE(TestContainingTypes(Card(), Step(name, {}, outer), first));
  EXPECT_TRUE(TestContainingTypes(Card(), Step(name, {}, outer), second));

  // Read again, the first name lies in a group of its own, which is invalid, and another group follows.
  ds.ReleaseDIsAfter(mark);
  const DIADDR own = Put(group, 0, 5, 2, kBad);
  EXPECT_EQ(Put(group, 5, 5, 2), inner);
  const DIADDR again = Put(record, 0, 10, 1);
  EXPECT_FALSE(TestContainingTypes(Card(), Step(name, {}, again), first));

  GethpDI(ds, own).Edit().byStatus = {};
  EXPECT_TRUE(TestContainingTypes(Card(), Step(name, {}, again), first));
}

// While an output is built, and while it is validated again for the audit log, nothing after the last item
// encloses it yet: the builder's open groups tell where it lies.
TEST_P(StepOccurrences, PlacesTheLastItemOfAnOutputByTheGroupsStillOpen) {
  IS& is = StartCard();
  DS& out = *is.storage.OpenDS({.card = 1, .input = false, .name = "out"});
  is.lpCurDS = &out;
  const DIADDR first = Put(name, 10, 2, 2);
  const DIADDR last = Put(name, 12, 3, 2);
  const OpenGroup groups[] = {{root.number(), 0}, {record.number(), 10}, {group.number(), 13}};
  const auto card = [&](std::span<const OpenGroup> open) {
    return StepCard{.ds = out, .types = is.map().types, .rootType = root.number(), .openGroups = open};
  };
  EXPECT_TRUE(TestDirect(card(groups), Step(name, kDirect, {}, record), last));
  EXPECT_TRUE(TestDirect(card(groups), Step(name, kDirect, {}, record), first));
  EXPECT_TRUE(TestContainingTypes(card(groups), Step(name, kDirect, {}, group), last));

  ASSERT_TRUE(is.storage.ReopenForAudit(out));
  Put(name, 10, 2, 2);
  const DIADDR again = Put(name, 12, 3, 2);
  EXPECT_TRUE(TestDirect(card(groups), Step(name, kDirect, {}, record), again));
  EXPECT_FALSE(TestDirect(card(groups), Step(name, kDirect, {}, group), again));
  EXPECT_TRUE(TestDirect(card({}), Step(name, kDirect, {}, group), again));
  EXPECT_FALSE(TestDirect(card(std::span(groups).first(1)), Step(name, kDirect, {}, record), again));
  EXPECT_TRUE(TestDirect(card(std::span(groups).first(1)), Step(name, {kDirect, kUnderCard}), again));
  // An item after the candidate that starts before it encloses it.
  Put(record, 8, 10, 1);
  EXPECT_FALSE(TestDirect(card(groups), Step(name, kDirect, {}, record), again));
}

INSTANTIATE_TEST_SUITE_P(Pages, StepOccurrences, ::testing::Values(Pages::Tiny, Pages::Large));

}  // namespace
}  // namespace nexapi
