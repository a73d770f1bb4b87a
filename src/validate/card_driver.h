#pragma once

#include "runtime/instance.h"

namespace nexapi {

// Parses the open card, records its objects, binds its operand to the root and returns the verdict. What the
// parse accounts for is left in ParserState::dwConsumed.
RunCode Timing_ValidateAnInputCard(IS& is, uint16_t card, DS& ds, bool firstPass);

}  // namespace nexapi
