// Resolving the paths of types that component rules name, over items recorded as the parser would.
#include "validate/type_reference.h"

#include <span>
#include <string>
#include <vector>

#include "mapbuilder/functions.h"
#include "support/run_map.h"
#include "validate/item_layout.h"

namespace nexapi {
namespace {

using TypeReference = ItemLayout;

constexpr uint16_t kAny = WordOf(PathMarker::AnyLevel), kEvery = WordOf(PathMarker::AnyOccurrence),
                   kNth = WordOf(PathMarker::NthOccurrence), kFirst = WordOf(PathMarker::FirstValid),
                   kPrevious = WordOf(PathMarker::PreviousValid);

TEST_P(TypeReference, FollowsEachStepOfThePathToTheLastObjectAtTheLevel) {
  IS& is = StartCard();
  is.parser.levels.Push();
  BeginLevel(kFirstDI, 0);
  const DIADDR sep = Put(separator, 0, 1, 0);
  const DIADDR topName = Put(name, 0, 2, 1);
  const DIADDR earliestName = Put(name, 2, 3, 2);
  const DIADDR firstName = Put(name, 6, 2, 2);
  const DIADDR first = Put(record, 2, 8, 1);
  Put(name, 10, 4, 2);
  Put(record, 10, 6, 1, kBad);
  Put(name, 16, 3, 2);
  const DIADDR lastName = Put(name, 20, 2, 2);
  const DIADDR deepName = Put(name, 21, 1, 3);
  const DIADDR last = Put(record, 16, 8, 1);
  const DIADDR partition = Put(partA, 24, 3, 1);
  const DIADDR partitioned = Put(either, 24, 3, 1);

  const struct {
    RuleBytes path;
    DIADDR designated;
  } cases[] = {
      {RuleBytes({}), {}},
      {RuleBytes({record.number()}), last},
      // The records before the last: the second is invalid.
      {RuleBytes({record.number(), kPrevious}), first},
      {RuleBytes({record.number(), kPrevious, kPrevious}), first},
      {RuleBytes({record.number(), kFirst}), first},
      {RuleBytes({record.number(), kNth, 1}), first},
      {RuleBytes({record.number(), kNth, 2}), last},
      {RuleBytes({record.number(), kNth, 3}), {}},
      {RuleBytes({record.number(), kNth, 0}), {}},
      {RuleBytes({record.number(), kNth}), {}},
      {RuleBytes({kPrevious}), {}},
      // Inside the record found: at the next level, or at any.
      {RuleBytes({record.number(), name.number()}), lastName},
      {RuleBytes({record.number(), kEvery, name.number()}), lastName},
      {RuleBytes({record.number(), kAny, name.number()}), deepName},
      {RuleBytes({record.number(), kPrevious, name.number()}), firstName},
      {RuleBytes({record.number(), kFirst, name.number(), kFirst}), earliestName},
      // The names inside records lie below the top level.
      {RuleBytes({name.number()}), topName},
      {RuleBytes({kAny, name.number()}), deepName},
      {RuleBytes({either.number(), partA.number()}), partition},
      {RuleBytes({either.number(), partB.number()}), {}},
      {RuleBytes({either.number()}), partitioned},
      {RuleBytes({amount.number()}), {}},
      {RuleBytes({separator.number()}), sep},
  };
  for (const auto& test : cases) {
    const ByteView bytes = test.path.view();
    EXPECT_EQ(GTDDI(is, *is.lpCurDS, bytes), test.designated)
        << testing::PrintToString(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    // A caller's own path, in the engine's order, designates the same.
    std::vector<uint16_t> words;
    for (size_t at = 0; at + 1 < bytes.size(); at += 2) words.push_back(LoadBE16(bytes.data() + at));
    EXPECT_EQ(GTDDI(is, *is.lpCurDS, std::span<const uint16_t>(words)), test.designated)
        << testing::PrintToString(words);
  }

  // A level that begins after the records sees none of them, but a syntax item wherever it is.
  BeginLevel(is.lpCurDS->diNext(), 24);
  Put(name, 27, 1, 1, kBad);
  const DIADDR validName = Put(name, 28, 1, 1);
  const DIADDR invalidName = Put(name, 29, 1, 1, kBad);
  EXPECT_EQ(GTDDI(is, *is.lpCurDS, RuleBytes({record.number()}).view()), DIADDR());
  EXPECT_EQ(GTDDI(is, *is.lpCurDS, RuleBytes({separator.number()}).view()), sep);
  EXPECT_EQ(GTDDI(is, *is.lpCurDS, RuleBytes({either.number()}).view()), partitioned);
  // The last occurrence counts even when invalid, and so do the earlier ones towards the total.
  EXPECT_EQ(GTDDI(is, *is.lpCurDS, RuleBytes({name.number()}).view()), invalidName);
  EXPECT_EQ(GTDDI(is, *is.lpCurDS, RuleBytes({name.number(), kFirst}).view()), validName);
  EXPECT_EQ(GTDDI(is, *is.lpCurDS, RuleBytes({name.number(), kNth, 2}).view()), DIADDR());
  EXPECT_EQ(GTDDI(is, *is.lpCurDS, RuleBytes({name.number(), kPrevious}).view()), validName);

  // The search for an object at the right level stays inside the object found before it.
  BeginLevel(kFirstDI, 0);
  Put(name, 30, 2, 3);
  Put(record, 30, 4, 1);
  EXPECT_EQ(GTDDI(is, *is.lpCurDS, RuleBytes({record.number(), name.number()}).view()), DIADDR());
  EXPECT_EQ(GTDDI(is, *is.lpCurDS, RuleBytes({record.number(), kPrevious, name.number()}).view()), lastName);
}

INSTANTIATE_TEST_SUITE_P(Pages, TypeReference, ::testing::Values(Pages::Tiny, Pages::Large));

}  // namespace
}  // namespace nexapi

namespace nexapi::test {
namespace {

using namespace mapbuilder;

// A rule on every value of a long row that names the first and the third value: the counts of each occurrence
// go on from those of the one before.
TEST(TypeReferenceInRules, CountsEachOccurrenceOnFromTheOneBefore) {
  const struct {
    std::string third;
    uint16_t code;
  } cases[] = {{"3", NEX_OK}, {"4", NEX_INPUT_TYPE_IN_ERROR}};
  for (const auto& c : cases) {
    Map map;
    const Item value = map.NumberItem("Value");
    const Expr rule = And(Eq(Ref(value).First(), Int(1)),
                          Or(Lt(Ref(value), Int(3)), Eq(Ref(value).Nth(3), Int(c.third == "3" ? 3 : 4))));
    map.Input("In", map.Delimited("Row", ",", {Component(value, 1, 0).Where(rule)}).Terminator("\n"));
    std::string row = "1";
    for (int n = 2; n <= 500; ++n) row += "," + std::to_string(n);
    EXPECT_EQ(RunMap(map, {row + "\n"}).code, c.code) << c.third;
  }
}

// The first way fails on its last value, after its rule counted the three before it. The second records a tag
// where the first recorded a value, and its values where the first had its others: a count gone on from the
// first way's would take the tag for the first value.
TEST(TypeReferenceInRules, CountsAfreshWhenAnAlternativeBacksOut) {
  Map map;
  const Item value = map.NumberItem("Value");
  const Item tag = map.TextItem("Tag");
  // Only a value above 5 looks for the first.
  const Expr rule = Eq(If(Gt(Ref(value), Int(5)), Ref(value).First(), Int(3)), Int(3));
  const Type values = map.Delimited("Values", ",", {Component(value, 1, 0).Where(rule)}).Terminator("\n");
  const Type tagged =
      map.Delimited("Tagged", ",", {tag, Component(value, 1, 0).Where(rule)}).Terminator("\n");
  map.Input("In", map.Choice("Row", {values, tagged}));
  EXPECT_EQ(RunMap(map, {"2,3,4,9\n"}).code, NEX_OK);
  EXPECT_EQ(RunMap(map, {"3,4,5,9\n"}).code, NEX_OK);
  EXPECT_EQ(RunMap(map, {"2,4,5,9\n"}).code, NEX_INPUT_TYPE_IN_ERROR);
}

}  // namespace
}  // namespace nexapi::test
