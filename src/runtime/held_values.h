// Values kept apart from the operand table while a series is ordered or searched, so that a million of them
// cost no operands and no second reading of their objects: each keeps its bytes, or its digits, and shares
// its attributes with the values held before it that have the same, from which an operand that compares as
// it did is made again.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/operand.h"
#include "storage/card_bytes.h"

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

// The bytes that a card gave for objects, by the place of each in a list of objects, so that handing one out
// again reads nothing: each is kept with the offset and the length that it was read for.
class KeptBytes {
 public:
  // Makes room for `count` places and `bytes` bytes in all; places added so far are lost.
  void Reserve(size_t count, size_t bytes);
  // The bytes for the next place, or, without a read, nothing for it.
  struct Read {
    uint32_t offset = 0;
    uint32_t length = 0;
  };
  void Add(std::optional<Read> read, ByteView bytes = {});
  // For a list that keeps some of its objects in their order: moves the place `from` to `to`, which is not
  // after it, and drops the places from `count` on.
  void Move(size_t from, size_t to) {
    if (from < places_.size()) places_[to] = places_[from];
  }
  void Keep(size_t count) { places_.resize(std::min(count, places_.size())); }

  // The bytes kept for the place, locked as a card's bytes are, if they were read for this offset and length.
  std::optional<CardBytes> Find(size_t place, uint32_t offset, uint32_t length) const;

 private:
  struct Place {
    uint64_t start = 0;  // in store_
    uint32_t size = 0;
    Read read;
    bool kept = false;
  };

  std::vector<Place> places_;
  SharedBytes store_;
  size_t used_ = 0;
};

}  // namespace nexapi
