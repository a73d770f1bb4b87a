#include "base/run_code.h"

#include <array>
#include <cstddef>

namespace nexapi {
namespace {

constexpr uint8_t kWarning = 4;
constexpr uint8_t kError = 8;
constexpr uint8_t kFatal = 16;

// clang-format off
constexpr std::array<uint8_t, 40> byErrorLevels = {
    /*  0 */ 0,      kFatal,   kFatal, kError, kError,   kError, kFatal,   kError,   kError,   kError,
    /* 10 */ kFatal, kError,   kError, kError, kWarning, kError, kError,   kError,   kWarning, kFatal,
    /* 20 */ kError, kWarning, kError, kError, kError,   kError, kWarning, kWarning, kWarning, kWarning,
    /* 30 */ kFatal, kFatal,   kFatal, kFatal, kWarning, kFatal, kFatal,   kFatal,   kFatal,   kFatal};
// clang-format on

// A host may return any number at the end of a pass; one that we don't know is not taken lightly.
uint8_t Weight(RunCode code) {
  const auto index = static_cast<size_t>(code);
  return index < byErrorLevels.size() ? byErrorLevels[index] : kFatal;
}

}  // namespace

void MergeCode(RunCode& worst, RunCode code) {
  if (Weight(code) > Weight(worst)) worst = code;
}

}  // namespace nexapi
