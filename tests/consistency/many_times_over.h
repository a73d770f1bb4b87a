// Realistic data in quantity.
#pragma once

#include <string>

#include "realistic/realistic_maps.h"

namespace nexapi::test {

// The data of the realistic set fit a page or two. A map whose input records each become an output record of
// their own gives, on its data many times over, its output as many times over; on such data small pages and
// budgets are felt. Throws std::invalid_argument when the set has no map of that name.
RealisticMap ManyTimesOver(const std::string& name, int times);

// The one map of the set that is such a map.
inline constexpr char kRecordByRecord[] = "orders_to_records";

}  // namespace nexapi::test
