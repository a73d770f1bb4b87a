// The readers of digits, meridians, zones and weekday names in the built-in sets.
#include <algorithm>
#include <array>
#include <optional>

#include "validate/date_item.h"

namespace nexapi {
namespace {

// Text whose characters are read by one byte each: the bytes themselves, or the low bytes of UCS-2.
class NarrowText {
 public:
  NarrowText(const CSDESC& set, ByteView data)
      : data_(data), width_(IsUcs2(set.id) ? 2 : 1), low_(set.id == CharSet::UNICODE ? 1 : 0) {}

  // An odd byte at the end of UCS-2 text is not counted: 5 bytes give 2 characters. An index below
  // size() therefore stays inside the data, and callers of operator[] have to keep to it.
  size_t size() const { return data_.size() / width_; }
  uint8_t operator[](size_t index) const { return data_[index * width_ + low_]; }
  // The bytes that `chars` characters take.
  size_t Bytes(size_t chars) const { return chars * width_; }

 private:
  ByteView data_;
  size_t width_;
  size_t low_;
};

bool SameLetters(const CHARTYPES& types, NarrowText text, size_t from, ByteView name, size_t count) {
  if (text.size() < from + count || name.size() < count) return false;
  for (size_t i = 0; i < count; ++i) {
    if (types.ToUpper(text[from + i]) != types.ToUpper(name[i])) return false;
  }
  return true;
}

// The value of the single-byte digit, or -1.
int DigitOf(const CSCLASS& chars, uint8_t byte) {
  // The position in the table is the value, which holds only while the table lists the digits from
  // 0 upwards.
  const auto found = std::ranges::find(chars.digits, byte);
  return found == chars.digits.end() ? -1 : static_cast<int>(found - chars.digits.begin());
}

// The sign, or the lone letter Z, that begins a numeric zone. Returns the characters taken, 0 when there is
// no sign; `utc` when the zone is Z.
struct ZoneStart {
  size_t chars = 0;
  bool negative = false;
  bool utc = false;
};
ZoneStart StartZone(const CSDESC& set, NarrowText text) {
  if (text.size() == 0) return {};
  const CSCLASS& chars = set.classTable;
  const uint8_t first = text[0];
  const uint8_t upperZ = chars.upper['Z' - 'A'], upperP = chars.upper['P' - 'A'];
  if (set.charTypes.ToUpper(first) == upperZ) {
    // Z followed by P is not taken as a zone: "Z" and "Z1" give `utc` with one character, "ZP"
    // gives nothing.
    if (text.size() < 2 || set.charTypes.ToUpper(text[1]) != upperP) return {.chars = 1, .utc = true};
    return {};
  }
  if (first == chars.plus) return {.chars = 1};
  if (first == chars.minus) return {.chars = 1, .negative = true};
  return {};
}

// Exactly up to `most` single-byte digits from `from`: their value and count.
DateNumber NarrowDigits(const CSDESC& set, NarrowText text, size_t from, size_t most) {
  DateNumber number;
  // Running out of text or meeting another character ends the loop without an error, so a caller
  // that needs a fixed number of digits has to compare `digits` itself.
  while (number.digits < most && from + number.digits < text.size()) {
    const int digit = DigitOf(set.classTable, text[from + number.digits]);
    if (digit < 0) break;
    number.value = number.value * 10 + static_cast<uint32_t>(digit);
    ++number.digits;
  }
  return number;
}

size_t ZoneResult(NarrowText text, ZoneStart start, int32_t value, size_t chars, DateZone& zone) {
  // The whole struct is replaced, which also clears a `daylight` left over from an earlier
  // reading. The sign applies to hours and minutes together: -05:30 arrives as 530 and is stored
  // as -530.
  zone = {.zone = start.negative ? -value : value};
  return text.Bytes(chars);
}

// A parenthesis around a weekday character: full-width, or the single-byte one that it stands for. The
// matcher sees that the two are alike, except in QEL and JIS, where a full-width word without its shifts
// faces single-byte data.
size_t Parenthesis(const CSDESC& set, ByteView data, ByteView fullWidth, MatchState& state) {
  if (const Match match = MatchWord(set, data, fullWidth, state)) return match.length;
  // The fallback reads one single-byte character, so it applies only while the data is in the
  // single-byte state; the size test on `fullWidth` guards the two bytes looked up next.
  if (!HasShifts(set.id) || state.byShift != ShiftState::Single || data.empty() || fullWidth.size() < 2)
    return 0;
  const std::optional<uint8_t> single = set.equivTable->Find(fullWidth[0], fullWidth[1]);
  return single && data[0] == *single ? 1 : 0;
}

// The weekday character between parentheses. The shift state is left as it was when they are not all there.
size_t Bracketed(const CSDESC& set, ByteView data, ByteView name, MatchState& state) {
  // MatchWord restores the shift only for its own failure. If the opening mark matches and the
  // name or the closing mark does not, the shift may already have moved, so the state before the
  // whole sequence is kept here and put back below.
  const ShiftState before = state.byShift;
  const LANGTAB::Punctuation& marks = set.langTable->punctuation;
  size_t length = Parenthesis(set, data, marks.leftParenthesis, state);
  if (length != 0) {
    const Match match = MatchWord(set, data.subspan(length), name, state);
    const size_t closing =
        match ? Parenthesis(set, data.subspan(length + match.length), marks.rightParenthesis, state) : 0;
    length = closing == 0 ? 0 : length + match.length + closing;
  }
  if (length == 0) state.byShift = before;
  return length;
}

}  // namespace

size_t TakeShifts(const CSDESC& set, ByteView data, ShiftState& shift) {
  if (!HasShifts(set.id)) return 0;
  size_t used = 0;
  while (used < data.size()) {
    // NextUnit gets a copy, so that `shift` moves only when the unit turns out to be a shift.
    ShiftState after = shift;
    const TextUnit unit = NextUnit(set.id, data.subspan(used), after);
    if (!unit.isShift) break;
    shift = after;
    used += unit.length;
  }
  return used;
}

Match MatchWord(const CSDESC& set, ByteView data, ByteView word, MatchState& state) {
  const ShiftState before = state.byShift;
  const size_t opening = TakeShifts(set, data, state.byShift);
  const Match match = XCompare(set, data.subspan(opening), word, state);
  if (!match) {
    state.byShift = before;
    return match;
  }
  const size_t length = opening + match.length;
  // Shifts behind the word belong to the match: the caller goes on at the next character with
  // `state.byShift` already right for it.
  return {.length = length + TakeShifts(set, data.subspan(length), state.byShift)};
}

size_t GetNumber(const CSDESC& set, ByteView data, size_t maxDigits, DateNumber& number, ShiftState& shift) {
  number = {};
  const ShiftState before = shift;
  const LANGTAB* words = set.langTable;
  size_t used = 0;
  while (number.digits < maxDigits && used < data.size()) {
    // Shifts are taken without counting as digits, so they may stand before or between them. Those
    // after the last digit are taken too if fewer than `maxDigits` were read.
    if (const size_t shifts = TakeShifts(set, data.subspan(used), shift)) {
      used += shifts;
      continue;
    }
    const ByteView rest = data.subspan(used);
    int digit = -1;
    size_t length = 0;
    if (IsUcs2(set.id)) {
      const bool big = set.id == CharSet::UNICODE;
      // A UCS-2 character can be found in the single-byte table only when its high byte is 0: in
      // UNICODE order 00 35 looks up 35, while 35 00 is passed over.
      if (rest.size() >= 2 && rest[big ? 0 : 1] == 0) digit = DigitOf(set.classTable, rest[big ? 1 : 0]);
      length = 2;
    } else if (!HasShifts(set.id) || shift == ShiftState::Single) {
      digit = DigitOf(set.classTable, rest[0]);
      length = 1;
    }
    // The set's own digits are tried when the table has none, and both kinds may mix in one
    // number. The place in `digits` is the value, the size of the word the bytes taken.
    if (digit < 0 && words) {
      for (size_t value = 0; value < words->digits.size(); ++value) {
        if (StartsWith(rest, words->digits[value])) {
          digit = static_cast<int>(value);
          length = words->digits[value].size();
          break;
        }
      }
    }
    if (digit < 0) break;
    number.value = number.value * 10 + static_cast<uint32_t>(digit);
    ++number.digits;
    used += length;
  }
  // Shifts alone are no number. Undoing them lets the caller try another reader from the same
  // place with the same state.
  if (number.digits == 0) {
    shift = before;
    number = {};
    return 0;
  }
  return used;
}

size_t GetMeridian(const CSDESC& set, ByteView data, bool& pm, MatchState& state) {
  pm = false;
  const NarrowText text(set, data);
  if (text.size() >= 2) {
    const CHARTYPES& types = set.charTypes;
    const CSCLASS& chars = set.classTable;
    const uint8_t first = types.ToUpper(text[0]);
    const bool isAm = first == chars.upper['A' - 'A'], isPm = first == chars.upper['P' - 'A'];
    if ((isAm || isPm) && types.ToUpper(text[1]) == chars.upper['M' - 'A']) {
      pm = isPm;
      return text.Bytes(2);
    }
  }
  if (const LANGTAB* words = set.langTable) {
    // The set's words are compared in Plain mode whatever mode the caller has set; the old one is
    // put back on both outcomes. A failed PM leaves the shift as it was, so AM starts from the
    // same state.
    const CompareMode mode = std::exchange(state.byCompareMode, CompareMode::Plain);
    size_t length = 0;
    if (const Match match = MatchWord(set, data, words->pmMark, state)) {
      pm = true;
      length = match.length;
    } else if (const Match am = MatchWord(set, data, words->amMark, state)) {
      length = am.length;
    }
    state.byCompareMode = mode;
    return length;
  }
  return 0;
}

size_t GetTimeZone(const CSDESC& set, ByteView data, DateZone& zone) {
  constexpr size_t kNameLength = 3;
  const NarrowText text(set, data);
  const auto& names = set.westNames.zoneNames;
  for (size_t index = 0; index < names.size(); ++index) {
    if (!SameLetters(set.charTypes, text, 0, names[index], kNameLength)) continue;
    constexpr int32_t kFirstEastern = 13, kFirstDaylight = 24;
    const auto place = static_cast<int32_t>(index);
    // The place in the name table gives the hours, so the order of the names matters. Places 0 to
    // 12 give 0 to -12, places 13 to 23 give 11 down to 1, and those from 24 on start again at -5:
    // place 5 and place 24 both give -500, and `daylight` tells them apart.
    const int32_t hours = place < kFirstEastern ? -place : place < kFirstDaylight ? 24 - place : 19 - place;
    zone = {.zone = hours * 100, .daylight = place >= kFirstDaylight};
    return text.Bytes(kNameLength);
  }
  return 0;
}

size_t GetTimeZone0(const CSDESC& set, ByteView data, DateZone& zone) {
  const NarrowText text(set, data);
  const ZoneStart start = StartZone(set, text);
  if (start.utc) return ZoneResult(text, start, 0, 1, zone);
  if (start.chars == 0) return 0;
  const DateNumber number = NarrowDigits(set, text, 1, 4);
  if (number.digits == 0) return 0;
  return ZoneResult(text, start, static_cast<int32_t>(number.value), number.digits + 1, zone);
}

size_t GetTimeZone1(const CSDESC& set, ByteView data, DateZone& zone) {
  const NarrowText text(set, data);
  const ZoneStart start = StartZone(set, text);
  if (start.utc) return ZoneResult(text, start, 0, 1, zone);
  if (start.chars == 0 || text.size() < 4 || text[3] != set.classTable.colon) return 0;
  const DateNumber hours = NarrowDigits(set, text, 1, 2);
  if (hours.digits != 2) return 0;
  const DateNumber minutes = NarrowDigits(set, text, 4, 2);
  const auto value = static_cast<int32_t>(hours.value * 100 + minutes.value);
  // The 2 stands for the sign and the colon: "+05:30" gives 5 * 100 + 30 = 530 over 2 + 2 + 2 = 6
  // characters.
  return ZoneResult(text, start, value, hours.digits + minutes.digits + 2, zone);
}

size_t GetTimeZone2(const CSDESC& set, ByteView data, DateZone& zone) {
  const NarrowText text(set, data);
  const ZoneStart start = StartZone(set, text);
  if (start.utc) return ZoneResult(text, start, 0, 1, zone);
  if (start.chars == 0) return 0;
  // The length of the text decides whether minutes are due: beyond three characters all four
  // digits must be there. "+0530" gives 530, and "+05" at the end of the text gives 5 * 100 = 500.
  const size_t wanted = text.size() > 3 ? 4 : 2;
  const DateNumber number = NarrowDigits(set, text, 1, wanted);
  if (number.digits != wanted) return 0;
  const uint32_t value = wanted == 4 ? number.value : number.value * 100;
  return ZoneResult(text, start, static_cast<int32_t>(value), wanted + 1, zone);
}

size_t GetTimeZone3(const CSDESC& set, ByteView data, DateZone& zone) {
  const NarrowText text(set, data);
  const ZoneStart start = StartZone(set, text);
  if (start.utc) return ZoneResult(text, start, 0, 1, zone);
  if (start.chars == 0) return 0;
  const DateNumber hours = NarrowDigits(set, text, 1, 2);
  if (hours.digits != 2) return 0;
  // Two digits were read, so the text has at least three characters. Ending here means that the
  // minutes are left out; otherwise text[3] can be read below.
  if (text.size() <= 3) return ZoneResult(text, start, static_cast<int32_t>(hours.value * 100), 3, zone);
  if (text[3] != set.classTable.colon) return 0;
  const DateNumber minutes = NarrowDigits(set, text, 4, 2);
  if (minutes.digits != 2) return 0;
  return ZoneResult(text, start, static_cast<int32_t>(hours.value * 100 + minutes.value), 6, zone);
}

size_t GetDayNoFromName(const CSDESC& set, ByteView data, DayNameForm form, uint16_t& day,
                        MatchState& state) {
  day = 0;
  if (const LANGTAB* words = set.langTable) {
    // Plain mode holds for the set's own names only and ends before either way out, since `state`
    // belongs to the caller.
    const CompareMode mode = std::exchange(state.byCompareMode, CompareMode::Plain);
    size_t length = 0;
    for (size_t index = 0; index < words->dayNames.size() && length == 0; ++index) {
      const ByteView name = words->dayNames[index];
      if (form == DayNameForm::Full) {
        if (const Match match = MatchWord(set, data, name, state)) {
          length = match.length;
          if (const Match mark = MatchWord(set, data.subspan(length), words->weekdayMark, state))
            length += mark.length;
        }
      } else {
        // The short form of the set's own names counts only between parentheses.
        length = Bracketed(set, data, name, state);
      }
      if (length != 0) day = static_cast<uint16_t>(index + 1);
    }
    state.byCompareMode = mode;
    if (length != 0) return length;
  }
  // The Latin names start at index 1, so place 0 is a filler and the index is already the day. The
  // lengths run from 6 for Sunday to 8 for Saturday, and the table of names must not outgrow this
  // array.
  constexpr std::array<size_t, 8> kDayNameLength = {0, 6, 6, 7, 9, 8, 6, 8};
  constexpr size_t kShortLength = 3;
  const NarrowText text(set, data);
  for (size_t index = 1; index < set.westNames.dayNames.size(); ++index) {
    const size_t length = form == DayNameForm::Short ? kShortLength : kDayNameLength[index];
    if (SameLetters(set.charTypes, text, 0, set.westNames.dayNames[index], length)) {
      day = static_cast<uint16_t>(index);
      return text.Bytes(length);
    }
  }
  return 0;
}

}  // namespace nexapi
