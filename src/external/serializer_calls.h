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

// What the serializer makes of an item with a value.
struct SerializedItem {
  explicit SerializedItem(const Buffer& sibling) : content(sibling.Sibling()) {}

  ItemMarkup markup;  // `begin` goes ahead of the item, `end` behind it; each at most kMarkupRoom bytes
  // The bytes that stand in the card for the item's text, when the serializer replaced it; the text stays
  // the item's content.
  bool replaced = false;
  Buffer content;
  size_t textLength = 0;  // of the text that the serializer left, at most the text's
};
inline constexpr size_t kMarkupRoom = 10240;

// Hands the item's text to the serializer of its type; with `withContent`, the serializer may replace it.
SerializedItem HandleItemData(IS& is, const TypeRec& type, ByteView text, uint8_t contentFlags,
                              bool withContent);

enum class SerializerCommand : uint16_t {
  End = 0,
  Begin = 1,
};

// Appends to `markup` what the serializer of the group type writes at its begin or its end; nothing when it
// writes nothing. `nested`: the group's first component is written by the engine, not by a serializer.
void HandleGroup(IS& is, TypeId type, SerializerCommand command, bool nested, Buffer& markup);

}  // namespace nexapi
