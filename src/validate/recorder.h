// Making data items of the objects that are found, and taking them back.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

enum class RecordAs : bool { Found, Invalid };

// Records the object that the top level describes, followed by the partitioned types above its type. Whether
// it is valid follows from the level's status, unless the caller says that it is not.
void SetTypeFound(IS& is, const TypeRec& type, RecordAs as = RecordAs::Found);

// SetTypeFound for the root of a card, which is recorded whatever its type says, even when it is empty.
// Returns its item; none when the work file is full or the host has cancelled.
DIADDR SetRootFound(IS& is, const TypeRec& root);

enum class Since : bool {
  LevelStart,
  LastGoodComponent,  // the level goes back to where that component ended
};

// Withdraws what the top level has recorded. Does nothing if that is nothing, or once the run has failed.
void UnSetTypeFound(IS& is, Since since);

// Called when an object of the type begins. If it is audited with its contents, everything is recorded from
// here until the object itself is.
inline void BeginAuditedContents(IS& is, const TypeRec& type) {
  if (type.isAuditedWithContents() && is.isAudited()) ++is.parser.wAuditDepth;
}

}  // namespace nexapi
