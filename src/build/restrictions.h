// Character restrictions of text items on output. A restriction either limits which characters an item may
// hold, or rewrites characters and sequences of them into others as the item is written.
//
// The record that a restriction names holds, from byte 8, a table of 256 entries by key byte, and a data area
// after it. The limiting kind has one byte an entry: 0x01 the byte may begin the text, 0x02 it may stand
// later. The rewriting kind has a big-endian word an entry, which on output says: 0x8000 the unit has a
// single replacement at the data-area offset in the low 12 bits; 0x4000 sequences that begin with the byte
// are listed in the output key list, which starts at the data-area offset given at byte 4. Input reads the
// same record its own way (see validate/translation.h).
//
// A unit is two bytes in the UCS-2 sets, named by its low-order byte, and in CII, named by its second byte;
// one byte in every other set. Sets served by ICU are limited by the record's regular expression instead.
// Nothing here reads outside the record or the text.
#pragma once

#include "base/buffer.h"
#include "base/bytes.h"
#include "runtime/instance.h"

namespace nexapi {

struct RestrictedText {
  bool allowed = true;   // the text keeps to a limiting restriction
  bool changed = false;  // a rewriting restriction replaced something
  ByteView text;         // what the item writes
};

// The text that an item of the type writes for `text`: the text itself, where it is, unless the type has a
// rewriting restriction, which appends what it writes to `out`. `text` must not lie in `out`. Whether the
// text is allowed does not change what is written.
RestrictedText HandleCharacterRestrictions(IS& is, const TypeRec& type, ByteView text, Buffer& out);

}  // namespace nexapi
