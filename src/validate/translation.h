// The input side of a translating character restriction: which bytes stand for themselves, and which byte
// sequences of the data are replaced by others.
//
// The record holds a u16 entry for each byte value, big-endian, from byte 8; the chains of replacement groups
// follow the table. Each group lists the sequences that begin with one key byte: the key, a u16 distance from
// the key to the group's last byte, then {source length, source, target length, target} entries, ended by a
// source length of 0. Nothing here reads outside the record.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "base/bytes.h"
#include "base/endian.h"
#include "mapfile/restriction_record.h"

namespace nexapi {

class Translation {
 public:
  struct Replacement {
    size_t sourceLength = 0;
    ByteView target;
  };

  explicit Translation(ByteView record) : record_(record) {}

  bool StandsForItself(uint8_t byte) const { return Entry(byte) & kSelf; }
  bool BeginsSequences(uint8_t byte) const { return Entry(byte) & kInputList; }

  // The first listed sequence that the data begin with, no longer than `longest` bytes.
  std::optional<Replacement> At(ByteView data, size_t longest = SIZE_MAX) const {
    if (data.empty() || !BeginsSequences(data[0])) return std::nullopt;
    const auto found = FirstAlternative(GroupOf(data[0]), data, longest);
    if (!found) return std::nullopt;
    return Replacement{found->matched, found->replacement};
  }

 private:
  static constexpr size_t kTable = 8;
  static constexpr size_t kFirstList = kTable + 512;
  static constexpr uint16_t kInputList = 0x2000;
  static constexpr uint16_t kSelf = 0x8000;

  uint16_t Entry(uint8_t byte) const {
    const size_t at = kTable + 2 * size_t{byte};
    return at + 2 <= record_.size() ? LoadBE16(&record_[at]) : 0;
  }

  // The input list runs up to the second list, whose distance from it the record gives at byte 4.
  ByteView GroupOf(uint8_t key) const {
    if (record_.size() <= kFirstList) return {};
    const size_t end = std::min(record_.size(), kFirstList + LoadBE16(&record_[4]));
    for (size_t at = kFirstList; at + 3 <= end;) {
      const size_t last = at + LoadBE16(&record_[at + 1]);
      if (last >= end) return {};
      if (record_[at] == key) return record_.subspan(at, last + 1 - at);
      at = last + 1;
    }
    return {};
  }

  ByteView record_;
};

}  // namespace nexapi
