// Binary-coded decimal: two digits a byte, high nibble first. D and F fill; A, B, C and E are not digits.
#include <array>
#include <bit>
#include <optional>
#include <vector>

#include "build/number_chars.h"
#include "textfn/converted_bytes.h"
#include "textfn/number_codes.h"

namespace nexapi {
namespace {

enum class Nibble : uint8_t { Digit, Filler, Invalid };
constexpr Nibble KindOf(uint8_t nibble) {
  if (nibble <= 9) return Nibble::Digit;
  return nibble == 0x0D || nibble == 0x0F ? Nibble::Filler : Nibble::Invalid;
}

// Calls `take` with every digit of the data, and says whether all its nibbles are digits or fillers.
template <typename Take>
bool ForEachDigit(ByteView bcd, Take take) {
  for (const uint8_t byte : bcd) {
    for (const uint8_t nibble : {static_cast<uint8_t>(byte >> 4), static_cast<uint8_t>(byte & 0x0F)}) {
      switch (KindOf(nibble)) {
        case Nibble::Digit:
          take(nibble);
          break;
        case Nibble::Filler:
          break;
        case Nibble::Invalid:
          return false;
      }
    }
  }
  return true;
}

Encoding EncodingOfText(const IS& is, const Operand& operand) {
  return is.EncodingOf(operand.isInline() ? CharSet::NATIVE : operand.charset);
}

// The values of the digits of a text, or nothing when another character is in it.
std::optional<std::vector<uint8_t>> DigitValues(Encoding encoding, ByteView text) {
  std::vector<uint8_t> values;
  if (encoding.usesIcu()) {
    // Only the ten digits of ASCII count, not those of other scripts.
    if (!encoding.usable()) return std::nullopt;
    for (CharReader reader(encoding, text); reader.NextChar();) {
      const char32_t codePoint = reader.codePoint();
      if (codePoint < U'0' || codePoint > U'9') return std::nullopt;
      values.push_back(static_cast<uint8_t>(codePoint - U'0'));
    }
    return values;
  }
  while (!text.empty()) {
    const std::optional<FrontDigit> digit = encoding.Digit(text);
    if (!digit) return std::nullopt;
    values.push_back(digit->value);
    text = text.subspan(digit->length);
  }
  return values;
}

}  // namespace

void BCDToText(IS& is, Operand& bcd) {
  const Encoding encoding = EncodingOfText(is, bcd);
  const NumberChars chars(encoding, false);
  if (!chars.usable()) return bcd.MakeNone();
  Buffer text = is.NewBuffer();
  if (!ForEachDigit(is.GetDataPtr(bcd), [&](uint8_t digit) { chars.AppendDigit(digit, text); })) {
    return bcd.MakeNone();
  }
  TakeConverted(bcd, std::move(text), Presentation::Plain, encoding.set());
  bcd.flags.Clear(OperandFlag::RightJustified);
}

void TextToBCD(IS& is, Operand& text) {
  const std::optional<std::vector<uint8_t>> digits =
      DigitValues(EncodingOfText(is, text), is.GetDataPtr(text));
  if (!digits) return text.MakeNone();
  // Filled from the right, so that an odd count leaves the first high nibble to the filler.
  const size_t size = (digits->size() + 1) / 2;
  Buffer bcd = is.NewBuffer();
  bcd.Resize(size);
  size_t byte = size;
  for (size_t next = digits->size(); next > 0; next -= 2) {
    const uint8_t low = (*digits)[next - 1];
    const uint8_t high = next >= 2 ? (*digits)[next - 2] : 0x0F;
    bcd[--byte] = static_cast<uint8_t>(high << 4 | low);
    if (next < 2) break;
  }
  TakeConverted(text, std::move(bcd), Presentation::BCD, CharSet::NATIVE);
}

void BCDToInteger(IS& is, Operand& bcd, uint16_t width, ByteOrder order) {
  uint32_t value = 0;
  if (!ForEachDigit(is.GetDataPtr(bcd), [&](uint8_t digit) { value = value * 10 + digit; })) {
    return bcd.MakeNone();
  }
  std::array<uint8_t, 4> bytes{};
  const bool mostSignificantFirst = order == ByteOrder::BigEndian || std::endian::native == std::endian::big;
  for (size_t index = 0; index < width; ++index) {
    const size_t shift = mostSignificantFirst ? width - 1 - index : index;
    bytes[index] = static_cast<uint8_t>(value >> (8 * shift));
  }
  bcd.SetInline(ByteView(bytes.data(), width));
  bcd.form = Form::Binary;
  // The bytes are a plain integer now, whatever the data was.
  bcd.presentation = Presentation::Plain;
  bcd.flags.Clear(OperandFlag::Negative);
  bcd.flags.Set({OperandFlag::Numeric, OperandFlag::Value});
  bcd.offset = 0;
  bcd.literal = {};
  bcd.diaddr = {};
}

}  // namespace nexapi
