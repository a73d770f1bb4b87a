// Reading the data of a date and time item.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// Reads the data as a date and time of the item's type, in its edit string, set and language, into `date`.
// False when the data does not match.
bool ValidateDateTime(IS& is, const TypeRec& item, ByteView data, DT& date);

}  // namespace nexapi
