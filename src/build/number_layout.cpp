#include "build/number_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "build/character_number.h"
#include "build/number_chars.h"
#include "textfn/number_operands.h"

namespace nexapi {
namespace {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;
// Every integer of this many digits fits an Int128.
constexpr size_t kExactDigits = 38;

// The places that packed, BCD and zoned digits carry: the item's minimum places, which is also what
// reading them assumes. A value with more is rounded to them; one with fewer gets zeros.
bool FitImpliedPlaces(MP& value, const DigitLimits& limits) {
  if (limits.maxPlaces != 0 && value.scale() > limits.maxPlaces) MPRound(value, limits.maxPlaces);
  if (value.scale() > limits.minPlaces) MPRound(value, limits.minPlaces);
  MPZeroDigits(value, limits.minPlaces);
  return value.scale() == limits.minPlaces || value.isZero();
}

// Digit values, integer part then places, with the places that zero may need.
std::vector<uint8_t> DigitsOf(const MP& value, size_t places) {
  if (value.isZero()) return std::vector<uint8_t>(places + 1, 0);
  std::vector<uint8_t> digits(value.digits().begin(), value.digits().end());
  if (digits.empty()) digits.push_back(0);
  return digits;
}

void AppendInOrder(Int128 value, size_t size, bool bigEndian, Buffer& out) {
  const MutableBytes bytes = out.Extend(size);
  for (size_t i = 0; i < size; ++i) {
    bytes[bigEndian ? size - 1 - i : i] = static_cast<uint8_t>(value & 0xFF);
    value >>= 1 * 8;  // sign-extends
  }
}

class NumberBuilder {
 public:
  NumberBuilder(IS& is, const TypeRec& type, Operand& operand, const NumberPlace& place)
      : is_(is), type_(type), operand_(operand), place_(place), layout_(is.NewBuffer()) {}

  NumberLayout Build() && {
    if (operand_.isText() || !type_.isBinary() || type_.id == 0) MakeOperandMP(is_, operand_);
    // A rule function's scratch record is always a character number, whatever its kind bits say.
    if (type_.id == 0 || (!type_.isBinary() && !type_.isZoned()))
      return BuildACSNumber(is_, type_, operand_, place_);
    if (!type_.isBinary()) {
      Zoned();
      return std::move(layout_);
    }
    switch (type_.binaryKind()) {
      case BinaryKind::Integer:
        Integer();
        break;
      case BinaryKind::Float:
        Float();
        break;
      case BinaryKind::Packed:
        Packed();
        break;
      case BinaryKind::BCD:
        BCD();
        break;
    }
    return std::move(layout_);
  }

 private:
  Buffer& out() { return layout_.bytes; }
  void Invalid() { layout_.valid = false; }

  // The value as an integer, false when it cannot be had. One of more than 38 digits, which no item holds,
  // is invalid and kept modulo 2^128, so that its low-order bytes are still those of the true value.
  bool IntegerValue(Int128& value) {
    if (operand_.isMP()) {
      MP number = operand_.mp;
      if (number.isError()) Invalid();
      MPRound(number, 0);
      if (number.length() > kExactDigits) Invalid();
      UInt128 magnitude = 0;
      for (const uint8_t digit : number.digits()) magnitude = magnitude * 10 + digit;
      if (number.isNegative() && type_.isSigned()) magnitude = -magnitude;
      value = static_cast<Int128>(magnitude);
      return true;
    }
    const ByteView bytes = is_.GetDataPtr(operand_);
    if (operand_.form.Has(Form::Float)) {
      const std::optional<double> real = RealOf(bytes);
      if (!real || std::isnan(*real) || std::fabs(*real) >= 1e20) return false;
      value = static_cast<Int128>(std::trunc(*real));
      return true;
    }
    if (!operand_.form.Has(Form::Binary) || (bytes.size() != 1 && bytes.size() != 2 && bytes.size() != 4))
      return false;
    uint32_t magnitude = 0;
    for (size_t i = bytes.size(); i-- > 0;) magnitude = magnitude << 8 | bytes[i];
    value = operand_.isNegative() ? -Int128{magnitude} : Int128{magnitude};
    return true;
  }

  static std::optional<double> RealOf(ByteView bytes) {
    if (bytes.size() == 4) {
      float single;
      std::memcpy(&single, bytes.data(), 4);
      return single;
    }
    if (bytes.size() != 8 && bytes.size() != 10) return std::nullopt;
    double real;
    std::memcpy(&real, bytes.data(), 8);
    return real;
  }

  // A signed item holds -2^(8n-1) to 2^(8n)-1, the top half as the unsigned values; an unsigned one its
  // magnitudes up to 2^(8n)-1.
  void Integer() {
    const size_t size = type_.fixedSize;
    Int128 value = 0;
    if (!IntegerValue(value)) {
      Invalid();
      value = 0;
    }
    const Int128 top = size >= 16 ? ~(Int128{1} << 127) : (Int128{1} << (8 * size)) - 1;
    const Int128 bottom = size == 0 ? 0 : size >= 16 ? -top - 1 : -(Int128{1} << (8 * size - 1));
    if (value > top || value < bottom) Invalid();
    const bool bigEndian = type_.numberKind.Has(NumberKind::BigEndian);
    AppendInOrder(value, size, bigEndian, out());
  }

  // Always in the engine's order, little-endian.
  void Float() {
    double real = 0;
    if (operand_.isMP()) {
      if (operand_.mp.isError()) Invalid();
      real = operand_.mp.ToDouble();
    } else {
      const ByteView bytes = is_.GetDataPtr(operand_);
      if (operand_.form.Has(Form::Float)) {
        if (const std::optional<double> own = RealOf(bytes))
          real = *own;
        else
          Invalid();
      } else {
        Int128 value = 0;
        if (IntegerValue(value))
          real = static_cast<double>(value);
        else
          Invalid();
      }
    }
    switch (type_.fixedSize) {
      case 4: {
        const float single = static_cast<float>(real);
        if (std::isfinite(real) && !std::isfinite(single)) Invalid();
        std::memcpy(out().Extend(4).data(), &single, 4);
        break;
      }
      case 8:
      case 10:
        std::memcpy(out().Extend(8).data(), &real, 8);
        out().AppendCopies(type_.fixedSize - 8u, uint8_t{0});
        break;
      default:
        out().AppendCopies(type_.fixedSize, uint8_t{0});
        Invalid();
    }
  }

  // Fills the item with "#" and says so.
  bool Overflowed(size_t size) {
    out().AppendCopies(size, uint8_t{0x23});
    Invalid();
    return true;
  }

  // The value for packed and BCD digits; false when the places cannot be had. An error value is written
  // from its digits, and is invalid.
  bool DecimalValue(MP& value) {
    if (!operand_.isMP()) MakeOperandMP(is_, operand_);
    if (!operand_.isMP()) {
      Invalid();
      value = MP();
      return true;
    }
    value = operand_.mp;
    if (value.isError()) Invalid();
    return FitImpliedPlaces(value, type_.digitLimits);
  }

  void Packed() {
    MP value;
    const bool fits = DecimalValue(value);
    const std::vector<uint8_t> digits = DigitsOf(value, type_.digitLimits.minPlaces);
    const size_t needed = (digits.size() + 2) / 2;
    const size_t size = type_.fixedSize != 0 ? type_.fixedSize : needed;
    if ((!fits || needed > size) && Overflowed(size)) return;
    out().AppendCopies(size - needed, uint8_t{0});
    uint8_t sign = 0x0F;
    if (value.isNegative() && type_.presentation.Has(ItemClass::PackedMinusSign)) sign = 0x0D;
    if (!value.isNegative() && type_.presentation.Has(ItemClass::PackedPlusSign)) sign = 0x0C;
    std::vector<uint8_t> nibbles;
    if (digits.size() % 2 == 0) nibbles.push_back(0);
    nibbles.insert(nibbles.end(), digits.begin(), digits.end());
    nibbles.push_back(sign);
    for (size_t i = 0; i < nibbles.size(); i += 2)
      out().Append(static_cast<uint8_t>(nibbles[i] << 4 | nibbles[i + 1]));
  }

  // BCD carries no sign: a negative value is written as its magnitude.
  void BCD() {
    MP value;
    const bool fits = DecimalValue(value);
    const std::vector<uint8_t> digits = DigitsOf(value, type_.digitLimits.minPlaces);
    const size_t needed = (digits.size() + 1) / 2;
    const size_t size = type_.fixedSize != 0 ? type_.fixedSize : needed;
    if ((!fits || needed > size) && Overflowed(size)) return;
    out().AppendCopies(size - needed, uint8_t{0});
    std::vector<uint8_t> nibbles;
    if (digits.size() % 2 != 0) nibbles.push_back(0);
    nibbles.insert(nibbles.end(), digits.begin(), digits.end());
    for (size_t i = 0; i < nibbles.size(); i += 2)
      out().Append(static_cast<uint8_t>(nibbles[i] << 4 | nibbles[i + 1]));
  }

  void Zoned();
  std::optional<std::vector<uint8_t>> ZonedDigits(MP& value) const;
  void AppendPadded(ByteView text, size_t width);
  size_t ZonedOverflowWidth() const;
  // `width` counts the item's units: characters when its type counts them, else bytes, which take as many
  // whole marks as fit and zeros after them.
  void ZonedOverflow(const NumberChars& chars, size_t width) {
    out().Clear();
    const size_t markWidth = type_.countsCharacters() ? 1 : chars.digitWidth();
    chars.AppendOverflow(width / markWidth, out());
    if (!type_.countsCharacters()) out().Resize(width);
    Invalid();
  }

  IS& is_;
  const TypeRec& type_;
  Operand& operand_;
  const NumberPlace& place_;
  NumberLayout layout_;
};

size_t NumberBuilder::ZonedOverflowWidth() const {
  const DigitLimits& limits = type_.digitLimits;
  if (type_.maxSize != 0) return type_.maxSize;
  for (const uint8_t width :
       {limits.maxTotal, limits.minTotal, limits.maxInteger, limits.minInteger, limits.minPlaces})
    if (width != 0) return width;
  return 0;
}

// One character a digit, the sign overpunched on the last one of a signed item, no point: the places are
// the item's.
void NumberBuilder::Zoned() {
  const NumberChars chars(is_.EncodingOf(type_.charset), false);
  if (!chars.usable()) return Invalid();
  if (!operand_.isMP() || operand_.mp.isError()) return ZonedOverflow(chars, ZonedOverflowWidth());
  MP value = operand_.mp;
  const std::optional<std::vector<uint8_t>> digits = ZonedDigits(value);
  const DigitLimits& limits = type_.digitLimits;
  if (!digits) {
    return ZonedOverflow(chars, limits.maxTotal != 0 && type_.maxSize != 0
                                    ? std::min<size_t>(limits.maxTotal, type_.maxSize)
                                    : ZonedOverflowWidth());
  }
  Buffer text = is_.NewBuffer();
  for (size_t i = 0; i < digits->size(); ++i) {
    if (i + 1 == digits->size() && type_.isSigned())
      chars.AppendSignedDigit((*digits)[i], value.isNegative(), text);
    else
      chars.AppendDigit((*digits)[i], text);
  }
  // The item's sizes count bytes unless its type counts characters.
  const size_t unit = type_.countsCharacters() ? text.size() / digits->size() : 1;
  AppendPadded(text.view(), unit);
  const size_t largest = type_.maxSize != 0 ? type_.maxSize : type_.fixedSize;
  if (largest != 0 && out().size() > largest * unit) ZonedOverflow(chars, largest);
}

// The digits with the item's places, the value rounded to them; nothing when they are more than its digit
// limits allow.
std::optional<std::vector<uint8_t>> NumberBuilder::ZonedDigits(MP& value) const {
  const DigitLimits& limits = type_.digitLimits;
  if (limits.maxPlaces != 0 && value.scale() > limits.maxPlaces) MPRound(value, limits.maxPlaces);
  if (value.scale() > limits.minPlaces) MPRound(value, limits.minPlaces);
  // Zero is one digit and the item's places, whatever digits and places it came with.
  if (value.isZero()) value = MP();
  const size_t missing = limits.minPlaces - std::min<size_t>(limits.minPlaces, value.scale());
  const size_t count = value.length() + missing;
  const size_t integer = count - limits.minPlaces;
  if ((limits.maxTotal != 0 && count > limits.maxTotal) ||
      (limits.maxInteger != 0 && integer > limits.maxInteger))
    return std::nullopt;
  std::vector<uint8_t> digits = DigitsOf(value, 0);
  digits.insert(digits.end(), missing, 0);
  return digits;
}

// The sizes count units of `width` bytes: characters, or single bytes. The pad field holds whole copies of
// the pad text at its end; what no copy covers is zeros.
void NumberBuilder::AppendPadded(ByteView text, size_t width) {
  const bool pads = type_.isPadded() && (!type_.padFlags.Has(Pad::OnlyInFixedGroup) || place_.inPadGroup);
  const size_t target = (type_.padFlags.Has(Pad::ToMinimum) ? type_.minSize : type_.maxSize) * width;
  Buffer field = is_.NewBuffer();
  if (pads && text.size() < target) {
    Buffer padText = is_.NewBuffer();
    if (type_.padLiteral != 0)
      is_.EncodingOf(type_.charset).ExpandLiteral(is_.Literal(type_.padLiteral), Quote::None, padText);
    const size_t length = target - text.size();
    const size_t copies = padText.empty() ? 0 : length / padText.size();
    field.AppendCopies(length - copies * padText.size(), uint8_t{0});
    for (size_t i = 0; i < copies; ++i) field.Append(padText.view());
  }
  if (type_.isRightJustified()) out().Append(field.view());
  out().Append(text);
  if (!type_.isRightJustified()) out().Append(field.view());
}

}  // namespace

NumberLayout BuildANumberObject(IS& is, const TypeRec& type, Operand& operand, const NumberPlace& place) {
  return NumberBuilder(is, type, operand, place).Build();
}

void StoreAsText(Operand& operand, NumberLayout&& layout) {
  operand.Own(std::move(layout.bytes));
  operand.form.Clear(Form::Binary);
  operand.form.Set(Form::Text);
}

}  // namespace nexapi
