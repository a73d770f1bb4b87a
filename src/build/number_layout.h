// The bytes of a number item: a binary integer, a float, packed decimal, BCD, zoned decimal, or a character
// number laid out by its number format (build/character_number.h).
//
// The emitter reserves the bytes at the output position, records the data item (from after `leadingPads`,
// invalid unless `valid`), keeps the actual content when `recordsContent`, writes the initiator and
// terminator and hands items of external serializers to their serializer. A rule function that formats a
// number keeps the bytes as the operand's text with StoreAsText.
#pragma once

#include <functional>

#include "base/buffer.h"
#include "runtime/instance.h"

namespace nexapi {

// What the emitter knows of the output position and the card.
struct NumberPlace {
  bool inPadGroup = false;  // inside a group that pads its absent items
  // The bytes become the operand's text, not the card's: an item without a number format of its own then
  // takes the current one.
  bool toOperand = false;
  // The data of the last object of another type, for separators that a number format takes from there.
  // False, with nothing appended, when there is none; unset, there is never one.
  std::function<bool(TypeId, Buffer&)> typeData;
};

struct NumberLayout {
  explicit NumberLayout(const Buffer& sibling) : bytes(sibling.Sibling()) {}

  // False when the value does not fit the item, is an error value, or cannot be written in the item's set for
  // want of a converter. The bytes stand all the same: the overflow field, the low-order bytes of a binary
  // integer, or nothing.
  bool valid = true;
  Buffer bytes;
  size_t leadingPads = 0;       // of a right-justified character number, which the data item does not cover
  bool recordsContent = false;  // the content without the leading pads is to be kept
};

// Lays out a number for an item of the type. `type` with id 0 is a scratch record that the caller made
// fresh for this call; it is always a character number. The operand becomes an MP where it was text, or
// where the item is not binary.
NumberLayout BuildANumberObject(IS& is, const TypeRec& type, Operand& operand, const NumberPlace& place = {});

// The operand's value becomes the layout's bytes, as text.
void StoreAsText(Operand& operand, NumberLayout&& layout);

}  // namespace nexapi
