// The whole number that a count or a day argument stands for, read from its binary form.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "runtime/instance.h"
#include "textfn/number_operands.h"

namespace nexapi {

struct SignedWord {
  uint32_t magnitude;
  bool negative;
};

// The operand made binary. A number with places is cut toward zero, and one too large for 32 bits stands for
// the largest. Nothing when the operand holds no number.
inline std::optional<SignedWord> DataWordOf(IS& is, Operand& operand) {
  // A decimal number is taken as a double, whose magnitude saturates below, rather than as an integer, whose
  // digits past 32 bits would wrap: every count up to 32 bits is exact in a double.
  MakeOperandBinary(is, operand, BinaryWanted::Double);
  if (operand.isNone()) return std::nullopt;
  if (operand.form.Has(Form::Float)) {
    const double value = std::trunc(operand.real());
    if (std::isnan(value)) return SignedWord{0, false};
    constexpr double kLargest = std::numeric_limits<uint32_t>::max();
    const double magnitude = std::fabs(value);
    return SignedWord{
        magnitude >= kLargest ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(magnitude),
        value < 0};
  }
  if (!operand.form.Has(Form::Binary)) return std::nullopt;
  return SignedWord{operand.magnitude(), operand.isNegative() && operand.magnitude() != 0};
}

}  // namespace nexapi
