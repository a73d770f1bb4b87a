// Whole input cards copied into outputs of the same type, in layouts and sets that the engine meets in
// practice: the copy holds the input's bytes, and reads back as the same objects.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

TEST(Acceptance, CopiedCardsReadBackAsTheSameObjects) {
  const struct {
    const char* what;
    std::function<Type(Map&)> layout;
    std::vector<std::string> data;
  } cases[] = {
      {"EBCDIC rows with released delimiters",
       [](Map& map) {
         const Type name = map.TextItem("Name").In(Charset::Ebcdic);
         const Type note = map.TextItem("Note").In(Charset::Ebcdic);
         const Type row =
             map.Delimited("Row", Syntax(Ebcdic(",")).In(Charset::Ebcdic), {name, Optional(note)})
                 .Terminator(Syntax(Ebcdic("\n")).In(Charset::Ebcdic))
                 .Release(Syntax(Ebcdic("?")).In(Charset::Ebcdic))
                 .SyntaxIn(Charset::Ebcdic);
         return map.Sequence("File", {Many(row)});
       },
       {Ebcdic("a?,b,c??\nd\n"), Ebcdic("x,y\n")}},
      {"UTF-16 fixed records with an absent field",
       [](Map& map) {
         const Type code = map.TextItem("Code").In(Charset::Ucs2Be).PadRight(4);
         const Type town = map.TextItem("Town").In(Charset::Ucs2Be).PadRight(6);
         const Type row = map.Fixed("Row", {code, Optional(town)});
         return map.Sequence("File", {Many(row)});
       },
       {Utf16Be("abOsl") + Utf16Be("c    ")}},
      {"a loop of choices",
       [](Map& map) {
         const Type one = map.TextItem("One").Initiator("<").Terminator(">");
         const Type two = map.NumberItem("Two").Initiator("[").Terminator("]");
         return map.Sequence("File", {Many(map.Choice("Either", {one, two}))});
       },
       {"<a>[2]<c>[-4.5]", "[1]", ""}},
      {"a counted loop in delimited rows",
       [](Map& map) {
         const Type word = map.TextItem("Word");
         const Type row = map.Delimited("Row", ";", {Occurs(word, 1, 3)}).Terminator("\n");
         return map.Sequence("File", {Many(row)});
       },
       {"a;b;c\nd\ne;f\n"}},
      {"rows delimited by whatever the data uses",
       [](Map& map) {
         const Type separator = map.SyntaxItem("Separator").OneOf({"#", "|"});
         const Type word = map.TextItem("Word");
         return map.Delimited("Row", AnyValueOf(separator), {Many(word)});
       },
       {"a|b|c", "a#b"}},
  };
  for (const auto& c : cases) {
    for (const std::string& data : c.data) {
      SCOPED_TRACE(std::string(c.what) + ": " + data);
      Map map;
      const Type file = c.layout(map);
      map.Output("Out", file, map.Input("In", file));
      const RunResult copied = RunMap(map, {data});
      EXPECT_EQ(copied.code, NEX_OK);
      EXPECT_EQ(copied.output(), data);
      const RunResult again = RunMap(map, {copied.output()});
      EXPECT_EQ(again.code, NEX_OK);
      EXPECT_EQ(again.output(), data);
    }
  }
}

}  // namespace
}  // namespace nexapi::test
