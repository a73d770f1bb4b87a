#include "build/character_number.h"

#include <algorithm>
#include <list>
#include <optional>
#include <vector>

#include "build/digit_limits.h"
#include "build/number_chars.h"
#include "textfn/number_operands.h"

namespace nexapi {
namespace {

// A sign on one side of the number: the one chosen for the value, and one for zero kept in case the value
// rounds to zero.
struct SignSide {
  bool chosen = false;
  bool chosenForZero = false;
  ByteView text;
  bool deferredZero = false;
  ByteView zeroText;
};

// What walking the number format settles before the digits are fitted.
struct FormatWalk {
  explicit FormatWalk(const Buffer& sibling) : group(sibling.Sibling()), decimal(sibling.Sibling()) {}

  bool textWritten = false;
  ByteView text;  // the default or zero text
  SignSide leading, trailing;
  bool hasGroup = false;
  Buffer group;
  bool hasDecimal = false;
  bool decimalOptional = false;
  Buffer decimal;
  bool zeroBeforePoint = false;
  bool zeroAfterPoint = false;
  size_t impliedPlaces = 0;
  bool roundedToZero = false;  // by the implied places
  std::list<Buffer> texts;     // of the static formats, in the item's set; a list keeps each where it is
};

class CharacterNumber {
 public:
  CharacterNumber(IS& is, const TypeRec& type, Operand& operand, const NumberPlace& place)
      : is_(is),
        type_(type),
        operand_(operand),
        place_(place),
        encoding_(is.EncodingOf(type.charset)),
        chars_(encoding_, type.bidiAttrs.shape.bits() != 0),
        walk_(is.NewBuffer()),
        layout_(is.NewBuffer()) {}

  NumberLayout Build() && {
    if (operand_.isText())
      MakeOperandMP(is_, operand_);
    else if (!operand_.isMP())
      MakeNumberMP(is_, operand_);
    if (!chars_.usable()) {
      layout_.valid = false;
      return std::move(layout_);
    }
    if (!operand_.isMP() || operand_.mp.isError()) return Overflow();
    value_ = operand_.mp;
    Walk(Format());
    if (walk_.textWritten) {
      out().Append(walk_.text);
      return std::move(layout_);
    }
    NumberDigits number = NumberDigits::Of(value_);
    const bool padded = type_.isPadded() && (!type_.padFlags.Has(Pad::OnlyInFixedGroup) || place_.inPadGroup);
    if (padded && ZeroPadMissesMinimums(number)) return Overflow();
    if (BANO_CheckContentLen(number, type_.digitLimits, Facts())) return Overflow();
    SettleSigns(number);
    if (padded) return Padded(number);
    if (walk_.leading.chosen) out().Append(walk_.leading.text);
    AppendDigits(number, out(), 0);
    if (walk_.trailing.chosen) out().Append(walk_.trailing.text);
    if (TooLong()) return Overflow();
    return std::move(layout_);
  }

 private:
  Buffer& out() { return layout_.bytes; }
  bool realType() const { return type_.id != 0; }

  NEStr Format() const {
    if (type_.editString != 0) return is_.AsNumberFormat(is_.EditString(type_.editString));
    if (realType() && !place_.toOperand) return is_.AsNumberFormat(dwZero);
    if (realType()) return is_.AsNumberFormat(is_.values.currentES);
    if (is_.map().Resolve(type_.charset) == CharSet::EBCDIC) return NFConstantES;
    if (!operand_.isInline() && operand_.format != 0)
      return is_.AsNumberFormat(is_.EditString(operand_.format));
    return is_.AsNumberFormat(is_.values.currentES);
  }

  FormatFacts Facts() const {
    return {.hasFormat = type_.editString != 0 || (place_.toOperand && !is_.values.currentES.empty()),
            .realType = realType(),
            .decimalOptional = walk_.hasDecimal && walk_.decimalOptional,
            .decimalLength = walk_.hasDecimal ? walk_.decimal.size() : 0,
            .impliedPlaces = walk_.impliedPlaces};
  }

  void Walk(NEStr format) {
    // The two static formats hold a minus that no code arms; it is written all the same.
    const bool static_ = format.bytes().data() == FConstantES.bytes().data() ||
                         format.bytes().data() == NFConstantES.bytes().data();
    staticFormat_ = static_;
    bool armed = false;
    const bool startedNonZero = !value_.isZero();
    std::vector<NumberElement> spare;
    for (const NumberElement& element : is_.numberFormats.ElementsOf(format, spare)) {
      using enum NumberCode;
      if (element.isMark()) {
        armed = true;
      } else if (element.sign() != SignCase::None) {
        if (!armed && !static_) continue;
        armed = false;
        SignSide& side = element.isTrailing() ? walk_.trailing : walk_.leading;
        // Implied places earlier in the format have rounded the value already.
        if (element.sign() == SignCaseOf(value_)) {
          side.chosen = true;
          side.chosenForZero = element.sign() == SignCase::Zero;
          side.text = TextOf(element);
        } else if (element.sign() == SignCase::Zero) {
          side.deferredZero = true;
          side.zeroText = TextOf(element);
        }
      } else if (element.code == DefaultText || element.code == ZeroText) {
        const bool applies = element.code == DefaultText ? value_.isDefaultText() : value_.isZero();
        if (applies && !walk_.textWritten) {
          walk_.textWritten = true;
          walk_.text = element.text;
        }
      } else if (element.isGroupSeparator()) {
        walk_.hasGroup = Separator(element, walk_.group);
      } else if (element.isDecimalSeparator()) {
        walk_.hasDecimal = true;
        walk_.decimalOptional = !element.isRequiredSeparator();
        Separator(element, walk_.decimal);
      } else if (element.code == ZeroBeforePoint) {
        walk_.zeroBeforePoint = true;
      } else if (element.code == ZeroAfterPoint) {
        walk_.zeroAfterPoint = true;
      } else if (element.code == ImpliedPlaces) {
        walk_.impliedPlaces = element.places;
        MPRound(value_, element.places);
      }
    }
    walk_.roundedToZero = startedNonZero && value_.isZero();
  }

  static SignCase SignCaseOf(const MP& value) {
    return value.isZero() ? SignCase::Zero : value.isNegative() ? SignCase::Negative : SignCase::Positive;
  }

  // The texts of the two static formats are ASCII; those of the map's formats are in the item's set.
  ByteView TextOf(const NumberElement& element) {
    if (!staticFormat_) return element.text;
    Buffer& text = walk_.texts.emplace_back(is_.NewBuffer());
    encoding_.AppendAscii(AsText(element.text), text);
    return text.view();
  }

  bool Separator(const NumberElement& element, Buffer& text) {
    text.Clear();
    if (element.hasType() && place_.typeData && place_.typeData(element.type, text)) return !text.empty();
    if (staticFormat_)
      encoding_.AppendAscii(AsText(element.text), text);
    else
      text.Append(element.text);
    return !text.empty();
  }

  // A value that its implied places or its limits rounded to zero takes the zero signs instead of those
  // chosen for it.
  void SettleSigns(const NumberDigits& number) {
    if (!number.roundedToZero && !walk_.roundedToZero) return;
    for (SignSide* side : {&walk_.leading, &walk_.trailing}) {
      if (side->chosen && side->chosenForZero) continue;
      side->chosen = side->deferredZero;
      side->text = side->zeroText;
    }
  }

  bool DecimalShown(const NumberDigits& number) const {
    return walk_.hasDecimal && !(number.places == 0 && walk_.decimalOptional);
  }

  // Groups, the 0 of an empty integer part, the decimal separator and the places.
  void AppendDigits(const NumberDigits& number, Buffer& text, size_t placesFromPad) {
    const auto digit = [&](uint8_t d) { chars_.AppendDigit(d, text); };
    for (size_t i = 0; i < number.integer; ++i) {
      if (i != 0 && walk_.hasGroup && (number.integer - i) % 3 == 0) text.Append(walk_.group.view());
      digit(number.digits[i]);
    }
    if (number.integer == 0 && (walk_.zeroBeforePoint || number.places == 0)) digit(0);
    // Places that the pad makes up for follow a point, even where the number itself has no places.
    const bool shown = DecimalShown(number) || placesFromPad != 0;
    if (shown) {
      text.Append(walk_.decimal.view());
      if (number.places == 0 && walk_.zeroAfterPoint && !walk_.decimalOptional) digit(0);
    }
    for (size_t i = number.integer; i < number.count(); ++i) digit(number.digits[i]);
    size_t missing = placesFromPad;
    if (type_.isRightJustified() && shown && number.places < type_.digitLimits.minPlaces &&
        placesFromPad == 0)
      missing = type_.digitLimits.minPlaces - number.places;
    for (size_t i = 0; i < missing; ++i) digit(0);
  }

  // The largest size of the item, in bytes.
  size_t largest() const {
    const size_t size = type_.maxSize != 0 ? type_.maxSize : type_.fixedSize;
    return type_.countsCharacters() ? size * chars_.digitWidth() : size;
  }
  bool TooLong() { return largest() != 0 && out().size() > largest(); }

  Buffer PadText() {
    Buffer text = is_.NewBuffer();
    if (type_.padLiteral != 0) encoding_.ExpandLiteral(is_.Literal(type_.padLiteral), Quote::None, text);
    return text;
  }

  // A pad of zeros would make the number read as more digits than it has, without reaching its minimums.
  bool ZeroPadMissesMinimums(const NumberDigits& number) {
    if (type_.padFlags.Has(Pad::ToMinimum)) return false;
    Buffer zero = is_.NewBuffer();
    chars_.AppendDigit(0, zero);
    const Buffer pad = PadText();
    const DigitLimits& limits = type_.digitLimits;
    return std::ranges::equal(pad.view(), zero.view()) &&
           (number.integer < limits.minInteger || number.integer + number.places < limits.minTotal);
  }

  NumberLayout Overflow() {
    const DigitLimits& limits = type_.digitLimits;
    // As wide as the item where it has a size; its digit limits count characters.
    size_t width = type_.maxSize != 0 ? type_.maxSize : type_.fixedSize;
    if (!type_.countsCharacters()) width /= chars_.overflowWidth();
    for (const uint8_t limit :
         {limits.maxTotal, limits.minTotal, limits.maxInteger, limits.minInteger, limits.minPlaces})
      if (width == 0) width = limit;
    out().Clear();
    chars_.AppendOverflow(width, out());
    layout_.valid = false;
    layout_.leadingPads = 0;
    return std::move(layout_);
  }

  // How a padded number reaches its width: pad bytes, zeros in front, and zeros after its places that the
  // pad gives up.
  struct PadFit {
    size_t pad = 0;
    size_t zeroFill = 0;  // in characters
    size_t placesFromPad = 0;
  };
  // The bytes of a digit, or 1 where widths count characters.
  size_t unit() const { return type_.countsCharacters() ? 1 : chars_.digitWidth(); }
  size_t GroupWidth() const { return type_.countsCharacters() ? 1 : walk_.group.size(); }
  size_t SignWidth() const;
  size_t Width(const NumberDigits& number) const;
  NumberLayout Padded(NumberDigits& number);
  // Nothing when the pad cannot give the places that the number lacks.
  std::optional<PadFit> FitToWidth(NumberDigits& number);
  PadFit FitWider(NumberDigits& number, size_t target);
  PadFit FitToMinimum(NumberDigits& number, size_t target);
  void WritePadded(const NumberDigits& number, const PadFit& fit);

  IS& is_;
  const TypeRec& type_;
  Operand& operand_;
  const NumberPlace& place_;
  Encoding encoding_;
  NumberChars chars_;
  FormatWalk walk_;
  NumberLayout layout_;
  MP value_;
  bool staticFormat_ = false;
};

// Fits the number to a target width by pad text, by zeros in front, or by dropping places, and places the
// sign on its side of the pad. Widths count bytes, or characters for an item whose sizes count them.
NumberLayout CharacterNumber::Padded(NumberDigits& number) {
  const std::optional<PadFit> fit = FitToWidth(number);
  if (!fit) return Overflow();
  WritePadded(number, *fit);
  layout_.recordsContent = type_.numberKind.Has(NumberKind::ContentWithoutPads) && layout_.leadingPads != 0;
  if (TooLong()) return Overflow();
  return std::move(layout_);
}

size_t CharacterNumber::SignWidth() const {
  size_t width = 0;
  for (const SignSide* side : {&walk_.leading, &walk_.trailing})
    if (side->chosen) width += type_.countsCharacters() || side->text.empty() ? 1 : side->text.size();
  return width;
}

// Digits, with the zeros before and after the point that the format asks for, signs, group separators and
// the decimal separator, which counts its bytes in any case.
size_t CharacterNumber::Width(const NumberDigits& number) const {
  size_t digits = number.integer + number.places;
  if (number.integer == 0 && (walk_.zeroBeforePoint || number.places == 0)) ++digits;
  if (number.places == 0 && walk_.zeroAfterPoint && walk_.hasDecimal && !walk_.decimalOptional) ++digits;
  size_t total = digits * unit() + SignWidth();
  if (number.integer != 0 && walk_.hasGroup) total += (number.integer - 1) / 3 * GroupWidth();
  if (DecimalShown(number)) total += walk_.decimal.size();
  return total;
}

std::optional<CharacterNumber::PadFit> CharacterNumber::FitToWidth(NumberDigits& number) {
  const DigitLimits& limits = type_.digitLimits;
  const size_t target = type_.padFlags.Has(Pad::ToMinimum) ? type_.minSize * unit() : type_.maxSize;
  const size_t width = Width(number);
  if (width > target) return FitWider(number, target);
  // Nothing to show but the digit 0.
  if (number.integer == 0 && number.places == 0 && !DecimalShown(number)) {
    const size_t signs = SignWidth();
    return PadFit{.pad = target > signs + unit() ? target - signs - unit() : 0};
  }
  if (type_.isRightJustified() && number.places < limits.minPlaces && walk_.hasDecimal &&
      (!walk_.decimalOptional || !walk_.decimal.empty())) {
    // The places missing are zeros taken from the pad, with the point where the number has none.
    const size_t missing = limits.minPlaces - number.places;
    const size_t taken = missing * unit() + (DecimalShown(number) ? 0 : walk_.decimal.size());
    if (target - width <= taken) return std::nullopt;
    return PadFit{.pad = target - width - taken, .placesFromPad = missing};
  }
  return FitToMinimum(number, target);
}

// Places are dropped to fit an item of fixed size, as far as its minimum places allow; a number of
// variable size goes without pad, for its largest size alone to refuse.
CharacterNumber::PadFit CharacterNumber::FitWider(NumberDigits& number, size_t target) {
  const size_t width = Width(number);
  if (type_.fixedSize == 0 || width <= type_.fixedSize) return {};
  const size_t excess = (width - target + unit() - 1) / unit();  // in places
  if (number.places < excess || number.places - excess < type_.digitLimits.minPlaces) return {};
  number.Round(number.places - excess);
  const size_t rounded = Width(number);
  return {.pad = target > rounded ? target - rounded : 0};
}

// A number short of the minimum size of an item that pads to it is filled with zeros in front, where the
// zeros cannot be taken for places; otherwise it gets pad text up to the target.
CharacterNumber::PadFit CharacterNumber::FitToMinimum(NumberDigits& number, size_t target) {
  const DigitLimits& limits = type_.digitLimits;
  const auto shortWidth = [&] {
    const size_t groupOne = walk_.hasGroup ? GroupWidth() : 0;
    return (number.integer + number.places) * unit() + (DecimalShown(number) ? walk_.decimal.size() : 0) +
           groupOne + SignWidth();
  };
  const size_t minimum = type_.minSize * unit();
  const auto zeroFill = [&] { return PadFit{.zeroFill = (minimum - shortWidth()) / unit()}; };
  if (type_.padFlags.Has(Pad::ToMinimum) && shortWidth() < minimum) {
    const bool placesMet = number.places >= limits.minPlaces;
    if (type_.isRightJustified()) {
      if (placesMet || (walk_.decimalOptional && walk_.decimal.empty())) return zeroFill();
    } else if (!walk_.hasDecimal || walk_.decimal.empty() || placesMet) {
      return zeroFill();
    } else {
      number.AppendZeros(limits.minPlaces - number.places);
      return shortWidth() < minimum ? zeroFill() : PadFit{};
    }
  }
  const size_t width = Width(number);
  return {.pad = target > width ? target - width : 0};
}

void CharacterNumber::WritePadded(const NumberDigits& number, const PadFit& fit) {
  // Whole copies of the pad text; without a pad text the pad is zero bytes.
  const Buffer padText = PadText();
  Buffer copies = is_.NewBuffer();
  if (padText.empty()) copies.AppendCopies(fit.pad, uint8_t{0});
  for (size_t i = 0; !padText.empty() && i < fit.pad / padText.size(); ++i) copies.Append(padText.view());
  Buffer digits = is_.NewBuffer();
  AppendDigits(number, digits, fit.placesFromPad);
  const ByteView lead = walk_.leading.chosen ? walk_.leading.text : ByteView();
  const ByteView trail = walk_.trailing.chosen ? walk_.trailing.text : ByteView();
  const bool beforeSign = type_.padFlags.Has(Pad::BeforeSign);

  for (size_t i = 0; i < fit.zeroFill; ++i) chars_.AppendDigit(0, out());
  if (type_.isRightJustified() && !copies.empty()) {
    if (beforeSign)
      out().Append(copies.view()), out().Append(lead);
    else
      out().Append(lead), out().Append(copies.view());
    out().Append(digits.view());
    out().Append(trail);
    // The data item starts after the pads, unless a sign stands in front of them.
    if (beforeSign || lead.empty()) layout_.leadingPads = copies.size();
  } else {
    out().Append(lead);
    out().Append(digits.view());
    if (beforeSign)
      out().Append(copies.view()), out().Append(trail);
    else
      out().Append(trail), out().Append(copies.view());
  }
}

}  // namespace

NumberLayout BuildACSNumber(IS& is, const TypeRec& type, Operand& operand, const NumberPlace& place) {
  return CharacterNumber(is, type, operand, place).Build();
}

}  // namespace nexapi
