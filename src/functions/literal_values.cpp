/*
 * Turns the payload bytes of literals and constants into operands. Text takes its character set
 * from its own first byte or from the flags of the map, and is interpreted into a buffer that the
 * operand then owns. Numbers go through MakeOperandMP, the integer from a magnitude and a sign,
 * the decimal from text borrowed from the payload.
 */
#include "functions/literal_values.h"

#include "base/endian.h"
#include "mapfile/map_file.h"
#include "textfn/number_operands.h"

namespace nexapi {
CharSet LiteralCharset(const MS& map) {
  // Tested first, so a map with both flags is read as UTF-16LE and not as SJIS.
  if (map.Has(MapFlag::UnicodeLiterals)) return CharSet::IcuUtf16LE;
  return map.Has(MapFlag::DoubleByte) ? CharSet::SJIS : CharSet::ASCII;
}

namespace {

size_t TrailingDigits(ByteView text) {
  size_t count = 0;
  while (count < text.size() && text[text.size() - 1 - count] >= '0' && text[text.size() - 1 - count] <= '9')
    ++count;
  return count;
}

}  // namespace

Value TextOfLiteral(IS& is, BStr literal, CharSet set) {
  Value text = is.GetOperand();
  Buffer expanded = is.NewBuffer();
  is.EncodingOf(set).InterpretLiteral(literal, Quote::None, expanded);
  text->Own(std::move(expanded));
  text->form = Form::Text;
  text->flags.Set(OperandFlag::Value);
  text->charset = set;
  text->literal = literal;
  return text;
}

Value StringLiteral(IS& is, ByteView payload) {
  const bool carriesCharset = is.map().Has(MapFlag::LiteralsHaveCharset);
  if (payload.size() <= (carriesCharset ? 2u : 1u)) return is.NewNone();
  const CharSet set = carriesCharset ? static_cast<CharSet>(payload[0]) : LiteralCharset(is.map());
  const BStr literal(payload.subspan(carriesCharset ? 1 : 0));
  if (literal.empty()) return is.NewNone();
  return TextOfLiteral(is, literal, set);
}

Value Constant(IS& is, ByteView payload) {
  const auto value = static_cast<int32_t>(LoadBE32(payload.data()));
  // The negation is unsigned because -2147483648 has no positive int32_t; it gives 2147483648,
  // with the sign passed apart.
  const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  Value number = is.GetOperand();
  number->SetInteger(magnitude, value < 0);
  is.values.currentES = {};
  MakeOperandMP(is, *number);
  return number;
}

Value FloatConstant(IS& is, ByteView payload) {
  ByteView text = payload;
  while (!text.empty() && text.back() == 0) text = text.first(text.size() - 1);
  Value number = is.GetOperand();
  number->Borrow(text);
  number->form = Form::Text;
  number->flags.Set(OperandFlag::Value);
  number->charset = CharSet::ASCII;
  is.values.currentES = {};
  MakeOperandMP(is, *number);
  // Places that the text writes are kept, zeros too, once the number has any.
  if (number->isMP() && number->mp.scale() != 0) {
    // For the text 2.500 held at scale 1, places is 3 and the number is extended. The scale test
    // above keeps whole numbers out, as there the count would take in their integer digits.
    const size_t places = TrailingDigits(text);
    if (places > number->mp.scale()) {
      MPZeroDigits(number->mp, places);
      number->BecomeMP();
    }
  }
  return number;
}

}  // namespace nexapi
