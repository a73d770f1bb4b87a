// Cursors over the occurrences of a path of types, and lists of the items of a component, for the rules that
// step through series.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/instance.h"

namespace nexapi {

// The items of the occurrences of one component, and the card that holds them.
struct DILIST {
  uint16_t wCard = 0;
  TypeId wType = 0;
  std::vector<DIADDR> items;
};

// A cursor over the innermost items that a path of types designates, in the order of the data.
struct SERIES {
  uint16_t wCard = 0;
  std::vector<TypeId> path;     // outermost first
  std::vector<DIADDR> current;  // the item of each step of the path that the cursor stands on
  bool ended = false;
};

// The items of the component that the node of rule code names, or nothing. Moves the rule position past the
// node when it stands on it.
std::optional<DILIST> InComp(IS& is, ByteView node);

// A cursor over the path that the node of rule code holds, standing before its first occurrence.
SERIES SetUpSeries(IS& is, ByteView node);

// The next innermost item, or none at the end or once the run has failed.
DIADDR GetNextInSeries(IS& is, SERIES& series);

}  // namespace nexapi
