// The series that EXTRACT, LOOKUP, UNIQUE, REJECT, SORTUP and SORTDOWN make of a series of objects: the
// objects they keep, in the order in which they are handed out, built at once when the function is first
// evaluated.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/held_values.h"
#include "runtime/instance.h"

namespace nexapi {

struct Selection {
  uint16_t card = 0;
  uint16_t rp = 0;  // the parameter that stands on each object as it is handed out; 0 for none
  std::vector<DIADDR> objects;
  // Of the sorts and UNIQUE over an input card: the bytes read of the objects, by their places in `objects`.
  KeptBytes kept;
  DIADDR lastVisited;  // of UNIQUE over a path: the last object whose value the walk read
};

// The selection of the function at the node, the rule pointer on its first argument; afterwards the rule
// pointer is behind the node. Nothing when the function has no series scope or cannot take its first
// argument. LOOKUP stops at its first object.
std::optional<Selection> Select(IS& is, RuleNode node);

// Puts the selection's parameter on the object, and the parameters below it on their first occurrences
// under it.
void StandOn(IS& is, const Selection& selection, DIADDR object);

// Once a selection of UNIQUE is handed out: puts its parameter back on the last object that its walk read,
// and steps the parameters above it that stand before that object forward to the one that contains it.
void StandAtEnd(IS& is, const Selection& selection);

// The value of one of the selection's objects, as a reference to it gives it; no operand when it is gone.
// Bytes kept for it at its place, if they are what its card would give, spare reading them again.
Value ValueOf(IS& is, const Selection& selection, DIADDR object, const KeptBytes* kept = nullptr,
              size_t place = 0);

}  // namespace nexapi
