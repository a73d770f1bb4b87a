// RESTART skips data that a group does not recognise: one byte at a time goes into an invalid object of the
// restart component's type, until that component matches again or the data ends.
#pragma once

#include <cstdint>

#include "runtime/instance.h"

namespace nexapi {

struct AbsorbedByte {
  uint32_t end = 0;         // of the object that took the byte
  uint32_t length = 0;      // of that object
  bool beyondData = false;  // it reaches past the known end of the data
};

// Adds the byte at the top level's position to the skipped bytes: the last item grows when it is an invalid
// object of the restart type (with the partitioned items that stand for it at its offset), else a new invalid
// one-byte object of that type is recorded.
AbsorbedByte AbsorbByte(IS& is, const TypeRec& restartType);

}  // namespace nexapi
