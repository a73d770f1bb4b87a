// Partitioned types, whose objects are one of their partitions, and the question whether an object needs data
// of its own.
#pragma once

#include "runtime/instance.h"
#include "validate/parser.h"

namespace nexapi {

enum class PartitionTrial : bool { InOpenLevel, CloseLevelFirst };

// Tries the partitions of the type at the position, and records the one that matches. False when none does.
bool TestPartition(IS& is, const TypeRec& partitioned, PartitionTrial trial, ParseFlags sizeFlags);

// Whether an object of the type needs data of its own. A type met again while this is being decided does not.
bool AnyRequiredContent(IS& is, const TypeRec& type);

}  // namespace nexapi
