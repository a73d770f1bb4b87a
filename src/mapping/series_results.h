// The members that a rule's series functions hand out, one per evaluation. While any of the rule's blocks has
// members left, the next evaluation takes a next member instead of moving the rule parameters; with several
// blocks the members are counted like an odometer whose first wheel is the block of the function met first in
// the rule.
#pragma once

#include <span>

#include "runtime/rule_state.h"

namespace nexapi {

enum class NextMember {
  Evaluate,  // a block has a member for the next evaluation
  Step,      // every combination of members has been used: the rule parameters move on
};

// Sets the blocks, oldest first, so that the next evaluation yields the next combination of their members.
// `stepPending` says whether the blocks gave out at the last choice.
NextMember ChooseNextMember(std::span<SeriesResult> blocks, bool& stepPending);

}  // namespace nexapi
