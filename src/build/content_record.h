// The actual content of an output item: what the item holds, as opposed to its bytes in the card (without
// pads or release characters, before replacements, or what an external serializer was given). Later readers
// of the card (rules reading output objects, REFORMAT, the host) see the content.
#pragma once

#include "base/bytes.h"
#include "storage/data_item.h"

namespace nexapi {

class DS;

// Keeps `content` for every item recorded since `mark` (a diNext() taken before the item was reserved) that
// is marked as having actual content: the item itself, and the partitioned types above it that were recorded
// with it. An item that was not recorded gets nothing. Returns the number of records made.
size_t MakeAnRDH(DS& ds, DIADDR mark, ByteView content);

}  // namespace nexapi
