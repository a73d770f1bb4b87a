// What building asks of the host's external serializers.
#pragma once

#include <cstdint>

#include "runtime/instance.h"

namespace nexapi {

// The markup that a serializer puts around an item, and the length of the content that the item takes.
// Nothing was asked for, or nothing given, when both texts are empty.
struct ItemMarkup {
  Buffer begin;
  Buffer end;
  uint32_t contentLength = 0;
};

// Asks the serializer of the card being built for the markup of an item of the type; `operand` is null for
// an item without data.
ItemMarkup HandleItemData(IS& is, TypeId type, const Operand* operand);

}  // namespace nexapi
