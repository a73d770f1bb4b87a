// Whether an item's value is written as its presentation says, and how many digits a number has.
#include "validate/item_tests.h"

#include <algorithm>
#include <optional>

#include "validate/date_item.h"
#include "validate/item_text.h"
#include "validate/text_number.h"

namespace nexapi {
namespace {

// The digits that a number was found to have, and whether its format let the places go missing. `bytes` is
// how much of the item its digits fill, where that is not one byte a digit.
struct DigitCount {
  uint32_t integer = 0;
  uint32_t places = 0;
  bool withoutPlaces = false;
  std::optional<uint32_t> bytes;
};

class PresentationTest {
 public:
  PresentationTest(IS& is, const TypeRec& item, ByteView value)
      : is_(is), item_(item), value_(value), top_(is.parser.levels.top()) {}

  bool Run();

 private:
  bool Number();
  bool BinaryDate();
  bool Date(ByteView data, uint32_t size, bool binary);
  void CheckDigitLimits(DigitCount count);
  bool PadOnly(ByteView data) const;
  // The item's bytes from its value on, `length` of them, taken from the card where `value` ends sooner.
  CardBytes Bytes(uint32_t length) const;

  IS& is_;
  const TypeRec& item_;
  ByteView value_;
  LS& top_;
};

CardBytes PresentationTest::Bytes(uint32_t length) const {
  if (length <= value_.size()) return {.bytes = value_.first(length)};
  if (!is_.lpCurDS) return {.bytes = value_};
  return is_.storage.GetData(*is_.lpCurDS, top_.dwItemOffset, length);
}

bool PresentationTest::Run() {
  if (!is_.map().Has(MapFlag::Strict) && top_.byState.Has(LevelState::ContentWaiting) && item_.isText())
    return true;
  if (top_.dwLength == 0) return true;
  if (item_.isNumber()) return Number();
  if (item_.isBinary()) return !item_.isDateTime() || BinaryDate();
  if (item_.isText()) return CheckItemText(is_, item_, value_);
  if (item_.isDateTime()) {
    const uint32_t length = item_.isPadded() ? top_.dwItemSize : top_.dwLength;
    const CardBytes data = Bytes(length);
    return Date(data.bytes, top_.dwItemSize, false);
  }
  return false;
}

bool PresentationTest::Number() {
  const ByteView data = value_.first(std::min<size_t>(value_.size(), top_.dwItemSize));
  const uint8_t minPlaces = item_.digitLimits.minPlaces;
  DigitCount count;
  if (item_.isBinary()) {
    switch (item_.binaryKind()) {
      case BinaryKind::Integer:
      case BinaryKind::Float:
        return true;
      case BinaryKind::Packed: {
        const std::optional<uint32_t> digits = ValidatePacked(data);
        if (!digits) return false;
        count = {.integer = *digits, .places = minPlaces};
        break;
      }
      case BinaryKind::BCD: {
        const std::optional<uint32_t> digits = ValidateBCD(data);
        if (!digits) return false;
        count = {.integer = *digits, .places = minPlaces};
        break;
      }
    }
  } else if (item_.isZoned()) {
    const std::optional<uint32_t> total = ValidateZoned(data, is_.map().Resolve(item_.charset), is_.icu);
    if (!total) return false;
    count.integer = *total;
    // Every character of a zoned number is a digit, of one byte or two.
    count.bytes = static_cast<uint32_t>(data.size());
    if (item_.editString != 0) {
      for (const NumberElement& element : is_.AsNumberFormat(is_.EditString(item_.editString))) {
        if (element.code != NumberCode::ImpliedPlaces) continue;
        count.places = element.places;
        count.integer = *total >= element.places ? *total - element.places : 0;
      }
    }
  } else {
    const NEStr format = is_.AsNumberFormat(is_.EditString(item_.editString));
    const TextNumber number = ValidateNumber(is_, item_.editString != 0 ? &format : nullptr, data, item_);
    switch (number.verdict) {
      case TextNumber::Verdict::DefaultOrZeroText:
        return true;
      case TextNumber::Verdict::Invalid:
        return false;
      case TextNumber::Verdict::Valid:
      case TextNumber::Verdict::ValidWithoutPlaces:
        count = {.integer = number.integerDigits,
                 .places = number.places,
                 .withoutPlaces = number.verdict == TextNumber::Verdict::ValidWithoutPlaces};
        break;
    }
  }
  CheckDigitLimits(count);
  return true;
}

void PresentationTest::CheckDigitLimits(DigitCount count) {
  const DigitLimits& limits = item_.digitLimits;
  const uint64_t total = uint64_t{count.integer} + count.places;
  const bool tooFew = count.integer < limits.minInteger || total < limits.minTotal;
  // A number that its pads bring up to the minimum size is short of digits only by design. The digits and the
  // pads are measured in bytes, as the size is.
  const uint64_t digitBytes = count.bytes.value_or(total);
  const bool padsToMinimum =
      item_.isPadded() &&
      (!item_.padFlags.Has(Pad::OnlyInFixedGroup) || top_.byFlags.Has(LevelFlag::FixedGroup)) &&
      (item_.padFlags.bits() & 0x60) == static_cast<uint8_t>(Pad::ToMinimum) &&
      static_cast<int64_t>(digitBytes) - top_.dwItemSize + top_.dwLength >= item_.minSize;
  const bool fault = (tooFew && !padsToMinimum) ||
                     (limits.maxInteger != 0 && count.integer > limits.maxInteger) ||
                     (!count.withoutPlaces && count.places < limits.minPlaces) ||
                     (limits.maxPlaces != 0 && count.places > limits.maxPlaces) ||
                     (limits.maxTotal != 0 && total > limits.maxTotal);
  if (!fault) return;
  const bool warn = is_.options.byIgnore.Has(Ignore::SizeFaults);
  Trace message;
  VSTATUS status;
  if (total < limits.minTotal) {
    message = warn ? Trace::TooShortWarning : Trace::TooShort;
    status = VSTATUS::TooShort;
  } else if (limits.maxTotal != 0 && total > limits.maxTotal) {
    message = warn ? Trace::TooLongWarning : Trace::TooLong;
    status = VSTATUS::TooLong;
  } else {
    message = warn ? Trace::WrongSizeWarning : Trace::WrongSize;
    status = VSTATUS::WrongSize;
  }
  is_.WriteToMsgFile(message, item_);
  top_.byStatus = warn ? ObjectStatus(status, StatusBit::Warning) : ObjectStatus(status);
}

// The digits of a packed or BCD date go to the date reader as ASCII text, whatever the item's set.
bool PresentationTest::BinaryDate() {
  const ByteView data = value_.first(std::min<size_t>(value_.size(), top_.dwItemSize));
  const BinaryKind kind = item_.binaryKind();
  if (kind == BinaryKind::Integer || kind == BinaryKind::Float) {
    if (item_.isText()) return !TextNeedsScan(is_, item_);
    return Date(data, top_.dwItemSize, true);
  }
  Buffer digits = is_.NewBuffer();
  for (size_t i = 0; i < 2 * data.size(); ++i) {
    const uint8_t byte = data[i / 2];
    const uint8_t nibble = i % 2 == 0 ? byte >> 4 : byte & 0x0F;
    const bool last = i + 1 == 2 * data.size();
    {
      if (nibble <= 9) {
        digits.Append(static_cast<uint8_t>('0' + nibble));
      } else if (kind == BinaryKind::BCD && nibble == 0x0F) {
        digits.Append(uint8_t{'0'});
      } else if (!(kind == BinaryKind::Packed && last && (nibble == 0x0C || nibble == 0x0F))) {
        return false;
      }
    }
  }
  const size_t kept = item_.fixedSize;
  const size_t count = digits.size();
  if (kind == BinaryKind::Packed && count < kept) return false;
  const ByteView text = count > kept && kept != 0 ? digits.view().subspan(count - kept) : digits.view();
  if (item_.isText()) return CheckItemText(is_, item_, text);
  return Date(text, static_cast<uint32_t>(text.size()), true);
}

bool PresentationTest::PadOnly(ByteView data) const {
  if (item_.padLiteral == 0) return false;
  const std::optional<ByteView> pad = is_.Literal(item_.padLiteral).SoleRun();
  if (!pad || pad->empty() || data.size() % pad->size() != 0) return false;
  for (size_t at = 0; at < data.size(); at += pad->size()) {
    if (!std::equal(pad->begin(), pad->end(), data.begin() + static_cast<ptrdiff_t>(at))) return false;
  }
  return true;
}

bool PresentationTest::Date(ByteView data, uint32_t size, bool binary) {
  if (!binary && item_.isPadded() && PadOnly(data.first(std::min<size_t>(data.size(), top_.dwItemSize)))) {
    top_.dwItemSize = 0;
    return true;
  }
  const CharSet set =
      binary && item_.isBinary() && item_.binaryKind() >= BinaryKind::Packed ? CharSet::ASCII : item_.charset;
  const uint32_t matched = ValidateDateTime(is_, item_.editString, set, data, &top_, item_.language);
  if (matched == size) return true;
  if (matched < size || matched > top_.dwLength || binary) return false;
  top_.dwItemSize = matched;
  return true;
}

}  // namespace

bool CheckItemRepresentation(IS& is, const TypeRec& item, ByteView value) {
  return PresentationTest(is, item, value).Run();
}

}  // namespace nexapi
