// Cursors over the occurrences of a path of types, and lists of the items of a component, for the rules that
// step through series while a card is validated. Both see the items recorded so far in the current card: an
// object is recorded when it ends, after what it contains, and what was recorded since a level began lies in
// that level.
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
  uint32_t dwIndex = 0;  // of the next item to be read
  std::vector<DIADDR> items;
};

// One type of the path, and the occurrence of it that the cursor stands on: none before the first.
struct SeriesStep {
  TypeId type = 0;
  DIADDR item;
};

// A cursor over the innermost items that a path of types designates, in the order of the data. Each step's
// occurrence lies inside the occurrence of the step before it.
struct SERIES {
  TypeId type() const { return steps.empty() ? 0 : steps.back().type; }

  uint16_t wCard = 0;
  DS* ds = nullptr;  // of that card
  uint32_t dwStartOffset =
      0;  // of the top level when the cursor was set up: no outermost occurrence is before it
  std::vector<SeriesStep> steps;  // outermost first
  bool delivered = false;         // the first innermost item has been handed out
  bool ended = false;
};

// The valid occurrences of the component that the node of rule code names, recorded since the top level
// began, in recording order, and the last occurrence even if it is invalid; nothing if there is none. Moves
// the rule position past the node when it stands on it.
std::optional<DILIST> InComp(IS& is, ByteView node);

// A cursor over the path that the node of rule code holds, standing before its first occurrence. A series
// runs over every occurrence of every step: markers of particular occurrences are passed over.
SERIES SetUpSeries(IS& is, ByteView node);

// The next innermost item, or none at the end or once the run has failed.
DIADDR GetNextInSeries(IS& is, SERIES& series);

// With `first`, finds the first occurrence of the whole path and returns its innermost item, none if there
// is none; otherwise what GetNextInSeries returns.
DIADDR GetNextOccurrence(IS& is, SERIES& series, bool first);

}  // namespace nexapi
