// Numbers as plain ASCII decimal text: no plus sign, no group separators, no exponent. The sign is a leading
// "-", but for packed data, whose minus follows the digits as it does in the data.
#include "textfn/number_text.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "textfn/number_bytes.h"

namespace nexapi {
namespace {

// A decimal text that may have places.
constexpr auto kDecimalText = static_cast<Presentation>(3);

constexpr std::string_view kOverflowText = "##########";
// Significant digits of a float's text. They show its binary value further than any double needs.
constexpr int kFloatDigits = 32;

void BecomeText(IS& is, Operand& operand, Buffer text, Presentation presentation,
                Flags<ItemClass> itemClass = ItemClass::Number) {
  operand.Own(std::move(text));
  operand.form = Form::Text;
  operand.flags = {OperandFlag::OwnsBuffer, OperandFlag::Value};
  operand.charset = is.map().mapCharset;
  operand.itemClass = itemClass;
  operand.presentation = presentation;
  operand.offset = 0;
  operand.literal = {};
}

char DigitChar(uint8_t nibble) { return static_cast<char>('0' + nibble); }

// Nibbles are written as they are, those above 9 as the characters after "9". Only the sign D is negative.
void WritePacked(ByteView bytes, Buffer& out) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    out.Append(static_cast<uint8_t>(DigitChar(bytes[i] >> 4)));
    if (i + 1 < bytes.size()) out.Append(static_cast<uint8_t>(DigitChar(bytes[i] & 0x0F)));
  }
  // The pad nibble of an even count of digits, but never the only digit.
  if (out.size() > 1 && out[0] == '0') out.Erase(0, 1);
  if (!bytes.empty() && (bytes.back() & 0x0F) == 0x0D) out.Append(uint8_t{'-'});
}

void WriteUnsigned(uint32_t value, bool negative, Buffer& out) {
  char digits[16];
  const auto end = std::to_chars(digits, std::end(digits), value).ptr;
  if (negative) out.Append(uint8_t{'-'});
  out.Append(std::string_view(digits, end));
}

// All 32 significant digits of the binary value, the point where it falls, and the fraction without its
// trailing zeros but for one ("12.0"); a number of 32 integer digits or more ends in the point.
void WriteFloat(double value, Buffer& out) {
  if (!std::isfinite(value)) return out.Append(kOverflowText);
  char scientific[64];
  const auto end =
      std::to_chars(scientific, std::end(scientific), value, std::chars_format::scientific, kFloatDigits - 1)
          .ptr;
  std::string_view text(scientific, end);
  if (text.front() == '-') {
    out.Append(uint8_t{'-'});
    text.remove_prefix(1);
  }
  const size_t exponentAt = text.find('e');
  int exponent = 0;
  std::from_chars(text.data() + exponentAt + 1 + (text[exponentAt + 1] == '+'), text.data() + text.size(),
                  exponent);
  std::string digits;
  digits += text[0];
  digits += text.substr(2, exponentAt - 2);
  const int point = exponent + 1;

  auto withoutTrailingZeros = [](std::string_view part, size_t keep) {
    while (part.size() > keep && part.back() == '0') part.remove_suffix(1);
    return part;
  };
  if (point <= 0) {
    out.Append(uint8_t{'.'});
    out.AppendCopies(static_cast<size_t>(-point), uint8_t{'0'});
    out.Append(withoutTrailingZeros(digits, 1));
  } else if (point <= kFloatDigits) {
    std::string_view whole = std::string_view(digits).substr(0, static_cast<size_t>(point));
    while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
    out.Append(whole);
    out.Append(uint8_t{'.'});
    out.Append(withoutTrailingZeros(std::string_view(digits).substr(static_cast<size_t>(point)), 1));
  } else {
    out.Append(digits);
    out.AppendCopies(static_cast<size_t>(point - kFloatDigits), uint8_t{'0'});
    out.Append(uint8_t{'.'});
  }
}

}  // namespace

void BNumberToText(IS& is, Operand& operand) {
  Buffer text = is.NewBuffer();
  const ByteView bytes = is.GetDataPtr(operand);
  if (operand.presentation == Presentation::Packed) {
    WritePacked(bytes, text);
  } else {
    WriteUnsigned(UnsignedValue(bytes), operand.isNegative(), text);
  }
  BecomeText(is, operand, std::move(text), Presentation::Plain);
}

void FNumberToText(IS& is, Operand& operand) {
  Buffer text = is.NewBuffer();
  WriteFloat(FloatValue(is.GetDataPtr(operand)), text);
  BecomeText(is, operand, std::move(text), kDecimalText);
}

void MPNumberToText(IS& is, Operand& operand) {
  Buffer text = is.NewBuffer();
  if (operand.mp.flags().Has(MPFlag::Overflow)) {
    text.Append(kOverflowText);
    return BecomeText(is, operand, std::move(text), Presentation::Plain, ItemClass::Text);
  }
  operand.mp.AppendText(text);
  BecomeText(is, operand, std::move(text), kDecimalText);
}

void MakeValueText(IS& is, Operand& operand) {
  if (operand.isDateTime() && !operand.isText()) {
    MakeDateText(is, operand);
  } else if (operand.isMP()) {
    MPNumberToText(is, operand);
  } else if (operand.isNumeric() && operand.form.Has(Form::Float)) {
    FNumberToText(is, operand);
  } else if (operand.isNumeric() && operand.form.Has(Form::Binary) && !operand.isDateTime()) {
    BNumberToText(is, operand);
  }
}

}  // namespace nexapi
