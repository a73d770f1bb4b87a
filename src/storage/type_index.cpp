/*
 * Keeps the first and last item of each type, and the pages that hold it. The pages are recorded
 * twice, as bits and as an ascending list for each type, and a change must reach both. Once an
 * image has been written in, ReadImage must run before the next search.
 */
#include "storage/type_index.h"

#include <algorithm>
#include <iterator>

#include "base/heap.h"

namespace nexapi {
namespace {

// The bits of a row's byte that stand for the page and those before it.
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
  // The lists keep their memory from run to run.
  for (std::vector<uint16_t>& pages : pagesOf_) pages.clear();
  Resize(pagesOf_, types, Allocation::PageBitmap);
  EndWith(0);
}

void PageBitmap::EndWith(uint16_t page) {
  Resize(bytes_, SizeFor(types_, page + 1), Allocation::PageBitmap);
  // The last row can reach past `page`, and those bits must go: for page 10 the mask is 0xE0,
  // which keeps pages 8, 9 and 10.
  for (uint8_t& pages : image().last(types_)) pages &= BitsUpTo(page);
  for (std::vector<uint16_t>& pages : pagesOf_) {
    while (!pages.empty() && pages.back() > page) pages.pop_back();
  }
}

void PageBitmap::AddToList(uint16_t type, uint16_t page) {
  std::vector<uint16_t>& pages = pagesOf_[type];
  if (pages.empty() || pages.back() < page) [[likely]] {
    Push(pages, page, Allocation::PageBitmap);
  } else {
    Reserve(pages, pages.size() + 1, Allocation::PageBitmap);
    pages.insert(std::ranges::lower_bound(pages, page), page);
  }
}

void PageBitmap::RemoveFromList(uint16_t type, uint16_t page) {
  std::vector<uint16_t>& pages = pagesOf_[type];
  // Clear has seen the page's bit set, so the search finds the page itself and not a neighbour or
  // the end.
  pages.erase(std::ranges::lower_bound(pages, page));
}

void PageBitmap::ReadImage() {
  for (std::vector<uint16_t>& pages : pagesOf_) pages.clear();
  // Going up through rows and bits leaves each list sorted. With 100 types, index 205 is type 5 in
  // row 2, so bit 3 means page 19.
  for (size_t index = 0; index < bytes_.size(); ++index) {
    const auto type = static_cast<uint16_t>(index % types_);
    for (uint32_t bit = 0; bit < 8; ++bit) {
      if (bytes_[index] & BitOf(bit))
        Push(pagesOf_[type], static_cast<uint16_t>(index / types_ * 8 + bit), Allocation::PageBitmap);
    }
  }
}

std::optional<uint16_t> PageBitmap::Lowest(uint16_t type, uint32_t low, uint32_t high) const {
  const std::vector<uint16_t>& pages = pagesOf_[type];
  const auto found = std::ranges::lower_bound(pages, low, {}, [](uint16_t page) { return uint32_t{page}; });
  if (found == pages.end() || *found > high) return std::nullopt;
  return *found;
}

std::optional<uint16_t> PageBitmap::Highest(uint16_t type, uint32_t low, uint32_t high) const {
  const std::vector<uint16_t>& pages = pagesOf_[type];
  // Finds the first page above `high`; the one before it is the candidate. Of pages 2, 5 and 9,
  // the range 3 to 8 gives 5, and 6 to 8 nothing.
  const auto after = std::ranges::upper_bound(pages, high, {}, [](uint16_t page) { return uint32_t{page}; });
  if (after == pages.begin() || *std::prev(after) < low) return std::nullopt;
  return *std::prev(after);
}

}  // namespace nexapi
