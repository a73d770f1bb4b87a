// Whether the value of an item is written as its presentation says: text, numbers of every kind, dates and
// times. The tests read no more than the bytes that they are given.
#pragma once

#include <cstdint>
#include <optional>

#include "base/bytes.h"
#include "runtime/instance.h"

namespace nexapi {

// Tests the item whose value, without its pads, the top level describes. False when the presentation is not
// valid; a fault of the digit limits alone is recorded in the level's status and passes.
bool CheckItemRepresentation(IS& is, const TypeRec& item, ByteView value);

// The significant digits of packed decimal data; nothing when it is not packed decimal.
std::optional<uint32_t> ValidatePacked(ByteView data);
// Twice the length of BCD data; nothing when it is not BCD.
std::optional<uint32_t> ValidateBCD(ByteView data);
// The bytes of zoned decimal data in the set; nothing when it is not zoned decimal.
std::optional<uint32_t> ValidateZoned(ByteView data, CharSet set);

}  // namespace nexapi
