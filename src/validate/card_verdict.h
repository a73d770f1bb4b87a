// What the trace and the run are told about an input card once its parse is over.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "base/run_code.h"
#include "runtime/trace_messages.h"
#include "storage/data_item.h"

namespace nexapi {

struct CardFacts {
  bool burst = false;      // read in fetch units
  bool laterPass = false;  // a burst card after the first pass
  bool empty = false;      // the card has no data
  bool external = false;   // an external parser read it
  bool invalidSeen = false;
  bool allConsumedBefore = false;  // the card says so already
  uint32_t consumed = 0;
  ObjectStatus rootStatus;
};

struct CardVerdict {
  RunCode code = RunCode::Ok;
  std::optional<Trace> message;  // its value is the card's number
  bool typeInError = false;
  bool allConsumed = false;
};

// `dataSize` gives the length of the card's data; it is asked only when the verdict needs it.
CardVerdict DecideCardVerdict(const CardFacts& facts, const std::function<uint32_t()>& dataSize);

}  // namespace nexapi
