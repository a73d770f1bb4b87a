// What building asks of the host's external serializers: the markup that goes around an item of their type,
// and the content that replaces the item's text in the card.
#pragma once

#include <cstdint>
#include <optional>

#include "base/buffer.h"
#include "runtime/instance.h"

namespace nexapi {

struct SerializedItem {
  explicit SerializedItem(const Buffer& sibling)
      : before(sibling.Sibling()), after(sibling.Sibling()), content(sibling.Sibling()) {}

  Buffer before;  // markup written ahead of the item; empty for none
  Buffer after;   // markup written behind it
  // The bytes that stand in the card for the item's text, when the serializer replaced it; the text stays
  // the item's content.
  bool replaced = false;
  Buffer content;
  size_t textLength = 0;  // of the text that the serializer left, at most the text's
};

// Hands the item's text to the serializer of its type. Without `withContent` the serializer is offered no
// room for replacement content. Each markup is at most kSerializerMarkupRoom bytes.
inline constexpr size_t kSerializerMarkupRoom = 10240;
SerializedItem HandleItemData(IS& is, const TypeRec& type, ByteView text, uint8_t contentFlags,
                              bool withContent);

}  // namespace nexapi
