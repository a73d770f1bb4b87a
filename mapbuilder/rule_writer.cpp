/*
 * Flattens the expression trees of rules into byte code and adds it to the image's Rules pool.
 * Each node becomes an opcode with a counted payload, and component rules and map rules share the
 * same framing.
 */
#include "mapbuilder/image.h"

namespace mapbuilder {
namespace {

constexpr unsigned kRuleMark = 0x0101;
constexpr unsigned kNumberMember = 0x8000;

std::string Head(Op op, std::string_view payload) {
  return U16(static_cast<unsigned>(op)) + Counted16(payload);
}

std::string LiteralBytes(const Model& model, const RuleLiteral& literal, bool isListMember) {
  std::string charset;
  if (model.Has(MapFlag::LiteralsCarryCharset) && !literal.isNumber) {
    const Charset own = model.Has(MapFlag::DoubleByte) ? Charset::Sjis : Charset::Ascii;
    charset = U8(static_cast<unsigned>(literal.charset == Charset::Native ? own : literal.charset));
  }
  const std::string code = literal.literal.code() + '\0';
  if (!isListMember) return charset + code;
  const std::string member = PaddedToEven(code);
  // The size counts the padded text with its closing zero, but not the charset byte: "AB" gives 4,
  // or 0x8004 for a number.
  return U16(member.size() | BitIf(literal.isNumber, kNumberMember)) + charset + member;
}

void AppendNode(const Model& model, const Expr& expr, std::string& code) {
  std::string payload = (expr.card != nullptr ? U16(model.IndexOf(expr.card)) : "") + expr.payload;
  for (const RuleLiteral& literal : expr.literals) {
    payload += LiteralBytes(model, literal, expr.op == Op::LITERAL_SERIES);
  }
  // The count in the head covers the node's own payload only; the children follow outside it,
  // parent first.
  code += Head(expr.op, payload);
  for (const Expr& child : expr.children) AppendNode(model, child, code);
}

std::string Code(const Model& model, const Expr& expr) {
  std::string code;
  AppendNode(model, expr, code);
  return code;
}

uint16_t AddRule(Image& image, const std::string& code) {
  return image.pool(Section::Rules).Add(U16(kRuleMark) + Counted16(code));
}

}  // namespace

uint16_t WriteComponentRule(Image& image, const Expr& rule) {
  // Here the whole tree is the payload, so the count of START_OF_RULE spans all of its nodes.
  return AddRule(image, Head(Op::START_OF_RULE, Code(image.model, rule)));
}

uint16_t WriteMapRule(Image& image, const Expr& rule) { return AddRule(image, Code(image.model, rule)); }

}  // namespace mapbuilder
