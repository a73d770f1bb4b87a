// Syntax that belongs to no type: literals, pads and markup written at the output position and committed at
// once, or added to the newest held entry.
#pragma once

#include "base/bytes.h"
#include "runtime/instance.h"

namespace nexapi {

// Whether text in the set switches between single and double bytes with shift-out and shift-in, where a
// shift-in that ends the output and a shift-out that follows it cancel out.
bool ShiftsAtSeams(const IS& is, CharSet set);

// Writes the bytes and commits them. In a set that shifts at seams, text that begins with a shift-out loses
// it when the output has just given back its closing shift-in. False when nothing could be reserved.
bool WriteAnonymousSyntax(IS& is, ByteView bytes, bool shiftsAtSeams = false);

// The text of a literal as the syntax of a build program writes it, in the set given: both quotes are its
// double quote, and white space its space.
Buffer ExpandedLiteral(IS& is, BStr literal, CharSet set);
// Expands the literal of the map's pool entry the first time it is written, and keeps it for the instance.
ByteView KeepExpandedMapLiteral(IS& is, PoolId id);
// The same for the literal of the map's pool entry, in the map's set; it stays as long as the instance.
inline ByteView ExpandedMapLiteral(IS& is, PoolId id) {
  const auto& kept = is.output.expandedLiterals;
  if (id < kept.size() && kept[id]) return *kept[id];
  return KeepExpandedMapLiteral(is, id);
}

}  // namespace nexapi
