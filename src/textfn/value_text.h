// Any value as text: TEXT, CTEXT and NUMBERTOTEXT.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// Makes the value text in the way TEXT wants it: a number or a date by its format, or by the plain ones
// when it has none, in the map's set; a text of a card as an item's value in its item's set; other bytes as
// they are.
void MakeText(IS& is, Operand& value);

// Labels a text with another set, without converting a byte.
void Relabel(IS& is, Operand& text, CharSet set);

// Makes a number the plain text of its value. A character number of a card that came as its text is taken
// as it stands, but one whose content leaves out its pads is read again from the card with its pads.
void NumberText(IS& is, Operand& number, bool cameAsText);

}  // namespace nexapi
