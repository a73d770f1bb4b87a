#include "storage/type_index.h"

#include <bit>

#include "base/heap.h"

namespace nexapi {
namespace {

// The bits of a row's byte that stand for the page and those after it, or before it.
uint8_t BitsFrom(uint32_t page) { return 0xFF >> page % 8; }
uint8_t BitsUpTo(uint32_t page) { return static_cast<uint8_t>(0xFF80 >> page % 8); }

}  // namespace

void FirstLastTables::Reset(uint16_t types) {
  entries_.clear();
  Resize(entries_, 2 * size_t{types}, Allocation::FirstLastTables);
  types_ = types;
}

void PageBitmap::Reset(uint16_t types) {
  types_ = types;
  bytes_.clear();
  EndWith(0);
}

void PageBitmap::EndWith(uint16_t page) {
  Resize(bytes_, SizeFor(types_, page + 1), Allocation::PageBitmap);
  for (uint8_t& pages : image().last(types_)) pages &= BitsUpTo(page);
}

std::optional<uint16_t> PageBitmap::Lowest(uint16_t type, uint32_t low, uint32_t high) const {
  for (uint32_t page = low; page <= high; page = page / 8 * 8 + 8) {
    const uint8_t pages = bytes_[IndexOf(type, page)] & BitsFrom(page);
    if (pages == 0) continue;
    const uint32_t found = page / 8 * 8 + std::countl_zero(pages);
    if (found > high) break;
    return found;
  }
  return std::nullopt;
}

std::optional<uint16_t> PageBitmap::Highest(uint16_t type, uint32_t low, uint32_t high) const {
  for (int64_t page = high; page >= low; page = page / 8 * 8 - 1) {
    const uint8_t pages = bytes_[IndexOf(type, page)] & BitsUpTo(page);
    if (pages == 0) continue;
    const uint32_t found = page / 8 * 8 + 7 - std::countr_zero(pages);
    if (found < low) break;
    return found;
  }
  return std::nullopt;
}

}  // namespace nexapi
