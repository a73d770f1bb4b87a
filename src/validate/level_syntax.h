// The syntax that a level brings into force: its delimiter, its release character, and the scope of the
// syntax objects that the level's types define.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// Sets up the syntax of the level just pushed: takes its delimiter and release character from its type or
// shares its parent's, opens a syntax scope when the type defines syntax objects of its own, and activates
// them.
void SetUpLS(IS& is);

// Activates the type's terminator unless an equal one is active already. Returns the record that this call
// activated, which the caller deactivates when the object is finished, or 0.
DelimId SetTerminator(IS& is, const TypeRec& type);

// Closes the innermost syntax scope if the type opened it; otherwise does nothing.
void PopSyntax(IS& is, const TypeRec& type);

}  // namespace nexapi
