#include "textfn/text_arguments.h"

#include "charset/literal.h"
#include "storage/navigation.h"
#include "textfn/number_text.h"
#include "unicode/conversion.h"

namespace nexapi {

CharSet DeclaredSet(const IS& is, const Operand& operand) {
  if (operand.isInline()) return is.map().mapCharset;
  if (operand.holdsValue() || !operand.diaddr || !operand.wf) return operand.charset;
  const ItemRef item = GethpDI(*operand.wf, operand.diaddr);
  return item ? is.map().FindCharSet(item->wType) : CharSet::NATIVE;
}

CharSet WorkingSet(const IS& is, const Operand& operand, NativeId native) {
  const CharSet declared = DeclaredSet(is, operand);
  if (declared == CharSet::NATIVE) return native == NativeId::Kept ? CharSet::NATIVE : is.map().mapCharset;
  return declared > CharSet::MIXED ? is.map().mapCharset : declared;
}

const CSDESC& TablesOf(const IS& is, CharSet set) {
  if (set != CharSet::MIXED) return DescriptorOf(set);
  const CharSet family = is.map().mapCharset;
  return DescriptorOf(family == CharSet::EBCDIC || family == CharSet::QEL ? CharSet::EBCDIC : CharSet::ASCII);
}

Value ReadText(Arguments& args) {
  Value text = args.Next();
  if (!text.IsNone()) {
    // A number or a date is worked on as its text; a card's bytes stay locked until the function is done.
    MakeValueText(args.is, *text);
    args.is.GetDataPtr(*text);
  }
  return text;
}

Value Unchanged(Value text) {
  if (text->length == 0) text->MakeNone();
  return text;
}

size_t TextPattern::minimumLength() const { return literal ? GetLitLen(*literal) : bytes.size(); }

namespace {

bool IsEbcdicFamily(CharSet set) { return set == CharSet::EBCDIC || set == CharSet::QEL; }

}  // namespace

TextPattern PatternInSet(IS& is, Operand& pattern, CharSet from, CharSet to, ByteView text, Buffer& scratch) {
  MakeValueText(is, pattern);
  TextPattern result{.bytes = is.GetDataPtr(pattern)};
  if (IsLiteral(pattern)) result.literal = pattern.literal;
  // A set that leaves the byte order to a mark is read in the order of each text: a pattern of its own, with
  // its mark or without one, is brought into the order of the text, like a pattern of another set.
  Encoding fromEncoding = is.EncodingOf(from);
  Encoding toEncoding = is.EncodingOf(to).OrderedLike(text);
  if (fromEncoding.set() == toEncoding.set()) return result;
  // MIXED text is used as it stands, unless ICU serves the other side.
  const bool icu = fromEncoding.usesIcu() || toEncoding.usesIcu();
  if (!icu && (fromEncoding.set() == CharSet::MIXED || toEncoding.set() == CharSet::MIXED)) return result;
  // Two built-in sets without a routine between them share their single bytes, unless one of them is of the
  // EBCDIC family and the other is not: ICU then converts, so that no byte of one family lands in a text of
  // the other.
  if (!icu && !NeedsConversion(fromEncoding, toEncoding) &&
      IsEbcdicFamily(fromEncoding.set()) != IsEbcdicFamily(toEncoding.set())) {
    fromEncoding = fromEncoding.ThroughIcu();
    toEncoding = toEncoding.ThroughIcu();
  }
  if (result.literal) {
    result.literal = ConvertLiteral(fromEncoding, toEncoding, *result.literal, scratch);
    return result;
  }
  if (result.bytes.empty()) return result;
  scratch.Clear();
  if (ConvertFragment(fromEncoding, toEncoding, result.bytes, scratch)) result.bytes = scratch.view();
  return result;
}

}  // namespace nexapi
