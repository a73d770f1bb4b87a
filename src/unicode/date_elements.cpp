/*
 * Matches the front of a text against ICU's date symbols, a table of zone names or a run of
 * digits, and reports the bytes taken with the number found. Names and zones go through Lookahead,
 * so that many candidates can be tried while the text is decoded once; ICUGetNumber steps a
 * CharReader itself. Comparisons are made on code points, but lengths are bytes of the caller's
 * text. ReadName and ReadNumericZone do the shared work for the public functions that choose a
 * range of symbols or a layout.
 */
#include "unicode/date_elements.h"

#include <algorithm>
#include <array>
#include <limits>

#include <unicode/uchar.h>
#include <unicode/udat.h>

namespace nexapi {
namespace {

// Bounds both the characters decoded and the UTF-16 units fetched for a name. A longer name makes
// udat_getSymbols fail, and ReadName passes over it.
constexpr size_t kMaxName = 20;
constexpr int kMeijiSymbol = 232;  // among the eras of the Japanese calendar

// The first characters of a text, as many as the longest name has.
class Lookahead {
 public:
  Lookahead(Encoding encoding, ByteView text) : reader_(encoding.ThroughIcu(), text) {}

  bool Has(size_t index) {
    for (; count_ <= index && count_ < kMaxName && reader_.NextChar(); ++count_) {
      // Offsets count from the front of the text, so an entry already covers what precedes its
      // character: the third letter of an unmarked UTF-16 text has length 6.
      chars_[count_] = {reader_.endOffset(), reader_.codePoint()};
    }
    return index < count_;
  }
  // kNoCodePoint beyond the end, too.
  char32_t operator[](size_t index) { return Has(index) ? chars_[index].codePoint : kNoCodePoint; }
  // The bytes of the first `count` characters, which have been looked at.
  size_t LengthOf(size_t count) const { return chars_[count - 1].length; }

 private:
  CharReader reader_;
  std::array<FrontChar, kMaxName> chars_;
  size_t count_ = 0;
};

std::optional<int> DigitOf(char32_t character) {
  const int value = u_charDigitValue(static_cast<UChar32>(character));
  return value < 0 ? std::nullopt : std::optional(value);
}

// Whether a character of the text will do for one of a name. ICU's names have no-break spaces and macrons,
// which many sets lack.
bool Spells(char32_t character, char32_t ofName) {
  const auto found = static_cast<UChar32>(character), wanted = static_cast<UChar32>(ofName);
  const UChar32 folded = u_foldCase(found, U_FOLD_CASE_DEFAULT);
  // The allowances go one way: a plain space in the text matches a no-break space in the name, but
  // not the reverse. A plain o matches the macron form, so TAISHO spells Taishō.
  return folded == u_foldCase(wanted, U_FOLD_CASE_DEFAULT) || (found == ' ' && u_isspace(wanted)) ||
         (folded == 'o' && wanted == u'\u014D');
}

// How many characters of the text spell the start of a name.
template <typename Name>
size_t SpelledCount(Lookahead& text, const Name& name) {
  size_t count = 0;
  while (count < name.size() && Spells(text[count], name[count])) ++count;
  return count;
}

// These two give the bytes that the name takes; 0 when it is not there.
size_t WholeName(Lookahead& text, Utf16View name) {
  return SpelledCount(text, name) == name.size() ? text.LengthOf(name.size()) : 0;
}

// Takes a shortened name too, provided that something follows to end it. For March, "mar" alone
// gives 0 and "mar " gives four characters; a character that does not decode also ends the name,
// but is not counted.
size_t NameOrItsStart(Lookahead& text, Utf16View name) {
  const size_t count = SpelledCount(text, name);
  if (count == name.size()) return text.LengthOf(count);
  if (count == 0 || !text.Has(count)) return 0;
  if (text[count] == kNoCodePoint) return text.LengthOf(count);
  return u_isWhitespace(static_cast<UChar32>(text[count])) ? text.LengthOf(count + 1) : 0;
}

// Consecutive date symbols of a locale, and the number that the first of them stands for.
struct Names {
  UDateFormatSymbolType kind;
  int firstSymbol;
  int count;
  int firstNumber;
  size_t (*measure)(Lookahead&, Utf16View) = WholeName;
};

// The last name that fits wins.
std::optional<NameReading> ReadName(Encoding encoding, ByteView bytes, size_t locale, const Names& names) {
  const UDateFormat* formatter = encoding.cache().GetDateFormatter(locale);
  if (!formatter) return std::nullopt;
  Lookahead text(encoding, bytes);
  // Going backwards lets the later symbol win: English "ma " fits March and May, and index 4 is
  // tried before index 2, which gives 5.
  for (int index = names.count - 1; index >= 0; --index) {
    std::array<UChar, kMaxName> name;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t units =
        udat_getSymbols(formatter, names.kind, names.firstSymbol + index, name.data(), kMaxName, &status);
    // Blank symbols are dropped as well as failures. An empty name would count as fully spelled,
    // and LengthOf(0) would index before the array.
    if (U_FAILURE(status) || units <= 0) continue;
    if (const size_t length = names.measure(text, {name.data(), static_cast<size_t>(units)})) {
      return NameReading{length, static_cast<uint8_t>(names.firstNumber + index)};
    }
  }
  return std::nullopt;
}

std::optional<int> TwoDigits(Lookahead& text, size_t index) {
  const auto tens = DigitOf(text[index]), ones = DigitOf(text[index + 1]);
  return tens && ones ? std::optional(*tens * 10 + *ones) : std::nullopt;
}

struct ZoneForm {
  bool hasColon = false;
  bool minutesOptional = false;
};

std::optional<ZoneReading> ReadNumericZone(Encoding encoding, ByteView bytes, ZoneForm form) {
  Lookahead text(encoding, bytes);
  if (Spells(text[0], U'Z') && !Spells(text[1], U'P')) return ZoneReading{text.LengthOf(1), 0};

  const int sign = text[0] == U'+' ? 1 : text[0] == U'-' ? -1 : 0;
  const auto hours = TwoDigits(text, 1);
  if (sign == 0 || !hours) return std::nullopt;
  size_t next = 3;
  // Hours alone will do just when the text ends after them: +05 gives 500, while +05 and a space
  // goes on and is refused.
  if (form.minutesOptional && !text.Has(next)) return ZoneReading{text.LengthOf(next), sign * *hours * 100};

  if (form.hasColon && text[next++] != U':') return std::nullopt;
  const auto minutes = TwoDigits(text, next);
  if (!minutes) return std::nullopt;
  // The sign covers both parts: -03:30 gives -(3 * 100 + 30) = -330.
  return ZoneReading{text.LengthOf(next + 2), sign * (*hours * 100 + *minutes)};
}

}  // namespace

std::optional<NameReading> ICUGetMeridian(Encoding encoding, ByteView text, size_t locale) {
  return ReadName(encoding, text, locale,
                  {.kind = UDAT_AM_PMS, .firstSymbol = 0, .count = 2, .firstNumber = 0});
}

std::optional<NameReading> ICUGetDayNoFromName(Encoding encoding, ByteView text, size_t locale,
                                               NameForm form) {
  const auto kind = form == NameForm::Short ? UDAT_SHORT_WEEKDAYS : UDAT_WEEKDAYS;
  // ICU numbers its weekday symbols from 1, with Sunday first, so here symbol and result coincide.
  return ReadName(encoding, text, locale, {.kind = kind, .firstSymbol = 1, .count = 7, .firstNumber = 1});
}

std::optional<NameReading> ICUGetMonthNoFromName(Encoding encoding, ByteView text, size_t locale,
                                                 NameForm form) {
  const auto kind = form == NameForm::Short ? UDAT_SHORT_MONTHS : UDAT_MONTHS;
  return ReadName(encoding, text, locale,
                  {.kind = kind, .firstSymbol = 0, .count = 12, .firstNumber = 1, .measure = NameOrItsStart});
}

std::optional<NameReading> ICUGetEmperorNoFromName(Encoding encoding, ByteView text, size_t locale) {
  // Symbols 232 to 235 become 0 to 3. In a locale without them no name is found, and the search
  // ends empty.
  return ReadName(encoding, text, locale,
                  {.kind = UDAT_ERAS, .firstSymbol = kMeijiSymbol, .count = 4, .firstNumber = 0});
}

std::optional<ZoneReading> ICUGetTimeZone(Encoding encoding, ByteView bytes) {
  Lookahead text(encoding, bytes);
  const auto& names = DescriptorOf(CharSet::ASCII).westNames.zoneNames;
  for (size_t index = 0; index < names.size(); ++index) {
    const ByteView name = names[index];
    // The first match wins, and its index alone decides the zone: 13 gives (24 - 13) * 100 = 1100,
    // and 26 gives (-5 - 2) * 100 = -700 with daylight set.
    if (SpelledCount(text, name) == name.size()) return NamedZone(index, text.LengthOf(name.size()));
  }
  return std::nullopt;
}

std::optional<ZoneReading> ICUGetTimeZone0(Encoding encoding, ByteView text) {
  return ReadNumericZone(encoding, text, {});
}

std::optional<ZoneReading> ICUGetTimeZone1(Encoding encoding, ByteView text) {
  return ReadNumericZone(encoding, text, {.hasColon = true});
}

std::optional<ZoneReading> ICUGetTimeZone2(Encoding encoding, ByteView text) {
  return ReadNumericZone(encoding, text, {.minutesOptional = true});
}

std::optional<ZoneReading> ICUGetTimeZone3(Encoding encoding, ByteView text) {
  return ReadNumericZone(encoding, text, {.hasColon = true, .minutesOptional = true});
}

std::optional<NumberReading> ICUGetNumber(Encoding encoding, ByteView text, size_t maxDigits) {
  // Any 19 digits fit in 64 bits, whereas 20 could overflow the value.
  maxDigits = std::min<size_t>(maxDigits, std::numeric_limits<uint64_t>::digits10);
  NumberReading number{};
  for (CharReader reader(encoding.ThroughIcu(), text); number.digits < maxDigits && reader.NextChar();) {
    const auto digit = DigitOf(reader.codePoint());
    if (!digit) break;
    number = {reader.endOffset(), number.value * 10 + static_cast<uint64_t>(*digit), number.digits + 1};
  }
  return number.digits > 0 ? std::optional(number) : std::nullopt;
}

}  // namespace nexapi
