// A character number is read by the number format of its operand, which is walked twice: its leading
// elements (signs and separators) before the digits, its trailing signs after them. The reader never rejects
// a text. Before the first digit it passes over what it does not know, a character at a time; after a digit,
// the first character that is no digit, separator or overpunch ends the integer part. Whether the text was a
// valid number is for validation to judge.
//
// The elements' texts are matched where they stand in the data, after the format has been brought into the
// data's set once. Separators from another type are that type's last value, or any member of its restriction
// list, found as the data is read.
#include "textfn/number_operands.h"

#include <optional>

#include "base/endian.h"
#include "storage/navigation.h"
#include "textfn/number_bytes.h"
#include "unicode/match.h"
#include "validate/card_reader.h"
#include "validate/member_list.h"
#include "value/format_conversion.h"

namespace nexapi {
namespace {

constexpr Flags<OperandFlag> kNumberMP = {OperandFlag::Numeric, OperandFlag::MP, OperandFlag::Value};

// Takes `number` as the operand's value; the form and the item class stay as they are.
void TakeMP(Operand& operand, const MP& number) {
  const Flags<Form> form = operand.form;
  operand.mp = number;
  if (operand.mp.flags().Has(MPFlag::Overflow)) operand.mp = MP::Overflowed();
  operand.BecomeMP();
  operand.form = form;
}

// The digits of an unsigned value and the sign of the operand: 2^31 and more stay positive.
MP BinaryMP(const Operand& operand) {
  return MP::FromInteger(UnsignedValue(operand.bytes()), operand.isNegative());
}

bool IsPacked(const Operand& operand) {
  return operand.form.Has(Form::Binary) && operand.presentation == Presentation::Packed;
}
bool IsBCD(const Operand& operand) {
  return operand.form.Has(Form::Binary) && operand.presentation == Presentation::BCD;
}

// Digits of two a byte, high nibble first, with leading zeros dropped. Nothing when a nibble is above 9.
std::optional<MP> ReadBCD(ByteView bytes) {
  MP number;
  number.Clear();
  for (const uint8_t byte : bytes) {
    for (const uint8_t nibble : {uint8_t(byte >> 4), uint8_t(byte & 0x0F)}) {
      if (nibble > 9) return std::nullopt;
      number.AppendSignificantDigit(nibble);
    }
  }
  if (number.length() == 0) return MP();
  return number;
}

}  // namespace

std::optional<Overpunch> OverpunchOf(char32_t codePoint) {
  if (codePoint >= U'A' && codePoint <= U'I') return Overpunch{uint8_t(codePoint - U'A' + 1), false};
  if (codePoint >= U'J' && codePoint <= U'R') return Overpunch{uint8_t(codePoint - U'J' + 1), true};
  if (codePoint == U'{') return Overpunch{0, false};
  if (codePoint == U'}') return Overpunch{0, true};
  return std::nullopt;
}

namespace {

// The set of an operand's text; inline text is in the map's set.
CharSet TextSet(const IS& is, const Operand& operand) {
  return operand.isInline() ? is.map().mapCharset : is.map().Resolve(operand.charset);
}

// The number format that reads a text, and the set that its texts are written in.
struct FormatChoice {
  ByteView bytes;
  CharSet textSet;
};
FormatChoice ChooseFormat(const IS& is, const Operand& operand, CharSet dataSet) {
  if (operand.format != 0) return {is.editStrings.Entry(operand.format), dataSet};
  if (!is.values.currentES.empty()) return {is.values.currentES, kNativeUnicode};
  if (dataSet == CharSet::ASCII) return {FConstantES.bytes(), CharSet::ASCII};
  return {NFConstantES.bytes(), is.map().mapCharset};
}

// What the item behind the operand adds to the reading of its number.
struct ItemTraits {
  bool ignoreCase = false;
  ByteView pad;  // in the map
};
ItemTraits TraitsOfItem(IS& is, const Operand& operand) {
  ItemTraits traits;
  if (!operand.wf || !operand.diaddr) return traits;
  const ItemRef item = GethpDI(*operand.wf, operand.diaddr);
  if (!item) return traits;
  const TypeRec& type = is.type(item->wType);
  traits.ignoreCase = type.numberKind.Has(NumberKind::IgnoreCase);
  const bool padApplies =
      !type.padFlags.Has(Pad::OnlyInFixedGroup) || is.output.MapLS.byBuild.Has(BuildBit::BUILD_PADGROUP);
  if (type.isPadded() && padApplies && type.padLiteral != 0) {
    if (const auto run = is.Literal(type.padLiteral).SoleRun()) traits.pad = *run;
  }
  return traits;
}

// A separator of the number: its own text, a value found for another type, or a member of that type's
// restriction list, which is looked for in the data only when nothing else matches.
struct Separator {
  bool isSet() const { return !text.empty(); }
  // The text must outlive the reading.
  void SetText(ByteView bytes) { text = bytes; }
  void SetCopy(ByteView bytes) {
    copy.Assign(bytes);
    text = copy.view();
  }

  ByteView text;
  Buffer copy;  // of a value found for another type
  TypeId listType = 0;
};

class CharacterNumber {
 public:
  CharacterNumber(IS& is, Operand& operand, Encoding encoding, ByteView text, NumberElements format)
      : is_(is), operand_(operand), encoding_(encoding), text_(text), format_(format) {
    number_.Clear();
  }

  uint16_t Read() {
    if (const std::optional<MP> special = SpecialText()) return Finish(*special);
    ReadLeadingElements();
    traits_ = TraitsOfItem(is_, operand_);
    ReadIntegerPart();
    ReadFraction();
    const bool anyDigit = number_.length() != 0;
    ApplyImpliedPlaces();
    SkipPads();
    ReadTrailingSigns();
    // Without a digit the number is a plain zero, whatever its signs.
    number_.SetNegative(negative_ && anyDigit);
    MPRemoveTrailingZeros(number_);
    return Finish(number_);
  }

 private:
  ByteView rest() const { return text_.subspan(position_); }
  bool atEnd() const { return position_ == text_.size(); }
  void Consume(size_t bytes) { position_ += std::min(bytes, text_.size() - position_); }
  // Passes over one character, and at least one byte.
  void PassOver() { Consume(std::max<size_t>(encoding_.Peek(rest()).length, 1)); }

  // The length that the text takes at the position; 0 when it does not match there or is empty.
  size_t MatchAt(ByteView pattern, bool ignoreCase = false) {
    if (pattern.empty()) return 0;
    const Match match =
        MatchPattern(encoding_, rest(), pattern, is_.values.match, {.ignoreCase = ignoreCase});
    return match ? match.length : 0;
  }
  bool MatchesWhole(ByteView pattern) {
    const Match match = MatchPattern(encoding_, text_, pattern, is_.values.match);
    return match && match.length == text_.size();
  }

  // The default text and the zero text stand for the whole of the data.
  std::optional<MP> SpecialText() {
    for (const NumberElement& element : format_) {
      if (element.code == NumberCode::DefaultText) {
        if (MatchesWhole(element.text)) return MP::DefaultText();
      } else if (element.code == NumberCode::ZeroText) {
        if (MatchesWhole(element.text)) return MP();
      } else {
        break;
      }
    }
    return std::nullopt;
  }

  void ReadLeadingElements() {
    size_t zeroSignLength = 0;  // of a zero sign that the element just before consumed
    for (; !format_.empty() && !format_.front().isTrailing(); format_ = format_.subspan(1)) {
      const NumberElement& element = format_.front();
      const size_t consumedZeroSign = std::exchange(zeroSignLength, 0);
      switch (element.code) {
        case NumberCode::LeadingZeroSign:
          if (const size_t length = MatchAt(element.text)) {
            Consume(length);
            zeroSignLength = length;
          }
          break;
        case NumberCode::LeadingNegative:
          ReadLeadingNegative(element.text, consumedZeroSign);
          break;
        case NumberCode::LeadingPositive:
          if (const size_t length = MatchAt(element.text)) {
            Consume(length);
            negative_ = false;
          }
          break;
        case NumberCode::ImpliedPlaces:
          impliedPlaces_ = element.places;
          break;
        default:
          if (element.isGroupSeparator()) TakeSeparator(element, group_);
          if (element.isDecimalSeparator()) TakeSeparator(element, decimal_);
          break;
      }
    }
  }

  // A negative sign may begin with the text of the zero sign before it, which is then taken back.
  void ReadLeadingNegative(ByteView sign, size_t consumedZeroSign) {
    size_t length = MatchAt(sign);
    if (length == 0 && consumedZeroSign != 0) {
      position_ -= consumedZeroSign;
      length = MatchAt(sign);
      if (length == 0) position_ += consumedZeroSign;
    }
    if (length == 0) return;
    Consume(length);
    negative_ = true;
  }

  void TakeSeparator(const NumberElement& element, Separator& separator) {
    if (!element.hasType()) {
      if (!element.text.empty()) separator.SetText(element.text);
      return;
    }
    separator.listType = element.type;
    if (element.source() == SeparatorSource::TypeData && is_.lpCurDS) {
      uint8_t path[2];
      StoreBE16(path, element.type);
      if (Value found = GetTypeData(is_, *is_.lpCurDS, path)) {
        const ByteView value = is_.GetDataPtr(*found);
        if (!found->isMP() && !value.empty()) return separator.SetCopy(value);
      }
    }
    if (!element.text.empty()) separator.SetText(element.text);
  }

  void ReadIntegerPart() {
    while (!atEnd()) {
      if (const std::optional<FrontDigit> digit = encoding_.Digit(rest())) {
        number_.AppendSignificantDigit(digit->value);
        Consume(digit->length);
        continue;
      }
      if (operand_.itemClass.Has(ItemClass::Zoned) && ReadOverpunch()) continue;
      if (const size_t length = MatchSeparator(group_)) {
        Consume(length);
        continue;
      }
      if (const size_t length = MatchSeparator(decimal_)) {
        Consume(length);
        return;
      }
      if (const size_t length = MatchFromList(group_)) {
        Consume(length);
        continue;
      }
      if (const size_t length = MatchFromList(decimal_)) {
        Consume(length);
        return;
      }
      if (number_.length() != 0) return;
      PassOver();
    }
  }

  bool ReadOverpunch() {
    const FrontChar front = encoding_.Peek(rest());
    const std::optional<Overpunch> overpunch = front.length ? OverpunchOf(front.codePoint) : std::nullopt;
    if (!overpunch) return false;
    number_.AppendDigit(overpunch->digit);
    negative_ = overpunch->negative;
    Consume(front.length);
    if (overpunch->digit == 0 && number_.length() == 1 && atEnd()) number_.SetFlags(MPFlag::Zero);
    return true;
  }

  size_t MatchSeparator(const Separator& separator) {
    return separator.isSet() ? MatchAt(separator.text, traits_.ignoreCase) : 0;
  }

  // A member of the type's restriction list that stands at the position becomes the separator from now on.
  size_t MatchFromList(Separator& separator) {
    if (separator.listType == 0 || !is_.lpCurDS) return 0;
    const TypeRec& type = is_.type(separator.listType);
    if (type.restriction == 0) return 0;
    LS& top = is_.parser.levels.top();
    const uint32_t saved = std::exchange(top.dwLength, 0);
    const bool found =
        Timing_TestMemberList(is_, *is_.lpCurDS, type, rest(), MemberLength::Find, StoreLength::InTopLevel);
    const size_t length = found ? std::min<size_t>(top.dwLength, rest().size()) : 0;
    top.dwLength = saved;
    if (length == 0) return 0;
    separator.SetText(rest().first(length));
    separator.listType = 0;
    return length;
  }

  void ReadFraction() {
    while (!atEnd()) {
      const std::optional<FrontDigit> digit = encoding_.Digit(rest());
      if (!digit) return;
      number_.AppendPlace(digit->value);
      Consume(digit->length);
    }
  }

  void ApplyImpliedPlaces() {
    if (number_.length() == 0) {
      number_ = MP();
      return;
    }
    if (impliedPlaces_ != 0) number_.SetImpliedPlaces(impliedPlaces_);
  }

  void SkipPads() {
    if (traits_.pad.empty()) return;
    while (!atEnd() && StartsWith(rest(), traits_.pad)) Consume(traits_.pad.size());
  }

  void ReadTrailingSigns() {
    for (; !atEnd() && !format_.empty(); format_ = format_.subspan(1)) {
      const NumberElement& element = format_.front();
      const SignCase sign = element.sign();
      if (sign == SignCase::None || !element.isTrailing()) continue;
      const size_t length = MatchAt(element.text);
      if (length == 0) continue;
      Consume(length);
      if (sign == SignCase::Negative) negative_ = true;
    }
  }

  uint16_t Finish(const MP& number) {
    const uint32_t textLength = operand_.length;
    TakeMP(operand_, number);
    operand_.form = {};
    operand_.itemClass = ItemClass::Number;
    operand_.length = std::max<uint32_t>(textLength, static_cast<uint32_t>(operand_.mp.length()));
    return static_cast<uint16_t>(operand_.mp.scale());
  }

  IS& is_;
  Operand& operand_;
  const Encoding encoding_;
  const ByteView text_;
  NumberElements format_;  // what is still to be read
  size_t position_ = 0;

  MP number_;
  bool negative_ = false;
  uint8_t impliedPlaces_ = 0;
  Separator group_;
  Separator decimal_;
  ItemTraits traits_;
};

// An exact number in binary form, with all its digits: an integer modulo 2^32 when it has no places, else
// a double.
void TakeBinaryOf(Operand& operand, const MP& number) {
  if (number.scale() == 0) {
    const bool negative = number.isNegative() && !number.isZero();
    operand.SetInteger(static_cast<uint32_t>(DigitsToWord(number.digits())), negative);
  } else {
    operand.SetDouble(number.ToDouble());
  }
}

uint16_t ReadCharacterNumber(IS& is, Operand& operand) {
  if (operand.isInline()) operand.format = 0;
  const CharSet set = TextSet(is, operand);
  const Encoding encoding = is.EncodingOf(set);
  if (!encoding.usable()) return 0;

  const FormatChoice choice = ChooseFormat(is, operand, set);
  NEStr format = is.AsNumberFormat(choice.bytes);
  Buffer scratch;
  if (choice.textSet != set) {
    const Encoding textEncoding = is.EncodingOf(choice.textSet);
    if (const std::optional<NEStr> converted = FixNEStrCS(format, encoding, textEncoding, scratch))
      format = *converted;
  }
  // The operand's bytes stay where they are until the number replaces them, once it has been read.
  std::vector<NumberElement> spare;
  const NumberElements elements = is.numberFormats.ElementsOf(format, spare);
  return CharacterNumber(is, operand, encoding, is.GetDataPtr(operand), elements).Read();
}

void ReadBCDInto(IS& is, Operand& operand) {
  const std::optional<MP> number = ReadBCD(is.GetDataPtr(operand));
  if (!number) return operand.MakeNone();
  TakeMP(operand, *number);
}

}  // namespace

uint16_t MakeOperandMP(IS& is, Operand& operand) {
  if (TreatLikeNone(operand)) return 0;
  if (operand.isMP()) return static_cast<uint16_t>(operand.mp.scale());
  if (!operand.isInline() && IsPacked(operand)) {
    UnPack(is, operand);
    return 0;
  }
  if (!operand.isInline() && IsBCD(operand)) {
    ReadBCDInto(is, operand);
    return 0;
  }
  const bool negative = operand.isNegative();
  uint16_t places = 0;
  if (operand.form.Has(Form::Binary)) {
    is.GetDataPtr(operand);
    const ByteView bytes = operand.bytes();
    const bool known = bytes.size() == 1 || bytes.size() == 2 || bytes.size() == 4;
    TakeMP(operand, known ? BinaryMP(operand) : MP());
  } else if (operand.form.Has(Form::Float)) {
    TakeMP(operand, MPConvertDOUBLE(FloatValue(is.GetDataPtr(operand))));
    places = 18;
  } else {
    places = MakeNumberMP(is, operand);
    if (!operand.isMP()) return places;
  }
  operand.form = {};
  operand.flags = kNumberMP;
  operand.flags.Assign(OperandFlag::Negative, negative);
  operand.itemClass = ItemClass::Number;
  return places;
}

uint16_t MakeNumberMP(IS& is, Operand& operand) {
  // NONE is no zero.
  if (operand.isNone()) return 0;
  if (operand.isMP()) return static_cast<uint16_t>(operand.mp.scale());
  if (IsPacked(operand)) {
    UnPack(is, operand);
    return operand.isMP() ? static_cast<uint16_t>(operand.mp.scale()) : 0;
  }
  if (IsBCD(operand)) {
    ReadBCDInto(is, operand);
    return 0;
  }
  if (operand.form.Has(Form::Binary)) {
    is.GetDataPtr(operand);
    TakeMP(operand, BinaryMP(operand));
    return 0;
  }
  if (operand.form.Has(Form::Float)) {
    TakeMP(operand, MPConvertDOUBLE(FloatValue(is.GetDataPtr(operand))));
    return static_cast<uint16_t>(operand.mp.scale());
  }
  return ReadCharacterNumber(is, operand);
}

uint16_t ReadNumberText(IS& is, Operand& operand, Encoding encoding, NEStr format) {
  std::vector<NumberElement> spare;
  const NumberElements elements = is.numberFormats.ElementsOf(format, spare);
  return CharacterNumber(is, operand, encoding, is.GetDataPtr(operand), elements).Read();
}

void MakeNumberBinary(IS& is, Encoding encoding, NEStr format, Operand& operand) {
  if (operand.isNone()) return;
  if (operand.isText() && !operand.isMP()) {
    if (!encoding.usable()) return operand.DropLock();
    std::vector<NumberElement> spare;
    const NumberElements elements = is.numberFormats.ElementsOf(format, spare);
    CharacterNumber(is, operand, encoding, is.GetDataPtr(operand), elements).Read();
  }
  if (!operand.isMP()) return operand.DropLock();
  const MP number = operand.mp;
  TakeBinaryOf(operand, number);
}

void BCDToMP(IS& is, Operand& operand) {
  if (!operand.isNone()) ReadBCDInto(is, operand);
}

// Each digit counts, and so does an overpunch, which carries the sign as well; other characters are passed
// over. Leading zeros stay, and the caller sets the places of the item.
void ZonedToMP(IS& is, Operand& operand) {
  if (operand.isNone()) return;
  const CharSet set = TextSet(is, operand);
  const Encoding encoding = is.EncodingOf(set);
  if (!encoding.usable()) return;
  const ByteView text = is.GetDataPtr(operand);
  MP number;
  bool negative = false;
  // Leading zeros are kept as long as they fit.
  for (const bool significantOnly : {false, true}) {
    number.Clear();
    for (CharReader reader(encoding, text); reader.NextChar();) {
      char32_t codePoint = reader.codePoint();
      if (codePoint >= U'a' && codePoint <= U'z') codePoint -= U'a' - U'A';
      std::optional<uint8_t> digit = reader.DigitValue();
      if (const std::optional<Overpunch> overpunch = digit ? std::nullopt : OverpunchOf(codePoint)) {
        digit = overpunch->digit;
        negative = overpunch->negative;
      }
      if (!digit) continue;
      significantOnly ? number.AppendSignificantDigit(*digit) : number.AppendDigit(*digit);
    }
    if (!number.flags().Has(MPFlag::Overflow)) break;
  }
  if (number.length() == 0) {
    number = MP();
  } else {
    number.SetNegative(negative);
    if (WithoutLeadingZeros(number.digits()).empty()) number.SetFlags(MPFlag::Zero);
  }
  TakeMP(operand, number);
}

uint16_t MakeOperandBinary(IS& is, Operand& operand, BinaryWanted wanted) {
  if (!operand.isMP() && !operand.isInline()) is.GetDataPtr(operand);
  if (operand.isText() && !operand.isMP()) {
    MakeNumberMP(is, operand);
    // Text that no converter can read counts as zero.
    if (!operand.isMP()) TakeMP(operand, MP());
  } else if (IsPacked(operand) || IsBCD(operand)) {
    MakeOperandMP(is, operand);
    if (!operand.isMP()) TakeMP(operand, MP());
  }

  if (operand.isMP()) {
    MP number = operand.mp;
    const size_t integerDigits = number.integerLength();
    const bool negative = number.isNegative() && !number.isZero();
    if (integerDigits > ValueState::binaryDigits) {
      number.Truncate(0);
      if (wanted == BinaryWanted::Integer) {
        const ByteView first = number.digits().first(ValueState::binaryDigits);
        operand.SetInteger(static_cast<uint32_t>(DigitsToWord(first)), negative);
        return 0;
      }
    } else if (number.length() > ValueState::binaryDigits) {
      MPRound(number, ValueState::binaryDigits);
    }
    if (wanted == BinaryWanted::Integer) {
      TakeBinaryOf(operand, number);
    } else {
      operand.SetDouble(number.ToDouble());
    }
    return operand.form.Has(Form::Float) ? 18 : 0;
  }
  if (operand.form.Has(Form::Binary)) {
    operand.SetInteger(UnsignedValue(operand.bytes()), operand.isNegative());
    return 0;
  }
  if (operand.form.Has(Form::Float)) {
    operand.SetDouble(FloatValue(operand.bytes()));
    return 18;
  }
  return 0;
}

}  // namespace nexapi
