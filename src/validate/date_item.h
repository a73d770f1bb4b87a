// Reading dates and times that are written as text by a compiled date format, in card data and in operands.
#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "charset/descriptor.h"
#include "charset/matching.h"
#include "runtime/instance.h"

namespace nexapi {

// Reads the front of `data` as a date and time of the edit string (0 for the current one), in the set (NATIVE
// for the map's) and with the names of the language, into is.values.dt. Returns the bytes that it matched; 0
// when the text is not valid, or there is no edit string or converter. When the default text matches, the
// level (if one is given) is marked with LevelState::DefaultMatched. Nothing past `data` is read.
uint32_t ValidateDateTime(IS& is, PoolId editString, CharSet set, ByteView data, LS* level, uint8_t language);

// The readers of the parts of a date in a built-in set. Each returns the bytes that it matched, 0 for none,
// and never reads past `data`.
struct DateNumber {
  uint32_t value = 0;
  uint32_t digits = 0;
};
// Up to `maxDigits` digits, single-byte or full-width. The shifts of QEL and JIS among them are taken and
// followed in `shift`, which is left as it was when no digit is read.
size_t GetNumber(const CSDESC& set, ByteView data, size_t maxDigits, DateNumber& number, ShiftState& shift);
// The shift bytes of QEL, or the escape sequences of JIS, at the front of the text: the bytes that they take,
// with `shift` following them. 0 in the other sets.
size_t TakeShifts(const CSDESC& set, ByteView data, ShiftState& shift);
// A word of the set's own at the front of the text, with the shifts that open and close its double-byte run
// in QEL and JIS. `shift` is left as it was when the word is not there.
Match MatchWord(const CSDESC& set, ByteView data, ByteView word, MatchState& state);
// AM or PM, in either case, or the set's own words for them.
size_t GetMeridian(const CSDESC& set, ByteView data, bool& pm, MatchState& state);

struct DateZone {
  int32_t zone = 0;  // hours * 100 + minutes
  bool daylight = false;
};
// A three-letter zone name.
size_t GetTimeZone(const CSDESC& set, ByteView data, DateZone& zone);
// Numeric zones after a sign, or a lone Z: +hhmm, +hh:mm, +hh[mm], +hh[:mm].
size_t GetTimeZone0(const CSDESC& set, ByteView data, DateZone& zone);
size_t GetTimeZone1(const CSDESC& set, ByteView data, DateZone& zone);
size_t GetTimeZone2(const CSDESC& set, ByteView data, DateZone& zone);
size_t GetTimeZone3(const CSDESC& set, ByteView data, DateZone& zone);

enum class DayNameForm : bool { Full, Short };
// The day of the week, 1 for Sunday to 7 for Saturday, by its English name or the set's own.
size_t GetDayNoFromName(const CSDESC& set, ByteView data, DayNameForm form, uint16_t& day, MatchState& state);

}  // namespace nexapi
