// The syntax that a level brings into force: its delimiter, its release character, and the scope of the
// syntax objects that the level's types define.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// The set in which the type's initiator, terminator or empty literal is matched: an item's own, a group's
// set of syntax, or else the one that the syntax object names, or else the map's.
CharSet SyntaxCharsetOf(const IS& is, const TypeRec& type, CharSet named);

// Sets up the syntax of the level just pushed: its components, its release character, and its delimiter,
// which it shares with an enclosing level that has an equal one in force and otherwise activates itself.
void SetUpLS(IS& is);

// Activates the type's terminator unless an equal one is active already, before the type's data are read.
// The type's release character becomes that of the top level. A type that has an initiator as well opens a
// syntax scope of its own, which hides every syntax object of the enclosing groups until PopSyntax.
// Returns the record that this call activated, which the caller deactivates when the object is finished, or
// 0.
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
