// The text of the date that an operand holds, for an output item of a date type or for a rule that wants the
// date as text. The emitter pads, frames and records an item's bytes; this writes and packs them.
#pragma once

#include <cstdint>

#include "base/buffer.h"
#include "mapfile/type_record.h"
#include "runtime/instance.h"
#include "runtime/operand.h"

namespace nexapi {

// Whose format, set and language the text takes.
enum class DateTarget : bool {
  Operand,  // the operand's, with the names of the set's own language
  Item,     // the type's
};

struct DateBuild {
  // False when the operand holds no date, or BCD digits that are not digits: nothing is written.
  bool read = false;
  // False, even with bytes written, when a part is written as marks or could not be written.
  bool valid = false;
};

// Appends the text of the date in `operand` to `out`, packed when `type` is a packed or BCD item. A text
// operand is read by its own format; a date record is written, and keeps the parts that writing computes;
// BCD digits are read by their format as ASCII digits, the last `type.fixedSize` of them. `type` is the
// item's, or for a rule without one a fresh record of the map's set. An operand that is no date becomes NONE.
DateBuild BuildADTObject(IS& is, const TypeRec& type, Operand& operand, DateTarget target, Buffer& out);

// Gives the operand the text as its value, or NONE when the text is empty.
void PutDateText(Operand& operand, Buffer text);

}  // namespace nexapi
