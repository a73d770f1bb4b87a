#include "numfn/text_join.h"

#include "textfn/number_text.h"
#include "unicode/conversion.h"

namespace nexapi {
namespace {

constexpr size_t kStep = 512;
constexpr size_t kLongMember = 256;

// The smallest multiple of 256 not below `size`.
size_t RoundUp(size_t size) { return (size + 255) / 256 * 256; }

bool MergesShifts(CharSet set) {
  if (!IsBuiltIn(set) || WeShouldUseICU(set)) return false;
  const LANGTAB* table = DescriptorOf(set).langTable;
  return table && !table->shiftIn.empty();
}

}  // namespace

CharSet SetOfMember(const IS& is, const Operand& member) {
  if (!member.holdsValue() || member.isInline() || member.charset == CharSet::NATIVE)
    return is.map().mapCharset;
  return is.map().Resolve(member.charset);
}

TextJoin::TextJoin(IS& is, CharSet set)
    : is_(is), set_(is.map().Resolve(set)), mergesShifts_(MergesShifts(set_)), text_(is.NewBuffer()) {}

void TextJoin::Append(Operand& member, CharSet from) {
  if (member.isNone()) return;
  MakeValueText(is_, member);
  Append(is_.GetDataPtr(member), from);
  member.DropLock();
}

void TextJoin::Append(ByteView bytes, CharSet from) {
  // Converted first: the room is measured on what is appended.
  Buffer converted = is_.NewBuffer();
  if (from != set_ && ICUConvertCharSetToCharSet(is_.icu, from, set_, bytes, converted))
    bytes = converted.view();
  if (mergesShifts_ && !text_.empty() && text_[text_.size() - 1] == kShiftIn && !bytes.empty() &&
      bytes[0] == kShiftOut) {
    text_.Truncate(text_.size() - 1);
    bytes = bytes.subspan(1);
  }
  MakeRoom(bytes.size());
  text_.Append(bytes);
}

// The buffer grows in steps of 512 bytes, or of twice a long member, so that a long series is copied seldom.
void TextJoin::MakeRoom(size_t more) {
  if (!started_) {
    started_ = true;
    const size_t total = text_.size() + more;
    const size_t size = total < kLongMember ? kStep : RoundUp(2 * total);
    text_.Reserve(size);
    room_ = size - text_.size();
  }
  if (2 * more > room_) {
    room_ += more < kLongMember ? kStep : RoundUp(2 * more);
    text_.Reserve(text_.size() + room_);
  }
  room_ -= more;
}

}  // namespace nexapi
