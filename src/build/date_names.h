// The elements of a date that write words rather than digits: month and weekday names, AM and PM, zone
// names and Japanese eras. Western names come from the set's tables, Japanese words from its language table,
// and in the ICU sets from the date symbols of the locale.
#pragma once

#include <cstdint>

#include <unicode/udat.h>

#include "build/date_pen.h"
#include "value/date.h"

namespace nexapi {

class DateNames {
 public:
  // `language` 0 asks for western names where a set offers both. `symbols` is the locale's date formatter;
  // it must be given for the ICU sets.
  DateNames(DatePen& pen, uint8_t language, const UDateFormat* symbols)
      : pen_(pen), language_(language), symbols_(symbols) {}

  // The month must be present.
  void Month(const DT& dt, bool abbreviated);
  // The hour must be unambiguous.
  void Meridian(const DT& dt);
  // What a missing AM or PM writes where it is required.
  void MissingMeridian();
  // A zone must be present.
  void ZoneName(const DT& dt);
  void Weekday(const DT& dt, bool abbreviated);
  void Era(const DT& dt, bool withName);

 private:
  enum class Symbol : uint8_t { Era, Month, ShortMonth, Weekday, ShortWeekday, AmPm };

  void WriteSymbol(Symbol kind, int index);
  // A word of the language table, in the double-byte run of a set with shifts. In QEL a shift-in just
  // written is taken back unless `freshRun` asks for a new run.
  void DoubleByteWord(ByteView first, ByteView second, bool freshRun);
  void EraYear(const DT& dt);
  bool japanese() const { return language_ != 0 && pen_.words(); }

  DatePen& pen_;
  uint8_t language_;
  const UDateFormat* symbols_;
};

}  // namespace nexapi
