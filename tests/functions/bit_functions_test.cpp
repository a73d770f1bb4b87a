// SETON, SETOFF, TESTON, TESTOFF and REVERSEBYTE in the rules of compiled maps. Bytes are shown in hex.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

// Gives two digits a byte with a blank between bytes, and an empty string for no bytes.
std::string ShownHex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  // The byte must be unsigned: a signed C0 would be negative, and its shift by four would index
  // before the start of kDigits.
  for (const unsigned char byte : bytes) {
    if (!hex.empty()) hex += ' ';
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

// The fields of the input row, in this order: one byte, two bytes, a 4-byte integer with the low byte first,
// and a text of three characters.
struct Fields {
  // RunRule fills these by position, so their order must match the braces there.
  Expr one, two, word, text;
};
// Ten bytes: 40 for `one`, 01 02 for `two`, four FF (-1) for `word`, then "ABC". The literal is
// split because A, B and C are hex digits, which would otherwise be read as part of the last \xFF
// escape.
constexpr char kRow[] =
    "\x40\x01\x02\xFF\xFF\xFF\xFF"
    "ABC";

// The rule's value, written as the bytes of `result`.
RunResult RunRule(const std::function<Expr(const Fields&)>& rule, bool asInteger = false,
                  const std::string& row = std::string(kRow, sizeof kRow - 1)) {
  Map map;
  const Item one = map.BytesItem("One", 1), two = map.BytesItem("Two", 2);
  // The low byte comes first both here and in the integer result, so the hex that a test shows is
  // in the order of the stored bytes.
  const Item word = map.IntegerItem("Word", 4, ByteOrder::Little);
  const Item text = map.TextItem("Text").Size(3);
  const Card in = map.Input("In", map.Sequence("Row", {one, two, word, text}));
  // An integer result shows a number as its four stored bytes; otherwise the rule's bytes are
  // written at whatever length they have.
  const Item result = asInteger ? map.IntegerItem("Result", 4, ByteOrder::Little) : map.BytesItem("Result");
  // The result is optional so that a rule with an empty value, such as SETON of an empty text,
  // still ends with NEX_OK and writes nothing.
  map.Output("Out", map.Sequence("Written", {Optional(result)}),
             {{result, rule({in[one], in[two], in[word], in[text]})}});
  return RunMap(map, {row});
}

// Bit 1 is the high bit of the last byte and bit 8 its low bit, so 40 becomes C0 or 41. A bit
// number of 0, past the end, missing or with a fraction changes nothing. 65537 acts as bit 1, as
// only its low 16 bits count. In "ABC", bit 17 is the high bit of "A", giving C1, and bit 24 its
// low bit, which is already set.
TEST(BitFunctions, SetAndClearBitsCountedFromTheLastByte) {
  const auto on = [](const Expr& value, const Expr& bit) { return Call(Op::SETON, value, bit); };
  const auto off = [](const Expr& value, const Expr& bit) { return Call(Op::SETOFF, value, bit); };
  const struct {
    std::function<Expr(const Fields&)> rule;
    std::string bytes;
  } cases[] = {
      {[&](const Fields& f) { return on(f.one, Int(1)); }, "C0"},
      {[&](const Fields& f) { return on(f.one, Int(8)); }, "41"},
      {[&](const Fields& f) { return on(f.one, Int(9)); }, "40"},
      {[&](const Fields& f) { return on(f.one, Int(0)); }, "40"},
      {[&](const Fields& f) { return off(f.one, Int(2)); }, "00"},
      {[&](const Fields& f) { return on(f.one, Int(65536 + 1)); }, "C0"},
      {[&](const Fields& f) { return on(f.one, None()); }, "40"},
      {[&](const Fields& f) { return on(f.one, Decimal("1.5")); }, "40"},
      // Bit 1 of two bytes is the high bit of the last; bit 9 that of the first.
      {[&](const Fields& f) { return on(f.two, Int(1)); }, "01 82"},
      {[&](const Fields& f) { return on(f.two, Int(9)); }, "81 02"},
      {[&](const Fields& f) { return off(f.two, Int(7)); }, "01 00"},
      // So is it of a text.
      {[&](const Fields& f) { return off(f.text, Int(2)); }, "41 42 03"},
      {[&](const Fields& f) { return on(f.text, Int(24)); }, "41 42 43"},
      {[&](const Fields& f) { return on(f.text, Int(17)); }, "C1 42 43"},
      {[&](const Fields&) { return on(Text(""), Int(1)); }, ""},
      // The card's bytes stay as they are.
      {[&](const Fields& f) { return on(f.two, Int(9)) + f.two; }, "81 02 01 02"},
  };
  for (const auto& c : cases) {
    const RunResult result = RunRule(c.rule);
    EXPECT_EQ(result.code, NEX_OK) << c.bytes;
    EXPECT_EQ(ShownHex(result.output()), c.bytes);
  }
}

// A negative number is worked on as its stored two's complement.
TEST(BitFunctions, NumbersAreTheirStoredIntegers) {
  // Counting starts at the last stored byte, which holds the sign since the low byte is first.
  // Clearing bit 1 of -1 thus gives FF FF FF 7F, and clearing bit 32 changes the first byte to FE.
  // Bit 29 is the fifth from the top of the first byte, hence 08.
  const struct {
    std::function<Expr(const Fields&)> rule;
    std::string bytes;
  } cases[] = {
      {[](const Fields& f) { return Call(Op::SETOFF, f.word, Int(32)); }, "FE FF FF FF"},
      {[](const Fields& f) { return Call(Op::SETOFF, f.word, Int(1)); }, "FF FF FF 7F"},
      {[](const Fields&) { return Call(Op::SETOFF, Int(-1), Int(1)); }, "FF FF FF 7F"},
      {[](const Fields&) { return Call(Op::SETON, Int(0), Int(29)); }, "08 00 00 00"},
  };
  for (const auto& c : cases) {
    const RunResult result = RunRule(c.rule, true);
    EXPECT_EQ(result.code, NEX_OK) << c.bytes;
    EXPECT_EQ(ShownHex(result.output()), c.bytes);
  }
}

// The opcode named TESTOFF is true for a set bit, TESTON for a clear one; a bit that is not there is neither.
TEST(BitFunctions, TestBits) {
  const struct {
    std::function<Expr(const Fields&)> value;
    int bit;
    // The first digit is the answer of TESTOFF, the second that of TESTON: "10" for a set bit,
    // "01" for a clear one, "00" where there is no such bit. In 01 02, bit 16 is the low bit of
    // 01, so it gives "10", and bit 15 beside it gives "01".
    std::string setAndClear;  // what the two say
  } cases[] = {
      {[](const Fields& f) { return f.one; }, 2, "10"},  {[](const Fields& f) { return f.one; }, 3, "01"},
      {[](const Fields& f) { return f.one; }, 0, "00"},  {[](const Fields& f) { return f.one; }, 9, "00"},
      {[](const Fields& f) { return f.two; }, 2, "01"},  {[](const Fields& f) { return f.two; }, 15, "01"},
      {[](const Fields& f) { return f.two; }, 16, "10"}, {[](const Fields& f) { return f.word; }, 32, "10"},
      {[](const Fields& f) { return f.word; }, 1, "10"}, {[](const Fields&) { return Int(-1); }, 32, "10"},
      {[](const Fields& f) { return f.text; }, 2, "10"}, {[](const Fields& f) { return f.text; }, 3, "01"},
      {[](const Fields&) { return Text(""); }, 1, "00"}, {[](const Fields&) { return None(); }, 1, "00"},
  };
  for (const auto& c : cases) {
    const RunResult result = RunRule([&](const Fields& f) {
      // Each answer becomes a text digit, so that + joins the two instead of adding them.
      const auto word = [&](Op op) { return If(Call(op, c.value(f), Int(c.bit)), Text("1"), Text("0")); };
      return word(Op::TESTOFF) + word(Op::TESTON);
    });
    EXPECT_EQ(result.code, NEX_OK) << c.bit;
    EXPECT_EQ(result.output(), c.setAndClear) << c.bit;
  }
}

// A literal number is reversed as its digits, so 120 gives the text "021", while an integer item
// is reversed as its stored bytes. Joining `two` after its reversal shows that the card's own
// bytes keep their order.
TEST(BitFunctions, ReverseBytes) {
  const struct {
    std::function<Expr(const Fields&)> rule;
    std::string bytes;
  } cases[] = {
      {[](const Fields& f) { return Call(Op::REVERSEBYTE, f.text); }, "43 42 41"},
      {[](const Fields& f) { return Call(Op::REVERSEBYTE, f.two); }, "02 01"},
      {[](const Fields& f) { return Call(Op::REVERSEBYTE, f.two) + f.two; }, "02 01 01 02"},
      {[](const Fields&) { return Call(Op::REVERSEBYTE, Text("ABCDEFGHIJKL")); }, ShownHex("LKJIHGFEDCBA")},
      {[](const Fields&) { return Call(Op::REVERSEBYTE, Int(120)); }, "30 32 31"},
      {[](const Fields&) { return Call(Op::REVERSEBYTE, Text("")); }, ""},
  };
  for (const auto& c : cases) {
    const RunResult result = RunRule(c.rule);
    EXPECT_EQ(result.code, NEX_OK) << c.bytes;
    EXPECT_EQ(ShownHex(result.output()), c.bytes);
  }
  // This needs a row of its own: the four equal FF bytes of kRow would look the same reversed.
  const RunResult word = RunRule([](const Fields& f) { return Call(Op::REVERSEBYTE, f.word); }, true,
                                 std::string("\x40\x01\x02\x01\x02\x03\x04"
                                             "ABC",
                                             10));
  EXPECT_EQ(ShownHex(word.output()), "04 03 02 01");
}

// The same functions in component rules, on the items of the card.
TEST(BitFunctions, InComponentRules) {
  // The input is "@ABC", and "@" is 40, so bit 2 of the flags is set and bit 1 clear. SETON of bit
  // 6 adds 04 to the "C" (43), which makes it "G" (47).
  const struct {
    Expr (*rule)(const Expr& flags, const Expr& text);
    bool holds;
  } cases[] = {
      {[](const Expr& f, const Expr&) { return Call(Op::TESTOFF, f, Int(2)); }, true},
      {[](const Expr& f, const Expr&) { return Call(Op::TESTON, f, Int(2)); }, false},
      {[](const Expr& f, const Expr&) { return Call(Op::TESTOFF, Call(Op::SETOFF, f, Int(2)), Int(2)); },
       false},
      {[](const Expr& f, const Expr&) { return Call(Op::TESTOFF, Call(Op::SETON, f, Int(1)), Int(1)); },
       true},
      {[](const Expr&, const Expr& t) { return Eq(Call(Op::REVERSEBYTE, t), Text("CBA")); }, true},
      {[](const Expr&, const Expr& t) { return Eq(Call(Op::SETON, t, Int(6)), Text("ABG")); }, true},
  };
  for (const auto& c : cases) {
    Map map;
    const Item flags = map.BytesItem("Flags", 1);
    const Item text = map.TextItem("Text").Size(3);
    // The rule sits on Text, which follows Flags in the row, so it can use both items. They are
    // named through Ref, as there is no card yet to take their values from.
    map.Input("In", map.Sequence("Row", {flags, One(text).Where(c.rule(Ref(flags), Ref(text)))}));
    const RunResult result = RunMap(map, {"@ABC"});
    // A component rule that does not hold shows only in the run code, which is then something
    // other than NEX_OK.
    EXPECT_EQ(result.code == NEX_OK, c.holds) << result.code;
  }
}

}  // namespace
}  // namespace nexapi::test
