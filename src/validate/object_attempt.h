// What one call of the parser knows about the object it tries, beside what the level records hold. The
// common opening of every attempt fills it in; the item and group stages take it from there.
#pragma once

#include "runtime/instance.h"
#include "validate/parser.h"

namespace nexapi {

struct ObjectAttempt {
  ObjectAttempt(IS& instance, const TypeRec& tried, ParseFlags flags)
      : is(instance), type(tried), callFlags(flags) {}

  // Says once that the data is meant to be of this type: from here on a fault makes it invalid, not absent.
  void BecomeKnown() {
    if (knownToExist) return;
    knownToExist = true;
    is.WriteToMsgFile(Trace::KnownToExist, type);
  }

  IS& is;
  const TypeRec& type;
  const ParseFlags callFlags;
  ParseFlags sizeFlags;   // handed to the search for the object's size
  DelimId termDelim = 0;  // the terminator record that this attempt activated, or 0
  bool matchedInitiator = false;
  bool knownToExist = false;
  bool knownAtFirstDelimiter = false;  // a group identified by its initiator waits for its first delimiter
  bool parentPartitioned = false;
  bool needsNoneLiteral = false;  // an empty occurrence must be written as the none literal
};

// The stages that follow the common opening: a group with components, or anything else as an item.
Outcome ValidateGroup(ObjectAttempt& attempt);
Outcome ValidateItem(ObjectAttempt& attempt);

}  // namespace nexapi
