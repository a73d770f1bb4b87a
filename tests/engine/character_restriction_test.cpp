// Restrictions of the characters of an item, as a table or as a regular expression, through compiled maps
// and the C interface: in each character set, data that keeps to them is valid and data that doesn't makes
// the item invalid and the card in error.
#include <string>

#include <gmock/gmock.h>

#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

const std::string kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const std::string kName = kUpper + "abcdefghijklmnopqrstuvwxyz ,";

struct Set {
  Charset set;
  const char* iconvName;
};
const Set kSets[] = {{Charset::Ascii, "ASCII"},         {Charset::Ebcdic, "IBM037"},
                     {Charset::Ucs2Be, "UCS-2BE"},      {Charset::Ucs2Le, "UCS-2LE"},
                     {Charset::Utf8, "UTF-8"},          {Charset::Sjis, "SHIFT_JIS"},
                     {Charset::IcuUtf16Be, "UTF-16BE"}, {Charset::IcuUtf8, "UTF-8"}};

// Lines of a name, restricted by `restrict`, and a code, separated by ";".
Map NameLines(const Set& s, const std::function<Item(Item)>& restrict) {
  Map map;
  const Type name = restrict(map.TextItem("Name").In(s.set));
  const Type code = map.TextItem("Code").In(s.set);
  const Type line = map.Delimited("Line", Syntax(Encoded(";", s.iconvName)).In(s.set), {name, code})
                        .Terminator(Syntax(Encoded("\n", s.iconvName)).In(s.set))
                        .SyntaxIn(s.set);
  map.Input("Lines", map.Sequence("Lines", {OneOrMore(line)}));
  return map;
}

TEST(CharacterRestriction, HoldsInEveryCharacterSet) {
  const struct {
    const char* what;
    std::function<Item(Item)> restrict;
  } restrictions[] = {
      {"table", [](Item item) { return item.AllowedCharacters(kUpper, kName); }},
      {"pattern", [](Item item) { return item.Matching("[A-Z][A-Za-z ,]*"); }},
      {"one class", [](Item item) { return item.Matching("[A-Za-z ,]+"); }},
      {"negated class", [](Item item) { return item.Matching("[^0-9]+"); }},
  };
  const struct {
    const char* data;
    bool valid;
  } lines[] = {
      {"Smith, J;AB\nJones;CD\n", true},
      {"Smith, J;AB\nJo1nes;CD\n", false},  // a digit is no later character
  };
  for (const auto& s : kSets) {
    for (const auto& r : restrictions) {
      const Map map = NameLines(s, r.restrict);
      for (const auto& line : lines) {
        const RunResult result = ValidateCard(map, Encoded(line.data, s.iconvName));
        const std::string where = std::string(s.iconvName) + ", " + r.what + ": " + line.data;
        if (line.valid) {
          EXPECT_EQ(result.code, NEX_OK) << where << result.trace;
          EXPECT_THAT(result.trace, Not(HasSubstr("RESTRICTION LIST"))) << where;
          continue;
        }
        const std::string at = std::to_string(Encoded("Smith, J;AB\n", s.iconvName).size());
        EXPECT_EQ(result.code, NEX_INPUT_TYPE_IN_ERROR) << where;
        EXPECT_THAT(result.trace, AllOf(HasSubstr("\nData at offset " + at + " ("),
                                        HasSubstr(") not in RESTRICTION LIST of TYPE\n   X'0001' (Name).\n"),
                                        HasSubstr(") is INVALID data of TYPE\n   X'0001' (Name).\n")))
            << where;
      }
    }
  }
}

// The first character has rules of its own: a table gives them as the characters allowed first, a pattern
// as its first class.
TEST(CharacterRestriction, TheFirstCharacterHasItsOwnRule) {
  for (const Set& s : {kSets[1], kSets[3], kSets[6]}) {
    const Map table = NameLines(s, [](Item item) { return item.AllowedCharacters(kUpper, kName); });
    const Map pattern = NameLines(s, [](Item item) { return item.Matching("[A-Z][a-z]*"); });
    for (const Map* map : {&table, &pattern}) {
      EXPECT_EQ(RunMap(*map, {Encoded("Jones;AB\n", s.iconvName)}).code, NEX_OK) << s.iconvName;
      EXPECT_EQ(RunMap(*map, {Encoded("jones;AB\n", s.iconvName)}).code, NEX_INPUT_TYPE_IN_ERROR)
          << s.iconvName;
    }
  }
}

// Characters of more than one byte: a table that sees one byte at a time holds each by its bytes, an ICU set
// by its code point.
TEST(CharacterRestriction, HoldsCharactersOfSeveralBytes) {
  for (const Set& s : {kSets[4], kSets[5], kSets[6], kSets[7]}) {
    const Map map = NameLines(s, [](Item item) { return item.AllowedCharacters("山田", "山田太郎"); });
    const auto code = [&](const char* data) { return RunMap(map, {Encoded(data, s.iconvName)}).code; };
    EXPECT_EQ(code("山田太郎;AB\n田山;CD\n"), NEX_OK) << s.iconvName;
    // Not a first character; but in UTF-8 it begins with the same byte as 山, and a table sees no more.
    EXPECT_EQ(code("太郎;AB\n"), s.set == Charset::Utf8 ? NEX_OK : NEX_INPUT_TYPE_IN_ERROR) << s.iconvName;
    EXPECT_EQ(code("山x;AB\n"), NEX_INPUT_TYPE_IN_ERROR) << s.iconvName;
  }
}

// Characters that a two-byte table can't name, and expressions that a table can't hold, are refused when
// the map is written rather than compiled into a restriction that tests something else.
TEST(CharacterRestriction, WhatATableCannotHoldIsRefused) {
  const struct {
    Charset set;
    std::function<Item(Item)> restrict;
  } cases[] = {
      {Charset::Ucs2Be, [](Item item) { return item.AllowedCharacters("A\xE5\xB1\xB1", "A"); }},
      {Charset::Ascii, [](Item item) { return item.Matching("[0-9]{3}"); }},
      {Charset::Ebcdic, [](Item item) { return item.Matching("(AB)+"); }},
      {Charset::Utf8, [](Item item) { return item.Matching("[A-Z][0-9]+"); }},
      {Charset::Sjis, [](Item item) { return item.Matching("\\d+"); }},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(NameLines({c.set, "ASCII"}, c.restrict).Bytes(), std::invalid_argument);
  }
}

}  // namespace
}  // namespace nexapi::test
