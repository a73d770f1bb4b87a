// Reading the data of a date and time item.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// Reads the data as a date and time of the item's type, in its edit string, set and language, into `date`.
// False when the data does not match.
bool ValidateDateTime(IS& is, const TypeRec& item, ByteView data, DT& date);

// Reads the front of `data` as a date and time of the edit string (0 for the current one), in the set (NATIVE
// for the map's) and with the names of the language, into is.values.dt. Returns the bytes that it matched; 0
// when the text is not valid, or there is no edit string or converter. When the default text matches, the
// level (if one is given) is marked with LevelState::DefaultMatched. Nothing past `data` is read.
uint32_t ValidateDateTime(IS& is, PoolId editString, CharSet set, ByteView data, LS* level, uint8_t language);

}  // namespace nexapi
