/*
 * Steps through a text unit by unit and classifies the current character. The start picks one
 * stride for the set; the read methods decode by that stride and move end_ forward, while the
 * class tests ask either ICU's character properties or the tables of the built-in set. Shift state
 * and decoder carry over from unit to unit, so a text has to be read in order from its start.
 */
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "unicode/converter_names.h"
#include "unicode/encoding.h"

namespace nexapi {
namespace {

constexpr char32_t kByteOrderMark = 0xFEFF;

IcuSet::Unit ReadUtf8(ByteView text) {
  // Four bytes are enough for one character, and the cap keeps the length within int32_t for huge
  // texts.
  const auto available = static_cast<int32_t>(std::min<size_t>(text.size(), U8_MAX_LENGTH));
  int32_t length = 0;
  UChar32 codePoint = 0;
  U8_NEXT(text.data(), length, available, codePoint);
  return {static_cast<size_t>(length), codePoint < 0 ? kNoCodePoint : static_cast<char32_t>(codePoint)};
}

std::optional<uint8_t> PlaceAmongDigits(uint8_t code, uint8_t zero) {
  // The subtraction wraps, so one comparison checks both ends: 0x2F against a zero of 0x30 gives
  // 255 and is no digit.
  const auto value = static_cast<uint8_t>(code - zero);
  return value <= 9 ? std::optional(value) : std::nullopt;
}

}  // namespace

void CharReader::StartThroughIcu(Encoding encoding) {
  hasIcuClasses_ = true;
  if (IcuMisreads(set_)) {
    stride_ = Stride::BuiltIn;
    // An emptied text makes the reader stop at once instead of cutting units by a wrong rule.
    if (!encoding.usable()) text_ = {};
    return;
  }

  stride_ = Stride::Utf8;
  const Encoding ordered = encoding.OrderedLike(text_);
  mayBeMarked_ = ordered.set() != set_;
  icuSet_ = ordered.icuSet();
  if (!icuSet_) {
    text_ = {};
  } else if (icuSet_->layout() == IcuSet::Layout::SingleByte) {
    stride_ = Stride::Byte;
  } else if (icuSet_->layout() != IcuSet::Layout::Utf8) {
    stride_ = Stride::Icu;
    if (icuSet_->isStateful()) decoder_ = icuSet_->BorrowDecoder();
    // A new decoder begins in single-byte state. A reader that starts inside a double-byte stretch
    // feeds it a shift-out first, or the first pairs would be read as single bytes.
    if (icuSet_->layout() == IcuSet::Layout::ShiftOutIn && shift_ == ShiftState::Double)
      icuSet_->Decode(decoder_, {&kShiftOut, 1});
  }
}

void CharReader::ReadLongUnit() {
  if (stride_ == Stride::BuiltIn) {
    const TextUnit unit = NextUnit(set_, rest(), shift_);
    isShift_ = unit.isShift;
    end_ += unit.length;
    return;
  }
  const IcuSet::Unit unit = stride_ == Stride::Utf8 ? ReadUtf8(rest()) : ReadIcuUnit();
  codePoint_ = unit.codePoint;
  isShift_ = unit.isShift;
  end_ += unit.length;
}

IcuSet::Unit CharReader::ReadIcuUnit() {
  const IcuSet::Unit unit = decoder_.converter ? icuSet_->Decode(decoder_, rest()) : icuSet_->Decode(rest());
  // A mark counts as a shift only at offset 0; the same code point later in the text is an
  // ordinary character.
  if (mayBeMarked_ && start_ == 0 && unit.codePoint == kByteOrderMark)
    return {.length = unit.length, .isShift = true};
  if (unit.isShift && icuSet_->layout() == IcuSet::Layout::ShiftOutIn)
    shift_ = text_[start_] == kShiftOut ? ShiftState::Double : ShiftState::Single;
  return unit;
}

bool CharReader::SkipTo(size_t offset) {
  while (end_ < offset) {
    if (!Next()) return false;
  }
  // False when the offset falls inside a unit: with two-byte units, offset 3 ends at 4.
  return end_ == offset;
}

// The byte under which the tables of a built-in set know the current character.
std::optional<uint8_t> CharReader::NarrowCode() const {
  const ByteView unit = bytes();
  if (IsUcs2(set_)) {
    // UNICODE has its high byte first, the other order has it second; 00 41 and 41 00 both give
    // 0x41.
    const size_t high = set_ == CharSet::UNICODE ? 0 : 1;
    return unit.size() == 2 && unit[high] == 0 ? std::optional(unit[1 - high]) : std::nullopt;
  }
  return unit.size() == 1 && !isShift_ ? std::optional(unit[0]) : std::nullopt;
}

bool CharReader::IsWhiteSpace() const {
  if (hasIcuClasses_) return u_isWhitespace(static_cast<UChar32>(codePoint()));
  const std::optional<uint8_t> code = NarrowCode();
  return code && DescriptorOf(set_).charTypes.IsSpace(*code);
}

bool CharReader::IsSpace() const {
  if (hasIcuClasses_) return u_isspace(static_cast<UChar32>(codePoint()));
  return NarrowCode() == DescriptorOf(set_).classTable.space;
}

std::optional<uint8_t> CharReader::DigitValue() const {
  if (hasIcuClasses_) {
    const int32_t value = u_charDigitValue(static_cast<UChar32>(codePoint()));
    return value >= 0 ? std::optional(static_cast<uint8_t>(value)) : std::nullopt;
  }
  const CSDESC& descriptor = DescriptorOf(set_);
  if (set_ == CharSet::CII) {
    // Digits of this set are two bytes long: a fixed lead byte, then a byte counted from that of
    // zero.
    if (length() != 2 || bytes()[0] != descriptor.langTable->digitLead) return std::nullopt;
    return PlaceAmongDigits(bytes()[1], descriptor.langTable->digitFirst);
  }
  const std::optional<uint8_t> code = NarrowCode();
  if (!code || shift_ != ShiftState::Single) return std::nullopt;
  return PlaceAmongDigits(*code, descriptor.classTable.digits[0]);
}

}  // namespace nexapi
