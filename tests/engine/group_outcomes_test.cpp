// How the outcome of one component steers the walk over its group: choices that give up an alternative,
// components that are invalid or absent, and groups cut short by the syntax of an enclosing level.
#include <string>

#include <gmock/gmock.h>

#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

// An optional choice whose initiator stands at the position but none of whose alternatives follow is not
// there: the bytes of its initiator belong to what comes next.
TEST(GroupOutcomes, AnOptionalComponentThatIsNotThereGivesBackItsInitiator) {
  Map map;
  const Type a = map.TextItem("A").Initiator("a");
  const Type b = map.TextItem("B").Initiator("b");
  const Type choice = map.Choice("Either", {a, b}).Initiator("C:");
  map.Input("In", map.Sequence("File", {Optional(choice), map.TextItem("Rest")}));

  const RunResult result = ValidateCard(map, "C:zz");
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_THAT(result.trace,
              AllOf(HasSubstr("occurrence 1 is optional and does not exist.\n"),
                    HasSubstr("\nData at offset 0 ('C:zz') was found to be of TYPE\n   X'0004' (Rest).\n"),
                    Not(HasSubstr("('zz') was found"))));
}

// An item that would pass its maximum in an unordered group is not taken, and only that occurrence is given
// back: the next component is tried where it stands.
TEST(GroupOutcomes, AnUnorderedGroupLeavesAnItemBeyondItsMaximum) {
  Map map;
  const Type a = map.TextItem("A").Initiator("a").Terminator(";");
  const Type b = map.TextItem("B").Initiator("b").Terminator(";");
  map.Input("In", map.Sequence("File", {map.Unordered("Both", {Occurs(a, 2, 2), Optional(b)})}));

  const struct {
    std::string data;
    std::string group;
    std::string unknown;
  } cases[] = {
      {"a1;a2;a3;b4;", "a1;a2;", "6 bytes"},
      // The A before the one too many comes after B, and its own occurrence count is still 1.
      {"a1;b2;a3;a4;", "a1;b2;a3;", "3 bytes"},
  };
  for (const auto& c : cases) {
    const RunResult result = ValidateCard(map, c.data);
    EXPECT_EQ(result.code, NEX_UNKNOWN_DATA_AT_END) << c.data;
    EXPECT_THAT(result.trace, AllOf(HasSubstr("\nData at offset 0 ('" + c.group +
                                              "') was found to be of TYPE\n   X'0003' (Both)"),
                                    HasSubstr("contained " + c.unknown + " of unknown data at the end.\n")))
        << c.data;
  }
}

// A line cut short by its terminator misses a required field: known by its initiator, it stays, invalid,
// with the field recorded as an empty invalid object; otherwise it is not there and its bytes go to what
// follows.
TEST(GroupOutcomes, AGroupCutShortByItsParentStaysOnlyWhenKnown) {
  const auto cardOf = [](bool known) {
    Map map;
    const Type first = map.TextItem("First").NoneLiteral("-");
    const Type second = map.TextItem("Second").Size(1, 5);
    const Group line = map.Delimited("Line", ",", {first, second}).Terminator(";").Initiator("L");
    map.Input("In", map.Sequence("File",
                                 {Many(known ? line.IdentifiedByInitiator() : line), map.TextItem("Rest")}));
    return map;
  };
  const std::string missing =
      "\nCOMPONENT number 2 of TYPE X'0003' (Line)\noccurred 0 times: minimum count is 1.\n";

  const RunResult known = ValidateCard(cardOf(true), "L-;xyz");
  EXPECT_EQ(known.code, NEX_INPUT_TYPE_IN_ERROR);
  EXPECT_THAT(known.trace,
              AllOf(HasSubstr(missing),
                    HasSubstr("\nData at offset 2 (';xyz') is INVALID data of TYPE\n   X'0002' (Second).\n"),
                    HasSubstr("\nData at offset 1 ('-') is INVALID data of TYPE\n   X'0003' (Line).\n"),
                    HasSubstr("\nData at offset 3 ('xyz') was found to be of TYPE\n   X'0004' (Rest).\n")));

  const RunResult unknown = ValidateCard(cardOf(false), "L-;xyz");
  EXPECT_EQ(unknown.code, NEX_OK);
  EXPECT_THAT(
      unknown.trace,
      AllOf(HasSubstr(missing), Not(HasSubstr("INVALID")),
            HasSubstr("\nData at offset 0 ('L-;xyz') was found to be of TYPE\n   X'0004' (Rest).\n")));
}

// A size component limits the segments after it to the bytes it gives, their terminators included, whether a
// segment is a group or an item.
TEST(GroupOutcomes, ASizeCountsTheTerminatorsOfWhatItLimits) {
  for (const bool segmentIsGroup : {true, false}) {
    Map map;
    const std::string digits = "0123456789";
    const Type size = map.TextItem("Size").Size(2).AllowedCharacters(digits, digits);
    const Type segment = segmentIsGroup
                             ? Type(map.Sequence("Seg", {map.TextItem("V").Size(1, 2)}).Terminator(";"))
                             : Type(map.TextItem("Seg").Size(1, 2).Terminator(";"));
    const Type record = map.Sequence("Record", {Component(size).SizeOfNext(), Many(segment)});
    const Type tail = map.TextItem("Tail").Initiator("X").Terminator(";");
    map.Input("In", map.Sequence("File", {record, Optional(tail)}));

    const RunResult result = ValidateCard(map, "06ab;cd;X;");
    EXPECT_EQ(result.code, NEX_OK) << segmentIsGroup;
    EXPECT_THAT(result.trace, AllOf(HasSubstr("\nData at offset 0 ('06ab;cd;') was found to be of TYPE\n"),
                                    HasSubstr("(Tail).\n"), Not(HasSubstr("offset 8 ('X') was found"))))
        << segmentIsGroup;
  }
}

// A host that cancels while a line cut short records its missing field ends the run there, and the line is
// taken back whole: the file then misses that occurrence, not a component of the line.
TEST(GroupOutcomes, ACancelWhileALineIsCutShortEndsTheRun) {
  Map map;
  const Type first = map.TextItem("First").NoneLiteral("-");
  const Type second = map.TextItem("Second").Size(1, 5);
  const Group line = map.Delimited("Line", ",", {first, second}).Terminator(";").Initiator("L");
  map.Input("In", map.Sequence("File", {Many(line.IdentifiedByInitiator()), map.TextItem("Rest")}));

  std::string data;
  for (int i = 0; i < 21; ++i) data += "L-,ab;";
  data += "L-;xyz";
  const RunResult result = RunMap(
      map, {data}, {.trace = NEX_TRACE_VALIDATION, .onStatus = [](const char* text, const RUNSTATUS& status) {
                      return !(text == nullptr && status.dwValidated == 64);
                    }});
  EXPECT_EQ(result.code, NEX_CANCELLED);
  // The 64th object, the missing field of the last line, is where the host is asked and cancels.
  EXPECT_THAT(
      result.trace,
      AllOf(HasSubstr("\nCOMPONENT number 2 of TYPE X'0003' (Line)\noccurred 0 times: minimum count is 1.\n"),
            Not(HasSubstr("INVALID data of TYPE\n   X'0002' (Second)")),
            HasSubstr("\nCOMPONENT number 1 of TYPE X'0005' (File):\noccurrence 22 is optional and does "
                      "not exist.\n"),
            Not(HasSubstr("(File)\noccurred 0 times"))));
}

// A group that shares its parent's delimiter starts with the empty positions that the delimiters give it,
// up to a component that may occur any number of times; a restart there carries on past bad bytes.
TEST(GroupOutcomes, ARestartPointReachedOverSharedDelimitersStillRestarts) {
  Map map;
  const Type x = map.TextItem("X").Size(1);
  const Type a = map.TextItem("A").Size(1);
  const Type r = map.TextItem("R").Initiator("r").Size(1);
  const Type inner = map.Delimited("Inner", ",", {Optional(a), Component(OneOrMore(r)).Restart()});
  map.Input("In", map.Sequence("File", {map.Delimited("Outer", ",", {x, Optional(inner)})}));

  const RunResult result = ValidateCard(map, "x,,z,r1");
  EXPECT_EQ(result.code, NEX_INPUT_INVALID);
  EXPECT_THAT(
      result.trace,
      AllOf(HasSubstr("\nAttempting RESTART at offset 3 ('z,r1...') for TYPE\n   X'0003' (R).\n"),
            HasSubstr("\nData at offset 6 ('1') was found to be of TYPE\n   X'0003' (R).\n"),
            HasSubstr("\nData at offset 0 ('x,,z,r1') was found to be of TYPE\n   X'0005' (Outer).\n")));
}

// A group that is absent when a required component is invalid is so only until it is known to exist: once
// its identifier is found, the bad component makes it invalid.
TEST(GroupOutcomes, AnInvalidComponentMakesAGroupAbsentOnlyUntilItIsKnown) {
  const struct {
    bool identifierFirst;
    bool absentWhenInvalid;
    std::string data;
    uint16_t code;
    std::string says;
  } cases[] = {
      {true, true, "xzz", NEX_INPUT_TYPE_IN_ERROR,
       "\nData at offset 0 ('xzz') is INVALID data of TYPE\n   X'0003' (G).\n"},
      {false, true, "zzx", NEX_OK,
       "\nData at offset 0 ('zzx') was found to be of TYPE\n   X'0004' (Rest).\n"},
      {false, false, "zzx", NEX_INPUT_TYPE_IN_ERROR,
       "\nData at offset 0 ('zzx') is INVALID data of TYPE\n   X'0003' (G).\n"},
  };
  for (const auto& c : cases) {
    Map map;
    const Component tag = Component(map.TextItem("Tag").Size(1).OneOf({"x"})).Identifier();
    const Type value = map.TextItem("Value").Size(2).OneOf({"ab"});
    Group group = map.Sequence(
        "G", c.identifierFirst ? std::vector<Component>{tag, value} : std::vector<Component>{value, tag});
    if (c.absentWhenInvalid) group = group.AbsentWhenInvalid();
    map.Input("In", map.Sequence("File", {Optional(group), Optional(map.TextItem("Rest"))}));

    const RunResult result = ValidateCard(map, c.data);
    EXPECT_EQ(result.code, c.code) << c.data;
    EXPECT_THAT(result.trace, HasSubstr(c.says)) << c.data;
  }
}

// The component that a size component sizes stays when the size is used up, also when the component after it
// is then given back.
TEST(GroupOutcomes, WhatASizeSpanHeldStaysWhenTheNextComponentIsGivenBack) {
  Map map;
  const std::string digits = "0123456789";
  const Type size = map.TextItem("Size").Size(2).AllowedCharacters(digits, digits);
  const Type body = map.TextItem("Body");
  const Type tail = map.TextItem("Tail");
  const Group record =
      map.Delimited("Record", ",", {Component(size).SizeOfNext(), body, Optional(tail)}).Postfix();
  map.Input("In", map.Sequence("File", {record}));

  for (const std::string data : {"02,ab,", "02,ab,x,"}) {
    const RunResult result = ValidateCard(map, data);
    EXPECT_EQ(result.code, NEX_OK) << data;
    EXPECT_THAT(result.trace,
                AllOf(HasSubstr("\nData at offset 3 ('ab') was found to be of TYPE\n   X'0002' (Body).\n"),
                      HasSubstr("\nData at offset 0 ('" + data +
                                "') was found to be of TYPE\n   X'0004' (Record).\n")))
        << data;
  }
}

}  // namespace
}  // namespace nexapi::test
