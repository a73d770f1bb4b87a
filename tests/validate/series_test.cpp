// Walking the occurrences that a series of a component rule runs over, among the items recorded so far.
#include "validate/series.h"

#include <vector>

#include "mapfile/opcodes.h"
#include "validate/item_layout.h"
#include "validate/type_reference.h"

namespace nexapi {
namespace {

using Series = ItemLayout;

constexpr uint16_t kComponent = static_cast<uint16_t>(Opcode::COMPONENT_OP);
constexpr uint16_t kTypeName = static_cast<uint16_t>(Opcode::TYPE_NAME);

RuleBytes ComponentNode(Type type) { return RuleBytes({kComponent, 2, type.number()}); }

TEST_P(Series, ListsTheOccurrencesOfAComponentInTheCurrentLevel) {
  IS& is = StartCard();
  is.parser.levels.Push();
  Put(name, 0, 2, 1);
  BeginLevel(is.lpCurDS->diNext(), 2);
  const DIADDR first = Put(name, 2, 3, 1);
  Put(name, 5, 3, 1, kBad);
  const DIADDR outer = Put(record, 2, 9, 0);
  const DIADDR last = Put(name, 8, 3, 1, kBad);

  // The last is listed even though it is invalid.
  const RuleBytes node = ComponentNode(name);
  is.rules.lpRule = RuleNode(node.view().data());
  const std::optional<DILIST> list = InComp(is, node.view());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->items, (std::vector<DIADDR>{first, last}));
  EXPECT_EQ(list->wType, name.number());
  EXPECT_EQ(list->wCard, is.parser.wCurCard);
  EXPECT_EQ(list->dwIndex, 0u);
  EXPECT_EQ(is.rules.lpRule.head(), node.view().data() + 6);

  // The rule position moves only from the node itself.
  const RuleBytes other = ComponentNode(record);
  EXPECT_EQ(InComp(is, other.view())->items, (std::vector<DIADDR>{outer}));
  EXPECT_EQ(is.rules.lpRule.head(), node.view().data() + 6);

  EXPECT_FALSE(InComp(is, ComponentNode(amount).view()));
  BeginLevel(is.lpCurDS->diNext(), 11);
  EXPECT_FALSE(InComp(is, node.view()));
  EXPECT_FALSE(is.failed());
}

TEST_P(Series, ListsManyOccurrencesInTheOrderOfTheirRecording) {
  IS& is = StartCard();
  is.parser.levels.Push();
  std::vector<DIADDR> recorded;
  for (uint32_t occurrence = 0; occurrence < 300; ++occurrence)
    recorded.push_back(Put(name, occurrence, 1, 1));
  EXPECT_EQ(InComp(is, ComponentNode(name).view())->items, recorded);
}

// Three records: the first has two groups, of which the second holds two names; the second record has
// nothing; the third has a group with a name, and a name of its own.
class SeriesOfPaths : public Series {
 protected:
  void RecordCard() {
    StartCard();
    is().parser.levels.Push();
    g1 = Put(group, 0, 3, 2);
    na = Put(name, 3, 2, 3);
    nb = Put(name, 5, 2, 3);
    g2 = Put(group, 3, 4, 2);
    r1 = Put(record, 0, 10, 1);
    r2 = Put(record, 10, 4, 1);
    nc = Put(name, 14, 2, 3);
    g3 = Put(group, 14, 3, 2);
    nd = Put(name, 17, 2, 2);
    r3 = Put(record, 14, 6, 1);
  }

  std::vector<DIADDR> Walk(std::initializer_list<uint16_t> path) {
    std::vector<uint16_t> words{kTypeName, static_cast<uint16_t>(2 * path.size())};
    words.insert(words.end(), path);
    std::vector<uint8_t> node(2 * words.size());
    for (size_t word = 0; word < words.size(); ++word) StoreBE16(&node[2 * word], words[word]);
    SERIES series = SetUpSeries(is(), node);
    std::vector<DIADDR> items;
    while (const DIADDR item = GetNextInSeries(is(), series)) items.push_back(item);
    EXPECT_EQ(GetNextInSeries(is(), series), DIADDR());
    return items;
  }

  DIADDR g1, g2, g3, na, nb, nc, nd, r1, r2, r3;
};

TEST_P(SeriesOfPaths, StepsThroughEveryOccurrenceOfEachStepInTheOrderOfTheData) {
  RecordCard();
  const uint16_t rec = record.number(), grp = group.number(), nam = name.number();
  EXPECT_EQ(Walk({rec, grp, nam}), (std::vector<DIADDR>{na, nb, nc}));
  EXPECT_EQ(Walk({grp, nam}), (std::vector<DIADDR>{na, nb, nc}));
  EXPECT_EQ(Walk({rec, nam}), (std::vector<DIADDR>{na, nb, nc, nd}));
  EXPECT_EQ(Walk({rec}), (std::vector<DIADDR>{r1, r2, r3}));
  EXPECT_EQ(Walk({grp}), (std::vector<DIADDR>{g1, g2, g3}));
  EXPECT_EQ(Walk({amount.number()}), std::vector<DIADDR>());
  EXPECT_EQ(Walk({}), std::vector<DIADDR>());
  // Markers of particular occurrences do not narrow a series.
  EXPECT_EQ(Walk({rec, WordOf(PathMarker::NthOccurrence), 2, WordOf(PathMarker::AnyLevel), nam,
                  WordOf(PathMarker::FirstValid)}),
            (std::vector<DIADDR>{na, nb, nc, nd}));
  EXPECT_EQ(Walk({rec, WordOf(PathMarker::PreviousValid), WordOf(PathMarker::AnyOccurrence), grp, nam}),
            (std::vector<DIADDR>{na, nb, nc}));

  // Nothing from before the level began.
  BeginLevel(r2, 10);
  EXPECT_EQ(Walk({rec, nam}), (std::vector<DIADDR>{nc, nd}));
  BeginLevel(kFirstDI, 0);

  // For the component being validated, only the object just found for it.
  LS& top = is().parser.levels.top();
  top.wFirstComp = is().type(root.number()).firstComp;
  top.wCompCount = 1;
  EXPECT_EQ(Walk({rec, nam}), (std::vector<DIADDR>{nc, nd}));
  EXPECT_EQ(Walk({grp, nam}), (std::vector<DIADDR>{na, nb, nc}));
}

TEST_P(SeriesOfPaths, EndsOnceTheRunHasFailed) {
  RecordCard();
  const RuleBytes node({kTypeName, 2, name.number()});
  SERIES series = SetUpSeries(is(), node.view());
  EXPECT_EQ(series.type(), name.number());
  EXPECT_EQ(series.wCard, is().parser.wCurCard);
  EXPECT_EQ(GetNextInSeries(is(), series), na);
  is().error.Set(RunCode::Cancelled);
  EXPECT_EQ(GetNextInSeries(is(), series), DIADDR());
}

INSTANTIATE_TEST_SUITE_P(Pages, Series, ::testing::Values(Pages::Tiny, Pages::Large));
INSTANTIATE_TEST_SUITE_P(Pages, SeriesOfPaths, ::testing::Values(Pages::Tiny, Pages::Large));

}  // namespace
}  // namespace nexapi
