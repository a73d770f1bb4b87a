// White space between the components of a group, the none literal of an empty object, and the records of an
// item's actual content where it differs from the bytes written.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// Writes the white-space literal of the open group at `gsIndex`. False when nothing could be reserved.
bool BuildAWhiteSpace(IS& is, uint32_t gsIndex);
// Writes the white space of the innermost open group that has any.
void BuildInnermostWhiteSpace(IS& is);

// Writes the type's none literal. False when nothing could be reserved.
bool BuildEmptySyntax(IS& is, TypeId type);

}  // namespace nexapi
