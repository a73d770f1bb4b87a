// Copying input objects into the output: a group given as a rule's value is rebuilt by running the output
// type's program with the input object as its copy source.
#pragma once

#include <optional>

#include "runtime/instance.h"

namespace nexapi {

// Copies the next object of the type from the current copy source. True when another object of the type
// follows the one copied.
bool CopyType(IS& is, TypeId type);
// Copies the data of the next object of the type, without its syntax. True when another follows.
bool CopyData(IS& is, TypeId type);

// The type that a recorded object was found as: its own, or for an object of a partitioned type, that of the
// partition recorded before it. None when the object or its partition is not there.
std::optional<TypeId> TypeFoundAs(IS& is, DS& ds, DIADDR object);

}  // namespace nexapi
