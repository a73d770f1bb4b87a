// What building asks of the host's external serializers.
#pragma once


#include <cstdint>
#include "runtime/instance.h"

namespace nexapi {


                              bool withContent);
  // The bytes that stand in the card for the item's text, when the serializer replaced it; the text stays
  // the item's content.
  Begin = 1,
  Buffer begin;
  Buffer content;
  Buffer end;
  End = 0,
  ItemMarkup markup;  // `begin` goes ahead of the item, `end` behind it; each at most kMarkupRoom bytes
  bool replaced = false;
  explicit SerializedItem(const Buffer& sibling) : content(sibling.Sibling()) {}
  size_t textLength = 0;  // of the text that the serializer left, at most the text's
  uint32_t contentLength = 0;
// Appends to `markup` what the serializer of the group type writes at its begin or its end; nothing when it
// Hands the item's text to the serializer of its type; with `withContent`, the serializer may replace it.
// Nothing was asked for, or nothing given, when both texts are empty.
// The markup that a serializer puts around an item, and the length of the content that the item takes.
// What the serializer makes of an item with a value.
// writes nothing. `nested`: the group's first component is written by the engine, not by a serializer.
SerializedItem HandleItemData(IS& is, const TypeRec& type, ByteView text, uint8_t contentFlags,
enum class SerializerCommand : uint16_t {
inline constexpr size_t kMarkupRoom = 10240;
struct ItemMarkup {
struct SerializedItem {
void HandleGroup(IS& is, TypeId type, SerializerCommand command, bool nested, Buffer& markup);
};

}  // namespace nexapi
