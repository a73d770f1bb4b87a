// Questions the parser answers without reading data: whether an object needs data of its own, how the bytes
// that a RESTART skips join the objects before them, and what the trace and the run are told of a card.
#include <vector>

#include "validate/card_verdict.h"
#include "validate/partitions.h"
#include "validate/restart.h"
#include "validate/validate_rig.h"

namespace nexapi {
namespace {

constexpr uint8_t kInvalid = 0x20;

class ParserRig : public ValidateRig {
 protected:
  ParserRig() {
    bare = map.TextItem("Bare");
    sized = map.TextItem("Sized").Size(1, 8);
    wide = map.TextItem("Wide").PadRight(10);
    fixedPad = map.TextItem("FixedPad").PadRight(10).PadOnlyInFixedGroups();
    tagged = map.TextItem("Tagged").Initiator("T");
    closed = map.TextItem("Closed").Terminator(";");
    loose = map.Sequence("Loose", {bare, Optional(sized)});
    holdsPartition = map.Sequence("HoldsPartition", {bare, either});
    nested = map.Sequence("Nested", {loose, Optional(wide)});
    deep = map.Sequence("Deep", {nested, fixedPad});
    const Group recursive = map.Sequence("Self");
    recursive.Components({bare, recursive});
    self = recursive;
    hollow = map.Sequence("Hollow").Partitions({});
    closedA =
        map.Sequence("ClosedA", {map.TextItem("AValue").NoneLiteral("-")}).Initiator("b:").Terminator(";");
    openB = map.Sequence("OpenB", {bValue = map.TextItem("BValue").NoneLiteral("-")}).Initiator("b:");
    tagged2 = map.Sequence("Tagged2").Partitions({closedA, openB});
  }

  bool Needs(Type type) { return AnyRequiredContent(is(), is().type(type.number())); }

  Type bare, sized, wide, fixedPad, tagged, closed, loose, holdsPartition, nested, deep, self, hollow;
  Type closedA, bValue, openB, tagged2;
};

TEST_F(ParserRig, AnObjectNeedsDataOfItsOwnOnlyWhereSomethingRequiredTakesBytes) {
  Start();
  const struct {
    Type type;
    bool needs;
  } cases[] = {
      {bare, false},          {sized, true},   {wide, true},    // padded to a width
      {fixedPad, false},                                        // its pad applies only inside a fixed group
      {tagged, true},         {closed, true},  {either, true},  // partitioned
      {loose, false},                                           // the only required component may be empty
      {holdsPartition, true}, {nested, false}, {deep, false},   // nested levels never count as fixed groups
      {self, false},                                            // a type met again adds nothing
  };
  for (const auto& c : cases) EXPECT_EQ(Needs(c.type), c.needs) << c.type.number();

  // At the top, a fixed group makes the conditional pad count.
  is().parser.levels.top().byFlags.Set(LevelFlag::FixedGroup);
  EXPECT_TRUE(Needs(fixedPad));
}

TEST_F(ParserRig, APartitionedTypeWithoutPartitionsMatchesNothing) {
  IS& is = Start();
  EXPECT_FALSE(TestPartition(is, is.type(hollow.number()), PartitionTrial::InOpenLevel, {}));
  EXPECT_TRUE(is.parser.levels.top().byFlags.Has(LevelFlag::PartitionTrial));
  EXPECT_FALSE(is.failed());
}

// A trial in vain leaves nothing behind: the next partition starts where it did, with the syntax that was in
// force before it. The first one here matches up to its missing terminator.
TEST_F(ParserRig, EachPartitionIsTriedFromTheSameState) {
  IS& is = Start("b:-");
  const uint32_t delims = is.delims.size();
  const size_t scopes = is.delims.scopeDepth();
  ASSERT_TRUE(TestPartition(is, is.type(tagged2.number()), PartitionTrial::InOpenLevel, {}));
  EXPECT_EQ(is.delims.size(), delims);
  EXPECT_EQ(is.delims.scopeDepth(), scopes);
  // The empty value, then the partition and the type that it stands for, after the initiator.
  EXPECT_EQ(Items(), (std::vector<Recorded>{{bValue.number(), 3, 0, 0, 1},
                                            {openB.number(), 2, 1, 0, 0},
                                            {tagged2.number(), 2, 1, 0, 0}}));
}

// The skipped bytes go into one invalid object of the restart type, which grows a byte at a time.
TEST_F(ParserRig, SkippedBytesGrowTheLastInvalidObjectOfTheRestartType) {
  IS& is = Start("xyzAlpha");
  LS& top = is.parser.levels.top();
  const TypeRec& restart = is.type(record.number());

  AbsorbedByte absorbed = AbsorbByte(is, restart);
  EXPECT_EQ(absorbed.end, 1u);
  EXPECT_EQ(Items(), (std::vector<Recorded>{{record.number(), 0, 1, kInvalid, 0}}));
  EXPECT_EQ(top.dwGoodDI, is.lpCurDS->diNext());

  top.dwOffset = absorbed.end;
  absorbed = AbsorbByte(is, restart);
  top.dwOffset = absorbed.end;
  absorbed = AbsorbByte(is, restart);
  EXPECT_EQ(absorbed.end, 3u);
  EXPECT_EQ(absorbed.length, 3u);
  EXPECT_FALSE(absorbed.beyondData);
  EXPECT_EQ(Items(), (std::vector<Recorded>{{record.number(), 0, 3, kInvalid, 0}}));
}

TEST_F(ParserRig, SkippedBytesStartAnObjectOfTheirOwnAfterAnythingElse) {
  IS& is = Start("Alpha,xy");
  const TypeRec& restart = is.type(record.number());

  // After a valid object.
  Describe(0, 5);
  Found(name);
  Describe(5, 0);
  AbsorbByte(is, restart);
  // After an invalid object of another type, which keeps its length.
  Describe(6, 1);
  Found(name, RecordAs::Invalid);
  Describe(7, 0);
  const AbsorbedByte absorbed = AbsorbByte(is, restart);
  EXPECT_EQ(absorbed.end, 8u);
  EXPECT_EQ(Items(), (std::vector<Recorded>{{name.number(), 0, 5, 0, 0},
                                            {record.number(), 5, 1, kInvalid, 0},
                                            {name.number(), 6, 1, kInvalid, 0},
                                            {record.number(), 7, 1, kInvalid, 0}}));
}

// A partition stands for its partitioned type: both items take the byte, and both are invalid.
TEST_F(ParserRig, SkippedBytesGrowThePartitionedItemsThatStandForTheSameObject) {
  IS& is = Start("aXYZ");
  is.parser.levels.Push();
  Describe(0, 1);
  Found(partA, RecordAs::Invalid);
  ASSERT_EQ(Items().size(), 2u);
  Describe(1, 0);
  const AbsorbedByte absorbed = AbsorbByte(is, is.type(partA.number()));
  EXPECT_EQ(absorbed.end, 2u);
  EXPECT_EQ(Items(), (std::vector<Recorded>{{partA.number(), 0, 2, kInvalid, 1},
                                            {either.number(), 0, 2, kInvalid, 1}}));
}

TEST(CardVerdict, FollowsTheFaultsTheDataAndThePass) {
  constexpr uint32_t kSize = 10;
  const ObjectStatus missing = VSTATUS::ComponentMissing;
  const ObjectStatus warning(VSTATUS::TooShort, StatusBit::Warning);
  const struct {
    const char* what;
    CardFacts facts;
    RunCode code;
    std::optional<Trace> message;
  } cases[] = {
      {"all consumed", {.consumed = kSize}, RunCode::Ok, Trace::InputValid},
      {"a warning is valid", {.consumed = kSize, .rootStatus = warning}, RunCode::Ok, Trace::InputValid},
      {"invalid objects",
       {.invalidSeen = true, .consumed = kSize},
       RunCode::InputInvalid,
       Trace::InputHasInvalidObjects},
      {"type in error",
       {.consumed = kSize, .rootStatus = missing},
       RunCode::InputTypeInError,
       Trace::InputTypeInError},
      {"empty", {.empty = true}, RunCode::Ok, Trace::InputEmpty},
      {"empty and in error",
       {.empty = true, .rootStatus = missing},
       RunCode::InputTypeInError,
       Trace::InputTypeInError},
      {"one byte left", {.consumed = kSize - 1}, RunCode::UnknownDataAtEnd, Trace::OneUnknownByte},
      {"bytes left", {.consumed = 4}, RunCode::UnknownDataAtEnd, Trace::UnknownBytes},
      {"bytes left and invalid",
       {.invalidSeen = true, .consumed = 4},
       RunCode::InputInvalid,
       Trace::InvalidAndUnknownBytes},
      {"no content", {}, RunCode::UnknownDataAtEnd, Trace::InputNoContent},
      {"no content but invalid objects",
       {.invalidSeen = true},
       RunCode::InputTypeInError,
       Trace::InputNoContent},
      {"external parser short",
       {.external = true, .consumed = kSize - 1},
       RunCode::UnknownDataAtEnd,
       Trace::ExternalParserFailed},
      {"external parser accounts for all",
       {.external = true, .consumed = kSize},
       RunCode::Ok,
       Trace::InputValid},
      {"burst pass that consumed",
       {.burst = true, .invalidSeen = true, .consumed = 4},
       RunCode::InputInvalid,
       std::nullopt},
      {"burst pass that consumed nothing", {.burst = true}, RunCode::UnknownDataAtEnd, Trace::InputNoContent},
      {"later empty pass", {.burst = true, .laterPass = true, .empty = true}, RunCode::Ok, std::nullopt},
      {"later pass in error",
       {.burst = true, .laterPass = true, .rootStatus = missing},
       RunCode::InputTypeInError,
       Trace::InputTypeInError},
  };
  for (const auto& c : cases) {
    bool asked = false;
    const CardVerdict verdict = DecideCardVerdict(c.facts, [&] {
      asked = true;
      return kSize;
    });
    EXPECT_EQ(verdict.code, c.code) << c.what;
    EXPECT_EQ(verdict.message, c.message) << c.what;
    EXPECT_EQ(verdict.typeInError,
              c.code == RunCode::InputTypeInError && c.message == Trace::InputTypeInError)
        << c.what;
    if (!c.message || c.message == Trace::InputEmpty || c.message == Trace::InputTypeInError) {
      EXPECT_FALSE(asked) << c.what;  // the data size is not needed
    }
  }

  // One byte of data that nothing accounts for.
  const CardVerdict single = DecideCardVerdict({}, [] { return 1u; });
  EXPECT_EQ(single.message, Trace::InputOneByteNoContent);
}

}  // namespace
}  // namespace nexapi
