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
    const Value evaluated = Evaluate(Call(Op::PROPERCASE, text), {mapbuilder::MapFlag::LiteralsCarryCharset});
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

// The characters count, in whatever set the text is; the map's set is ASCII.
TEST_F(TrueFalse, InTheTextsOwnSet) {
  const struct {
    Expr text;
    bool value;
  } cases[] = {
      {Text(Ebcdic("TrUe"), Charset::Ebcdic), true},
      {Text(Ebcdic("tru"), Charset::Ebcdic), false},
      {Text(Utf16Be("true"), Charset::Ucs2Be), true},
      {Text(Utf16Le("True value"), Charset::Ucs2Le), true},
      {Text(Utf16Le("TRUE"), Charset::IcuUtf16Le), true},
      {Text(Utf16Le("tru"), Charset::IcuUtf16Le), false},
      {Text(Hex("EF BC B4 52 55 45"), Charset::Utf8), false},  // a full-width T is no T
  };
  for (size_t index = 0; index < std::size(cases); ++index) {
    EXPECT_EQ(Read(cases[index].text), cases[index].value) << "case " << index;
  }
}

}  // namespace
}  // namespace nexapi
