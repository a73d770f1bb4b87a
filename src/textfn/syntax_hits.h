// Where PACKAGE last found a syntax item of a card, so that an object further on can go on from there.
#pragma once

#include <cstdint>

#include "storage/data_item.h"

namespace nexapi {

class DS;

// The last item of the type recorded before `before` in the card, or none. It holds while the card's items
// are as they were, at this revision of the card's work file.
struct SyntaxItemHit {
  const DS* ds = nullptr;
  uint16_t type = 0;
  uint64_t revision = 0;
  DIADDR before;
  DIADDR found;
};

}  // namespace nexapi
