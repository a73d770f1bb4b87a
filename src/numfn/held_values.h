// Values kept apart from the operand table while a series is ordered, so that a million of them cost no
// operands and no second reading of their objects: each keeps its attributes and its bytes, or its digits,
// from which an operand that compares as it did is made again.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/instance.h"

namespace nexapi {

class HeldValues {
 public:
  // Keeps a copy of the value, and returns its number, counted from 0 in the order of holding.
  uint32_t Hold(IS& is, Operand& value);
  // Makes `into`, which it clears first, equal to the held value. It borrows the held bytes: clear it
  // before the next Hold.
  void Restore(uint32_t number, Operand& into) const;

 private:
  enum class Holding : uint8_t { Bytes, Inline, Number };
  struct Held {
    OperandInfo info;
    uint64_t start = 0;  // in bytes_
    uint32_t size = 0;
    Holding holding = Holding::Bytes;
    uint8_t scale = 0;
    Flags<MPFlag> numberFlags;
  };

  std::vector<Held> held_;
  std::vector<uint8_t> bytes_;
};

}  // namespace nexapi
