// Reads a date and time element by element, as its compiled format lays it out.
//
// An optional element that is absent makes the reader skip: the elements after it must be absent too, until
// a literal that matches (or a meridian, zone or weekday element) ends the skip. So "HH24[:]MM" accepts
// "12:30" and "12", but not "1230": once the colon is missing, so must the minutes be. A separator between
// two groups, when optional, lets the second group and the text in front of it go missing as a whole.
#include "validate/date_item.h"

#include <algorithm>
#include <optional>

#include "unicode/conversion.h"
#include "unicode/date_elements.h"
#include "unicode/match.h"
#include "value/month_name.h"

namespace nexapi {
namespace {

using enum DateCode;

// The two readers of a zone element: one for the sets that ICU serves, one for the others.
struct ZoneReaders {
  // The first gives no value when there is no zone; the second returns the bytes read, with 0 for
  // none, and fills the zone it is given. Zone brings both into the first form.
  std::optional<ZoneReading> (*icu)(Encoding, ByteView);
  size_t (*narrow)(const CSDESC&, ByteView, DateZone&);
};

ZoneReaders ZoneReadersOf(DateCode code) {
  switch (code) {
    case ZoneName:
      return {ICUGetTimeZone, GetTimeZone};
    case ZoneNumber:
      return {ICUGetTimeZone0, GetTimeZone0};
    case ZoneWithColon:
      return {ICUGetTimeZone1, GetTimeZone1};
    case ZoneOptionalMinutes:
      return {ICUGetTimeZone2, GetTimeZone2};
    default:
      return {ICUGetTimeZone3, GetTimeZone3};
  }
}

// The count of digits and the bytes they take are kept apart: "07" in a two-byte set has value 7,
// 2 digits and length 4.
struct Digits {
  uint32_t value = 0;
  size_t digits = 0;
  size_t length = 0;  // bytes
};

// The numeric elements that store one field.
struct NumberRule {
  // `most` limits the digits read, and `low` and `high` are both allowed values. The flags are
  // added to the record when the number is accepted, and Finish uses them to tell whether there is
  // a date or a time.
  DateCode code;
  uint8_t most;  // digits read
  uint16_t low, high;
  bool noLeadingZero;
  bool exactDigits;
  uint16_t DT::*field;
  Flags<TimePart> timeParts;
  Flags<DatePart> dateParts;
};

// Hour24 goes up to 24 so that 24:00 can be read; Number and Fraction refuse anything above zero
// after it. A day of the year stands for both month and day. The week rows set no flags, so a week
// alone does not count as a date.
constexpr NumberRule kNumberRules[] = {
    {Year, 2, 0, 99, false, false, &DT::yy, {}, DatePart::Year},
    {Month, 2, 1, 12, false, true, &DT::month, {}, DatePart::Month},
    {ShortMonth, 2, 1, 12, true, false, &DT::month, {}, DatePart::Month},
    {DayOfYear, 3, 1, 366, false, false, &DT::dayOfYear, {}, {DatePart::Month, DatePart::Day}},
    {Day, 2, 1, 31, false, false, &DT::day, {}, DatePart::Day},
    {ShortDay, 2, 1, 31, true, false, &DT::day, {}, DatePart::Day},
    {Hour12, 2, 1, 12, false, false, &DT::hour, TimePart::Hour, {}},
    {ShortHour12, 2, 1, 12, true, false, &DT::hour, TimePart::Hour, {}},
    {Hour24, 2, 0, 24, false, false, &DT::hour, {TimePart::Hour, TimePart::Unambiguous}, {}},
    {ShortHour24, 2, 0, 24, true, false, &DT::hour, {TimePart::Hour, TimePart::Unambiguous}, {}},
    {Minute, 2, 0, 59, false, false, &DT::minute, TimePart::Minute, {}},
    {ShortMinute, 2, 0, 59, true, false, &DT::minute, TimePart::Minute, {}},
    {Second, 2, 0, 59, false, false, &DT::second, TimePart::Second, {}},
    {ShortSecond, 2, 0, 59, true, false, &DT::second, TimePart::Second, {}},
    {ShortWeek, 2, 1, 52, true, false, &DT::week, {}, {}},
    {Week, 2, 1, 52, false, false, &DT::week, {}, {}},
};

// Null tells Element that the code has a reader of its own in its switch.
const NumberRule* NumberRuleOf(DateCode code) {
  for (const NumberRule& rule : kNumberRules) {
    if (rule.code == code) return &rule;
  }
  return nullptr;
}

constexpr bool IsSeconds(DateCode code) { return code == Second || code == ShortSecond; }
constexpr bool IsHour24(DateCode code) { return code == Hour24 || code == ShortHour24; }
// Relies on the order of the enumerators: the hour codes must stay together, from Hour12 to
// ShortHour24.
constexpr bool IsHour(DateCode code) { return code >= Hour12 && code <= ShortHour24; }
constexpr bool IsWeek(DateCode code) { return code == Week || code == ShortWeek; }

// Holds the state of one reading. `consumed_` moves forward through the data while the flags carry
// what earlier elements mean for later ones. Results go straight into the instance's date record,
// which `dt_` refers to, so after a failed reading that record may be partly filled.
class DateReader {
 public:
  DateReader(IS& is, Encoding encoding, ByteView data, uint8_t language)
      : is_(is),
        encoding_(encoding),
        set_(encoding.descriptor()),
        data_(data),
        locale_(language),
        dt_(is.values.dt) {}

  // The bytes matched, or nothing.
  std::optional<uint32_t> Run(DTEStr format, LS* level);

 private:
  // Next tells Run to go on with the following element, whether or not this one read something;
  // Invalid ends the reading.
  enum class Outcome : uint8_t { Next, Invalid };

  ByteView rest() const { return data_.subspan(consumed_); }
  bool icu() const { return encoding_.usesIcu(); }

  // The text must cover all the data. A match of just the beginning is refused, and the elements
  // then read the data from its start.
  std::optional<uint32_t> WholeText(ByteView text) {
    if (text.size() > data_.size()) return std::nullopt;
    const Match match = MatchPattern(encoding_, data_, text, is_.match);
    if (!match || match.length != data_.size()) return std::nullopt;
    return static_cast<uint32_t>(match.length);
  }

  Outcome AtEndOfData(const DateElement& element, const std::optional<DateElement>& next);
  Outcome Element(const DateElement& element, const std::optional<DateElement>& next);
  Outcome Literal(const DateElement& element, const std::optional<DateElement>& next);
  Outcome Number(const DateElement& element, const NumberRule& rule);
  Outcome FullYear(const DateElement& element);
  Outcome MonthName(const DateElement& element);
  Outcome Fraction(const DateElement& element);
  Outcome Meridian(const DateElement& element);
  Outcome Zone(const DateElement& element);
  Outcome Weekday(const DateElement& element);
  Outcome Quarter(const DateElement& element);
  Outcome Era(const DateElement& element);
  bool Finish();

  // An element that is not there: skipped if it may be, and then the skip begins.
  Outcome Absent(const DateElement& element) {
    // A missing element is excused by its own option, by a skip already under way or by an
    // optional second group of which nothing has been read yet.
    if (!element.optional && !skipping_ && !nextGroupOptional_) return Outcome::Invalid;
    skipping_ = true;
    return Outcome::Next;
  }
  void Take(size_t length) {
    consumed_ += length;
    // Once something of an optional group has been read, the rest of the group is no longer
    // excused as a whole.
    nextGroupOptional_ = false;
  }
  std::optional<Digits> ReadDigits(size_t most, ByteView text);
  std::optional<Digits> ReadDigits(size_t most) { return ReadDigits(most, rest()); }

  IS& is_;
  Encoding encoding_;
  const CSDESC& set_;
  ByteView data_;
  size_t locale_;
  DT& dt_;
  size_t consumed_ = 0;
  // Set while the elements after a missing optional one must be missing too.
  bool skipping_ = false;
  // Set at the separator of an optional second group and cleared by the first thing read after it.
  bool nextGroupOptional_ = false;
  bool secondsSkipped_ = false;
  // Set by a 24-hour element, even a missing one; a meridian must then agree with the half of the
  // day already in the record.
  bool met24_ = false;
  // Set by hour 24, after which minutes, seconds and fraction must be zero.
  bool hourIs24_ = false;
  // Set when the format has a text for the zero date that the data did not match. A time of all
  // zeros is then refused: "00:00" leaves it set and fails in Finish, while "00:01" clears it.
  bool zeroPending_ = false;
};

// Reads up to `most` digits from the start of `text` without consuming them; the caller checks the
// number and then calls Take. No value means that no digit stands there.
std::optional<Digits> DateReader::ReadDigits(size_t most, ByteView text) {
  if (icu()) {
    const std::optional<NumberReading> reading = ICUGetNumber(encoding_, text, most);
    if (!reading) return std::nullopt;
    return Digits{static_cast<uint32_t>(reading->value), reading->digits, reading->length};
  }
  DateNumber number;
  const size_t length = GetNumber(set_, text, most, number, is_.match.byShift);
  if (length == 0) return std::nullopt;
  return Digits{number.value, number.digits, length};
}

// The default text and the zero date text are looked for at the head of the format, in that order,
// and are compared with the whole data. If neither matches, each element either reads from
// `consumed_` on or is judged as missing.
std::optional<uint32_t> DateReader::Run(DTEStr format, LS* level) {
  // Blanked before the first return, so that a reading that fails early leaves nothing of the
  // previous date behind.
  dt_ = DT::Blank();
  if (data_.empty()) return std::nullopt;
  ElementIterator<DTEStr> element(format);
  if (!element.atEnd() && element->code == DefaultText) {
    if (const auto length = WholeText(element->text)) {
      if (level) level->byState.Set(LevelState::DefaultMatched);
      return length;
    }
    ++element;
  }
  if (!element.atEnd() && element->code == ZeroDateText) {
    if (const auto length = WholeText(element->text)) {
      dt_.century = 0;
      dt_.timeFlags = Flags<TimePart>::FromBits(0x7F);
      return length;
    }
    zeroPending_ = true;
    ++element;
  }
  for (; !element.atEnd(); ++element) {
    const std::optional<DateElement> next = element.Peek();
    const size_t before = consumed_;
    const bool wasSkipping = skipping_;
    const Outcome outcome = consumed_ == data_.size() ? AtEndOfData(*element, next) : Element(*element, next);
    if (outcome == Outcome::Invalid) return std::nullopt;
    // Data read during a skip must have ended the skip, as a matching literal does; an element
    // that consumes while the skip goes on makes the text invalid.
    if (wasSkipping && skipping_ && consumed_ != before) return std::nullopt;
  }
  if (!Finish()) return std::nullopt;
  // Data may remain behind the last element. The count lets the caller see how much of it was the
  // date.
  return static_cast<uint32_t>(consumed_);
}

// Nothing is left to read, so this decides whether an element may be missing. It keeps the same
// flags as the readers do, because later elements and Finish depend on them.
DateReader::Outcome DateReader::AtEndOfData(const DateElement& element,
                                            const std::optional<DateElement>& next) {
  if (element.code == SecondGroup) {
    nextGroupOptional_ = element.optional;
    return Outcome::Next;
  }
  if (element.code == OptionalFromHere) return Outcome::Next;
  const bool skipped = skipping_ || element.optional || nextGroupOptional_;
  if (IsSeconds(element.code) && skipped) secondsSkipped_ = true;
  // Without an hour, the check against an all-zero time is dropped.
  if (IsHour(element.code)) zeroPending_ = false;
  if (IsHour24(element.code)) met24_ = true;
  if (skipped) {
    skipping_ = true;
    return Outcome::Next;
  }
  // A literal in front of an optional element may be missing with it: hour, colon and optional
  // minutes accept "12" although the colon itself is required.
  if (element.code == DateCode::Literal && next && next->optional) {
    skipping_ = true;
    return Outcome::Next;
  }
  // A fraction that asks for no digits is satisfied by the end of the data, and no skip starts.
  if (element.code == DateCode::Fraction && (secondsSkipped_ || element.minDigits == 0)) return Outcome::Next;
  return Outcome::Invalid;
}

DateReader::Outcome DateReader::Element(const DateElement& element, const std::optional<DateElement>& next) {
  if (const NumberRule* rule = NumberRuleOf(element.code)) return Number(element, *rule);
  switch (element.code) {
    case DateCode::Literal:
      return Literal(element, next);
    case DateCode::FullYear:
      return FullYear(element);
    case DateCode::MonthName:
    case MonthAbbreviation:
      return MonthName(element);
    case DateCode::Fraction:
      return Fraction(element);
    case DateCode::Meridian:
      return Meridian(element);
    case ZoneNumber:
    case ZoneName:
    case ZoneWithColon:
    case ZoneOptionalColon:
    case ZoneOptionalMinutes:
      return Zone(element);
    case WeekdayName:
    case WeekdayAbbreviation:
      return Weekday(element);
    case DateCode::Quarter:
      return Quarter(element);
    case EraNameAndYear:
    case EraLetterAndYear:
      return Era(element);
    case SecondGroup:
      nextGroupOptional_ = element.optional;
      return Outcome::Next;
    case OptionalFromHere:  // reads nothing: the elements after it say whether they are optional
      return Outcome::Next;
    // The default and zero texts belong at the head, where Run has stepped past them; anywhere
    // else they make the text invalid, as an unknown code does.
    default:
      return Outcome::Invalid;
  }
}

DateReader::Outcome DateReader::Literal(const DateElement& element, const std::optional<DateElement>& next) {
  if (const Match match = MatchPattern(encoding_, rest(), element.text, is_.match)) {
    Take(match.length);
    // The literal proves that the text behind the missing part has begun, so elements may read
    // again.
    skipping_ = false;
    return Outcome::Next;
  }
  if (skipping_) return Outcome::Next;
  // In "12PM", read as hour, colon, optional minutes and meridian, the missing colon starts the
  // skip, the minutes find no digits, and the meridian ends it.
  if (element.optional || (next && next->optional)) {
    skipping_ = true;
    return Outcome::Next;
  }
  return Outcome::Invalid;
}

DateReader::Outcome DateReader::Number(const DateElement& element, const NumberRule& rule) {
  // A 12-hour element cannot be 0, so the check against an all-zero time is dropped as soon as one
  // is met.
  if (IsHour(rule.code) && rule.high == 12) zeroPending_ = false;
  if (IsHour24(rule.code)) met24_ = true;
  const std::optional<Digits> digits = ReadDigits(rule.most);
  if (!digits) {
    if (IsHour24(rule.code)) zeroPending_ = false;
    // A week that the format requires is never skipped, not even behind a missing optional element.
    if (IsWeek(rule.code) && !element.optional) return Outcome::Invalid;
    return Absent(element);
  }
  // Digits right behind a missing optional element are refused, not taken as belonging to this
  // one.
  if (skipping_) return Outcome::Invalid;
  const uint32_t value = digits->value;
  // Month wants two digits, so "5" fails and "05" passes. ShortMonth is the reverse. ShortMinute
  // takes "0" but not "00", which counts as a leading zero.
  if ((rule.exactDigits && digits->digits != 2) ||
      (rule.noLeadingZero && digits->digits == 2 && value < 10) || value < rule.low || value > rule.high)
    return Outcome::Invalid;
  const bool minuteOrSecond = rule.timeParts.HasAny({TimePart::Minute, TimePart::Second});
  if (minuteOrSecond && value > 0) {
    if (hourIs24_) return Outcome::Invalid;
    zeroPending_ = false;
  }
  dt_.*rule.field = static_cast<uint16_t>(value);
  if (IsHour24(rule.code)) {
    if (value > 0) zeroPending_ = false;
    // Hour 13 sets pm to 1. Hour 24 is the midnight that ends the day, so its pm is put back to 0.
    // The hour itself is stored as read.
    dt_.pm = value >= 12 ? 1 : 0;
    if (value == 24) {
      hourIs24_ = true;
      dt_.pm = 0;
    }
  }
  dt_.timeFlags.Set(rule.timeParts);
  dt_.dateFlags.Set(rule.dateParts);
  Take(digits->length);
  return Outcome::Next;
}

// Reads the year as two pairs, so "2024" gives century 20 and year 24, while "202" is refused
// because its second pair is short. Nothing is stored or consumed until both pairs have passed.
DateReader::Outcome DateReader::FullYear(const DateElement& element) {
  const std::optional<Digits> century = ReadDigits(2);
  if (!century) return Absent(element);
  if (skipping_ || century->digits != 2) return Outcome::Invalid;
  const std::optional<Digits> year = ReadDigits(2, rest().subspan(century->length));
  if (!year) {
    if (!element.optional) return Outcome::Invalid;
    // The two digits just read are not consumed. They stay in front of the next element while the
    // skip runs, so they cannot be passed over unnoticed.
    skipping_ = true;
    return Outcome::Next;
  }
  if (year->digits != 2) return Outcome::Invalid;
  // Strict maps refuse the year 0000, which others accept.
  if (is_.map().Has(MapFlag::Strict) && century->value == 0 && year->value == 0) return Outcome::Invalid;
  dt_.century = static_cast<uint16_t>(century->value);
  dt_.yy = static_cast<uint16_t>(year->value);
  dt_.dateFlags.Set({DatePart::Century, DatePart::Year});
  Take(century->length + year->length);
  return Outcome::Next;
}

DateReader::Outcome DateReader::MonthName(const DateElement& element) {
  const bool isShort = element.code == MonthAbbreviation;
  size_t length = 0;
  uint16_t month = 0;
  if (icu()) {
    const auto form = isShort ? NameForm::Short : NameForm::Full;
    if (const auto reading = ICUGetMonthNoFromName(encoding_, rest(), locale_, form)) {
      month = reading->number;
      length = reading->length;
    }
  } else {
    month = GetMonthNoFromName(rest(), set_, set_.classTable.space, isShort);
    // This reader returns just the month, so the length comes from the name: a short name takes 3
    // bytes, or 6 in a two-byte set.
    if (month != 0) length = (isShort ? 3 : byMonNmLen[month]) * (IsUcs2(set_.id) ? 2 : 1);
  }
  if (month == 0) return Absent(element);
  // The length may come from a table and not from the data, so it is checked against what is left;
  // otherwise `consumed_` could pass the end.
  if (skipping_ || length > rest().size()) return Outcome::Invalid;
  dt_.month = month;
  dt_.dateFlags.Set(DatePart::Month);
  Take(length);
  return Outcome::Next;
}

DateReader::Outcome DateReader::Fraction(const DateElement& element) {
  // A digit takes at least one byte, so the bytes left also limit the digits.
  const size_t most = std::min<size_t>(element.maxDigits, rest().size());
  const std::optional<Digits> digits = most == 0 ? std::nullopt : ReadDigits(most);
  const size_t count = digits ? digits->digits : 0;
  // Too few digits are accepted if the element or its group is optional: with a minimum of 3, an
  // optional fraction takes "12". No digits at all count as absent.
  if (count < element.minDigits) {
    if (skipping_) return count == 0 ? Outcome::Next : Outcome::Invalid;
    if (!element.optional && !nextGroupOptional_) return Outcome::Invalid;
    if (count == 0) return Absent(element);
  } else {
    // With a minimum of 0, a fraction without digits passes; one marked optional also starts a
    // skip, so what follows it must be missing too.
    if (count == 0) return element.optional ? Absent(element) : Outcome::Next;
    if (skipping_) return Outcome::Invalid;
  }
  // The branches above have returned for a count of 0, so `digits` holds a value from here on.
  if (digits->value > 0) {
    if (hourIs24_) return Outcome::Invalid;
    zeroPending_ = false;
  }
  // The digits are kept as characters of the map's set.
  ByteView characters = rest().first(digits->length);
  // Declared outside the branch because `characters` may come to point into it and is read until
  // the copy is done.
  Buffer converted = is_.NewBuffer();
  const CharSet mapSet = is_.map().mapCharset;
  if (encoding_.set() != mapSet) {
    if (!ICUConvertCharSetToCharSet(is_.icu, encoding_.set(), mapSet, characters, converted))
      return Outcome::Invalid;
    characters = converted.view();
  }
  // Cleared first, so a short fraction keeps nothing of earlier digits behind it. Digits beyond
  // the size of the field are dropped, though their bytes still count as consumed.
  dt_.fraction = {};
  std::copy_n(characters.begin(), std::min(characters.size(), dt_.fraction.size()), dt_.fraction.begin());
  dt_.timeFlags.Set(TimePart::Fraction);
  Take(digits->length);
  return Outcome::Next;
}

// A meridian ends a skip even when it is missing itself, and a missing optional one does not start
// a new skip. Zone and Weekday work the same way.
DateReader::Outcome DateReader::Meridian(const DateElement& element) {
  skipping_ = false;
  nextGroupOptional_ = false;
  size_t length = 0;
  bool pm = false;
  if (icu()) {
    if (const auto reading = ICUGetMeridian(encoding_, rest(), locale_)) {
      length = reading->length;
      pm = reading->number == 1;
    }
  } else {
    length = GetMeridian(set_, rest(), pm, is_.match);
  }
  if (length == 0) return element.optional ? Outcome::Next : Outcome::Invalid;
  // After a 24-hour hour the meridian may just confirm it: 13 goes with PM and is refused with AM,
  // and 24 goes with AM because its pm is 0.
  if (met24_ && pm != (dt_.pm != 0)) return Outcome::Invalid;
  dt_.pm = pm ? 1 : 0;
  dt_.timeFlags.Set(TimePart::Unambiguous);
  Take(length);
  return Outcome::Next;
}

DateReader::Outcome DateReader::Zone(const DateElement& element) {
  skipping_ = false;
  nextGroupOptional_ = false;
  const ZoneReaders readers = ZoneReadersOf(element.code);
  std::optional<ZoneReading> reading;
  if (icu()) {
    reading = readers.icu(encoding_, rest());
  } else {
    DateZone zone;
    const size_t length = readers.narrow(set_, rest(), zone);
    // Length 0 leaves `reading` empty, so both routes share the handling of a missing zone below.
    if (length != 0) reading = ZoneReading{length, zone.zone, zone.daylight};
  }
  if (!reading) {
    if (!element.optional) return Outcome::Invalid;
    // The offset is 0 but no zone flag is set, which tells a missing zone from one that was read
    // as 0.
    dt_.zone = 0;
    return Outcome::Next;
  }
  dt_.zone = static_cast<int16_t>(reading->zone);
  // The record notes whether the zone was given by name or by number, so each form has its own
  // flag.
  dt_.timeFlags.Set(element.code == ZoneName ? TimePart::ZoneName : TimePart::ZoneNumber);
  if (reading->daylight) dt_.dateFlags.Set(DatePart::DaylightSaving);
  Take(reading->length);
  return Outcome::Next;
}

DateReader::Outcome DateReader::Weekday(const DateElement& element) {
  skipping_ = false;
  nextGroupOptional_ = false;
  const bool isShort = element.code == WeekdayAbbreviation;
  size_t length = 0;
  uint16_t day = 0;
  if (icu()) {
    if (const auto reading =
            ICUGetDayNoFromName(encoding_, rest(), locale_, isShort ? NameForm::Short : NameForm::Full)) {
      length = reading->length;
      day = reading->number;
    }
  } else {
    length = GetDayNoFromName(set_, rest(), isShort ? DayNameForm::Short : DayNameForm::Full, day, is_.match);
  }
  if (length == 0) {
    if (!element.optional) return Outcome::Invalid;
    // 0 stands for no weekday; the Weekday flag stays unset as well.
    dt_.dayOfWeek = 0;
    return Outcome::Next;
  }
  dt_.dayOfWeek = day;
  dt_.dateFlags.Set(DatePart::Weekday);
  Take(length);
  return Outcome::Next;
}

DateReader::Outcome DateReader::Quarter(const DateElement& element) {
  size_t letter = 0;
  if (!icu()) {
    const uint8_t q = set_.classTable.upper['Q' - 'A'];
    const size_t width = IsUcs2(set_.id) ? 2 : 1;
    // The size test comes before the bytes are indexed. In the big-endian set the letter is the
    // second byte and the first must be 0; in the other two-byte sets it is the other way round.
    const ByteView text = rest();
    const bool big = set_.id == CharSet::UNICODE;
    const bool found =
        text.size() >= width && text[big ? 1 : 0] == q && (width == 1 || text[big ? 0 : 1] == 0);
    // A required quarter is not excused by a skip or an optional group, unlike the elements that
    // call Absent directly.
    if (!found) return element.optional ? Absent(element) : Outcome::Invalid;
    letter = width;
  }
  const std::optional<Digits> digits = ReadDigits(1, rest().subspan(letter));
  if (!digits) return element.optional ? Absent(element) : Outcome::Invalid;
  if (skipping_ || digits->value < 1 || digits->value > 4) return Outcome::Invalid;
  dt_.quarter = static_cast<uint16_t>(digits->value);
  Take(letter + digits->length);
  return Outcome::Next;
}

// Finds the era by name or by letter, then reads its year and turns both into century and year. A
// missing era makes the text invalid even when the element is optional.
DateReader::Outcome DateReader::Era(const DateElement& element) {
  size_t length = 0;
  size_t era = 0;  // from 1
  if (element.code == EraNameAndYear) {
    if (icu()) {
      if (const auto reading = ICUGetEmperorNoFromName(encoding_, rest(), locale_)) {
        length = reading->length;
        // The reading counts from 0, and 0 means "not found" here, so one is added.
        era = reading->number + 1u;
      }
    } else if (const LANGTAB* words = set_.langTable) {
      for (size_t index = 0; index < words->eraNames.size() && era == 0; ++index) {
        if (const Match match = MatchWord(set_, rest(), words->eraNames[index], is_.match)) {
          length = match.length;
          era = index + 1;
        }
      }
    }
  } else {
    CharReader reader(encoding_, rest());
    if (reader.NextChar()) {
      // The order must agree with the rows of EraTables: M is era 1, T is 2, S is 3 and H is 4.
      constexpr char kLetters[] = "MTSH";
      for (size_t index = 0; index < 4 && era == 0; ++index) {
        const bool same = icu() || IsUcs2(set_.id)
                              ? reader.codePoint() == static_cast<char32_t>(kLetters[index])
                              : reader.bytes()[0] == set_.westNames.eraLetters[index + 1];
        if (same && (icu() || IsUcs2(set_.id) || reader.length() == 1)) era = index + 1;
      }
      if (era != 0) length = reader.endOffset();
    }
  }
  if (era == 0) return Outcome::Invalid;
  const std::optional<Digits> digits = ReadDigits(2, rest().subspan(length));
  // The first year of an era is 1, so a year of 0 is refused.
  if (!digits || digits->value == 0) return Outcome::Invalid;
  if (skipping_) return Outcome::Invalid;
  dt_.era = static_cast<uint16_t>(era);
  dt_.century = EraTables[era].wECentury;
  // The era's year is added to the era's base in the table. If the base were 88, era year 31 would
  // give 119, which becomes 19 with the century raised by one.
  dt_.yy = static_cast<uint16_t>(EraTables[era].wEYears + digits->value);
  if (dt_.yy >= 100) {
    dt_.yy -= 100;
    ++dt_.century;
  }
  dt_.eraYear = static_cast<uint16_t>(digits->value);
  dt_.dateFlags.Set({DatePart::Century, DatePart::Year});
  Take(length + digits->length);
  return Outcome::Next;
}

// Completes the record after the last element: it marks a missing date or time as such, counts
// closing shifts as part of the text and has SetDTStuff complete the date, which can still fail.
bool DateReader::Finish() {
  if (dt_.timeFlags.HasAny(kTimeParts)) {
    dt_.timeFlags.Clear(TimePart::Nothing);
    // The format has its own text for zero, and the time that was read showed nothing but zeros.
    if (zeroPending_) return false;
  } else {
    dt_.timeFlags.Set(TimePart::Nothing);
  }
  if (dt_.dateFlags.HasAny(kDateParts)) {
    dt_.dateFlags.KeepOnly(kDateParts);
  } else {
    dt_.dateFlags.Set(DatePart::Nothing);
  }
  // Shifts right behind the text close or open its runs, in QEL and JIS.
  if (!icu()) consumed_ += TakeShifts(set_, rest(), is_.match.byShift);
  // This comes last because it needs the fields and flags that the elements have set. A text with
  // a time alone does not need it.
  if (dt_.hasDate() && !SetDTStuff(dt_, is_.centuryRule(), is_.values.tbNow, RecordOwner::Instance))
    return false;
  return true;
}

}  // namespace

// Returns the bytes that the date takes up, or 0 when the text does not fit. A result below the
// size of `data` means that something follows the date. The date itself is left in `is.values.dt`.
uint32_t ValidateDateTime(IS& is, PoolId editString, CharSet set, ByteView data, LS* level,
                          uint8_t language) {
  const ByteView format = is.EditString(editString);
  // This return and the one for an unusable encoding leave `is.values.dt` as it was, so a caller
  // that reads it regardless must blank it first, as TakeValue does.
  if (format.empty()) return 0;
  Encoding encoding = is.EncodingOf(set);
  // The language reaches just the ICU readers; the others take names from the character set's own
  // tables. Languages above 1 are therefore read through ICU.
  if (!encoding.usesIcu() && language > 1) encoding = encoding.ThroughIcu();
  if (!encoding.usable()) return 0;
  DateReader reader(is, encoding, data, language);
  return reader.Run(DTEStr(format), level).value_or(0);
}

}  // namespace nexapi
