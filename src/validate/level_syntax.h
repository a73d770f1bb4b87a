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

// How far the syntax in force reaches: the records of the delimiter table and the open syntax scopes.
struct SyntaxMark {
  DelimId delims = 0;
  size_t scopes = 0;
};
SyntaxMark MarkSyntax(IS& is);
// Takes back what was brought into force since the mark: closes the scopes opened since, innermost first,
// deactivates the records made since that are still active, and forgets them.
void RollBackSyntax(IS& is, SyntaxMark mark);

}  // namespace nexapi
