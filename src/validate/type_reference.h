// Finding the objects that a component rule names by a path of types.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// The item of the last object that the path designates among those recorded so far in the card, as seen from
// the top level; none when there is none. The path is the compiled map's array of big-endian words.
DIADDR GTDDI(IS& is, DS& ds, ByteView path);

}  // namespace nexapi
