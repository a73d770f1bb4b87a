// One map written in the layout of every minor version that is read, run by nexrun: each gives the same
// output, and refuses the same input.
#include <cstdlib>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <sys/wait.h>

#include "mapbuilder/functions.h"
#include "mapbuilder/mapbuilder.h"
#include "nexapi/run_codes.h"
#include "support/temp_dir.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

// Lines of a code out of a list and a name out of a range, each written as a fixed record with pads. The
// literals hold what older maps write as codes of one byte: white space that may or may not be there, and the
// three parts of which only the middle one is written.
Map Orders(uint8_t minor) {
  Map map;
  map.MinorVersion(minor);
  const Item code = map.TextItem("Code").OneOf(
      {"AB", Literal("C") + WhiteSpace() + Literal("D"), Literal("E") + OptionalWhiteSpace() + Literal("F")});
  const Item name = map.TextItem("Name").InRanges({{"A", "M"}});
  const Group line = map.Delimited("Line", ",", {code, name}).Terminator("\n");
  const mapbuilder::Card in = map.Input("In", map.Sequence("Lines", {OneOrMore(line)})).File("in.txt");
  const Item outCode = map.TextItem("OutCode").PadRight(4, "*");
  const Item outName = map.TextItem("OutName").PadLeft(6, "_");
  const Item mark = map.TextItem("Mark").PadRight(7);
  const Group record = map.Fixed("Record", {outCode, outName, mark}).Terminator("\n");
  const FunctionalMap perLine = map.Function("PerLine");
  const mapbuilder::Card one = perLine.Input("Line", line);
  const Expr listed = Member(one[code], List({Text("AB"), Text("say \"hi\""), Int(123)}));
  const Expr inList = Text(Literal("in") + WhiteSpace() + Literal("a"));
  const Expr outOfList = Text(ThreeParts("[", "out", "]"));
  perLine.Output("Record", record,
                 {{outCode, one[code]}, {outName, one[name]}, {mark, If(listed, inList, outOfList)}});
  map.Output("Out", map.Sequence("Records", {OneOrMore(record)}), {{record, perLine(in[line])}})
      .File("out.txt");
  return map;
}

class OlderMapsAccept : public testing::Test {
 protected:
  int Nexrun(uint8_t minor, const std::string& input) const {
    dir.Write("in.txt", input);
    const std::string command = "cd '" + dir.Path() + "' && rm -f out.txt && '" NEXRUN "' v" +
                                std::to_string(minor) + ".map >stdout 2>stderr";
    return WEXITSTATUS(std::system(command.c_str()));
  }

  TempDir dir;
};

TEST_F(OlderMapsAccept, EveryVersionGivesTheSameOutput) {
  const std::string current = Orders(7).Bytes();
  for (uint8_t minor = 2; minor <= 7; ++minor) {
    SCOPED_TRACE(minor);
    const Map map = Orders(minor);
    const std::string bytes = map.Bytes();
    ASSERT_EQ(static_cast<uint8_t>(bytes.at(13)), minor);
    std::string sameMinor = bytes;
    sameMinor[13] = current[13];
    // Not merely a version number: the layout is that of the version.
    EXPECT_EQ(sameMinor == current, minor == 7) << bytes.size() << " bytes against " << current.size();
    map.Save(dir.Path("v" + std::to_string(minor) + ".map"));

    EXPECT_EQ(Nexrun(minor, "AB,Jim\nC  D,Al\nEF,Bo\nE F,Di\n"), 0) << dir.Read("stderr");
    EXPECT_EQ(dir.Read("out.txt"),
              "AB**___Jimin a   \n"
              "C  D____Alout    \n"
              "EF**____Boout    \n"
              "E F*____Diout    \n");
    // A code needs its white space, and a name its range.
    for (const std::string wrong : {"CD,Al\n", "AB,Zed\n"}) {
      EXPECT_EQ(Nexrun(minor, wrong), NEX_INPUT_TYPE_IN_ERROR) << wrong;
      EXPECT_THAT(dir.Read("stderr"), testing::HasSubstr("input 1 \"In\" (in.txt): the data is not of"))
          << wrong;
    }
  }
}

}  // namespace
}  // namespace nexapi::test
