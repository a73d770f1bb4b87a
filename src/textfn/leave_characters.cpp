// LEAVEALPHA, LEAVENUM, LEAVEALPHANUM and LEAVEPRINT: the characters of a class, in their order, and nothing
// else.
#include "charset/descriptor.h"
#include "charset/multibyte_text.h"
#include "textfn/text_arguments.h"
#include "textfn/text_functions.h"
#include "unicode/icu_text.h"

namespace nexapi {
namespace {

struct KeptClass {
  CharClass icuClass;
  Flags<CharType> types;  // a byte is kept when it has any of these
  void (*routine)(CharSet, ByteView, Buffer&);
};

std::optional<KeptClass> KeptClassOf(Opcode opcode) {
  switch (opcode) {
    case Opcode::LEAVEALPHA:
      return KeptClass{CharClass::Letter, CharType::Alpha, multibyte::LeaveAlpha};
    case Opcode::LEAVENUM:
      return KeptClass{CharClass::Digit, CharType::Num, multibyte::LeaveNum};
    case Opcode::LEAVEALPHANUM:
      return KeptClass{CharClass::LetterOrDigit, {CharType::Alpha, CharType::Num}, multibyte::LeaveAlphaNum};
    case Opcode::LEAVEPRINT:
      return KeptClass{CharClass::Printable, CharType::Print, multibyte::LeavePrint};
    default:
      return std::nullopt;
  }
}

// By the set's table. The units of UCS-2 are looked at by their low byte, and kept only when their high byte
// is 0; those of CII by their second byte alone.
void LeaveByTable(CharSet set, const CHARTYPES& types, Flags<CharType> kept, ByteView text, Buffer& out) {
  const bool wide = set == CharSet::UNICODE || set == CharSet::UNICODEL || set == CharSet::CII;
  const size_t unit = wide ? 2 : 1;
  const size_t tested = set == CharSet::UNICODEL ? 0 : unit - 1;
  for (size_t at = 0; at + unit <= text.size(); at += unit) {
    const ByteView bytes = text.subspan(at, unit);
    const bool otherIsZero = set == CharSet::UNICODE    ? bytes[0] == 0
                             : set == CharSet::UNICODEL ? bytes[1] == 0
                                                        : true;
    if (otherIsZero && types[bytes[tested]].HasAny(kept)) out.Append(bytes);
  }
}

}  // namespace

Value LeaveSomething(Arguments& args) {
  IS& is = args.is;
  Value text = ReadText(args);
  if (text.IsNone()) return Unchanged(std::move(text));
  const CharSet set = WorkingSet(is, *text, NativeId::MapsSet);
  const ByteView bytes = is.GetDataPtr(*text);
  const CSDESC& chars = TablesOf(is, set);
  // Without a converter the characters of the text cannot be told, so none is dropped.
  if (!is.EncodingOf(set).usable()) return text;

  Buffer out = is.NewBuffer();
  if (const std::optional<KeptClass> kept = KeptClassOf(args.opcode())) {
    if (WeShouldUseICU(set)) {
      ICULeaveSomething(is.EncodingOf(set), bytes, kept->icuClass, out);
    } else if (chars.hasRoutines()) {
      kept->routine(chars.id, bytes, out);
    } else {
      LeaveByTable(chars.id, chars.charTypes, kept->types, bytes, out);
    }
  }
  if (out.empty()) return None(std::move(text));
  return Reworked(std::move(text), std::move(out));
}

}  // namespace nexapi
