#pragma once

#include <span>

#include "base/run_code.h"
#include "nexapi/nexapi.h"

namespace nexapi {

struct IS;

// The arguments of RunInstance.
struct RunRequest {
  HOSTIO& host;
  std::span<CardInfo> overrides;
  const char* workDir = nullptr;
  int32_t audit = -1;
  FAILTEXT* failText = nullptr;
  const MapParms* parms = nullptr;
};

// Runs the instance once. This is the recovery point of every fatal error; however the run ends, its files
// are closed and the instance can run again.
RunCode Run(IS& is, const RunRequest& request) noexcept;

}  // namespace nexapi
