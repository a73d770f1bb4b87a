// The two process-wide lists, of loaded maps and of instances. They own their entries, and a handle is valid
// only while it is listed. Whatever takes a HOSTIO holds the host's lock while it touches a list, and only
// then.
#pragma once

#include <cstdint>
#include <memory>

#include "base/heap.h"
#include "mapfile/card_info.h"
#include "nexapi/host.h"

namespace nexapi {

struct IS;
struct MS;

XMH List(std::unique_ptr<MS> map, const HOSTIO& host);
// Gives the instance its serial number.
XIH List(std::unique_ptr<IS> instance, const HOSTIO& host);

// Null for a handle that is not listed. Finding again the instance that this thread found last takes no lock
// while the list of instances has not changed since.
MS* Find(XMH map, const HOSTIO& host);
IS* Find(XIH instance, const HOSTIO& host);
std::unique_ptr<MS> Unlist(XMH map, const HOSTIO& host);
std::unique_ptr<IS> Unlist(XIH instance, const HOSTIO& host);
std::unique_ptr<IS> UnlistAnInstanceOf(const MS& map, const HOSTIO& host);

// Frees every instance and every map.
void ClearLists();

// Needs no host: the serial numbers have a lock of their own.
HeapPtr<uint8_t[]> CopyDBInfo(DatabaseReference reference);

}  // namespace nexapi
