// Packed decimal: two digits a byte, high nibble first, and in the low nibble of the last byte the sign. D is
// negative; C, F and a digit there are positive; A, B and E make the data invalid, as does a digit nibble
// above 9.
#include <optional>

#include "textfn/converted_bytes.h"
#include "textfn/number_codes.h"
#include "textfn/number_operands.h"
#include "unicode/conversion.h"

namespace nexapi {
namespace {

constexpr uint8_t kNegativeSign = 0x0D;
constexpr uint8_t kPositiveSign = 0x0C;
constexpr uint8_t kZeroDigit[] = {0};
constexpr bool IsInvalidSign(uint8_t sign) {
  return sign >= 0x0A && sign != 0x0C && sign != kNegativeSign && sign != 0x0F;
}

std::optional<MP> ReadPacked(ByteView bytes) {
  MP number;
  number.Clear();
  if (bytes.empty()) return MP();
  const uint8_t last = bytes.back();
  for (const uint8_t byte : bytes.first(bytes.size() - 1)) {
    if ((byte >> 4) > 9 || (byte & 0x0F) > 9) return std::nullopt;
    number.AppendSignificantDigit(byte >> 4);
    number.AppendSignificantDigit(byte & 0x0F);
  }
  const uint8_t sign = last & 0x0F;
  if ((last >> 4) > 9 || IsInvalidSign(sign)) return std::nullopt;
  number.AppendSignificantDigit(last >> 4);
  if (number.flags().Has(MPFlag::Overflow)) return MP::Overflowed();
  if (number.length() == 0) return MP();
  number.SetNegative(sign == kNegativeSign);
  return number;
}

}  // namespace

void UnPack(IS& is, Operand& operand) {
  ByteView bytes = is.GetDataPtr(operand);
  // A text in a set that ICU serves holds the packed bytes as characters of the map's set.
  Buffer converted;
  const CharSet set = is.map().Resolve(operand.charset);
  if (operand.isText() && !operand.isInline() && WeShouldUseICU(set)) {
    if (ICUConvertCharSetToCharSet(is.icu, set, is.map().mapCharset, bytes, converted))
      bytes = converted.view();
  }
  const std::optional<MP> number = ReadPacked(bytes);
  if (!number) return operand.MakeNone();
  const Flags<Form> form = operand.form;
  operand.mp = *number;
  operand.BecomeMP();
  operand.form = form;
  operand.offset = 0;
}

}  // namespace nexapi

namespace nexapi {

void Pack(IS& is, Operand& number) {
  MakeOperandMP(is, number);
  if (!number.isMP() || number.mp.isError()) return number.MakeNone();
  MP rounded = number.mp;
  MPRound(rounded, 0);
  const ByteView digits = rounded.integerDigits().empty() ? ByteView(kZeroDigit) : rounded.integerDigits();
  const uint8_t sign = rounded.isNegative() && !rounded.isZero() ? kNegativeSign : kPositiveSign;

  // From the right: the last digit with the sign, then pairs, and a lone first digit under a zero nibble.
  const size_t size = digits.size() / 2 + 1;
  Buffer packed = is.NewBuffer();
  packed.Resize(size + 1);
  packed[size - 1] = static_cast<uint8_t>(digits.back() << 4 | sign);
  size_t next = digits.size() - 1;
  for (size_t byte = size - 1; byte-- > 0;) {
    const uint8_t low = digits[--next];
    const uint8_t high = next > 0 ? digits[--next] : 0;
    packed[byte] = static_cast<uint8_t>(high << 4 | low);
  }
  TakeConverted(number, std::move(packed), Presentation::Packed, CharSet::NATIVE);
  // The zero byte behind the digits is no part of them.
  number.length = static_cast<uint32_t>(size);
}

}  // namespace nexapi
