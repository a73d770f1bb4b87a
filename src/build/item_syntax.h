// The initiator or terminator of an item, which the item's own build program holds as a syntax instruction.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// Runs the item-syntax instructions from `pc` in the map's build code, in the item's set `charset`, and
// returns the position after the syntax instruction that was written, or the position reached when none was.
uint32_t BuildInitTerm(IS& is, uint32_t pc, CharSet charset);

}  // namespace nexapi
