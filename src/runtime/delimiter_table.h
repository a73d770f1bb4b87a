// The delimiters, terminators and other syntax objects that are in force, when reading and when building. A
// record is named by its id, its index plus one. The active records are linked into lists by their first byte
// and by release character, so that a test at a position looks only at those that could stand there.
#pragma once

#include <cstdint>

namespace nexapi {

using DelimId = uint32_t;

struct Delim;

class DelimiterTable {
 public:
  // Forgets everything, as after an input card.
  void Reset() {}
  // Keeps the records and their values, as after an output card.
  void DeactivateAll() {}

  // A new zeroed record at the end of the table.
  DelimId GetDelimiter();
  Delim& operator[](DelimId id);

  // Links the record into the active lists. False when an equal record is active already: the record is then
  // not linked. A record without a value is never linked, and gives true.
  bool MakeDelimActive(DelimId id);
  // Unlinks the record and its continuation from every list.
  void MakeDelimInactive(DelimId id);
};

}  // namespace nexapi
