// The initiator, terminator and delimiter of a type, written where no build program writes them: for an
// empty group that is written as its syntax only, and for a group rebuilt under another type.
//
// The text is a literal of the map; or the current value of a syntax item; or, when that item has none, the
// bytes it had where it last occurred in the card being copied from; or its default literal, which then
// becomes its value. Whatever the source, the bytes are final once written.
#include "mapping/syntax_writers.h"

#include <optional>

#include "build/anonymous_syntax.h"
#include "mapping/group_stack.h"
#include "mapping/syntax_placement.h"
#include "storage/navigation.h"

namespace nexapi {
namespace {

class SyntaxWriter {
 public:
  SyntaxWriter(IS& is, const TypeRec& type) : is_(is), type_(type) {}

  void Initiator() { FramingSyntax(type_.initiator, SerializerCommand::Begin); }
  void Terminator() { FramingSyntax(type_.terminator, SerializerCommand::End); }
  void Delimiter();

 private:
  void FramingSyntax(const SyntaxObject& syntax, SerializerCommand command);
  // The bytes of the item's last occurrence in the card that copies read from, which may be none at all
  // (an occurrence of optional white space); nothing when the item did not occur there.
  std::optional<Buffer> LastOccurrence(TypeId item);
  void WriteLiteral(BStr text, bool shifts) {
    WriteAnonymousSyntax(is_, ExpandedLiteral(is_, text, is_.map().mapCharset).view(), shifts);
  }

  IS& is_;
  const TypeRec& type_;
};

void SyntaxWriter::FramingSyntax(const SyntaxObject& syntax, SerializerCommand command) {
  if (!syntax.isVariable()) {
    if (syntax.value != 0) return WriteLiteral(is_.Literal(syntax.value), MapUsesShifts(is_));
    if (!type_.isItem() && type_.isExternal()) WriteSerializerMarkup(is_, type_.id, command, false);
    return;
  }
  const TypeId item = syntax.value;
  const bool shifts = ShiftsAtSeams(is_, type_.charset);
  if (const DelimId id = is_.delims.FindSource(item); id != 0 && is_.delims[id].hasValue()) {
    return WriteLiteral(is_.delims[id].value(), shifts);
  }
  if (const std::optional<Buffer> found = LastOccurrence(item)) {
    WriteAnonymousSyntax(is_, found->view(), shifts);
    return;
  }
  if (const std::optional<BStr> text = GetCtrlChar(is_, item, syntax.defaultLiteral))
    WriteLiteral(*text, shifts);
}

std::optional<Buffer> SyntaxWriter::LastOccurrence(TypeId item) {
  DS* source = is_.output.lpCopyDS ? is_.output.lpCopyDS : is_.lpCurDS;
  if (!source) return std::nullopt;
  const ItemRef last = GethpDI(*source, source->items.lastDI(item));
  if (!last) return std::nullopt;
  Buffer bytes = is_.NewBuffer();
  Value operand = is_.GetOperand();
  operand->wf = source;
  operand->diaddr = last.address();
  operand->offset = last->dwOffset;
  operand->length = last->dwLength;
  bytes.Append(is_.GetDataPtr(*operand));
  return bytes;
}

// The delimiter of a group. A syntax item without a value takes its default literal, which becomes its
// value.
void SyntaxWriter::Delimiter() {
  const SyntaxObject& delimiter = type_.delimiter;
  if (!delimiter) return;
  const bool shifts = ShiftsAtSeams(is_, type_.charset);
  if (!delimiter.isVariable()) return WriteLiteral(is_.Literal(delimiter.value), shifts);

  const TypeId item = delimiter.value;
  DelimId id = is_.delims.FindSource(item);
  if (id != 0 && is_.delims[id].hasValue()) return WriteLiteral(is_.delims[id].value(), shifts);
  if (delimiter.defaultLiteral == 0) return;
  const BStr text = is_.Literal(delimiter.defaultLiteral);
  if (!text.bytes().empty()) {
    // The item's record without a value takes the default, so that the next call finds it.
    if (id == 0) id = is_.delims.GetDelimiter();
    Delim& made = is_.delims[id];
    made.wSource = item;
    made.byFlags.Set({DelimFlag::Fixed, DelimFlag::Lasting});
    made.byCharset = is_.type(item).charset;
    made.SetLiteral(text);
  }
  WriteLiteral(text, shifts);
}

}  // namespace

void CopyInitiator(IS& is, const TypeRec& type) { SyntaxWriter(is, type).Initiator(); }

void CopyTerminator(IS& is, const TypeRec& type) { SyntaxWriter(is, type).Terminator(); }

void CopyDelimiter(IS& is, const TypeRec& type) { SyntaxWriter(is, type).Delimiter(); }

}  // namespace nexapi
