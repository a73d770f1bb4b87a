// The bytes of a character text item: a rule's value, reordered for its direction, converted into the item's
// character set, checked, padded, justified or cut to the item's sizes, restricted and released.
//
// The emitter reserves the bytes at the output position, records the data item with the lengths given here,
// keeps the actual content, writes the initiator and terminator, drops a shift-out after a shift-in it took
// back, and hands items of external serializers to their serializer.
#pragma once

#include "base/buffer.h"
#include "runtime/instance.h"

namespace nexapi {

// What the emitter knows of the output position.
struct TextPlace {
  bool inPadGroup = false;     // inside a group that pads its absent items
  bool releaseActive = false;  // an open output group has made a release character active
};

struct TextLayout {
  explicit TextLayout(const Buffer& sibling)
      : bytes(sibling.Sibling()), content(sibling.Sibling()), unreleased(sibling.Sibling()) {}

  // The text as written, without leading pads and release characters: the current value of a syntax item.
  ByteView value() const { return releaseCount == 0 ? Drop(bytes.view(), leadingPads) : unreleased.view(); }

  bool handled = true;   // false when the value's bytes cannot be had
  bool built = true;     // false when there is nothing to reserve or write: an empty item without pads
  bool hasPads = false;  // the item is sized with pad bytes, whether or not it needed any
  bool valid = true;  // false for a NUL character, a character the restriction forbids, a missing converter
  Buffer bytes;       // to be written: leading pads, the text with its release characters, trailing pads
  size_t leadingPads = 0;     // the bytes of pads in front, which the data item does not cover
  size_t recordedLength = 0;  // of the data item, from after the leading pads
  size_t releaseCount = 0;
  bool startsWithShiftOut = false;  // the text begins a double-byte run
  // The bytes differ from the content: release characters, replacements, or shifts at the ends. `content` is
  // then the value without pads and release characters, before replacements.
  bool keepsContent = false;
  Buffer content;
  // The value, where release characters make the bytes differ from it.
  Buffer unreleased;
};

// Lays out the operand as an item of the type; a null operand is empty text in the map's set. A NUL character
// is traced, and an invalid item sets the run's warning that an output holds invalid objects. The operand is
// not changed.
TextLayout BuildCSText(IS& is, const TypeRec& type, Operand* operand, TextPlace place = {});

}  // namespace nexapi
