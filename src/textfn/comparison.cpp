// Two values are compared by the first rule that fits them:
//   NONE        equals NONE and every empty value, and is below anything else;
//   numbers     as exact decimals when either side is one or the first is a text, else in binary form, where
//               an integer and a double are equal within half a unit;
//   dates       by the parts that the first one's format has, and a date is above anything that is not one,
//               on whichever side it stands;
//   texts       by their characters, the second brought into the first's set.
#include "textfn/comparison.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

#include "storage/navigation.h"
#include "textfn/number_operands.h"
#include "unicode/match.h"
#include "validate/date_item.h"

namespace nexapi {
namespace {

constexpr Order OrderOf(int order) {
  return order < 0 ? Order::Less : order > 0 ? Order::Greater : Order::Equal;
}
constexpr Order Reversed(Order order) { return static_cast<Order>(-static_cast<int>(order)); }

template <typename T>
constexpr Order Ordered(T a, T b) {
  return a < b ? Order::Less : b < a ? Order::Greater : Order::Equal;
}

// Equal when the two differ by the tolerance or less.
Order WithTolerance(double a, double b, double tolerance) {
  if (a - b > tolerance) return Order::Greater;
  if (b - a > tolerance) return Order::Less;
  return Order::Equal;
}

// Between values that were in binary form before they came here: that of two doubles.
constexpr double kDoubleTolerance = 0.5e-18;

double ToleranceFor(uint16_t placesA, uint16_t placesB) {
  return 0.5 * std::pow(0.1, std::min(placesA, placesB));
}

// The order of a number against zero.
Order SignOf(const MP& number) {
  if (number.isZero()) return Order::Equal;
  return number.isNegative() ? Order::Less : Order::Greater;
}

// A binary integer is a magnitude and a sign flag; a double carries its own sign.
struct BinaryNumber {
  explicit BinaryNumber(const Operand& operand)
      : isDouble(operand.form.Has(Form::Float)),
        magnitude(isDouble ? std::fabs(operand.real()) : operand.magnitude()),
        negative(isDouble ? operand.real() < 0 : operand.isNegative()) {}

  bool isDouble;
  double magnitude;
  bool negative;
};

// Two doubles by their signed values, within the tolerance even across zero. Otherwise an integer's sign
// decides when the signs differ, and the magnitudes when they agree; between two integers without any
// tolerance.
Order CompareBinary(const Operand& first, const Operand& second, double tolerance) {
  const BinaryNumber a(first);
  const BinaryNumber b(second);
  if (a.isDouble && b.isDouble) return WithTolerance(first.real(), second.real(), tolerance);
  if (a.negative != b.negative) return a.negative ? Order::Less : Order::Greater;
  const Order magnitudes = !a.isDouble && !b.isDouble ? Ordered(a.magnitude, b.magnitude)
                                                      : WithTolerance(a.magnitude, b.magnitude, tolerance);
  return a.negative ? Reversed(magnitudes) : magnitudes;
}

// The set of a text, as the data of its item has it unless the operand holds a value of its own.
CharSet TextSetOf(IS& is, const Operand& operand) {
  if (operand.isInline()) return is.map().mapCharset;
  CharSet set = operand.charset;
  if (!operand.holdsValue() && operand.wf && operand.diaddr) {
    if (const ItemRef item = GethpDI(*operand.wf, operand.diaddr)) set = is.map().FindCharSet(item->wType);
  }
  return is.map().Resolve(set);
}

// The character of UCS-2 text at an even offset.
uint16_t UnitAt(ByteView text, size_t at, CharSet set) {
  return set == CharSet::UNICODEL ? static_cast<uint16_t>(text[at + 1] << 8 | text[at])
                                  : static_cast<uint16_t>(text[at] << 8 | text[at + 1]);
}

// Texts of whole characters that are wider than a byte have no pattern codes.
CompareMode ModeOfUnits(CharSet set, CompareMode mode) { return IsUcs2(set) ? CompareMode::Plain : mode; }

// Which parts of two dates count.
struct DateParts {
  bool date = false;
  bool time = false;
};

constexpr bool IsBetween(DateCode code, DateCode first, DateCode last) {
  return static_cast<uint8_t>(code) >= static_cast<uint8_t>(first) &&
         static_cast<uint8_t>(code) <= static_cast<uint8_t>(last);
}

// The date parts run from the full year to the short day and from the weekday to the era; the time parts
// from the 12-hour clock to the zone name.
DateParts PartsOfFormat(DTEStr format) {
  DateParts parts;
  for (const DateElement& element : format) {
    if (element.code == DateCode::Literal) continue;
    if (IsBetween(element.code, DateCode::FullYear, DateCode::ShortDay) ||
        IsBetween(element.code, DateCode::WeekdayName, DateCode::EraLetterAndYear))
      parts.date = true;
    if (IsBetween(element.code, DateCode::Hour12, DateCode::ZoneName)) parts.time = true;
    if (parts.date && parts.time) break;
  }
  return parts;
}

// The hour as a 24-hour clock writes it: the record keeps 1 to 12 with a flag for the afternoon.
uint16_t Hour24(const DT& dt) {
  if (dt.hour < 12 && dt.pm) return static_cast<uint16_t>(dt.hour + 12);
  if (dt.hour == 12 && !dt.pm) return 0;
  return dt.hour;
}

Order CompareDates(const DT& a, const DT& b) {
  for (const auto part : {&DT::century, &DT::yy, &DT::month, &DT::day}) {
    if (const Order order = Ordered(a.*part, b.*part); order != Order::Equal) return order;
  }
  return Order::Equal;
}

Order CompareTimes(const DT& a, const DT& b) {
  if (const Order order = Ordered(Hour24(a), Hour24(b)); order != Order::Equal) return order;
  for (const auto part : {&DT::minute, &DT::second}) {
    if (const Order order = Ordered(a.*part, b.*part); order != Order::Equal) return order;
  }
  for (size_t i = 0; i < 9; ++i) {
    if (const Order order = Ordered(a.fraction[i], b.fraction[i]); order != Order::Equal) return order;
  }
  return Order::Equal;
}

// The record of a date: parsed by its own format when it is still a text.
DT DateOf(IS& is, Operand& operand) {
  if (!operand.isText()) return operand.date();
  is.values.dt = DT::Blank();
  ValidateDateTime(is, operand.format, operand.charset, is.GetDataPtr(operand), nullptr, operand.language);
  return is.values.dt;
}

// The steps of one comparison, which settle the kinds of the two values before they are ordered.
class Comparison {
 public:
  Comparison(IS& is, Operand& first, Operand& second) : is_(is), first_(first), second_(second) {}

  Order Run() {
    if (first_.isNone() || second_.isNone()) return WithNone();
    if (!first_.isNumeric() && !second_.isNumeric()) {
      TakeBinaryAsText(first_);
      TakeBinaryAsText(second_);
      return Dispatch(Order::Equal);
    }
    if (const std::optional<Order> order = AsNumbers()) return *order;
    return Dispatch(preset_);
  }

 private:
  Order WithNone() const {
    if (first_.isNone() && second_.isNone()) return Order::Equal;
    if (first_.isNone()) return second_.length == 0 ? Order::Equal : Order::Less;
    return first_.length == 0 ? Order::Equal : Order::Greater;
  }

  // Bytes that are not a number but hold a text compare as one.
  static void TakeBinaryAsText(Operand& operand) {
    if (operand.form == Form::Binary && (operand.isInline() || operand.itemClass.Has(ItemClass::Text)))
      operand.form = Form::Text;
  }

  // The order when it is settled here; otherwise the two are in a form that Dispatch orders.
  std::optional<Order> AsNumbers() {
    if (first_.isMP()) {
      if (second_.isMP()) return MPOrder();
      if (second_.holdsValue()) {
        MakeOperandMP(is_, second_);
        if (second_.isMP()) return MPOrder();
        // A value that is no number counts as zero against the first's sign.
        if (const Order order = SignOf(first_.mp); order != Order::Greater) return order;
        return Dispatch(Order::Greater, SkipMP::Yes);
      }
      second_.form = Form::NONE;
      return Dispatch(Order::Greater, SkipMP::Yes);
    }
    if (second_.isMP()) {
      if (!first_.holdsValue()) {
        first_.form = Form::NONE;
        return Dispatch(Order::Less, SkipMP::Yes);
      }
      MakeOperandMP(is_, first_);
      if (first_.isMP()) return MPOrder();
      // A value that is no number counts as zero against the second's sign.
      if (const Order order = Reversed(SignOf(second_.mp)); order != Order::Less) return order;
      return Dispatch(Order::Less, SkipMP::Yes);
    }
    if (first_.isText()) {
      MakeOperandMP(is_, first_);
      MakeOperandMP(is_, second_);
      return std::nullopt;
    }
    const uint16_t placesA = MakeOperandBinary(is_, first_, BinaryWanted::Integer);
    const uint16_t placesB = MakeOperandBinary(is_, second_, BinaryWanted::Integer);
    tolerance_ = ToleranceFor(placesA, placesB);
    return std::nullopt;
  }

  Order MPOrder() const { return OrderOf(MPCompare(first_.mp, second_.mp)); }

  enum class SkipMP : bool { No, Yes };
  Order Dispatch(Order preset, SkipMP skipMP = SkipMP::No) {
    if (skipMP == SkipMP::No && first_.isMP()) {
      // A second side that is no number counts as zero.
      if (!second_.isMP()) MakeOperandMP(is_, second_);
      return second_.isMP() ? MPOrder() : SignOf(first_.mp);
    }
    if (!first_.isInline() && !second_.isInline()) {
      if (first_.isDateTime() && second_.isDateTime()) return DoDTCompare(is_, first_, second_);
      if (first_.isDateTime() || second_.isDateTime()) return Order::Greater;
    }
    if (first_.isMP() || first_.form.Has(Form::NONE)) return preset;
    if (first_.form.Has(Form::Text)) return CompBOP(is_, first_, second_);
    if (first_.form.HasAny({Form::Binary, Form::Float})) {
      if (second_.form.Has(Form::NONE) || second_.isMP()) return preset;
      FetchBytes(first_);
      FetchBytes(second_);
      return CompareBinary(first_, second_, tolerance_);
    }
    return preset;
  }

  void FetchBytes(Operand& operand) {
    if (!operand.isInline()) is_.GetDataPtr(operand);
  }

  IS& is_;
  Operand& first_;
  Operand& second_;
  Order preset_ = Order::Equal;
  double tolerance_ = kDoubleTolerance;
};

}  // namespace

Order DoCompare(IS& is, Operand& first, Operand& second) {
  const Order order = Comparison(is, first, second).Run();
  first.DropLock();
  return order;
}

Order CompBOP(IS& is, Operand& first, Operand& second) {
  const Encoding firstEncoding = is.EncodingOf(TextSetOf(is, first));
  const Encoding secondEncoding = is.EncodingOf(TextSetOf(is, second));
  const ByteView firstText = first.isInline() ? first.bytes() : is.GetDataPtr(first);
  const size_t locale = first.language;
  if (!second.literal.bytes().empty()) {
    if (firstText.empty()) return second.literal.empty() ? Order::Equal : Order::Less;
    return OrderOf(CompareWithLiteral(firstEncoding, firstText, secondEncoding, second.literal,
                                      is.values.match, locale));
  }
  const ByteView secondText = second.isInline() ? second.bytes() : is.GetDataPtr(second);
  return OrderOf(CompareTexts(firstEncoding, firstText, secondEncoding, secondText, is.values.match, locale));
}

std::optional<CharSet> ByteOrderedSet(IS& is, const Operand& value, ByteView bytes) {
  if (value.isNone() || value.isNumeric() || value.isMP() || value.isDateTime() || !value.isText() ||
      !value.literal.bytes().empty())
    return std::nullopt;
  const CharSet set = TextSetOf(is, value);
  const Encoding encoding = is.EncodingOf(set);
  if (!IsBuiltIn(set) || encoding.usesIcu() || HasShifts(set)) return std::nullopt;
  if (const EQUIVTAB* equivalents = encoding.descriptor().equivTable) {
    if (!IsUcs2(set) || bytes.size() % 2 != 0) return std::nullopt;
    for (size_t at = 0; at < bytes.size(); at += 2) {
      const uint16_t unit = UnitAt(bytes, at, set);
      if (equivalents->Find(static_cast<uint8_t>(unit >> 8), static_cast<uint8_t>(unit))) return std::nullopt;
    }
  }
  return set;
}

std::optional<CharSet> OrderKey(IS& is, const Operand& value, ByteView bytes, bool codesCount,
                                std::vector<uint8_t>& key) {
  if (value.isNone() || value.isNumeric() || value.isMP() || value.isDateTime() || !value.isText() ||
      !value.literal.bytes().empty())
    return std::nullopt;
  const auto isCode = [](uint8_t byte) { return byte >= static_cast<uint8_t>(PatternCode::ThreePart); };
  if (codesCount && std::ranges::any_of(bytes, isCode)) return std::nullopt;
  const CharSet set = TextSetOf(is, value);
  const Encoding encoding = is.EncodingOf(set);
  if (set == CharSet::SJIS || set == CharSet::EUC) {
    if (!AppendRankKey(encoding.descriptor(), bytes, key)) return std::nullopt;
    return set;
  }
  if (!encoding.usesIcu() || value.language != 0) return std::nullopt;
  const Encoding decoding = encoding.ThroughIcu();
  if (!decoding.usable() || decoding.icuSet()->isStateful()) return std::nullopt;
  // Every character must decode: bytes that do not are all read as one character, yet ordered by their bytes
  // against each other, and by no key.
  const size_t start = key.size();
  CharReader reader(decoding, bytes);
  size_t end = 0;
  while (reader.NextChar()) {
    const char32_t codePoint = reader.codePoint();
    if (codePoint == kNoCodePoint) break;
    for (const int shift : {16, 8, 0}) key.push_back(static_cast<uint8_t>(codePoint >> shift));
    end = reader.endOffset();
  }
  if (end != bytes.size()) {
    key.resize(start);
    return std::nullopt;
  }
  return set;
}

std::optional<Order> CompareByteOrdered(ByteView first, ByteView second, CharSet set, CompareMode mode) {
  mode = ModeOfUnits(set, mode);
  // Where the two part, a byte of the second may be a code, and so may the rest of the second where a first
  // that is not empty ends before it: one for white space, say, which the first's spaces or nothing at all
  // may match.
  const auto isCode = [mode](uint8_t byte) {
    return mode == CompareMode::WithCodes && byte >= static_cast<uint8_t>(PatternCode::ThreePart);
  };
  const auto [a, b] = std::ranges::mismatch(first, second);
  if (b == second.end()) return a == first.end() ? Order::Equal : Order::Greater;
  if (a == first.end()) {
    if (!first.empty() && std::any_of(b, second.end(), isCode)) return std::nullopt;
    return Order::Less;
  }
  if (isCode(*b)) return std::nullopt;
  if (set == CharSet::UNICODEL) {
    // Both are whole characters, whose high bytes come second.
    const size_t unit = static_cast<size_t>(a - first.begin()) & ~size_t{1};
    return Ordered(UnitAt(first, unit, set), UnitAt(second, unit, set));
  }
  return *a < *b ? Order::Less : Order::Greater;
}

uint64_t HeadOf(ByteView text, CharSet set) {
  // Little-endian characters are turned round, so that the first difference is where their values part.
  const size_t turn = set == CharSet::UNICODEL ? 1 : 0;
  uint64_t head = 0;
  for (size_t i = 0; i < 8; ++i) head = head << 8 | ((i ^ turn) < text.size() ? text[i ^ turn] : 0);
  return head;
}

std::optional<Order> CompareHeads(uint64_t first, size_t firstSize, uint64_t second, size_t secondSize,
                                  CharSet set, CompareMode mode) {
  // Only a difference inside both texts is where they part; without one, texts of one size that the heads
  // hold whole are the same.
  const uint64_t difference = first ^ second;
  if (difference == 0) {
    if (firstSize == secondSize && firstSize <= 8) return Order::Equal;
    return std::nullopt;
  }
  const int place = std::countl_zero(difference) / 8;
  if (static_cast<size_t>(place) >= std::min(firstSize, secondSize)) return std::nullopt;
  const int shift = 56 - 8 * place;
  const auto a = static_cast<uint8_t>(first >> shift), b = static_cast<uint8_t>(second >> shift);
  if (ModeOfUnits(set, mode) == CompareMode::WithCodes && b >= static_cast<uint8_t>(PatternCode::ThreePart))
    return std::nullopt;
  return a < b ? Order::Less : Order::Greater;
}

NumberHead HeadOf(const MP& number) {
  constexpr size_t kHeadDigits = 14;
  // Leading zeros of the integer part count for nothing, and neither do zeros behind the last digit.
  const ByteView whole = WithoutLeadingZeros(number.integerDigits());
  const ByteView digits = number.digits().last(whole.size() + number.scale());
  uint64_t magnitude = whole.size();
  for (size_t i = 0; i < kHeadDigits; ++i) magnitude = magnitude << 4 | (i < digits.size() ? digits[i] : 0);
  return {.magnitude = magnitude,
          .negative = number.isNegative(),
          .zero = number.isZero(),
          .whole = digits.size() <= kHeadDigits || WithoutLeadingZeros(digits.subspan(kHeadDigits)).empty()};
}

std::optional<Order> CompareHeads(const NumberHead& first, const NumberHead& second) {
  // As MPCompare: the flags decide before the digits do.
  if (first.negative != second.negative) return first.negative ? Order::Less : Order::Greater;
  Order order = Order::Equal;
  if (first.zero || second.zero) {
    order = Ordered(second.zero, first.zero);
  } else if (first.magnitude != second.magnitude) {
    order = Ordered(first.magnitude, second.magnitude);
  } else if (!first.whole || !second.whole) {
    return std::nullopt;
  }
  return first.negative ? Reversed(order) : order;
}

Order DoDTCompare(IS& is, Operand& first, Operand& second) {
  const DT a = DateOf(is, first);
  const DT b = DateOf(is, second);
  const ByteView format = is.EditString(first.format);
  const DateParts parts =
      format.empty() ? DateParts{a.hasDate(), a.hasTime()} : PartsOfFormat(DTEStr(format));
  if (parts.date) {
    if (const Order order = CompareDates(a, b); order != Order::Equal) return order;
  }
  return parts.time ? CompareTimes(a, b) : Order::Equal;
}

}  // namespace nexapi
