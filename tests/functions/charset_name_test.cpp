// The character set that a rule names, read from the rule's argument in whatever set that is written in.
#include <string>

#include "functions/rule_functions.h"
#include "mapbuilder/functions.h"
#include "rule_rig.h"

namespace nexapi {
namespace {

using namespace mapbuilder;

class CharsetName : public RuleRig {
 protected:
  // The node of a function of one argument, read anew as a set's name. The map's set is ASCII.
  int Read(const Expr& name) {
    const Value evaluated = Evaluate(Call(Op::PROPERCASE, name), {mapbuilder::MapFlag::LiteralsCarryCharset});
    nexapi::Arguments args(is(), RuleNode(is().map().rules.Entry(1).data()));
    return static_cast<int>(GetCharSet(args));
  }
};

TEST_F(CharsetName, NamesInAnySet) {
  const std::string longName = "IBM037" + std::string(24, '-') + "x";  // only the first 30 bytes count
  const struct {
    Expr name;
    int set;
  } cases[] = {
      {Text("LATIN1"), 11},
      {Text(Ebcdic("MiXeD"), Charset::Ebcdic), 249},
      {Text(Utf16Be("sj"), Charset::Ucs2Be), 5},
      {Text(Utf16Le("cp1252"), Charset::IcuUtf16Le), 93},
      {Text("native"), 1},
      {Text("no such set"), 1},
      {mapbuilder::None(), 1},
      {Text(longName), 160},
      {Text(Utf16Le(longName), Charset::IcuUtf16Le), 160},
  };
  for (size_t index = 0; index < std::size(cases); ++index) {
    EXPECT_EQ(Read(cases[index].name), cases[index].set) << "case " << index;
  }
}

}  // namespace
}  // namespace nexapi
