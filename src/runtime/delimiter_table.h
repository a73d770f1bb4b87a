// The delimiters and terminators that are in force, when reading and when building.
#pragma once

namespace nexapi {

class DelimiterTable {
 public:
  // Forgets everything, as after an input card.
  void Reset() {}
  // Keeps the records and their values, as after an output card.
  void DeactivateAll() {}
};

}  // namespace nexapi
