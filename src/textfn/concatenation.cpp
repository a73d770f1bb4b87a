#include "textfn/concatenation.h"

#include "charset/convert.h"
#include "textfn/number_text.h"
#include "unicode/conversion.h"

namespace nexapi {
namespace {

CharSet SetOf(const IS& is, const Operand& operand) {
  if (operand.isInline()) return is.map().mapCharset;
  return is.map().Resolve(operand.charset);
}

// Moves `from` into `to`, leaving `from` an empty NONE that frees nothing.
void TakeOver(IS& is, Operand& to, Operand& from) {
  to.Clear();
  to.CopyFrom(from, is.pool);
  from.MakeNone();
  from.length = 0;
}

}  // namespace

void Concatenate(IS& is, Operand& left, Operand& right) {
  if (TreatLikeNone(right)) return;
  if (TreatLikeNone(left)) return TakeOver(is, left, right);
  // A number is joined as the text it stands for, never as its digit values.
  MakeNumberText(is, left);
  MakeNumberText(is, right);

  const CharSet leftSet = left.isText() ? SetOf(is, left) : is.map().mapCharset;
  const CharSet rightSet = SetOf(is, right);
  const bool icu = (left.isText() && WeShouldUseICU(leftSet)) || WeShouldUseICU(rightSet);
  const ByteView rightBytes = is.GetDataPtr(right);
  ByteView appended = rightBytes;
  CharSet joinedSet = left.isInline() ? is.map().mapCharset : left.charset;
  Buffer converted = is.NewBuffer();
  if (leftSet == rightSet) {
  } else if (right.charset == CharSet::MIXED || rightSet == CharSet::MIXED) {
    joinedSet = CharSet::MIXED;
  } else if (icu) {
    if (ICUConvertCharSetToCharSet(is.icu, rightSet, leftSet, rightBytes, converted))
      appended = converted.view();
  } else if (leftSet <= CharSet::LATIN1 && ConvertCharSet(rightSet, leftSet, rightBytes, converted)) {
    appended = converted.view();
  }

  Buffer joined = is.NewBuffer(is.GetDataPtr(left));
  if (left.isInline()) {
    // The signature of our maps is written in ASCII.
    joinedSet = CharSet::ASCII;
    left.itemClass = ItemClass::Text;
  }
  // Two double-byte runs that meet become one.
  if (joinedSet == CharSet::QEL && !joined.empty() && joined[joined.size() - 1] == 0x0F &&
      !appended.empty() && appended[0] == 0x0E) {
    joined.Truncate(joined.size() - 1);
    appended = appended.subspan(1);
  }
  joined.Append(appended);
  left.Own(std::move(joined));
  left.flags.Clear({OperandFlag::Numeric, OperandFlag::MP, OperandFlag::Inline});
  left.charset = joinedSet;
  left.offset = 0;
  left.diaddr = {};
  left.literal = {};
}

}  // namespace nexapi
