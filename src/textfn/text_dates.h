// Dates and times read from text of digits only: YYMMDD or CCYYMMDD, and HHMM or HHMMSS of the 24-hour clock.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// Makes the text a date record, or NONE when it is no such date. A two-digit year takes the run's century.
void TextToDate(IS& is, Operand& text);
// Makes the text a time record, or NONE when it is no such time.
void TextToTime(IS& is, Operand& text);

}  // namespace nexapi
