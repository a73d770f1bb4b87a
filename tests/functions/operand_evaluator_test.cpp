// The values of the nodes that the operand evaluator serves itself.
#include "base/heap.h"
#include "mapbuilder/functions.h"
#include "rule_rig.h"

namespace nexapi {
namespace {

using namespace mapbuilder;

class OperandEvaluator : public RuleRig {};

TEST_F(OperandEvaluator, LiteralsAndConstants) {
  EXPECT_RULES({
      {Text("abc"), "abc"},
      {Text("say \"hi\""), "say \"hi\""},
      {Text(""), kNone},
      {Int(-5), "-5"},
      {Int(-2147483647 - 1), "-2147483648"},
      {Int(0), "0"},
      // Places that a decimal writes stay, once it has any.
      {Decimal("0.10"), ".10"},
      {Decimal("2.50"), "2.50"},
      {Decimal("2.00"), "2"},
      {Decimal("-12.5"), "-12.5"},
      {mapbuilder::None(), kNone},
  });
}

TEST_F(OperandEvaluator, ChoosingAValue) {
  EXPECT_RULES({
      {If(Int(0), Text("then"), Text("else")), "then"},
      {If(Expr(Op::FALSE_TOK), Text("then"), Text("else")), "else"},
      {If(Eq(Int(2), Decimal("2.0")), Text("same"), Text("other")), "same"},
      {Either(Text(""), Text("b")), "b"},
      {Either(Text("a"), Text("b")), "a"},
      {Either(mapbuilder::None(), mapbuilder::None()), kNone},
      {Valid(Text("a"), Text("b")), "a"},
      {BindAbs(Text("inside")), "inside"},
      // DEFAULT of anything but a type gives no operand at all.
      {Call(Op::DEFAULT, Text("x")), kNoOperand},
      // ... and the functions that choose a value hand that on, so that a rule ends there.
      {If(Int(0), Call(Op::DEFAULT, Text("x")), Text("else")), kNoOperand},
      {If(Expr(Op::FALSE_TOK), Text("then"), Call(Op::DEFAULT, Text("x"))), kNoOperand},
      {Either(Text(""), Call(Op::DEFAULT, Text("x"))), kNoOperand},
      {Valid(Call(Op::DEFAULT, Text("x")), Text("b")), kNoOperand},
      // Nodes with no value of their own, their arguments unread.
      {List({Text("a"), Int(1)}), kNone},
      {Call(Op::MAP_PARAMETER, Fail(Text("never"))), kNone},
      {Call(Op::NOT, Fail(Text("never"))), kNone},
  });
  EXPECT_FALSE(is().failed());
}

// In a map whose literals name their sets, each literal is expanded in its own.
TEST_F(OperandEvaluator, LiteralsInTheirOwnSets) {
  const Value ebcdic =
      Evaluate(Text("\xC1\xC2", Charset::Ebcdic), {mapbuilder::MapFlag::LiteralsCarryCharset});
  EXPECT_EQ(ebcdic->charset, CharSet::EBCDIC);
  EXPECT_EQ(Shown(ebcdic), "\xC1\xC2");
  const Value ascii = Evaluate(Text("AB"), {mapbuilder::MapFlag::LiteralsCarryCharset});
  EXPECT_EQ(ascii->charset, CharSet::ASCII);
  EXPECT_EQ(Shown(ascii), "AB");
  const Value unicode = Evaluate(Text("AB"), {mapbuilder::MapFlag::Utf16Literals});
  EXPECT_EQ(unicode->charset, CharSet::IcuUtf16LE);
}

TEST_F(OperandEvaluator, FailKeepsTheFirstText) {
  const Value value = Evaluate(Call(Op::EITHER, Fail(Text("first")), Fail(Text("second"))));
  EXPECT_EQ(Shown(value), kNone);
  EXPECT_EQ(is().error.wError, RunCode::Fail);
  // The run would hand the text to the host.
  const HeapPtr<char> text(std::exchange(is().Status.lpFailText, nullptr));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text.get(), is().Status.dwFailLen), "first");
}

// FAIL hands the host its text in the map's set, a number as the text it stands for.
TEST_F(OperandEvaluator, FailTellsTheHostText) {
  const std::vector<mapbuilder::MapFlag> sets = {mapbuilder::MapFlag::LiteralsCarryCharset};
  const std::tuple<Expr, std::vector<mapbuilder::MapFlag>, std::string> cases[] = {
      {Fail(Decimal("-2.50")), {}, "-2.50"},
      {Fail(Int(7) * Int(6)), {}, "42"},
      {Fail(Text(std::string("o\0k\0", 4), Charset::IcuUtf16Le)), sets, "ok"},
  };
  for (const auto& [rule, flags, told] : cases) {
    EXPECT_EQ(Shown(Evaluate(rule, flags)), kNone);
    EXPECT_EQ(is().error.wError, RunCode::Fail);
    const HeapPtr<char> text(std::exchange(is().Status.lpFailText, nullptr));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text.get(), is().Status.dwFailLen), told);
  }
}

}  // namespace
}  // namespace nexapi
