// The pages of each type: whatever sets, clears, cuts back or reads in the bits, the searches find what a
// plain look at the bits finds.
#include "storage/type_index.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace nexapi {
namespace {

constexpr uint16_t kTypes = 3;
constexpr uint16_t kPages = 48;  // more than any step covers

enum class Op { Set, Clear, EndWith, ReadBack };

struct Step {
  Op op;
  uint16_t type;
  uint16_t page;
};

// Which pages hold which types, and the last page covered: kept from the steps alone.
struct Bits {
  std::array<std::array<bool, kPages>, kTypes> held{};
  uint16_t last = 0;

  void Apply(const Step& step) {
    switch (step.op) {
      case Op::Set:
        held[step.type][step.page] = true;
        break;
      case Op::Clear:
        held[step.type][step.page] = false;
        break;
      case Op::EndWith:
        for (auto& pages : held) std::fill(pages.begin() + step.page + 1, pages.end(), false);
        last = step.page;
        break;
      case Op::ReadBack:
        break;
    }
  }
  std::optional<uint16_t> Lowest(uint16_t type, uint32_t low, uint32_t high) const {
    for (uint32_t page = low; page <= std::min<uint32_t>(high, last); ++page) {
      if (held[type][page]) return static_cast<uint16_t>(page);
    }
    return std::nullopt;
  }
  std::optional<uint16_t> Highest(uint16_t type, uint32_t low, uint32_t high) const {
    for (uint32_t page = std::min<uint32_t>(high, last) + 1; page-- > low;) {
      if (held[type][page]) return static_cast<uint16_t>(page);
    }
    return std::nullopt;
  }
};

// A bitmap read in from the image of another, as a kept work file is.
PageBitmap ReadBack(PageBitmap& written, uint16_t last) {
  PageBitmap read;
  read.Reset(kTypes);
  read.EndWith(last);
  EXPECT_EQ(read.image().size(), written.image().size());
  std::ranges::copy(written.image(), read.image().begin());
  read.ReadImage();
  return read;
}

TEST(PageBitmap, SearchesFollowTheBits) {
  const Step steps[] = {
      {Op::EndWith, 0, 40}, {Op::Set, 0, 17},     {Op::Set, 0, 5},  // before a page already listed
      {Op::Set, 0, 9},      {Op::Set, 0, 9},      {Op::Set, 1, 8},
      {Op::Set, 1, 40},     {Op::Set, 2, 23},     {Op::Set, 2, 24},
      {Op::Clear, 0, 5},    {Op::Clear, 0, 9},    {Op::Clear, 2, 33},  // never set
      {Op::Clear, 2, 24},   {Op::ReadBack, 0, 0}, {Op::Set, 2, 16},
      {Op::EndWith, 0, 20},  // cuts off a whole row and part of the next
      {Op::Set, 1, 19},     {Op::Set, 0, 18},     {Op::EndWith, 0, 17},  // within a row
      {Op::EndWith, 0, 40},                                              // the pages cut off come back empty
      {Op::Set, 1, 35},     {Op::ReadBack, 0, 0}, {Op::Clear, 0, 17},
      {Op::Set, 0, 3},      {Op::Set, 0, 1},      {Op::Clear, 1, 35},
      {Op::Clear, 1, 8},    {Op::ReadBack, 0, 0}, {Op::Set, 1, 8},
      {Op::EndWith, 0, 7},
  };
  const std::array<uint32_t, 2> ranges[] = {{0, 0xFFFF}, {0, 7},   {2, 9},   {8, 8},   {9, 23},
                                            {10, 18},    {17, 17}, {18, 40}, {24, 47}, {41, 0xFFFF}};
  PageBitmap bitmap;
  bitmap.Reset(kTypes);
  Bits bits;
  for (size_t at = 0; at < std::size(steps); ++at) {
    const Step& step = steps[at];
    switch (step.op) {
      case Op::Set:
        bitmap.Set(step.type, step.page);
        break;
      case Op::Clear:
        bitmap.Clear(step.type, step.page);
        break;
      case Op::EndWith:
        bitmap.EndWith(step.page);
        break;
      case Op::ReadBack:
        bitmap = ReadBack(bitmap, bits.last);
        break;
    }
    bits.Apply(step);
    for (uint16_t type = 0; type < kTypes; ++type) {
      for (const auto& [low, high] : ranges) {
        SCOPED_TRACE("after step " + std::to_string(at) + ", type " + std::to_string(type) + ", pages " +
                     std::to_string(low) + " to " + std::to_string(high));
        EXPECT_EQ(bitmap.Lowest(type, low, high), bits.Lowest(type, low, high));
        EXPECT_EQ(bitmap.Highest(type, low, high), bits.Highest(type, low, high));
      }
    }
  }
}

}  // namespace
}  // namespace nexapi
