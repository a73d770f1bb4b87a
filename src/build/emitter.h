// Every value that a build program writes into an output card goes through here: an item is written by the
// writer of its presentation, framed by its own initiator and terminator when syntax is asked for; a group is
// rebuilt by its program with the input object as the copy source; an absent object is written in its absent
// form (none literal, default text, pads, the syntax of an empty group, or the group's program with nothing
// to copy).
#pragma once

#include "build/item_writers.h"
#include "runtime/instance.h"

namespace nexapi {

enum class EmitFlag : uint8_t {
  NoAlways = 0x20,    // an absent group is built without turning SYN_ALWAYS on
  WithSyntax = 0x40,  // an item is framed by the initiator and terminator of its program
};

// Writes the object of `type` for `operand`; null for no operand. Whether something was built and, for an
// item with a value, whether its writer made a valid item of it; anything else built counts as valid.
WriteResult CopyOperandToOutput(IS& is, Operand* operand, TypeId type, Flags<EmitFlag> flags);

// Rebuilds the group that the operand refers to by the program of the type it was found as. False when that
// type has no program.
bool BuildAGroup(IS& is, const Operand& operand, TypeId type);

// Writes a group that has no data: its none literal, its initiator and terminator, or its program with
// nothing to copy. False when it has no program.
bool BuildANoneGroup(IS& is, TypeId type);

}  // namespace nexapi
