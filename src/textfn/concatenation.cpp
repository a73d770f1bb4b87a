#include "textfn/concatenation.h"

#include "charset/convert.h"
#include "textfn/number_text.h"
#include "textfn/text_arguments.h"
#include "unicode/conversion.h"

namespace nexapi {
namespace {

// The set of a text: its own when it holds a value or stands for no object, else that of its item's type.
CharSet SetOf(const IS& is, const Operand& operand) { return is.map().Resolve(DeclaredSet(is, operand)); }

// Moves `from` into `to`, leaving `from` an empty NONE that frees nothing.
void TakeOver(IS& is, Operand& to, Operand& from) {
  is.GetDataPtr(from);  // the copy need not find the object again
  to.Clear();
  to.CopyFrom(from, is.pool);
  from.MakeNone();
  from.length = 0;
}

}  // namespace

void Concatenate(IS& is, Operand& left, Operand& right) {
  if (TreatLikeNone(right)) return;
  if (TreatLikeNone(left)) return TakeOver(is, left, right);
  // A number or a date is joined as the text it stands for, never as its digits or its record.
  MakeValueText(is, left);
  MakeValueText(is, right);

  const CharSet leftSet = left.isText() ? SetOf(is, left) : is.map().mapCharset;
  const CharSet rightSet = SetOf(is, right);
  const bool icu = (left.isText() && WeShouldUseICU(leftSet)) || WeShouldUseICU(rightSet);
  const ByteView rightBytes = is.GetDataPtr(right);
  ByteView appended = rightBytes;
  // An inline text takes a set of its own, as it leaves the record; the signature of our maps is in ASCII.
  CharSet joinedSet = left.isInline() ? CharSet::ASCII : left.charset;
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

  // A buffer of the left's own grows in place, so that a chain of joins copies each part once.
  const ByteView leftBytes = is.GetDataPtr(left);
  Buffer joined = left.ownsBuffer() ? left.TakeBuffer() : is.NewBuffer();
  if (joined.data() != leftBytes.data() || joined.size() != leftBytes.size()) joined.Assign(leftBytes);
  if (left.isInline()) left.itemClass = ItemClass::Text;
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
