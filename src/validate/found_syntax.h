// The values of syntax items that have been found: the delimiters, initiators, terminators and release
// characters that are the data of another type take their values from here.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// Keeps the value of a syntax item that the parser has found, for the syntax objects that take their value
// from it. The bytes need only last the call. A value longer than a syntax object can hold leaves the item's
// record without one.
void KeepFoundSyntax(IS& is, const TypeRec& item, ByteView value);

// The record that holds the value of the syntax item, made for it if there is none yet. A new record matches
// in the item's set, the map's when the item names none.
DelimId SyntaxItemRecord(IS& is, const TypeRec& item);

// The record's value becomes the text, as one counted run. A record that is linked is linked again under its
// new value. False, and no value, for a text that is empty or too long.
bool SetFoundValue(IS& is, DelimId record, ByteView text);

// The last object of the syntax item found in the current card, as an operand; none when there is none.
Value SyntaxItemData(IS& is, TypeId item);

// Gives the record the data of the last object of its syntax item. False when there is none.
bool TakeSyntaxItemValue(IS& is, DelimId record);

}  // namespace nexapi
