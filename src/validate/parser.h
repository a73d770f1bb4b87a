// The parser: a recursive descent over the type tree that decides what the data of the current card is.
#pragma once

#include <cstdint>

#include "base/flags.h"
#include "runtime/instance.h"

namespace nexapi {

// What a parent tells the object that it tries, and an item tells the search for its size.
enum class ParseFlag : uint8_t {
  Asserted = 0x01,          // the object is known to exist, unless it is tried as a partition
  OpenEnded = 0x04,         // no syntax need follow the group's last component
  Terminated = 0x08,        // a syntax object follows the object as a whole
  EndsAtSyntax = 0x10,      // the object extends to the next syntax object of an enclosing level
  KnownByInitiator = 0x20,  // once its initiator is found, the object is known to exist
  FullSearch = 0x40,        // the size of an item is not decided by the quick rules
};
using ParseFlags = Flags<ParseFlag>;

enum class Outcome : int8_t {
  Failed = -1,  // not there, and the position fails even if it is optional
  Absent = 0,
  Found = 1,  // valid or not: the status tells
};

// Tries an object of the type at the position of the top level. What is found is described by that level,
// for the caller to record with SetTypeFound; the objects inside it are recorded already. What an attempt in
// vain leaves behind is for the caller to take back. Bad data is never an error of the run.
Outcome ValidateInput(IS& is, const TypeRec& type, ParseFlags flags);

}  // namespace nexapi
