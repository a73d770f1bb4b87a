#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "charset/descriptor.h"

namespace nexapi {

// The month, 1 to 12, with whose English name the text begins, in either case; 0 for none. With `shortNames`
// three letters are enough. The text ends before the character `stop`. Of a UCS-2 character only the low
// byte is looked at.
uint16_t GetMonthNoFromName(ByteView text, const CSDESC& set, uint8_t stop, bool shortNames);

}  // namespace nexapi
