/*
 * Writes the words of a date, choosing their source by the pen's character set and the language:
 * the locale's ICU symbols, the set's language table, or its western names. Month, zone, weekday
 * and era are checked against their ranges before they index a table, and a value outside gives
 * marks. ICU symbols go through WriteSymbol and most language table words through DoubleByteWord,
 * which handles the shifts; both append to the shared pen.
 */
#include "build/date_names.h"

#include <array>
#include <string_view>

#include <unicode/udat.h>
#include <unicode/ustring.h>

#include "charset/codec.h"

namespace nexapi {
namespace {

constexpr size_t kMaxSymbol = 20;
constexpr size_t kMaxMeridianSymbol = 10;
// Nine places fit September and Wednesday, the longest English names, so full weekday names use
// this width too.
constexpr size_t kFullMonthMarks = 9, kShortNameMarks = 3;
constexpr size_t kZoneNameLength = 3;
constexpr size_t kShortNameLength = 3;
constexpr int kEras = 4;
// Meiji is this plus 1 among the eras of the Japanese calendar, as the reader of era names takes them.
constexpr int kEraSymbolBefore = 231;
constexpr int kHoursAround = 24;
constexpr uint8_t kEbcdicLeftParenthesis = 0x4D, kEbcdicRightParenthesis = 0x5D;
constexpr uint8_t kLeftParenthesis = '(', kRightParenthesis = ')';
constexpr std::array<UChar, kEras> kEmperorLetters = {u'M', u'T', u'S', u'H'};

UDateFormatSymbolType IcuKind(int kind) {
  // The order must match DateNames::Symbol, whose value is the index here; a kind added there
  // needs its place in this list.
  constexpr std::array<UDateFormatSymbolType, 6> kKinds = {
      UDAT_ERAS, UDAT_MONTHS, UDAT_SHORT_MONTHS, UDAT_WEEKDAYS, UDAT_SHORT_WEEKDAYS, UDAT_AM_PMS};
  return kKinds[static_cast<size_t>(kind)];
}

}  // namespace

void DateNames::WriteSymbol(Symbol kind, int index) {
  const size_t room = kind == Symbol::AmPm ? kMaxMeridianSymbol : kMaxSymbol;
  std::array<UChar, kMaxSymbol> symbol{};
  UErrorCode status = U_ZERO_ERROR;
  // A symbol that fills the room exactly is still accepted, because ICU reports the missing
  // terminator as a warning and not as a failure.
  const int32_t units = udat_getSymbols(symbols_, IcuKind(static_cast<int>(kind)), index, symbol.data(),
                                        static_cast<int32_t>(room), &status);
  // A symbol that the locale lacks, or one too long for its room, writes nothing.
  if (U_FAILURE(status) || units <= 0 || static_cast<size_t>(units) > room) return;
  pen_.Utf16(Utf16View(reinterpret_cast<const char16_t*>(symbol.data()), static_cast<size_t>(units)));
}

void DateNames::Month(const DT& dt, bool abbreviated) {
  if (dt.month < 1 || dt.month > 12) return pen_.Marks(abbreviated ? kShortNameMarks : kFullMonthMarks);
  // ICU counts months from 0, so March is index 2, while the western table below is indexed by the
  // month number itself.
  if (pen_.usesIcu()) return WriteSymbol(abbreviated ? Symbol::ShortMonth : Symbol::Month, dt.month - 1);
  if (pen_.set() == CharSet::QEL) return pen_.Digits(dt.month, 2);
  const ByteView name = pen_.chars().westNames.monthNames[dt.month];
  pen_.Western(abbreviated ? name.first(kShortNameLength) : name);
}

void DateNames::DoubleByteWord(ByteView first, ByteView second, bool freshRun) {
  const LANGTAB& words = *pen_.words();
  if (pen_.set() == CharSet::QEL) {
    // Removing the shift-in joins this word to the double-byte run before it, so no shift-in is
    // followed at once by a shift-out. A fresh run keeps both.
    if (!freshRun && pen_.EndsWithShiftIn()) {
      pen_.CutTo(pen_.out().size() - 1);
    } else {
      pen_.Raw(ByteView(&kShiftOut, 1));
    }
    pen_.Raw(first);
    pen_.Raw(second);
    return pen_.Raw(ByteView(&kShiftIn, 1));
  }
  pen_.Raw(words.shiftOut);
  pen_.Raw(first);
  pen_.Raw(second);
  pen_.Raw(words.shiftIn);
}

void DateNames::Meridian(const DT& dt) {
  const bool pm = dt.pm != 0;
  if (pen_.usesIcu()) return WriteSymbol(Symbol::AmPm, pm ? 1 : 0);
  // Language 0 turns to western letters only in UCS-2 and UTF-8; the other sets that have a
  // language table write its words whatever the language.
  const bool wordsFirst = pen_.words() && (language_ != 0 || !(pen_.isUcs2() || pen_.set() == CharSet::UTF8));
  if (wordsFirst) {
    const LANGTAB& words = *pen_.words();
    return DoubleByteWord(pm ? words.pmMark : words.amMark, {}, false);
  }
  if (pen_.words()) return pen_.Western(AsBytes(std::string_view(pm ? "PM" : "AM")));
  const auto& upper = pen_.chars().classTable.upper;
  pen_.Western(upper[(pm ? 'P' : 'A') - 'A']);
  pen_.Western(upper['M' - 'A']);
}

void DateNames::MissingMeridian() {
  constexpr size_t kMarks = 2, kWordBytes = 4;
  if (pen_.usesIcu() || !pen_.words() || pen_.isUcs2()) return pen_.Marks(kMarks);
  // The bytes below go out through Raw instead of Marks, so the text is marked invalid as a
  // separate step.
  pen_.MarkInvalid();
  pen_.Raw(ByteView(pen_.chars().classTable.overflow.data(), kWordBytes));
}

void DateNames::ZoneName(const DT& dt) {
  constexpr int kFirstDaylight = 24, kFirstDaylightPlace = 5, kLastDaylightPlace = 8;
  const int hours = (dt.zone < 0 ? -dt.zone : dt.zone) / 100;
  // A zone of a day or more away has no name.
  if (hours >= kHoursAround) return pen_.Marks(kZoneNameLength);
  // The table runs west from Greenwich; a zone east of it less than an hour away is Greenwich's.
  int place = dt.zone == 0 ? 0 : dt.zone < 0 ? hours : kHoursAround - hours;
  if (place >= kHoursAround) place -= kHoursAround;
  if (dt.dateFlags.Has(DatePart::DaylightSaving) && place >= kFirstDaylightPlace &&
      place <= kLastDaylightPlace) {
    // Moves places 5 to 8 to the daylight names at 24 to 27: zone -500 is place 5, and with
    // daylight saving 5 + 24 - 5 = 24.
    place += kFirstDaylight - kFirstDaylightPlace;
  }
  pen_.Western(pen_.chars().westNames.zoneNames[static_cast<size_t>(place)].first(kZoneNameLength));
}

void DateNames::Weekday(const DT& dt, bool abbreviated) {
  constexpr size_t kDays = 7;
  const uint16_t day = dt.dayOfWeek != 0 ? dt.dayOfWeek : GetDayOfWeek(dt);
  if (day > kDays) return pen_.Marks(abbreviated ? kShortNameMarks : kFullMonthMarks);
  if (pen_.usesIcu()) {
    // ICU's weekday symbols are counted from 1, so the day is used without a shift; day 0 writes
    // nothing.
    if (day != 0) WriteSymbol(abbreviated ? Symbol::ShortWeekday : Symbol::Weekday, day);
    return;
  }
  if (!japanese()) {
    const ByteView name = pen_.chars().westNames.dayNames[day];
    return pen_.Western(abbreviated ? name.first(kShortNameLength) : name);
  }
  const LANGTAB& words = *pen_.words();
  // The Japanese names are counted from 0, hence day - 1. Day 0 takes as many overflow bytes as
  // the first name has, so it fills the same space.
  const ByteView kanji = day != 0
                             ? words.dayNames[day - 1u]
                             : ByteView(pen_.chars().classTable.overflow.data(), words.dayNames[0].size());
  if (!abbreviated) return DoubleByteWord(kanji, words.weekdayMark, false);
  switch (pen_.set()) {
    case CharSet::QEL:
      pen_.Raw(ByteView(&kEbcdicLeftParenthesis, 1));
      DoubleByteWord(kanji, {}, true);
      return pen_.Raw(ByteView(&kEbcdicRightParenthesis, 1));
    case CharSet::UNICODE:
    case CharSet::UNICODEL:
    case CharSet::CII:
      // Single-byte parentheses would split the characters of these sets.
      pen_.Raw(words.punctuation.leftParenthesis);
      pen_.Raw(kanji);
      return pen_.Raw(words.punctuation.rightParenthesis);
    default:
      pen_.Raw(ByteView(&kLeftParenthesis, 1));
      pen_.Raw(words.shiftOut);
      pen_.Raw(kanji);
      pen_.Raw(words.shiftIn);
      pen_.Raw(ByteView(&kRightParenthesis, 1));
  }
}

void DateNames::EraYear(const DT& dt) {
  if (dt.eraYear > 99) return pen_.Marks(2);
  pen_.Digits(dt.eraYear, 2);
}

void DateNames::Era(const DT& dt, bool withName) {
  if (dt.era > kEras) {
    // Not an era of the table: the record is broken.
    pen_.Marks(withName ? 4 : 3);
    return;
  }
  const bool icu = pen_.usesIcu();
  if (dt.era == 0) {
    if (!withName) return pen_.Hashes(3);
    const bool wide = icu || pen_.isUcs2() || pen_.set() == CharSet::CII;
    return pen_.Hashes(wide ? 4 : pen_.set() == CharSet::UTF8 ? 8 : 6);
  }
  if (withName && icu) {
    // Only the Japanese calendar has these eras.
    if (udat_countSymbols(symbols_, UDAT_ERAS) < kEraSymbolBefore + kEras + 1) {
      pen_.Marks(2);
    } else {
      // Eras 1 to 4 become symbols 232 to 235, which is why the test above asks for at least 236.
      WriteSymbol(Symbol::Era, kEraSymbolBefore + dt.era);
    }
  } else if (withName && pen_.words()) {
    // QEL opens a run of its own even after a shift-in.
    DoubleByteWord(pen_.words()->eraNames[dt.era - 1u], {}, true);
  } else if (icu) {
    pen_.Utf16(Utf16View(reinterpret_cast<const char16_t*>(&kEmperorLetters[dt.era - 1u]), 1));
  } else {
    // The single-byte sets have no era names, and write the letter.
    pen_.Western(pen_.chars().westNames.eraLetters[dt.era]);
  }
  // The year follows even when the era's name was written as marks.
  EraYear(dt);
}

}  // namespace nexapi
