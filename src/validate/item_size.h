// How many bytes an item takes: by its fixed size, its size item, its delimiters, its restriction list or a
// search of the data, and how its content differs from its bytes.
#pragma once

#include <cstdint>

#include "runtime/instance.h"
#include "validate/parser.h"

namespace nexapi {

// The size in bytes of the item at the top level's position. EndsAtSyntax and FullSearch of `flags` count;
// the others are ignored.
uint32_t GetItemSize(IS& is, const TypeRec& item, ParseFlags flags);

enum class StopAtMaxChars : bool { No, Yes };
// The length of the content of a delimited item at the top level's position: as far as the first syntax
// object that ends it, no further than `maximum` bytes (0 for no maximum), and with StopAtMaxChars::Yes no
// further than the type's most characters. Release characters are taken out into actual content.
uint32_t Timing_FindDSize(IS& is, const TypeRec& item, uint32_t maximum, StopAtMaxChars stop);

}  // namespace nexapi
