// Packed decimal: two digits a byte, high nibble first, and in the low nibble of the last byte the sign. D is
// negative; C, F and a digit there are positive; A, B and E make the data invalid, as does a digit nibble
// above 9.
#include <optional>

#include "textfn/number_operands.h"
#include "unicode/conversion.h"

namespace nexapi {
namespace {

constexpr uint8_t kNegativeSign = 0x0D;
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
