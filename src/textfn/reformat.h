// REFORMAT: a value written as an object of the type that the rule builds, whatever the value's own type. An
// item value is converted to the target item's presentation and written by the item writers; an input group
// is taken apart component by component and its parts are written, recursively, as the components of the
// target group, with the target group's syntax and with empty occurrences for the required components that
// have no data.
//
// What comes back stands for the rule's value: marked Built once the object is in the output, NONE when
// nothing can stand for it, or a text that the rule's own output step writes (a value made text for a text
// item that is not an item value itself, such as a whole group).
#pragma once

#include "runtime/instance.h"
#include "storage/item_ref.h"

namespace nexapi {

// Writes the value as an object of `type`, or makes it the text of one. Type 0 and NONE write nothing.
Value ReformatInto(IS& is, Value value, TypeId type);

// Rebuilds the input group that the value refers to as a group of type `group`. A group type without
// components is left alone; a value that refers to no object becomes NONE.
Value ReformatGroup(IS& is, Value value, TypeId group);

// The value of a recorded input object as REFORMAT reads it: an item as its text, a number as an MP, binary
// numbers as their value with the implied places of their type, a group as a reference to it.
Value ComponentOperand(IS& is, DS& ds, const ItemRef& object);

// Whether an item's pads apply where it is being built: always, or only inside a group that pads.
bool PadsInForce(const IS& is, const TypeRec& type);

}  // namespace nexapi
