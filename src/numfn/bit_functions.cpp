// SETON, SETOFF, TESTON, TESTOFF and REVERSEBYTE: a value as a row of bits or of bytes.
#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <vector>

#include "functions/rule_functions.h"
#include "textfn/number_operands.h"

namespace nexapi {
namespace {

// Bit 1 is the high bit of a byte. On this machine, which stores integers with the low byte first, bit 1
// lies in the last byte of a value, text or number, and the bytes are counted from the end.
struct BitPlace {
  size_t byte;
  uint8_t mask;
};

std::optional<BitPlace> PlaceOf(uint16_t bit, size_t length) {
  if (bit == 0) return std::nullopt;
  const size_t fromEnd = (bit - 1u) / 8;
  if (fromEnd >= length) return std::nullopt;
  const size_t byte = std::endian::native == std::endian::little ? length - 1 - fromEnd : fromEnd;
  return BitPlace{byte, static_cast<uint8_t>(0x80u >> ((bit - 1u) % 8))};
}

// A number held as a magnitude with a sign is worked on as the bytes of the stored integer, the two's
// complement of a negative one.
void ToStoredInteger(IS& is, Operand& value) {
  if (value.isMP()) MakeOperandBinary(is, value, BinaryWanted::Integer);
  if (!value.isInline() || !value.isNegative() || !value.form.Has(Form::Binary)) return;
  const uint32_t stored = 0u - value.magnitude();
  const ByteView image = ImageOf(stored);
  value.SetInline(image.first(std::min<size_t>(value.length, image.size())));
  value.flags.Clear(OperandFlag::Negative);
}

// The bit number: its low 16 bits, or none for NONE, a negative number or one that is no integer.
std::optional<uint16_t> BitNumberOf(IS& is, Value number) {
  if (number.IsNone()) return std::nullopt;
  MakeOperandBinary(is, *number, BinaryWanted::Integer);
  if (number->isNone() || number->form != Flags<Form>(Form::Binary) || number->isNegative())
    return std::nullopt;
  return static_cast<uint16_t>(number->magnitude() & 0xFFFF);
}

// The operand with these bytes in storage of its own: inline if it was, else a buffer that it owns, so that
// the data of a card stay as they are.
Value WithBytes(IS& is, Value value, ByteView bytes) {
  if (value->isInline()) {
    value->SetInline(bytes);
    return value;
  }
  return WithText(std::move(value), Buffer(is.pool, bytes));
}

}  // namespace

Value SetBit(Arguments& args) {
  IS& is = args.is;
  Value value = args.Next();
  ToStoredInteger(is, *value);
  if (value.IsNone()) return value;
  const ByteView bytes = is.GetDataPtr(*value);
  const std::optional<uint16_t> bit = BitNumberOf(is, args.Next());
  const std::optional<BitPlace> place = bit ? PlaceOf(*bit, bytes.size()) : std::nullopt;
  if (!place) return value;
  std::vector<uint8_t> changed(bytes.begin(), bytes.end());
  if (args.opcode() == Opcode::SETON) {
    changed[place->byte] |= place->mask;
  } else {
    changed[place->byte] &= static_cast<uint8_t>(~place->mask);
  }
  return WithBytes(is, std::move(value), changed);
}

// The opcode that the name table calls TESTOFF is true for a set bit, and TESTON for a clear one.
bool TestBit(Arguments& args) {
  IS& is = args.is;
  const bool whenSet = args.opcode() == Opcode::TESTOFF;
  Value value = args.Next();
  ToStoredInteger(is, *value);
  if (value.IsNone()) return false;
  const ByteView bytes = is.GetDataPtr(*value);
  const std::optional<uint16_t> bit = BitNumberOf(is, args.Next());
  const std::optional<BitPlace> place = bit ? PlaceOf(*bit, bytes.size()) : std::nullopt;
  if (!place) return false;
  return ((bytes[place->byte] & place->mask) != 0) == whenSet;
}

Value ReverseByte(Arguments& args) {
  IS& is = args.is;
  constexpr size_t kLongestKeptInline = 10;
  Value value = args.Next();
  if (value.IsNone()) return value->length == 0 ? None(std::move(value)) : std::move(value);
  if (value->isMP()) {
    // A number is reversed as its text.
    Buffer text(is.pool);
    value->mp.AppendText(text);
    std::ranges::reverse(text);
    value->Own(std::move(text));
    value->form = Form::Text;
    value->flags = {OperandFlag::Value, OperandFlag::OwnsBuffer};
    value->charset = CharSet::ASCII;
    value->diaddr = {};
    value->literal = {};
    return value;
  }
  const ByteView bytes = is.GetDataPtr(*value);
  std::vector<uint8_t> reversed(bytes.rbegin(), bytes.rend());
  if (value->isInline() || (reversed.size() <= kLongestKeptInline && !value->isText())) {
    value->SetInline(reversed);
    return value;
  }
  return WithText(std::move(value), Buffer(is.pool, reversed));
}

}  // namespace nexapi
