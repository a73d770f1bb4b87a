// Where in a work file the items of each type are.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/bytes.h"
#include "storage/data_item.h"

namespace nexapi {

// The first and the last item of every type.
class FirstLastTables {
 public:
  // No type has an item.
  void Reset(uint16_t types);

  DIADDR first(uint16_t type) const { return entries_[type]; }
  DIADDR last(uint16_t type) const { return entries_[types_ + type]; }

  void Set(uint16_t type, DIADDR first, DIADDR last) {
    entries_[type] = first;
    entries_[types_ + type] = last;
  }

  // As files hold them: the first table, then the last.
  MutableBytes image() {
    return {reinterpret_cast<uint8_t*>(entries_.data()), entries_.size() * sizeof(DIADDR)};
  }

 private:
  std::vector<DIADDR> entries_;
  size_t types_ = 0;
};

// Which pages hold items of which types: for every eight pages a row with a byte for each type, whose high
// bit stands for the first of them. The searches read the same as a list of pages for each type, which
// passes over any number of pages without the type at once.
class PageBitmap {
 public:
  static size_t SizeFor(uint16_t types, uint32_t pages) { return size_t{types} * ((pages + 7) / 8); }

  // Covers page 0, which is empty.
  void Reset(uint16_t types);
  // Makes `page` the last one covered: later pages are forgotten, and new ones are empty.
  void EndWith(uint16_t page);

  void Set(uint16_t type, uint16_t page) {
    uint8_t& pages = bytes_[IndexOf(type, page)];
    if (pages & BitOf(page)) [[likely]]
      return;
    pages |= BitOf(page);
    AddToList(type, page);
  }
  void Clear(uint16_t type, uint16_t page) {
    uint8_t& pages = bytes_[IndexOf(type, page)];
    if (!(pages & BitOf(page))) return;
    pages &= ~BitOf(page);
    RemoveFromList(type, page);
  }

  // The lowest and the highest page from `low` to `high` that holds the type.
  std::optional<uint16_t> Lowest(uint16_t type, uint32_t low, uint32_t high) const;
  std::optional<uint16_t> Highest(uint16_t type, uint32_t low, uint32_t high) const;

  MutableBytes image() { return bytes_; }
  // Takes in an image that was written into image().
  void ReadImage();

 private:
  static uint8_t BitOf(uint32_t page) { return 0x80 >> page % 8; }
  size_t IndexOf(uint16_t type, uint32_t page) const { return page / 8 * size_t{types_} + type; }
  void AddToList(uint16_t type, uint16_t page);
  void RemoveFromList(uint16_t type, uint16_t page);

  std::vector<uint8_t> bytes_;
  std::vector<std::vector<uint16_t>> pagesOf_;  // by type, in ascending order
  uint16_t types_ = 0;
};

}  // namespace nexapi
