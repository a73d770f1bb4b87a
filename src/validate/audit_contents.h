// The objects that an audited group contains, each on a line of its own after the group's, at every depth.
//
// They are found from the order of recording alone. An object is recorded when it ends, so a group's
// contents lie between the item recorded last before the group's data began (the marker) and the group's own
// item; a partition and the partitioned types above it are recorded one after the other, with one level,
// offset and length. The walk lists each object and then, before the next one of its depth, what it holds.
#pragma once

#include "validate/audit_search.h"
#include "validate/audit_writer.h"

namespace nexapi {

// Lists the contents of the group, which is the current instance of the entry.
void AuditDetail(IS& is, AuditWriter& writer, const AUDITENT& entry, const ItemRef& group);

}  // namespace nexapi
