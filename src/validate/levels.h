// Opening and closing the levels of the parser: one for each group that is being read.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// Opens a level for the group at the position of the top level, with its syntax in force, and returns it.
LS& PushLS(IS& is, const TypeRec& group);

enum class Closing : bool {
  Discard,  // the level's items are withdrawn, and its parent gives back the group's initiator
  Keep,     // the parent describes the group as its object under test
};

// Closes the top level, unless it is the card's own, and returns the one that is on top then.
LS& PopLS(IS& is, Closing closing);

}  // namespace nexapi
