// What the loader makes sure of, so that the engine can trust the map. Each check throws MapRefused for
// whatever the engine would follow out of bounds or in a circle, and passes over bytes that the engine does
// not read.
#pragma once

#include "mapfile/compiled_map.h"

namespace nexapi {

// The records of types, components, cards and maps. The other checks rely on this one.
void CheckRecords(const CompiledMap& map);

// The rules that components and build programs name, and the build programs of cards and types. Relies on
// the records being sound.
void CheckCode(const CompiledMap& map);

}  // namespace nexapi
