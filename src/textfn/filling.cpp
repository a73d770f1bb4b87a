// FILLLEFT and FILLRIGHT: a text with whole copies of a fill text in front of it or behind it, one copy for
// each character by which it falls short of a count. A fill of more than one character so overshoots the
// count; a text that is long enough comes back as it is, never cut.
//
// Single-byte and UCS-2 texts, and those of ICU, count every unit, shifts included; a byte-order mark is no
// unit, and stays in front. The multi-byte sets fill by their routines, which keep the shifts well formed.
#include <cmath>

#include "base/heap.h"
#include "charset/multibyte_text.h"
#include "textfn/number_operands.h"
#include "textfn/number_text.h"
#include "textfn/pattern_scan.h"
#include "textfn/text_arguments.h"
#include "textfn/text_functions.h"

namespace nexapi {
namespace {

enum class Side : bool { Left, Right };

// The count of characters asked for, whose sign does not matter; 0 for NONE. Places are cut off, and a
// count too large for 32 bits is the largest that is.
uint32_t FillCount(IS& is, Operand& count) {
  if (TreatLikeNone(count)) return 0;
  MakeOperandBinary(is, count, BinaryWanted::Double);
  if (count.form.Has(Form::Binary)) return count.magnitude();
  if (!count.form.Has(Form::Float)) return 0;
  const double magnitude = std::fabs(std::trunc(count.real()));
  if (std::isnan(magnitude)) return 0;
  return magnitude >= static_cast<double>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(magnitude);
}

// The bytes of `copies` fills and the text, refused when no buffer can hold them.
size_t FilledSize(size_t text, size_t fill, uint64_t copies) {
  const uint64_t size = text + copies * fill;  // both factors are below 2^32
  if (size > Buffer::kMaxSize) throw OutOfMemory(Allocation::Buffer, size);
  return static_cast<size_t>(size);
}

// The byte-order mark that opens a text of a set that leaves the order to one. It is no character, and it
// stays in front of any fill.
size_t MarkLength(Encoding encoding, ByteView text) {
  if (encoding.OrderedLike(text).set() == encoding.set()) return 0;
  CharReader reader(encoding, text);
  return reader.Next() && reader.isShift() ? reader.length() : 0;
}

void AppendCopies(ByteView fill, uint64_t copies, Buffer& out) {
  for (uint64_t copy = 0; copy < copies; ++copy) out.Append(fill);
}

}  // namespace

Value FillLeftRight(Arguments& args) {
  IS& is = args.is;
  const Side side = args.opcode() == Opcode::FILLLEFT ? Side::Left : Side::Right;
  Value text = ReadText(args);
  if (text.IsNone()) return Unchanged(std::move(text));
  const ByteView bytes = is.GetDataPtr(*text);
  const CharSet set = WorkingSet(is, *text, NativeId::Kept);
  Value fill = args.Next();
  if (TreatLikeNone(*fill)) return text;
  // The fill is text, even when it was written as a literal.
  MakeValueText(is, *fill);
  fill->literal = {};
  // Without a converter for either set, the characters of neither can be told: the text stays as it is.
  const CharSet fillSet = WorkingSet(is, *fill, NativeId::Kept);
  if (!is.EncodingOf(set).usable() || !is.EncodingOf(fillSet).usable()) return text;
  Buffer scratch = is.NewBuffer();
  const ByteView fillBytes = PatternInSet(is, *fill, fillSet, set, bytes, scratch).bytes;
  Value countArgument = args.Next();
  const uint32_t count = FillCount(is, *countArgument);
  if (count == 0 || fillBytes.empty()) return text;

  const CSDESC& chars = TablesOf(is, set);
  const bool byRoutine = !WeShouldUseICU(set) && chars.hasPadRoutines();
  const Encoding units = UnitsOf(is, set);
  const size_t mark = byRoutine ? 0 : MarkLength(units, bytes);
  const ByteView body = bytes.subspan(mark);
  const size_t present =
      byRoutine ? multibyte::CountCharacters(chars.id, bytes) : CountUnits(units.OrderedLike(bytes), body);
  if (count <= present) return text;
  const uint64_t copies = count - present;

  Buffer out = is.NewBuffer();
  out.Reserve(FilledSize(bytes.size(), fillBytes.size(), copies));
  if (byRoutine) {
    (side == Side::Left ? multibyte::FillLeft : multibyte::FillRight)(chars.id, bytes, fillBytes, count, out);
  } else {
    out.Append(bytes.first(mark));
    if (side == Side::Right) out.Append(body);
    AppendCopies(fillBytes, copies, out);
    if (side == Side::Left) out.Append(body);
  }
  return WithText(std::move(text), std::move(out));
}

}  // namespace nexapi
