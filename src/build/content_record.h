// The actual content of an output item: what the item holds, as opposed to its bytes in the card (without
// pads or release characters, before replacements, or what an external serializer was given). Later readers
// of the card (rules reading output objects, REFORMAT, the host) see the content.
//
// The record is made before the item is reserved, and the reservation gives it to the item that it records;
// an item is marked as having actual content only when it has taken a record.
#pragma once

#include <cstddef>

#include "base/bytes.h"
#include "storage/data_item.h"

namespace nexapi {

class DS;

// Makes the record of the content wait for the item about to be reserved.
void PrepareAnRDH(DS& ds, ByteView content);

// After the reservation, which took `mark` (a diNext()) before it: every further item recorded for the
// object, those of the partitioned types above it, gets a record of the content of its own. A record that
// no item took is dropped. Returns the number of items that have the content.
size_t MakeAnRDH(DS& ds, DIADDR mark, ByteView content);

}  // namespace nexapi
