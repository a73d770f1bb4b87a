// CONVERT: each byte of a text replaced by its entry in a table.
#include <string>

#include "mapbuilder/functions.h"
#include "mapbuilder/text.h"
#include "rule_rig.h"
#include "support/run_map.h"

namespace nexapi {
namespace {

using namespace mapbuilder;

Expr Convert(const Expr& text, const Expr& table) { return Call(Op::CONVERT_OP, text, table); }

// Entry b is b + `shift`, for the first `size` bytes.
std::string ShiftTable(size_t size, int shift) {
  std::string table;
  for (size_t b = 0; b < size; ++b) table += static_cast<char>(b + shift);
  return table;
}

class ConvertRule : public RuleRig {};

TEST_F(ConvertRule, LooksUpEveryByte) {
  EXPECT_RULES({
      {Convert(Text("ABC"), Text(ShiftTable(256, 1))), "BCD"},
      {Convert(Text("ABC"), Text(ShiftTable(68, 0))), "ABC"},
      // "B" is 66, past a table of 66 entries.
      {Convert(Text("ABC"), Text(ShiftTable(66, 0))), kNone},
      // Only the first 256 entries count.
      {Convert(Text("\xFF"), Text(ShiftTable(256, 0) + "xyz")), "\xFF"},
      {Convert(Text("a longer text than any inline one"), Text(ShiftTable(256, 0))),
       "a longer text than any inline one"},
      {Convert(Text(""), Text(ShiftTable(256, 1))), kNone},
      {Convert(mapbuilder::None(), Text(ShiftTable(256, 1))), kNone},
      {Convert(Text("abc"), mapbuilder::None()), "abc"},
      // The text is translated once, and a table that is itself computed serves as well.
      {Convert(Convert(Text("ab"), Text(ShiftTable(256, 1))), Text(ShiftTable(256, -1))), "ab"},
  });
}

// A table in a set of ICU's is read in the map's set: the UTF-16 table of the letters "ab" is the ASCII "ab".
TEST_F(ConvertRule, TableOfAnIcuSetIsReadInTheMapsSet) {
  const std::vector<mapbuilder::MapFlag> ownSets = {mapbuilder::MapFlag::LiteralsCarryCharset};
  const std::string ascii = ShiftTable(97, 0) + "zy";
  EXPECT_EQ(
      Shown(Evaluate(Convert(Text("ab"), Text(Encoded(ascii, "UTF-16BE"), Charset::IcuUtf16Be)), ownSets)),
      "zy");
}

}  // namespace
}  // namespace nexapi
