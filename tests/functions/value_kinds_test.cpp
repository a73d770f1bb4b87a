// ISNUMBER, PRESENT and ABSENT in the rules of compiled maps.
#include <string>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "mapbuilder/text.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

// Puts values under IsNumber, Present and Absent by building small maps and running them, so that
// a condition shows up as the text "1" or "0" of one output item. This helper adds that output to
// a map whose input the caller has already declared, then runs it on the card "x"; the table tests
// use it with a fresh map for each case. Items in a given character set go through IsNumberOfItem,
// which builds its own map. Conditions inside a component rule have no output to show, so there
// the code of the run tells whether the rule held.
std::string Truth(Map& map, const Expr& condition) {
  const Item result = map.TextItem("Result");
  map.Output("Out", result, If(condition, Text("1"), Text("0")));
  const RunResult run = RunMap(map, {"x"});
  EXPECT_EQ(run.code, NEX_OK);
  // A run without outputs gives "", which equals neither "1" nor "0", so the caller's comparison
  // fails as well.
  return run.outputs.empty() ? "" : run.output();
}

// Whether the one item of a card in `charset`, with these bytes, is a number.
std::string IsNumberOfItem(Charset charset, const std::string& bytes) {
  Map map;
  // The set belongs to the input item, so the same bytes can be digits in one case and not in
  // another.
  const Item value = map.TextItem("Value").In(charset);
  const Card in = map.Input("In", map.Sequence("Row", {value}));
  const Item result = map.TextItem("Result");
  map.Output("Out", result, If(IsNumber(in[value]), Text("1"), Text("0")));
  const RunResult run = RunMap(map, {bytes});
  EXPECT_EQ(run.code, NEX_OK) << bytes;
  return run.outputs.empty() ? "" : run.output();
}

TEST(ValueKinds, NumbersAreExactDecimalsOrDigitsOfTheSet) {
  // Digits are judged by whole characters of the set. In UCS-2 the bytes 30 35 form one character,
  // U+3035, although each alone is an ASCII digit. D9 A3 is an Arabic-Indic three, which counts
  // under IcuUtf8 but not under Utf8. That literal is split before "7" because a hex escape would
  // otherwise take in the 7.
  const struct {
    Charset charset;
    std::string bytes;
    const char* isNumber;
  } cases[] = {
      {Charset::Native, "12345", "1"},
      {Charset::Native, "-12", "0"},
      {Charset::Native, "1.5", "0"},
      {Charset::Native, "1 2", "0"},
      {Charset::Ebcdic, Hex("F1 F2 F0"), "1"},
      {Charset::Ebcdic, "12", "0"},
      {Charset::Ucs2Be, Hex("00 35 00 30"), "1"},
      {Charset::Ucs2Be, Hex("00 35 30 35"), "0"},
      {Charset::Ucs2Le, Hex("35 00 30 00"), "1"},
      {Charset::Ucs2Le, Hex("35 00 35 30"), "0"},
      // The full-width digits of the JIS codes.
      {Charset::Cii, Hex("23 31 23 30"), "1"},
      {Charset::Cii, Hex("23 31 23 41"), "0"},
      {Charset::Utf8, "42", "1"},
      {Charset::Utf8, "\xD9\xA3", "0"},
      // ICU knows the digits of every script.
      {Charset::IcuUtf8,
       "\xD9\xA3\xD9\xA4"
       "7",
       "1"},
      {Charset::IcuUtf8, "7a", "0"},
      {Charset::IcuUtf16Be, Hex("06 63 00 37"), "1"},
      {Charset::IcuUtf16Be, Hex("06 63 00 2D"), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(IsNumberOfItem(c.charset, c.bytes), c.isNumber) << c.bytes;
}

TEST(ValueKinds, NumberValuesAndEmptyOnes) {
  // A number value may have a sign and places, unlike the card texts "-12" and "1.5" above. Joined
  // texts are judged by their result, here "7x".
  const struct {
    Expr value;
    const char* isNumber;
  } cases[] = {
      {Decimal("-1.5"), "1"}, {Int(0), "1"}, {Text("007"), "1"},
      {Text(""), "0"},        {None(), "0"}, {Text("7") + Text("x"), "0"},
  };
  for (const auto& c : cases) {
    Map map;
    // The values don't read this input; it is there to receive the card that Truth passes.
    map.Input("In", map.TextItem("Name"));
    EXPECT_EQ(Truth(map, IsNumber(c.value)), c.isNumber);
  }
}

// An empty text is NONE, but an empty card's value is not: it is an empty text, which counts as a number,
// though it is not present.
TEST(ValueKinds, AnEmptyCardIsAnEmptyNumber) {
  Map map;
  const Card in = map.Input("In", map.TextItem("Value"));
  const Item result = map.TextItem("Result");
  const auto truth = [](const Expr& condition) { return If(condition, Text("1"), Text("0")); };
  map.Output("Out", result, truth(IsNumber(in)) + truth(Present(in)));
  const RunResult run = RunMap(map, {""});
  EXPECT_EQ(run.code, NEX_OK);
  EXPECT_EQ(run.output(), "10");
}

TEST(ValueKinds, PresentValuesAreNeitherNoneNorEmpty) {
  const struct {
    // When set, the value is the card's note and the None() in the next column is only a filler.
    bool fromCard;
    Expr value;
    const char* present;
  } cases[] = {
      {false, Text("a"), "1"}, {false, Int(0), "1"}, {false, Text(""), "0"},
      {false, None(), "0"},    {true, None(), "0"},
  };
  for (const auto& c : cases) {
    for (const bool absent : {false, true}) {
      Map map;
      const Item code = map.TextItem("Code"), note = map.TextItem("Note");
      // The card "x" fills the code and leaves the optional note out, so in[note] has nothing to
      // give.
      const Card in = map.Input("In", map.Delimited("Row", ",", {code, Optional(note)}));
      const Expr value = c.fromCard ? in[note] : c.value;
      // Absent must answer the opposite of Present, so a case that lists "1" expects "0" on its
      // second pass.
      const std::string expected = absent ? (c.present[0] == '1' ? "0" : "1") : c.present;
      EXPECT_EQ(Truth(map, absent ? Absent(value) : Present(value)), expected);
    }
  }
}

// In component rules, on the items of the card; INDEX outside a rule that ranges over parameters is 1.
TEST(ValueKinds, InComponentRules) {
  const struct {
    // A plain function pointer is enough because the lambdas capture nothing; each receives
    // references to the code and the note.
    Expr (*rule)(const Expr& code, const Expr& note);
    bool holds;
  } cases[] = {
      {[](const Expr& c, const Expr&) { return IsNumber(c); }, true},
      {[](const Expr& c, const Expr&) { return IsNumber(c + Text("x")); }, false},
      {[](const Expr&, const Expr& n) { return Absent(n); }, true},
      {[](const Expr& c, const Expr&) { return Present(c); }, true},
      {[](const Expr& c, const Expr&) { return Eq(Index(c), Int(1)); }, true},
      {[](const Expr& c, const Expr&) { return Eq(Choose(c, Int(1)), c); }, true},
  };
  for (const auto& c : cases) {
    Map map;
    const Item code = map.TextItem("Code"), note = map.TextItem("Note"), value = map.TextItem("Value");
    // The rule sits on the last component but tests the two before it. In "0042,,v" the code is
    // 0042 and the note is empty, so Absent(note) holds, while the code joined with "x" is no
    // number.
    map.Input("In", map.Delimited("Row", ",",
                                  {code, Optional(note), One(value).Where(c.rule(Ref(code), Ref(note)))}));
    const RunResult result = RunMap(map, {"0042,,v"});
    // A rule that doesn't hold must make the run end with some code other than NEX_OK; which one
    // is shown but not checked.
    EXPECT_EQ(result.code == NEX_OK, c.holds) << result.code;
  }
}

}  // namespace
}  // namespace nexapi::test
