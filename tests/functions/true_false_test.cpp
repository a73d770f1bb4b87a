// The reading of a text as true or false.
#include "functions/rule_functions.h"
#include "mapbuilder/functions.h"
#include "rule_rig.h"

namespace nexapi {
namespace {

using namespace mapbuilder;

class TrueFalse : public RuleRig {
 protected:
  // The node of a function of one argument, read anew as a switch.
  bool Read(const Expr& text) {
    const Value evaluated = Evaluate(Call(Op::PROPERCASE, text));
    nexapi::Arguments args(is(), RuleNode(is().map().rules.Entry(1).data()));
    return GetTrueFalse(args);
  }
};

TEST_F(TrueFalse, TheFirstFourCharactersInAnyCase) {
  EXPECT_TRUE(Read(Text("TRUE")));
  EXPECT_TRUE(Read(Text("true")));
  EXPECT_TRUE(Read(Text("trueness")));
  EXPECT_TRUE(Read(Text("True value")));
  EXPECT_FALSE(Read(Text("tru")));
  EXPECT_FALSE(Read(Text(" true")));
  EXPECT_FALSE(Read(Text("false")));
  EXPECT_FALSE(Read(mapbuilder::None()));
}

}  // namespace
}  // namespace nexapi
