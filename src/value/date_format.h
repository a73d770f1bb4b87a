// Compiled date and time formats. value/date_format_compiler.h makes them from text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>

#include "base/buffer.h"
#include "base/bytes.h"
#include "charset/charset_id.h"
#include "value/edit_string.h"

namespace nexapi {

// A "short" number has no leading zero. Codes above ZoneOptionalMinutes have no operand and no meaning.
enum class DateCode : uint8_t {
  OptionalFromHere = 0x00,     // only ever with the optional bit: without it, the byte ends the format
  DefaultText = 0x01,          // stands for a missing value; first in the format
  FullYear = 0x02,             // CCYY
  Year = 0x03,                 // YY
  MonthName = 0x04,            // MONTH
  MonthAbbreviation = 0x05,    // MON
  Month = 0x06,                // MM
  ShortMonth = 0x07,           // M
  DayOfYear = 0x08,            // DDD
  Day = 0x09,                  // DD
  ShortDay = 0x0A,             // D
  Hour12 = 0x0B,               // HH12
  ShortHour12 = 0x0C,          // H12
  Hour24 = 0x0D,               // HH24
  ShortHour24 = 0x0E,          // H24
  Minute = 0x0F,               // MM
  ShortMinute = 0x10,          // M
  Second = 0x11,               // SS
  ShortSecond = 0x12,          // S
  Fraction = 0x13,             // 1-3
  Meridian = 0x14,             // AM/PM
  ZoneNumber = 0x15,           // +/-ZZZZ
  ZoneName = 0x16,             // ZZZ
  WeekdayName = 0x17,          // DAY
  WeekdayAbbreviation = 0x18,  // DY
  Quarter = 0x19,              // Q
  ShortWeek = 0x1A,            // W
  EraNameAndYear = 0x1B,       // EEYY
  EraLetterAndYear = 0x1C,     // EY
  SecondGroup = 0x1D,          // when optional, so is the whole group with the text before it
  ZeroDateText = 0x1E,         // stands for the date of all zeros; first, or after the default text
  Week = 0x1F,                 // WW
  ZoneWithColon = 0x20,        // +/-ZZ:ZZ
  ZoneOptionalColon = 0x21,    // +hh or +hh:mm
  ZoneOptionalMinutes = 0x22,  // +hh or +hhmm
  Literal = 0x80,              // in the stored byte, the low six bits are the length of the text
};

struct DateElement {
  static constexpr uint8_t kOptionalBit = 0x40;
  static constexpr uint8_t kCodeBits = 0x3F;
  static constexpr size_t kMaxLiteralLength = kCodeBits;
  // The digit counts of a fraction are stored as '0' plus the count, of which only the low nibble is read.
  static constexpr uint8_t kMaxFractionDigits = 0x0F;

  constexpr bool hasCountedText() const {
    return code == DateCode::DefaultText || code == DateCode::ZeroDateText;
  }
  // The stored byte, but for the length of a literal.
  constexpr uint8_t head() const { return static_cast<uint8_t>(code) | (optional ? kOptionalBit : 0); }

  DateCode code = DateCode::Literal;
  bool optional = false;
  uint8_t minDigits = 0;  // of a Fraction
  uint8_t maxDigits = 0;
  ByteView text;  // of a Literal, DefaultText or ZeroDateText, in the set of the date
};

// A view of a compiled date format: for (const DateElement& element : format). Unlike a number format's, its
// default text has a one-byte length in every map.
class DTEStr {
 public:
  using Element = DateElement;

  constexpr DTEStr() = default;
  // `bytes` may go on beyond the end of the format.
  constexpr explicit DTEStr(ByteView bytes) : bytes_(bytes) {}

  constexpr ByteView bytes() const { return bytes_; }
  constexpr ElementIterator<DTEStr> begin() const { return ElementIterator(*this); }
  constexpr std::default_sentinel_t end() const { return {}; }

  // Removes the first element from the view; nothing at the end, or when the element is cut short.
  constexpr std::optional<Element> TakeElement() {
    if (bytes_.empty() || bytes_[0] == 0) return std::nullopt;
    const uint8_t head = bytes_[0];
    const uint8_t low = head & Element::kCodeBits;
    const bool literal = head >= static_cast<uint8_t>(DateCode::Literal);
    Element element{.code = literal ? DateCode::Literal : static_cast<DateCode>(low),
                    .optional = (head & Element::kOptionalBit) != 0};
    size_t size = 1;
    if (literal || element.hasCountedText()) {
      const size_t textAt = literal ? 1 : 2;
      if (textAt > bytes_.size()) return std::nullopt;
      size = textAt + (literal ? low : bytes_[1]);
      if (size > bytes_.size()) return std::nullopt;
      element.text = bytes_.first(size).subspan(textAt);
    } else if (element.code == DateCode::Fraction) {
      size = 3;
      if (size > bytes_.size()) return std::nullopt;
      element.minDigits = bytes_[1] & Element::kMaxFractionDigits;
      element.maxDigits = bytes_[2] & Element::kMaxFractionDigits;
    }
    bytes_ = bytes_.subspan(size);
    return element;
  }

 private:
  ByteView bytes_ = dwZero;
};

// Appends the stored form of an element, whose text must be no longer than that form can tell.
void AppendElement(const DateElement& element, Buffer& out);

// Their literals are ASCII.
extern const DTEStr CurrentDateES;  // {MM/DD/YY}
extern const DTEStr CurrentTimeES;  // {HH24:MM:SS}
extern const DTEStr CurrentDTES;    // {CCYYMMDDHH24MMSS}
extern const DTEStr STextToDateES;  // {YYMMDD}
extern const DTEStr LTextToDateES;  // {CCYYMMDD}
extern const DTEStr STextToTimeES;  // {HH24MM}
extern const DTEStr LTextToTimeES;  // {HH24MMSS}

// A date format that a rule gave as text, compiled for values of one set.
struct CompiledDateText {
  bool Holds(ByteView formatText, CharSet set) const {
    return used && valueSet == set && Equal(text.view(), formatText);
  }

  bool used = false;
  CharSet valueSet = CharSet::NATIVE;
  Buffer text;      // the format in the map's set
  Buffer compiled;  // its edit string in the map's set, with the final zero; empty when it does not compile
  bool converted = false;
  Buffer inValueSet;  // that edit string in the value's set, where it differs and a routine converts it
};

// The date formats that an instance compiled last, as rules mostly give the same few formats for every value.
// What is compiled follows from the text and the two sets alone, and so never goes stale.
class CompiledDateTexts {
 public:
  // The format's entry, or the oldest one when there is none, to be compiled anew.
  CompiledDateText& For(ByteView formatText, CharSet set) {
    for (CompiledDateText& entry : entries_) {
      if (entry.Holds(formatText, set)) return entry;
    }
    CompiledDateText& oldest = entries_[next_];
    next_ = (next_ + 1) % entries_.size();
    oldest.used = false;
    return oldest;
  }

 private:
  std::array<CompiledDateText, 4> entries_;
  size_t next_ = 0;
};

}  // namespace nexapi
