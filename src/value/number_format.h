// Compiled number formats. value/number_format_compiler.h makes them from text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include "base/buffer.h"
#include "base/bytes.h"
#include "base/endian.h"
#include "charset/charset_id.h"
#include "value/edit_string.h"

namespace nexapi {

// In a format from the map compiler the default and zero texts come first, and the trailing signs last. Codes
// above the last of these have no operand and no meaning.
enum class NumberCode : uint8_t {
  End = 0,
  DefaultText = 1,  // stands for a missing value
  ZeroText = 2,     // stands for zero
  MarkLeading = 3,  // the next sign is written, and required on reading, when its case applies
  LeadingZeroSign = 4,
  LeadingNegative = 5,
  LeadingPositive = 6,
  OptionalGroup = 7,
  RequiredGroup = 8,
  OptionalGroupFromData = 9,
  OptionalGroupFromList = 10,
  RequiredGroupFromData = 11,
  RequiredGroupFromList = 12,
  ZeroBeforePoint = 13,  // .5 is written as 0.5; on reading, a digit must follow the decimal separator
  OptionalDecimal = 14,
  RequiredDecimal = 15,
  OptionalDecimalFromData = 16,
  OptionalDecimalFromList = 17,
  RequiredDecimalFromData = 18,
  RequiredDecimalFromList = 19,
  ImpliedPlaces = 20,
  ZeroAfterPoint = 21,  // 5. is written as 5.0; on reading, as ZeroBeforePoint
  MarkTrailing = 22,
  TrailingZeroSign = 23,
  TrailingNegative = 24,
  TrailingPositive = 25,
  ClosingNegative = 26,  // the second half of a sign that LeadingNegative opens
  ClosingPositive = 27,
};

// The values that a sign is for.
enum class SignCase : uint8_t { None, Zero, Negative, Positive };

enum class SeparatorSource : uint8_t {
  Text,
  TypeData,         // the object of another type; the element's text when there is none
  RestrictionList,  // on reading any value of another type's restriction list; on writing as TypeData
};

// How a number format stores the length of its default text. The header of the map tells.
enum class DefaultTextLength : uint8_t { OneByte = 1, TwoBytes = 2 };

struct NumberElement {
  using enum NumberCode;

  constexpr bool isMark() const { return code == MarkLeading || code == MarkTrailing; }
  // Where the codes for what stands before and among the digits end.
  constexpr bool isTrailing() const { return code >= MarkTrailing; }
  constexpr bool isClosingSign() const { return IsAnyOf(ClosingNegative, ClosingPositive); }
  constexpr SignCase sign() const {
    if (IsAnyOf(LeadingZeroSign, TrailingZeroSign)) return SignCase::Zero;
    if (IsAnyOf(LeadingNegative, TrailingNegative, ClosingNegative)) return SignCase::Negative;
    return IsAnyOf(LeadingPositive, TrailingPositive, ClosingPositive) ? SignCase::Positive : SignCase::None;
  }

  constexpr bool isGroupSeparator() const { return code >= OptionalGroup && code <= RequiredGroupFromList; }
  constexpr bool isDecimalSeparator() const {
    return code >= OptionalDecimal && code <= RequiredDecimalFromList;
  }
  constexpr bool isRequiredSeparator() const {
    return IsAnyOf(RequiredGroup, RequiredGroupFromData, RequiredGroupFromList, RequiredDecimal,
                   RequiredDecimalFromData, RequiredDecimalFromList);
  }
  constexpr SeparatorSource source() const {
    if (!hasType()) return SeparatorSource::Text;
    const bool fromData = IsAnyOf(OptionalGroupFromData, RequiredGroupFromData, OptionalDecimalFromData,
                                  RequiredDecimalFromData);
    return fromData ? SeparatorSource::TypeData : SeparatorSource::RestrictionList;
  }

  constexpr bool hasType() const {
    return (code >= OptionalGroupFromData && code <= RequiredGroupFromList) ||
           (code >= OptionalDecimalFromData && code <= RequiredDecimalFromList);
  }
  constexpr bool hasText() const {
    return code <= ClosingPositive && !isMark() && code != ZeroBeforePoint && code != ImpliedPlaces &&
           code != ZeroAfterPoint;
  }
  // The bytes that the length of the text takes, the low one first.
  constexpr size_t lengthSize(DefaultTextLength defaultTextLength) const {
    return code == DefaultText ? static_cast<size_t>(defaultTextLength) : 1;
  }

  NumberCode code = End;
  uint8_t places = 0;  // of ImpliedPlaces
  uint16_t type = 0;   // where a separator comes from
  ByteView text;       // in the set of the number; may be empty

 private:
  constexpr bool IsAnyOf(auto... codes) const { return ((code == codes) || ...); }
};

// A view of a compiled number format: for (const NumberElement& element : format).
class NEStr {
 public:
  using Element = NumberElement;

  constexpr NEStr() = default;
  // `bytes` may go on beyond the end of the format.
  constexpr NEStr(ByteView bytes, DefaultTextLength defaultTextLength)
      : bytes_(bytes), defaultTextLength_(defaultTextLength) {}

  constexpr ByteView bytes() const { return bytes_; }
  constexpr DefaultTextLength defaultTextLength() const { return defaultTextLength_; }
  constexpr ElementIterator<NEStr> begin() const { return ElementIterator(*this); }
  constexpr std::default_sentinel_t end() const { return {}; }

  // Removes the first element from the view; nothing at the end, or when the element is cut short.
  constexpr std::optional<Element> TakeElement() {
    if (bytes_.empty() || bytes_[0] == 0) return std::nullopt;
    Element element{.code = static_cast<NumberCode>(bytes_[0])};
    const uint8_t operands = kOperandsOfCode[bytes_[0]];
    size_t size = 1;
    if (operands & kText) {
      const size_t lengthAt = operands & kType ? 3 : 1;
      const size_t textAt = lengthAt + element.lengthSize(defaultTextLength_);
      if (textAt > bytes_.size()) return std::nullopt;
      size = textAt + (textAt == lengthAt + 1 ? bytes_[lengthAt] : LoadLE16(&bytes_[lengthAt]));
      if (size > bytes_.size()) return std::nullopt;
      if (operands & kType) element.type = LoadBE16(&bytes_[1]);
      element.text = bytes_.first(size).subspan(textAt);
    } else if (operands & kPlaces) {
      if (++size > bytes_.size()) return std::nullopt;
      element.places = bytes_[1];
    }
    bytes_ = bytes_.subspan(size);
    return element;
  }

 private:
  // What follows each code in the stored form, looked up once for every element that is taken.
  static constexpr uint8_t kText = 1, kType = 2, kPlaces = 4;
  static constexpr std::array<uint8_t, 256> kOperandsOfCode = [] {
    std::array<uint8_t, 256> operands{};
    for (size_t code = 0; code < operands.size(); ++code) {
      const NumberElement element{.code = static_cast<NumberCode>(code)};
      if (element.hasText()) operands[code] |= kText;
      if (element.hasType()) operands[code] |= kType;
      if (element.code == NumberCode::ImpliedPlaces) operands[code] |= kPlaces;
    }
    return operands;
  }();

  ByteView bytes_ = dwZero;
  DefaultTextLength defaultTextLength_ = DefaultTextLength::OneByte;
};

// The elements of a number format, taken apart.
using NumberElements = std::span<const NumberElement>;

// Steps over elements that have been taken apart, as ElementIterator steps over the stored form.
class NumberElementCursor {
 public:
  explicit NumberElementCursor(NumberElements elements) : rest_(elements) {}

  bool atEnd() const { return rest_.empty(); }
  const NumberElement& operator*() const { return rest_.front(); }
  const NumberElement* operator->() const { return &rest_.front(); }
  NumberElementCursor& operator++() {
    rest_ = rest_.subspan(1);
    return *this;
  }
  NumberElements rest() const { return rest_; }

 private:
  NumberElements rest_;
};

// Number formats taken apart once each: those that lie in a map's pool of edit strings, whose bytes stay as
// they are while the map is loaded, and the built-in ones. Nothing drops an entry; the cache lives as long
// as the pool that it was given. Any other format (one that a run added to the pool, or one brought into
// another set) is taken apart again at each use.
class NumberFormatCache {
 public:
  // Formats in the pool begin in units of 2^`unitShift` bytes, no two in one unit.
  NumberFormatCache(ByteView pool, unsigned unitShift)
      : pool_(pool), unitShift_(unitShift), slots_(pool.empty() ? 0 : ((pool.size() - 1) >> unitShift) + 1) {}

  // The elements of `format`, up to the end or to one that is cut short. Those of a format that is not kept
  // are put in `spare`, which must outlive their use.
  NumberElements ElementsOf(NEStr format, std::vector<NumberElement>& spare) {
    const size_t offset =
        reinterpret_cast<uintptr_t>(format.bytes().data()) - reinterpret_cast<uintptr_t>(pool_.data());
    if (offset < pool_.size()) {
      if (const uint32_t slot = slots_[offset >> unitShift_]; slot != 0 && taken_[slot - 1].Holds(format))
        return taken_[slot - 1].elements;
    }
    return TakeApart(format, spare);
  }

 private:
  struct Taken {
    // Another view that begins in the same unit may begin elsewhere in it, or be cut short elsewhere.
    bool Holds(NEStr other) const {
      return format.bytes().data() == other.bytes().data() && format.bytes().size() == other.bytes().size() &&
             format.defaultTextLength() == other.defaultTextLength();
    }
    NEStr format;
    std::vector<NumberElement> elements;
  };

  // Takes the format apart and keeps its elements, if it is one to keep.
  NumberElements TakeApart(NEStr format, std::vector<NumberElement>& spare);

  ByteView pool_;
  unsigned unitShift_;
  // For each unit of the pool: 0, or one more than the index in taken_ of the format that begins there.
  std::vector<uint32_t> slots_;
  std::vector<Taken> taken_;
  std::vector<Taken> builtIns_;
};

// Appends the stored form of an element, whose text must be no longer than that form can tell.
void AppendElement(const NumberElement& element, DefaultTextLength defaultTextLength, Buffer& out);

// An unmarked leading "-" and an optional ".", in ASCII. The two differ only in the address of their bytes.
extern const NEStr FConstantES;
extern const NEStr NFConstantES;

// Unmarked leading "+" and "-" and an optional ".", in ASCII, EBCDIC and the two orders of UCS-2.
extern const NEStr ToNumberESA;
extern const NEStr ToNumberESE;
extern const NEStr ToNumberESU;
extern const NEStr ToNumberESL;

// The one of those four that suits a built-in set; nothing for any other id, NATIVE included.
std::optional<NEStr> ToNumberStrings(CharSet set);

}  // namespace nexapi
