/*
 * Turns a date record into text by taking the elements of a compiled format once, in order.
 * WriteDateText sets up the pen and, for the ICU sets, the locale's symbols; the walk then writes
 * numbers itself and leaves words to DateNames. Elements influence later ones: a missing part can
 * make the rest optional, a dropped part can take back the literal before it, and changes to the
 * record are seen by the elements that follow.
 */
#include "build/date_layout.h"

#include <algorithm>
#include <optional>

#include "build/date_names.h"
#include "build/date_pen.h"

namespace nexapi {
namespace {

constexpr uint8_t kZeroDigit = '0';
constexpr size_t kFullMonthMarks = 9, kShortMonthMarks = 3;

class DateWalk {
 public:
  DateWalk(DT& dt, const DateLayout& layout, const UDateFormat* symbols, DatePen& pen)
      : dt_(dt), layout_(layout), pen_(pen), names_(pen, layout.language, symbols) {}

  void Run(DTEStr format) {
    while (std::optional<DateElement> element = format.TakeElement()) {
      const ByteView rest = format.bytes();
      // Looks at the next element's first byte without taking it, as the current literal may
      // belong to an optional part that follows.
      const bool nextIsOptional = !rest.empty() && (rest[0] & DateElement::kOptionalBit) != 0;
      if (!Take(*element, nextIsOptional)) return;
    }
  }

 private:
  bool has(DatePart part) const { return dt_.dateFlags.Has(part); }
  bool has(TimePart part) const { return dt_.timeFlags.Has(part); }
  bool hasZone() const { return dt_.timeFlags.HasAny({TimePart::ZoneName, TimePart::ZoneNumber}); }
  bool hasDayOrHour() const { return has(DatePart::Day) || has(TimePart::Hour); }

  // False when the element ends the text.
  bool Take(const DateElement& element, bool nextIsOptional) {
    switch (element.code) {
      case DateCode::Literal:
        pen_.Raw(element.text);
        // Only a literal that a later optional part may take back has its length kept. In
        // {HH24:MM[:SS]} that is the second colon, which goes when the seconds are missing.
        if (optionalState_ || element.optional || nextIsOptional) remembered_ = element.text.size();
        return true;
      case DateCode::DefaultText:
        return true;  // for no value only
      case DateCode::ZeroDateText:
        if (!IsZeroDate()) return true;
        pen_.Raw(element.text);
        return false;
      case DateCode::OptionalFromHere:
        optionalState_ = true;
        return true;
      case DateCode::SecondGroup:
        // Leaves the optional state if it was on; otherwise enters it only when this group is
        // itself optional.
        optionalState_ = !optionalState_ && element.optional;
        return true;
      default:
        break;
    }
    const size_t before = pen_.out().size();
    Element(element);
    // Once an element has written something, the literal no longer ends the text and must not be
    // cut. An element that wrote nothing leaves it within reach.
    if (pen_.out().size() != before) remembered_ = 0;
    return true;
  }

  bool IsZeroDate() const {
    // A part must be present: a record without date and time may hold zeros too, but is missing
    // rather than zero.
    const bool anyPart = dt_.hasDate() || dt_.hasTime();
    return anyPart && dt_.yy == 0 && dt_.month == 0 && dt_.day == 0 && dt_.hour == 0 && dt_.minute == 0 &&
           dt_.second == 0;
  }

  void DropLiteral() {
    pen_.CutTo(pen_.out().size() - std::min(remembered_, pen_.out().size()));
    remembered_ = 0;
  }

  void Number(unsigned value, bool isShort) { isShort ? pen_.ShortNumber(value) : pen_.Digits(value, 2); }

  void Element(const DateElement& element) {
    const bool opt = element.optional;
    switch (element.code) {
      case DateCode::FullYear:
        return FullYear(opt);
      case DateCode::Year:
        if (has(DatePart::Year)) return pen_.Digits(dt_.yy, 2);
        // Unlike a missing month, a missing optional year does not turn the optional state on, so
        // a required month after it still gets marks.
        return opt ? void() : pen_.Marks(2);
      case DateCode::MonthName:
      case DateCode::MonthAbbreviation: {
        const bool abbreviated = element.code == DateCode::MonthAbbreviation;
        if (has(DatePart::Month)) return names_.Month(dt_, abbreviated);
        // The literal before the month stays, but a required day that is missing can now be left
        // out too.
        if (opt) return void(optionalState_ = true);
        return pen_.Marks(abbreviated ? kShortMonthMarks : kFullMonthMarks);
      }
      case DateCode::Month:
      case DateCode::ShortMonth: {
        const bool isShort = element.code == DateCode::ShortMonth;
        if (has(DatePart::Month)) return Number(dt_.month, isShort);
        if (opt) return void(optionalState_ = true);
        return pen_.Marks(isShort ? 1 : 2);
      }
      case DateCode::DayOfYear:
        if (has(DatePart::Month) && has(DatePart::Day)) {
          const unsigned day = dt_.dayOfYear != 0 ? dt_.dayOfYear : GetJDate(dt_);
          return pen_.Digits(day, 3);
        }
        return opt || optionalState_ ? void() : pen_.Marks(3);
      case DateCode::Day:
      case DateCode::ShortDay: {
        const bool isShort = element.code == DateCode::ShortDay;
        if (has(DatePart::Day)) return Number(dt_.day, isShort);
        // Even in the optional state, a missing required day gets marks when the record carries a
        // day of the week.
        if (opt || (optionalState_ && dt_.dayOfWeek == 0)) return;
        return pen_.Marks(isShort ? 1 : 2);
      }
      case DateCode::Hour12:
      case DateCode::ShortHour12:
        // Hour12 runs even when the hour is missing, as arguments are evaluated before the call;
        // it may set pm in the record.
        return Hour(element, has(TimePart::Hour), Hour12());
      case DateCode::Hour24:
      case DateCode::ShortHour24:
        // An hour whose half of the day is unknown counts as missing, since 1 could mean 01 or 13.
        return Hour(element, has(TimePart::Hour) && has(TimePart::Unambiguous), Hour24());
      case DateCode::Minute:
      case DateCode::ShortMinute:
        // Zeros can stand in for missing minutes only while no finer part is present; with seconds
        // known, required minutes get marks instead.
        return MinuteOrSecond(element, has(TimePart::Minute), dt_.minute,
                              hasDayOrHour() && !has(TimePart::Second) && !has(TimePart::Fraction), false);
      case DateCode::Second:
      case DateCode::ShortSecond:
        return MinuteOrSecond(element, has(TimePart::Second), dt_.second,
                              hasDayOrHour() && !has(TimePart::Fraction), true);
      case DateCode::Fraction:
        return Fraction(element);
      case DateCode::Meridian:
        if (has(TimePart::Unambiguous)) return names_.Meridian(dt_);
        return opt || optionalState_ ? void() : names_.MissingMeridian();
      case DateCode::ZoneNumber:
      case DateCode::ZoneOptionalMinutes:
      case DateCode::ZoneWithColon:
      case DateCode::ZoneOptionalColon:
        return NumericZone(element);
      case DateCode::ZoneName:
        if (hasZone()) return names_.ZoneName(dt_);
        return opt ? DropLiteral() : pen_.Marks(3);
      case DateCode::WeekdayName:
      case DateCode::WeekdayAbbreviation:
        return names_.Weekday(dt_, element.code == DateCode::WeekdayAbbreviation);
      case DateCode::Quarter:
        pen_.Western(pen_.chars().classTable.upper['Q' - 'A']);
        return pen_.Digits(dt_.quarter != 0 ? dt_.quarter : GetQuarter(dt_), 1);
      case DateCode::ShortWeek:
        return pen_.ShortNumber(dt_.week != 0 ? dt_.week : GetWeek(dt_));
      case DateCode::Week:
        return pen_.Digits(dt_.week != 0 ? dt_.week : GetWeek(dt_), 2);
      case DateCode::EraNameAndYear:
      case DateCode::EraLetterAndYear:
        return names_.Era(dt_, element.code == DateCode::EraNameAndYear);
      default:
        return;  // no element of dates
    }
  }

  void FullYear(bool opt) {
    if (!has(DatePart::Century) && !has(DatePart::Year)) return opt ? void() : pen_.Marks(4);
    const bool zeroYear = layout_.zeroYearIsMissing && dt_.century == 0 && dt_.yy == 0;
    if (zeroYear || dt_.century >= DT::kFromClock) {
      pen_.Marks(2);
      // Makes year, month and day missing for the rest of the walk. Year 0000 under
      // zeroYearIsMissing thus gives two marks above, two more below unless the element is
      // optional, and marks for a required month after it.
      dt_.dateFlags.Clear({DatePart::Year, DatePart::Month, DatePart::Day});
    } else {
      pen_.Digits(dt_.century, 2);
    }
    if (has(DatePart::Year)) return pen_.Digits(dt_.yy, 2);
    if (!opt) pen_.Marks(2);
  }

  unsigned Hour12() {
    unsigned hour = dt_.hour;
    // Hour 15 returns 3 and sets pm for a later Meridian element; 0 returns 12. The hour in the
    // record itself stays 15.
    if (hour > 12) {
      hour -= 12;
      dt_.pm = 1;
    }
    return hour == 0 ? 12 : hour;
  }

  unsigned Hour24() const {
    const unsigned hour = dt_.hour;
    // Hour 1 with pm gives 13, 12 without pm gives 0, 12 with pm stays 12, and 13 is returned as
    // it is.
    if (hour < 12 && dt_.pm != 0) return hour + 12;
    if (hour == 12 && dt_.pm == 0) return 0;
    return hour;
  }

  void Hour(const DateElement& element, bool present, unsigned hour) {
    const bool isShort = element.code == DateCode::ShortHour12 || element.code == DateCode::ShortHour24;
    if (present) return Number(hour, isShort);
    if (element.optional || optionalState_) {
      DropLiteral();
      // Missing minutes and seconds whose stored values are 0 now drop out with their literals
      // instead of leaving marks.
      optionalState_ = true;
      return;
    }
    // A date alone stands for its midnight.
    const bool dateOnly =
        has(DatePart::Day) && !dt_.timeFlags.HasAny({TimePart::Minute, TimePart::Second, TimePart::Fraction});
    if (dateOnly) return pen_.Digits(0, isShort ? 1 : 2);
    pen_.Marks(isShort ? 1 : 2);
  }

  void MinuteOrSecond(const DateElement& element, bool present, unsigned value, bool zerosStandIn,
                      bool second) {
    const bool isShort = element.code == DateCode::ShortMinute || element.code == DateCode::ShortSecond;
    if (present) return Number(value, isShort);
    const size_t width = isShort && value < 10 ? 1 : 2;
    if (element.optional || (optionalState_ && value == 0)) {
      DropLiteral();
      // Tells Fraction that no seconds were written, so that a missing fraction is dropped even
      // where the format requires it.
      if (second) secondsDropped_ = true;
      return;
    }
    if (zerosStandIn) return pen_.Digits(0, width);
    pen_.Marks(width);
  }

  void Fraction(const DateElement& element) {
    const size_t least = element.minDigits, most = element.maxDigits;
    auto& fraction = dt_.fraction;
    if (has(TimePart::Fraction)) {
      // A zero byte is an unused place, while the digit 0 is stored as a character, so the
      // trimming below keeps zeros that belong to the value.
      size_t count = fraction.size();
      while (count > 0 && fraction[count - 1] == 0) --count;
      // The record has room for ten digits; wider minimums are completed in the text only.
      for (size_t at = count; at < std::min(least, fraction.size()); ++at) fraction[at] = kZeroDigit;
      // Raised to the minimum, then cut at the maximum without rounding: the digit 5 with a
      // minimum of 3 gives 500, and 1234 with a maximum of 2 gives 12.
      const size_t shown = std::min(std::max(count, least), most);
      if (shown == 0) return element.optional ? DropLiteral() : void();
      for (size_t at = 0; at < shown; ++at) {
        // The low four bits are the digit's value in ASCII and EBCDIC alike; unused places are
        // written as 0.
        pen_.Digits(at < fraction.size() && fraction[at] != 0 ? fraction[at] & 0x0F : 0, 1);
      }
      return;
    }
    if (element.optional || secondsDropped_) return DropLiteral();
    if (least == 0) return;
    if (hasDayOrHour()) {
      const size_t zeros = std::min(least, most);
      for (size_t at = 0; at < std::min(zeros, fraction.size()); ++at) fraction[at] = kZeroDigit;
      for (size_t at = 0; at < zeros; ++at) pen_.Digits(0, 1);
      return;
    }
    pen_.Marks(most);
  }

  void NumericZone(const DateElement& element) {
    const bool colon = element.code == DateCode::ZoneWithColon || element.code == DateCode::ZoneOptionalColon;
    const bool minutesOptional =
        element.code == DateCode::ZoneOptionalMinutes || element.code == DateCode::ZoneOptionalColon;
    if (!hasZone()) {
      if (element.optional) return DropLiteral();
      // The marks fill the element's width: sign and hours take 3, minutes make it 5, a colon 6.
      return pen_.Marks(minutesOptional ? 3 : colon ? 6 : 5);
    }
    // The zone holds hours times 100 plus minutes: 530 gives +0530, or +05:30 with a colon, and
    // 900 gives +09 where minutes are optional.
    const unsigned offset = static_cast<unsigned>(dt_.zone < 0 ? -dt_.zone : dt_.zone);
    const auto& chars = pen_.chars().classTable;
    pen_.Western(dt_.zone < 0 ? chars.minus : chars.plus);
    pen_.Digits(offset / 100, 2);
    if (minutesOptional && offset % 100 == 0) return;
    if (colon) pen_.Western(chars.colon);
    pen_.Digits(offset % 100, 2);
  }

  DT& dt_;
  const DateLayout& layout_;
  DatePen& pen_;
  DateNames names_;
  // Turned on by a missing optional part or by the format itself; later missing parts may then be
  // left out instead of marked.
  bool optionalState_ = false;
  size_t remembered_ = 0;
  bool secondsDropped_ = false;
};

}  // namespace

DateText WriteDateText(DT& dt, DTEStr format, const DateLayout& layout, ICUCACHE& cache, Buffer& out) {
  DatePen pen(layout.set, cache, out);
  if (!pen.ok()) return {.valid = false};
  const UDateFormat* symbols = nullptr;
  if (pen.usesIcu()) {
    symbols = cache.GetDateFormatter(layout.language);
    if (!symbols) return {.valid = false};
  }
  if (layout.valueIsNone) {
    // Only a default text stands for no value, and it comes first.
    const std::optional<DateElement> first = DTEStr(format).TakeElement();
    if (first && first->code == DateCode::DefaultText) pen.Raw(first->text);
  } else if (!dt.dateFlags.Has(DatePart::Nothing) || !dt.timeFlags.Has(TimePart::Nothing)) {
    // A record flagged Nothing for both date and time skips the walk, so no text is added.
    DateWalk(dt, layout, symbols, pen).Run(format);
  }
  return {.valid = !pen.invalid()};
}

}  // namespace nexapi
