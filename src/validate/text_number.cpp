// Reads a number written as text: leading signs, the integer part with its group separators, the decimal
// part, trailing signs, in the order in which the compiled format lists them.
//
// Group separators are not checked where they are read. Once the integer part is known, one must stand after
// every third digit from the right (while four or more digits remain to its left); a separator anywhere else
// goes unnoticed, so "1,23,456" passes and "1234,567" does not.
#include "validate/text_number.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "unicode/match.h"
#include "validate/card_reader.h"
#include "validate/member_list.h"

namespace nexapi {
namespace {

using enum NumberCode;

// One bit for each case of sign.
enum SignBit : uint8_t { kZero = 0x01, kNegative = 0x02, kPositive = 0x04 };
// The low three bits of `missing_` stand for leading signs, and TrailingBit moves the same cases
// three bits up for trailing signs: kNegative 0x02 becomes 0x10. Both sets therefore fit in one
// byte without overlapping.
constexpr uint8_t kLeadingSigns = kZero | kNegative | kPositive;
constexpr uint8_t TrailingBit(uint8_t sign) { return static_cast<uint8_t>(sign << 3); }

// Gives 0 for an element that is no sign, and LeadingCodes relies on that to tell signs from
// separators and other codes.
uint8_t BitOf(SignCase sign) {
  switch (sign) {
    case SignCase::Zero:
      return kZero;
    case SignCase::Negative:
      return kNegative;
    case SignCase::Positive:
      return kPositive;
    default:
      return 0;
  }
}

// How pads stand around the digits.
struct PadRule {
  bool on = false;
  ByteView text;  // empty for none
  bool rightJustified = false;
  // Both uses depend on it: pads after a leading sign are skipped in IntegerPart only when this is
  // false, and pads after the digits are skipped in Run only when it is true.
  bool outsideSign = true;  // pads stand before a leading sign, not between it and the digits
  // Makes leading zeros count as integer digits even when the pad is the zero digit.
  bool toMinimum = false;
};

// A separator as the format gives it. One that comes from a restriction list is looked for there, and has
// no text until a member of the list is found.
struct Separator {
  bool present = false;
  bool required = false;
  TypeId listType = 0;
  ByteView text;
  Value data;  // holds the text that is taken from an object
  // True until the first member of the list is met. From then on `text` is fixed, so later
  // separators in the same number must match that member and not just any member of the list.
  bool pending() const { return listType != 0 && text.empty(); }
};

// Reads one number in a single pass. Run calls the steps in format order, and they share
// `position_`, the found signs and the digit counts. A step that finds a fault clears `valid_`,
// which nothing sets again, and the later steps are then skipped. One element cursor passes
// through Prefix, LeadingCodes and the trailing steps, so each goes on where the one before
// stopped.
class NumberReader {
 public:
  NumberReader(IS& is, NumberElements format, ByteView data, Encoding encoding, PadRule pad,
               const TypeRec* type)
      : is_(is), format_(format), data_(data), encoding_(encoding), pad_(pad), type_(type) {}

  TextNumber Run();

 private:
  ByteView rest() const { return data_.subspan(position_); }
  bool atEnd() const { return position_ == data_.size(); }
  size_t MatchAt(ByteView text) const {
    // Length 0 means "not there" to every caller, so empty text must never count as a match; the
    // loop in SkipPads also ends because of this.
    if (text.empty() || atEnd()) return 0;
    const Match match = MatchPattern(encoding_, rest(), text, is_.match);
    return match ? match.length : 0;
  }
  bool WholeData(ByteView text) const {
    const Match match = MatchPattern(encoding_, data_, text, is_.match);
    return match && match.length == data_.size();
  }
  // The length of the member of the type's restriction list that begins at `at`; 0 for none.
  size_t MemberAt(TypeId listType, size_t at);
  void TakeTypeData(Separator& separator, TypeId type, ByteView fallback);

  bool Prefix(NumberElementCursor& element);
  void LeadingCodes(NumberElementCursor& element);
  void IntegerPart();
  void CheckGroups();
  void DecimalPart();
  void SkipPads();
  bool PadIsZero() const;
  void TrailingWithData(NumberElementCursor& element);
  void TrailingAtEnd(NumberElementCursor& element);
  TextNumber Result() const;

  IS& is_;
  NumberElements format_;
  ByteView data_;
  Encoding encoding_;
  PadRule pad_;
  const TypeRec* type_;

  size_t position_ = 0;
  bool valid_ = true;
  uint8_t signs_ = 0;    // found
  // Low bits come from LeadingCodes, shifted bits from TrailingAtEnd. A missing sign is not a
  // fault by itself: a required minus may be absent from a positive number, so the verdict waits
  // until `nonZero_` is known.
  uint8_t missing_ = 0;  // required alternatives that were not there
  ByteView leadingZeroSign_, leadingNegative_, leadingPositive_;
  bool hasZeroSign_ = false;

  Separator group_;
  Separator decimal_;
  bool placesRequired_ = false;
  std::optional<uint8_t> impliedPlaces_;

  uint32_t integerDigits_ = 0;
  uint32_t places_ = 0;
  // Set by the first nonzero digit, or once pads after the sign have been tried. Zeros from there
  // on are counted in any case.
  bool started_ = false;
  bool nonZero_ = false;
  bool decimalFound_ = false;
  // The count of integer digits before each group separator, and where the separator stood.
  struct GroupMark {
    uint32_t digitsBefore;
    size_t offset;
  };
  std::vector<GroupMark> groups_;
};

size_t NumberReader::MemberAt(TypeId listType, size_t at) {
  if (!is_.lpCurDS || at >= data_.size()) return 0;
  LS& top = is_.parser.levels.top();
  // The list test reports the member's length through the top level's dwLength, so the level's own
  // value is set aside here and put back before returning.
  const uint32_t length = std::exchange(top.dwLength, 0);
  const bool found = Timing_TestMemberList(is_, *is_.lpCurDS, is_.type(listType), data_.subspan(at),
                                           MemberLength::Find, StoreLength::InTopLevel);
  const uint32_t member = top.dwLength;
  top.dwLength = length;
  // The length is cut to the data that remain, so callers can use it for a subspan without a
  // further check.
  return found ? std::min<size_t>(member, data_.size() - at) : 0;
}

void NumberReader::TakeTypeData(Separator& separator, TypeId type, ByteView fallback) {
  // The text given in the format stays in force when there is no current data set or no data for
  // the type.
  separator.text = fallback;
  if (!is_.lpCurDS) return;
  uint8_t path[2];
  StoreBE16(path, type);
  separator.data = GetTypeData(is_, *is_.lpCurDS, path);
  // `text` is only a view of what `data` holds, so `data` has to stay in the separator as long as
  // the text is compared.
  if (separator.data) separator.text = is_.GetDataPtr(*separator.data);
}

bool NumberReader::Prefix(NumberElementCursor& element) {
  // Default and zero text count only as the first elements and only when they equal the whole
  // data. If they do not match, the cursor steps over them so that LeadingCodes starts at the
  // codes that follow.
  if (!element.atEnd() && element->code == DefaultText) {
    if (WholeData(element->text)) {
      is_.parser.levels.top().byState.Set(LevelState::DefaultMatched);
      return true;
    }
    ++element;
  }
  if (!element.atEnd() && element->code == ZeroText) {
    if (WholeData(element->text)) return true;
    ++element;
  }
  return false;
}

void NumberReader::LeadingCodes(NumberElementCursor& element) {
  bool marked = false;
  for (; !element.atEnd() && !element->isTrailing(); ++element) {
    const NumberElement& code = *element;
    // A mark makes the next sign code required. It stays set across separators and other codes
    // until a sign code uses it up.
    if (code.code == MarkLeading) {
      marked = true;
      continue;
    }
    if (const uint8_t sign = BitOf(code.sign())) {
      (sign == kZero       ? leadingZeroSign_
       : sign == kNegative ? leadingNegative_
                           : leadingPositive_) = code.text;
      if (sign == kZero) hasZeroSign_ = true;
      if (const size_t length = MatchAt(code.text)) {
        position_ += length;
        // A second leading sign makes the number invalid, even when both are listed in the format.
        if (signs_ != 0) valid_ = false;
        signs_ |= sign;
      } else if (marked) {
        missing_ |= sign;
      }
      marked = false;
      continue;
    }
    if (code.isGroupSeparator() || code.isDecimalSeparator()) {
      Separator& separator = code.isGroupSeparator() ? group_ : decimal_;
      separator.present = true;
      separator.required = code.isRequiredSeparator();
      separator.listType = 0;
      separator.text = {};
      switch (code.source()) {
        case SeparatorSource::Text:
          separator.text = code.text;
          break;
        case SeparatorSource::TypeData:
          TakeTypeData(separator, code.type, code.text);
          break;
        case SeparatorSource::RestrictionList:
          separator.listType = code.type;
          break;
      }
      continue;
    }
    if (code.code == ZeroBeforePoint || code.code == ZeroAfterPoint) placesRequired_ = true;
    if (code.code == ImpliedPlaces) impliedPlaces_ = code.places;
  }
  // With zero, negative and positive signs all required and none present, no value can fit, so
  // this is decided before any digit is read.
  if (signs_ == 0 && (missing_ & kLeadingSigns) == kLeadingSigns) valid_ = false;
}

void NumberReader::SkipPads() {
  while (const size_t length = MatchAt(pad_.text)) position_ += length;
}

// Whether the pad is the set's zero digit.
bool NumberReader::PadIsZero() const {
  if (pad_.text.empty()) return false;
  Buffer zero = is_.NewBuffer();
  encoding_.AppendAscii('0', zero);
  return Equal(pad_.text, zero.view());
}

void NumberReader::IntegerPart() {
  const bool padIsZero = PadIsZero();
  // Zeros that are pads are left out of the count until a nonzero digit comes. With a
  // right-justified zero pad, "00042" has 2 integer digits; with any other pad, or with toMinimum,
  // it has 5.
  const bool skipZeros = padIsZero && pad_.rightJustified && !pad_.toMinimum;
  while (valid_ && !atEnd()) {
    if (const std::optional<FrontDigit> digit = encoding_.Digit(rest())) {
      position_ += digit->length;
      if (digit->value == 0) {
        if (started_ || pad_.toMinimum || !skipZeros) ++integerDigits_;
      } else {
        ++integerDigits_;
        started_ = true;
        nonZero_ = true;
      }
      continue;
    }
    // The group separator is tried before the decimal one, so when both have the same text it is
    // taken as a group separator.
    if (!group_.pending()) {
      if (const size_t length = MatchAt(group_.text)) {
        groups_.push_back({integerDigits_, position_});
        position_ += length;
        continue;
      }
    }
    if (!decimal_.pending()) {
      if (const size_t length = MatchAt(decimal_.text)) {
        position_ += length;
        decimalFound_ = true;
        return;
      }
    }
    if (pad_.on && !pad_.outsideSign && signs_ != 0 && !started_) {
      SkipPads();
      // Pads are tried once only. Without this the loop would come back here forever when no pad
      // stands at the position, since nothing would have been consumed.
      started_ = true;
      continue;
    }
    if (group_.pending()) {
      if (const size_t member = MemberAt(group_.listType, position_)) {
        // Only the text is set here and the position stays. The next round matches it like a
        // separator from the format and records its mark.
        group_.text = rest().first(member);
        continue;
      }
      return;
    }
    if (decimal_.pending()) {
      if (const size_t member = MemberAt(decimal_.listType, position_)) {
        // As with the group separator, the next round consumes the text and ends the integer part
        // there.
        decimal_.text = rest().first(member);
        decimalFound_ = true;
        continue;
      }
    }
    return;
  }
}

// Whether a separator stands after every third digit from the right; see the head of the file.
void NumberReader::CheckGroups() {
  if (groups_.empty() || integerDigits_ <= 3) return;
  const auto standsAfter = [&](uint32_t digits) {
    return std::ranges::any_of(groups_, [&](const GroupMark& mark) { return mark.digitsBefore == digits; });
  };
  // With 7 digits, a separator is looked for after digit 4 and then after digit 1, as in
  // "1,234,567". The loop ends at 1, where no more than three digits are left.
  for (uint32_t left = integerDigits_; left >= 4; left -= 3) {
    if (standsAfter(left - 3)) continue;
    // Reading the separator as a decimal one is tried only if group separators are optional, the
    // decimal separator comes from a list, none has been found yet and there is exactly one mark.
    const bool mayBeDecimal =
        !group_.required && decimal_.listType != 0 && !decimalFound_ && groups_.size() == 1;
    if (!mayBeDecimal) {
      valid_ = false;
      return;
    }
    // A single separator that is not where a group separator belongs may be the decimal separator.
    const GroupMark mark = groups_.front();
    const size_t member = MemberAt(decimal_.listType, mark.offset);
    if (member == 0) {
      valid_ = false;
      return;
    }
    decimal_.text = data_.subspan(mark.offset, member);
    decimalFound_ = true;
    // Goes back to just behind the separator so that DecimalPart reads the rest again as places.
    // In "1234.56", 6 digits were counted with a mark after 4; now integerDigits_ is 4 and places_
    // becomes 2.
    position_ = mark.offset + member;
    integerDigits_ = mark.digitsBefore;
    groups_.clear();
    return;
  }
}

void NumberReader::DecimalPart() {
  while (!atEnd()) {
    const std::optional<FrontDigit> digit = encoding_.Digit(rest());
    if (!digit) break;
    position_ += digit->length;
    ++places_;
    if (digit->value != 0) nonZero_ = true;
  }
  if (decimalFound_ && placesRequired_ && places_ == 0) valid_ = false;
  // Implied places replace the places read and are taken off the integer digits: "12345" with 2
  // implied places has 3 integer digits and 2 places. With fewer digits than places the integer
  // count stops at 0.
  if (impliedPlaces_) {
    places_ = *impliedPlaces_;
    integerDigits_ = integerDigits_ >= places_ ? integerDigits_ - places_ : 0;
  }
  if (integerDigits_ == 0 && places_ == 0) nonZero_ = false;
}

void NumberReader::TrailingWithData(NumberElementCursor& element) {
  bool marked = false;
  // Stops as soon as the data are used up, with the cursor behind the last code handled.
  // TrailingAtEnd goes on from there, so a code already matched is not taken for missing.
  for (; valid_ && !atEnd() && !element.atEnd(); ++element) {
    const NumberElement& code = *element;
    if (code.code == MarkTrailing) {
      marked = true;
      continue;
    }
    if (!code.isTrailing()) continue;
    const size_t length = MatchAt(code.text);
    const uint8_t sign = BitOf(code.sign());
    if (code.code == TrailingZeroSign) {
      if (length != 0) {
        if ((signs_ & ~kZero) != 0) {
          valid_ = false;
        } else if (!nonZero_) {
          position_ += length;
          signs_ |= kZero;
        }
      } else if (marked && !nonZero_) {
        valid_ = false;
      }
    } else if (code.isClosingSign()) {
      // A closing sign and its opening must come together: "(5)" passes where "(" and ")" are the
      // negative signs, while ")" without "(" or "(" with other data in place of ")" is invalid.
      const bool opened = (signs_ & sign) != 0;
      if (length != 0 && opened) {
        position_ += length;
      } else if (length != 0 || opened) {
        valid_ = false;
      }
    } else if (length != 0) {
      position_ += length;
      if (signs_ != 0) valid_ = false;
      signs_ |= sign;
    }
    marked = false;
  }
}

void NumberReader::TrailingAtEnd(NumberElementCursor& element) {
  const bool leadingFound = signs_ != 0;
  // LeadingCodes takes the first code that matches, which may be the zero sign where the negative
  // or positive sign has the same text. Now that the value is known to be nonzero, the sign is
  // assigned to the case that shares its text.
  if (leadingFound && hasZeroSign_ && nonZero_ && signs_ == kZero) {
    if (Equal(leadingZeroSign_, leadingNegative_)) {
      signs_ = kNegative;
      missing_ &= ~kNegative;
    } else if (Equal(leadingZeroSign_, leadingPositive_)) {
      signs_ = kPositive;
      missing_ &= ~kPositive;
    } else {
      valid_ = false;
      return;
    }
  }
  if (!leadingFound) {
    // A nonzero number needs one of the two signs if both are required; if just one is, its
    // absence means the other case.
    if ((missing_ & (kNegative | kPositive)) == (kNegative | kPositive) && nonZero_) valid_ = false;
    if ((missing_ & kZero) && !nonZero_) valid_ = false;
  }
  bool marked = false;
  for (; valid_ && !element.atEnd(); ++element) {
    const NumberElement& code = *element;
    if (code.code == MarkTrailing) {
      marked = true;
      continue;
    }
    if (!code.isTrailing()) continue;
    const uint8_t sign = BitOf(code.sign());
    if (sign == kZero) {
      if (marked && !nonZero_) valid_ = false;
      if (marked) missing_ |= TrailingBit(kZero);
    } else {
      const uint8_t other = sign == kNegative ? kPositive : kNegative;
      // The cursor is past any closing sign already consumed, so one met here with its opening
      // found was left out of the data.
      if (code.isClosingSign() && (signs_ & sign)) {
        valid_ = false;
      } else if (marked && nonZero_ && (missing_ & other)) {
        valid_ = false;
      } else if (marked) {
        missing_ |= TrailingBit(sign);
      }
    }
    marked = false;
  }
  const uint8_t bothTrailing = TrailingBit(kNegative) | TrailingBit(kPositive);
  if (nonZero_ && ((missing_ & bothTrailing) == bothTrailing || signs_ == kZero)) valid_ = false;
}

TextNumber NumberReader::Result() const {
  using enum TextNumber::Verdict;
  // Unread data are tested before `valid_`, so they give a default TextNumber with no counts,
  // whatever was found earlier.
  if (!atEnd()) return {};
  const bool valid = valid_ && std::popcount(signs_) <= 1;
  TextNumber number{.verdict = valid ? Valid : Invalid, .integerDigits = integerDigits_, .places = places_};
  if (!valid || !decimal_.present) return number;
  if (decimal_.required) {
    if (!decimalFound_) number.verdict = Invalid;
    return number;
  }
  if (places_ != 0 || (decimal_.text.empty() && decimal_.listType == 0)) return number;
  // "5" without its optional separator gets this verdict, which frees it from the minimum of
  // places in WithinLimits. "5." for a type that needs places stays Valid, so that minimum still
  // applies.
  if (!type_ || !decimalFound_ || type_->digitLimits.minPlaces == 0) number.verdict = ValidWithoutPlaces;
  return number;
}

TextNumber NumberReader::Run() {
  NumberElementCursor element(format_);
  if (Prefix(element)) return {.verdict = TextNumber::Verdict::DefaultOrZeroText};
  LeadingCodes(element);
  if (valid_ && !atEnd()) IntegerPart();
  if (valid_) CheckGroups();
  if (valid_) DecimalPart();
  // Pads after the digits have to go before the trailing signs are tried, since those are matched
  // at the current position.
  if (valid_ && !pad_.text.empty() && !pad_.rightJustified && pad_.outsideSign && signs_ == 0 && !atEnd())
    SkipPads();
  if (valid_ && !atEnd()) TrailingWithData(element);
  if (valid_ && atEnd()) TrailingAtEnd(element);
  return Result();
}

TextNumber Read(IS& is, const NEStr* format, ByteView data, CharSet set, PadRule pad, const TypeRec* type) {
  const Encoding encoding = is.EncodingOf(set);
  if (!encoding.usable()) return {};
  std::vector<NumberElement> spare;
  // Without a format there are no signs or separators, so just digits and pads can be read.
  // `spare` is declared ahead of the reader so that it outlives the elements in use.
  const NumberElements elements = format ? is.numberFormats.ElementsOf(*format, spare) : NumberElements();
  NumberReader reader(is, elements, data, encoding, pad, type);
  return reader.Run();
}

}  // namespace

TextNumber ValidateNumber(IS& is, const NEStr* format, ByteView data, const TypeRec& item) {
  PadRule pad;
  const LS& top = is.parser.levels.top();
  pad.on = item.isPadded() &&
           (!item.padFlags.Has(Pad::OnlyInFixedGroup) || top.byFlags.Has(LevelFlag::FixedGroup));
  if (pad.on) {
    if (item.padLiteral != 0) {
      if (const std::optional<ByteView> run = is.Literal(item.padLiteral).SoleRun()) pad.text = *run;
    }
    pad.rightJustified = item.isRightJustified();
    pad.outsideSign = item.padFlags.Has(Pad::BeforeSign);
    // Both masked bits are compared together, so a setting that merely shares a bit with ToMinimum
    // does not count.
    pad.toMinimum = (item.padFlags.bits() & 0x60) == static_cast<uint8_t>(Pad::ToMinimum);
  }
  return Read(is, format, data, item.charset, pad, &item);
}

TextNumber ValidateNumber(IS& is, const NEStr* format, ByteView data, UntypedNumber how) {
  const CharSet set = is.map().Resolve(how.charset);
  // The pad character is given as the low byte of a digit of the set.
  uint8_t padBytes[2] = {how.pad, 0};
  size_t padLength = 1;
  if (set == CharSet::UNICODE) {
    // A digit takes two bytes here, high byte first: a pad of 0x30 becomes 00 30. UNICODEL keeps
    // the initial order, 30 00.
    padBytes[0] = 0;
    padBytes[1] = how.pad;
    padLength = 2;
  } else if (set == CharSet::UNICODEL) {
    padLength = 2;
  } else if (set == CharSet::CII) {
    padBytes[0] = DescriptorOf(set).langTable->digitLead;
    padBytes[1] = how.pad;
    padLength = 2;
  }
  PadRule pad{.on = how.pad != 0,
              .rightJustified = (how.options & UntypedNumber::kRightJustified) != 0,
              .outsideSign = (how.options & UntypedNumber::kPadsAfterSign) == 0};
  // The view points into the local `padBytes`, so the pad rule must not be kept beyond this call.
  if (pad.on) pad.text = ByteView(padBytes, padLength);
  return Read(is, format, data, set, pad, nullptr);
}

bool WithinLimits(const TextNumber& number, const FormatLimits& limits) {
  if (number.integerDigits < limits.minIntegerDigits) return false;
  // A maximum of 0 means no upper limit, for integer digits and for places alike.
  if (limits.maxIntegerDigits != 0 && number.integerDigits > limits.maxIntegerDigits) return false;
  const bool placesCount = number.verdict != TextNumber::Verdict::ValidWithoutPlaces;
  if (placesCount && number.places < limits.minPlaces) return false;
  return limits.maxPlaces == 0 || number.places <= limits.maxPlaces;
}

}  // namespace nexapi
