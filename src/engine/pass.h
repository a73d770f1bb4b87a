// A run is one or more passes. Each validates the inputs and then builds the outputs; inputs that are read in
// fetch units call for further passes.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// The status callback comes after this many objects or rules.
inline constexpr uint32_t kValidationInterval = 64;
inline constexpr uint32_t kBuildingInterval = 32;

struct Pass {
  // A warning about the input lets the run go on; any other code becomes its error.
  void StopUnlessTolerable(IS& is) const;

  RunCode& runWorst;
  bool first = true;
  RunCode worst = RunCode::Ok;
  bool consumedData = false;
  uint16_t finishedInputs = 0;
};

void ValidateInputs(IS& is, Pass& pass);
void BuildOutputs(IS& is, Pass& pass);

// Opens a card's data, or takes it up again in a later pass, and makes it the current card. Null, with the
// error set, on failure.
DS* OpenCard(IS& is, uint16_t index);
// Lets the cards of functional maps that have the card's source share its data.
void ShareSource(IS& is, uint16_t index);
// Tells the host; a card that was never opened has no handle.
int32_t ReportCardDone(IS& is, uint16_t index, uint32_t count, bool flag, RunCode code);

}  // namespace nexapi
