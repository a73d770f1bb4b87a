// Rule parameters of the output card being built, set up from hand-made rule code or laid out by hand, where
// the states they meet are hard to reach through a whole map.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "functions/evaluator.h"
#include "mapping/output_rig.h"
#include "mapping/rule_parms.h"

namespace nexapi {
namespace {

// The output card being built, whose parameters a test sets up or lays out by hand.
class OutputParms : public PositionRig {
 protected:
  void SetUp() override {
    a = map.TextItem("A");
    b = map.TextItem("B");
    c = map.TextItem("C");
    record = map.Sequence("Record", {a, Many(b), c});
    // Two output cards of the same type; the second is read from the first one's data.
    map.Output("Built", record);
    Start(record);
    is().Status.dwOutCard = 2;
    is().lpCards[1].wDS = is().lpCards[0].wDS;
    // x at 0, y1 at 1, y2 at 3, z at 5.
    WriteItem(a, "x");
    WriteItem(b, "y1");
    WriteItem(b, "y2");
    WriteItem(c, "z");
  }

  // A reference to a component of a card's root, as the compiler writes it.
  static void Reference(std::vector<uint8_t>& code, uint16_t card, TypeId type) {
    const uint16_t opcode = static_cast<uint16_t>(Opcode::TYPE_NAME);
    code.insert(code.end(), {static_cast<uint8_t>(opcode >> 8), static_cast<uint8_t>(opcode), 0, 4,
                             static_cast<uint8_t>(card >> 8), static_cast<uint8_t>(card),
                             static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type)});
  }

  uint16_t Add(RP rp) {
    is().rules.parms.push_back(rp);
    return static_cast<uint16_t>(is().rules.parms.size() - 1);
  }
  // Where the parameter stands: the offset of its object, or -1 for none.
  int64_t OffsetOf(uint16_t r) {
    const ItemRef item = GethpDI(ds(), is().rules.rp(r).current);
    return item ? int64_t{item->dwOffset} : -1;
  }

  mapbuilder::Type a, b, c, record;
};

// A card whose recorded root object cannot be fetched leaves the rule nothing to stand on, not even in the
// cards that it refers to after that one.
TEST_F(OutputParms, ALostRootObjectEndsTheSetUp) {
  for (const bool lost : {false, true}) {
    for (Card& card : is().lpCards) card.wOperand = {};
    is().lpCards[1].diRoot = lost ? DIADDR(900, 7) : DIADDR{};
    std::vector<uint8_t> code;
    Reference(code, 1, id(a));
    Reference(code, 0, id(a));
    is().rules.lpRule = RuleNode(code.data());
    SetUpRuleParms(is(), static_cast<uint32_t>(code.size()));
    EXPECT_EQ(is().rules.lpRule.head(), code.data());
    is().rules.lpRule = RuleNode(code.data()).After();
    const Value value = FindOperand(is());
    if (lost) {
      EXPECT_TRUE(!value || value->isNone());
    } else {
      ASSERT_TRUE(value && !value->isNone());
      EXPECT_EQ(AsText(is().GetDataPtr(*value)), "x");
    }
  }
}

// A parameter of the output without an object, and with no open group to go by, is put back on the first
// objects of the output together with the parameters before it under the same parent; the parent itself
// puts all its children there.
TEST_F(OutputParms, AParameterWithoutAnOpenGroupStartsFromTheOutputsBeginning) {
  const struct {
    bool fromParent;
    bool fixed;
    uint16_t index;
    uint32_t missing;
    int64_t aAt, bAt, cAt;
  } cases[] = {
      {false, false, 0, 0, 0, 1, -1},
      {false, true, 2, 0, 0, 3, -1},
      {false, true, kLastIndex, 0, 0, 3, -1},
      // Beyond those built, while nothing of the type is being built.
      {false, true, 3, 1, 0, -1, -1},
      {true, false, 0, 0, 0, 1, 5},
  };
  for (const auto& k : cases) {
    is().rules.parms.resize(1);
    const uint16_t parent = Add({.type = id(record), .flags = RPFlag::FirstLevel, .child = 2, .parent = 0});
    const uint16_t first = Add({.type = id(a), .flags = RPFlag::Direct, .sibling = 3, .parent = parent});
    RP middle{.type = id(b), .flags = RPFlag::Direct, .sibling = 4, .parent = parent, .index = k.index};
    if (k.fixed) middle.flags.Set(RPFlag::Fixed);
    const uint16_t beside = Add(middle);
    const uint16_t last = Add({.type = id(c), .flags = RPFlag::Direct, .parent = parent});
    EXPECT_EQ(ResetDown(is(), 0, k.fromParent ? parent : beside), k.missing) << k.index;
    EXPECT_EQ(OffsetOf(first), k.aAt) << k.index;
    EXPECT_EQ(OffsetOf(beside), k.bAt) << k.index;
    EXPECT_EQ(OffsetOf(last), k.cAt) << k.index;
    EXPECT_EQ(is().rules.rp(beside).usable(), k.bAt >= 0) << k.index;
  }
}

// A parameter put against an open group goes to the objects of its type built since the group began. Once
// the group's objects are rolled back and others are built where they stood, it goes by those.
TEST_F(OutputParms, AnOpenGroupRolledBackAndRebuiltIsSeenAfresh) {
  const auto placeB = [&](bool fixed, uint16_t index) {
    is().rules.parms.resize(1);
    const uint16_t parent = Add({.type = id(record), .flags = RPFlag::FirstLevel, .child = 2, .parent = 0});
    Add({.type = id(a), .flags = RPFlag::Direct, .sibling = 3, .parent = parent});
    RP middle{.type = id(b), .flags = RPFlag::Direct, .sibling = 4, .parent = parent, .index = index};
    if (fixed) middle.flags.Set(RPFlag::Fixed);
    const uint16_t beside = Add(middle);
    Add({.type = id(c), .flags = RPFlag::Direct, .parent = parent});
    ResetDown(is(), 0, parent);
    return OffsetOf(beside);
  };
  EXPECT_EQ(placeB(false, 0), 1);
  EXPECT_EQ(placeB(true, 2), 3);
  EXPECT_EQ(placeB(true, 2), 3);

  // Back to just after x; then z at 1 and q at 2, the one b, recorded where y1 and y2 stood.
  ds().ReleaseDIsAfter(ds().items.firstDI(id(b)));
  level().dwPos = 1;
  WriteItem(c, "z");
  WriteItem(b, "q");
  ASSERT_EQ(ItemsOf(b).size(), 1u);
  EXPECT_EQ(placeB(false, 0), 2);
  EXPECT_EQ(placeB(true, 2), -1);
  // One more b, recorded after the rebuilt ones: counted on from them.
  WriteItem(b, "r");
  EXPECT_EQ(placeB(false, 0), 2);
  EXPECT_EQ(placeB(true, 2), 3);
}

}  // namespace
}  // namespace nexapi
