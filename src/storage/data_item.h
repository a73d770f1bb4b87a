// The record of one object of a card, and its handle.
#pragma once

#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>

#include "base/flags.h"
#include "base/heap.h"

namespace nexapi {

// Where a data item lies in its card's work file. Handles of one card compare in recording order. Slot 0 is
// never used, so the default handle names no item.
class DIADDR {
 public:
  constexpr DIADDR() = default;
  constexpr DIADDR(uint16_t page, uint16_t slot) : bits_(uint32_t{slot} << 16 | page) {}
  static constexpr DIADDR FromBits(uint32_t bits) {
    return {static_cast<uint16_t>(bits), static_cast<uint16_t>(bits >> 16)};
  }

  constexpr uint16_t page() const { return static_cast<uint16_t>(bits_); }
  constexpr uint16_t slot() const { return static_cast<uint16_t>(bits_ >> 16); }
  // As files and the host see it: the slot in the high half.
  constexpr uint32_t bits() const { return bits_; }
  constexpr explicit operator bool() const { return bits_ != 0; }

  friend constexpr bool operator==(DIADDR, DIADDR) = default;
  friend constexpr std::strong_ordering operator<=>(DIADDR a, DIADDR b) {
    return std::rotl(a.bits_, 16) <=> std::rotl(b.bits_, 16);
  }

 private:
  uint32_t bits_ = 0;
};

inline constexpr DIADDR kFirstDI(0, 1);

// What validation found wrong with an object.
enum class VSTATUS : uint8_t {
  Valid = 0,
  NotInRestrictionList = 1,
  BadPresentation = 2,
  WrongSize = 3,
  TerminatorMissing = 5,
  ComponentMissing = 6,
  ComponentInvalid = 7,
  NoPartitionMatched = 8,
  ComponentRuleFailed = 9,
  Absent = 10,  // a required occurrence, recorded as an empty object
  TooManyOccurrences = 12,
  TooShort = 13,
  TooLong = 14,
};

enum class StatusBit : uint8_t {
  Warning = 0x10,        // the fault is reported, but the object counts as valid
  Invalid = 0x20,        // or absent
  ActualContent = 0x40,  // the object's content is not its bytes in the card
  Unrecorded = 0x80,     // the record stands in for an object and lies in no page
};

// A VSTATUS and the StatusBits in one byte: the status of a data item, and of the object under test.
class ObjectStatus {
 public:
  constexpr ObjectStatus() = default;
  constexpr ObjectStatus(VSTATUS code, Flags<StatusBit> flags = {})
      : bits_(static_cast<uint8_t>(code) | flags.bits()) {}

  constexpr uint8_t bits() const { return bits_; }
  constexpr VSTATUS code() const { return static_cast<VSTATUS>(bits_ & kCodeMask); }
  constexpr bool Has(StatusBit bit) const { return (bits_ & static_cast<uint8_t>(bit)) != 0; }
  // Something is set, and it is not merely a warning.
  constexpr bool isError() const { return bits_ != 0 && !Has(StatusBit::Warning); }

  constexpr void Set(Flags<StatusBit> flags) { bits_ |= flags.bits(); }
  constexpr void Clear(Flags<StatusBit> flags) { bits_ &= static_cast<uint8_t>(~flags.bits()); }

  friend constexpr bool operator==(ObjectStatus, ObjectStatus) = default;

 private:
  static constexpr uint8_t kCodeMask = 0x0F;

  uint8_t bits_ = 0;
};

// The status of the bytes that a RESTART skips: invalid, for no reason of their own.
inline constexpr ObjectStatus kSkippedBytes(VSTATUS::Valid, StatusBit::Invalid);

// The level of an item for an object found or built at that depth. One byte names it: an object deeper down
// could not be told from one near the top, and ends the run as the stack of levels that cannot grow.
inline uint8_t ItemLevel(size_t depth, Allocation stack, size_t levelSize) {
  if (depth > UINT8_MAX) throw OutOfMemory(stack, (depth + 1) * levelSize);
  return static_cast<uint8_t>(depth);
}

// A data item. An object is recorded when it ends, so the items that it contains come before its own.
struct DI {
  uint16_t wNext = 0;  // slots of the neighbours of the same type in the same page, or 0
  uint16_t wPrev = 0;
  ObjectStatus byStatus;
  uint8_t byLevel = 0;  // a component lies one below its group, a partition at the level of its object
  uint16_t wType = 0;   // 0 in a free slot
  uint32_t dwOffset = 0;
  uint32_t dwLength = 0;

  constexpr uint64_t end() const { return uint64_t{dwOffset} + dwLength; }
  constexpr bool isInvalid() const { return byStatus.Has(StatusBit::Invalid); }
  constexpr bool hasWarning() const { return byStatus.Has(StatusBit::Warning); }
  constexpr bool hasActualContent() const { return byStatus.Has(StatusBit::ActualContent); }
};
static_assert(sizeof(DI) == 16);

}  // namespace nexapi
