// Going through a text unit by unit, and what each unit is: the shifts and marks of a set are units of their
// own, a character of UCS-2 has two bytes, and a MIXED text has one a byte.
#pragma once

#include <algorithm>
#include <cstring>
#include <optional>

#include "runtime/instance.h"
#include "unicode/encoding.h"

namespace nexapi {

// The bytes of the unit at the front of a text that is not empty.
inline size_t UnitLength(Encoding encoding, ByteView text) {
  CharReader reader(encoding, text);
  reader.Next();
  return std::max<size_t>(reader.length(), 1);
}

// How the units of a working set are told apart. NATIVE text, which keeps the single-byte tables whatever the
// map's set, has one a byte.
inline Encoding UnitsOf(const IS& is, CharSet set) {
  return is.EncodingOf(set == CharSet::NATIVE ? CharSet::ASCII : set);
}

// Where `bytes` first stand in `text` at or after the offset `from`.
inline std::optional<size_t> FindBytes(ByteView text, size_t from, ByteView bytes) {
  const ByteView rest = text.subspan(from);
  const void* found = memmem(rest.data(), rest.size(), bytes.data(), bytes.size());
  if (!found) return std::nullopt;
  return static_cast<size_t>(static_cast<const uint8_t*>(found) - text.data());
}

inline size_t CountUnits(Encoding encoding, ByteView text) {
  size_t units = 0;
  for (CharReader reader(encoding, text); reader.Next();) ++units;
  return units;
}

}  // namespace nexapi
