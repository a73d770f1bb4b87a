// Whether the value of an item is written as its presentation says: text, numbers of every kind, dates and
// times. The tests read no more than the bytes that they are given.
#pragma once

#include <cstdint>
#include <optional>

#include "base/bytes.h"
#include "runtime/instance.h"

namespace nexapi {

// Tests the item whose value, without its pads, the top level describes: `value` holds its bytes from the
// level's dwItemOffset on, at least dwItemSize of them. False when the presentation is not valid; a fault of
// the digit limits alone is recorded in the level's status and passes. A date may take up to the level's
// dwLength bytes, and a text with release characters may grow the level; bytes beyond `value` come from the
// card.
bool CheckItemRepresentation(IS& is, const TypeRec& item, ByteView value);

// The significant digits of packed decimal data; nothing when it is not packed decimal.
std::optional<uint32_t> ValidatePacked(ByteView data);
// Twice the length of BCD data; nothing when it is not BCD.
std::optional<uint32_t> ValidateBCD(ByteView data);
// The digits of zoned decimal data in the set, one for each character; nothing when it is not zoned decimal.
std::optional<uint32_t> ValidateZoned(ByteView data, CharSet set, ICUCACHE& cache);

}  // namespace nexapi
