/*
 * Builds entries and looks them up by their full bytes; a new one is appended and filled with
 * zeros to whole units.
 */
#include "mapbuilder/pool.h"

#include "mapbuilder/big_endian.h"

namespace mapbuilder {
namespace {

std::string TextEntry(std::string_view text) { return U16(1) + Counted16(text) + '\0'; }

}  // namespace

uint16_t Pool::Add(const std::string& entry) {
  const auto [known, isNew] = ids_.emplace(entry, (bytes_.size() >> shift_) + 1);
  if (isNew) {
    // With shift 4 and room 3, a 10-byte entry counts as 20 bytes and takes two units instead of
    // one.
    const size_t span = entry.size() << (shift_ - room_);
    const size_t units = (bytes_.size() + span + (1u << shift_) - 1) >> shift_;
    if (units > UINT16_MAX) throw std::length_error("a pool is full: raise Map::PoolShift");
    bytes_ += entry;
    bytes_.resize(units << shift_);
  }
  return known->second;
}

uint16_t Pool::AddText(std::string_view text) { return Add(TextEntry(text)); }

uint16_t Pool::AddName(std::string_view name) { return Add(U16(0) + TextEntry(name)); }

}  // namespace mapbuilder
