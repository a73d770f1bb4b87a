// Values kept apart from the operand table while a series is ordered or searched, so that a million of them
// cost no operands and no second reading of their objects: each keeps its bytes, or its digits, and shares
// its attributes with the values held before it that have the same, from which an operand that compares as
// it did is made again.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/operand.h"

namespace nexapi {

class HeldValues {
 public:
  // Keeps a copy of the value, whose bytes (unless it is a number) are `bytes`, and returns its number,
  // counted from 0 in the order of holding. `bytewise` is the set, if any, in which the holder orders the
  // value by its bytes alone.
  uint32_t Hold(const Operand& value, ByteView bytes, std::optional<CharSet> bytewise = std::nullopt);
  // Makes `into`, which it clears first, equal to the held value. It borrows the held bytes: clear it
  // before the next Hold.
  void Restore(uint32_t number, Operand& into) const;
  // Whether the held value is a number that is not NONE: two such compare by their numbers alone.
  bool HoldsNumber(uint32_t number) const;
  // Makes `into` the number of a held value that HoldsNumber.
  void RestoreNumber(uint32_t number, MP& into) const;
  // The set given when the value was held, and the bytes kept of it.
  std::optional<CharSet> BytewiseSet(uint32_t number) const {
    const Held& held = held_[number];
    return held.isBytewise ? std::optional(held.bytewise) : std::nullopt;
  }
  ByteView BytesOf(uint32_t number) const {
    const Held& held = held_[number];
    return {bytes_.data() + held.start, held.size};
  }
  size_t size() const { return held_.size(); }

 private:
  enum class Holding : uint8_t { Bytes, Inline, Number };
  // Small, so that the probes of a search by halves, which land far apart, read one cache line each.
  struct Held {
    uint64_t start = 0;  // in bytes_
    uint32_t size = 0;
    uint32_t attributes = 0;  // in attributes_
    uint32_t length = 0;
    DIADDR diaddr;
    Holding holding = Holding::Bytes;
    uint8_t scale = 0;
    Flags<MPFlag> numberFlags;
    bool isBytewise = false;
    CharSet bytewise = CharSet::NATIVE;
  };

  std::vector<Held> held_;
  std::vector<OperandInfo> attributes_;
  std::vector<uint8_t> bytes_;
};

}  // namespace nexapi
