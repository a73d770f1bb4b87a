#pragma once

#include "runtime/instance.h"

namespace nexapi {

// Writes what the map selects of this pass to the audit log.
RunCode AuditData(IS& is);

}  // namespace nexapi
