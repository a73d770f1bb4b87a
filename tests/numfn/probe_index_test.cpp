// The blocked index against one flat array searched the same way: the same probes, in the same order, and
// the same places, through many splits of its blocks.
#include "numfn/probe_index.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace nexapi {
namespace {

// Descending, a value equal to others going behind the first of them that a probe meets, as the sorts do.
struct Probes {
  Probe operator()(uint32_t entry) {
    seen.push_back(entry);
    const uint32_t kept = values[entry];
    if (kept == value) {
      metEqual = true;
      return Probe::Up;
    }
    if (kept > value) return metEqual ? Probe::Stop : Probe::Up;
    return metEqual ? Probe::Stop : Probe::Down;
  }

  const std::vector<uint32_t>& values;
  uint32_t value;
  std::vector<uint32_t>& seen;
  bool metEqual = false;
};

// The search by powers of two over a flat array, written out plainly.
size_t FlatInsert(std::vector<uint32_t>& flat, uint32_t member, Probes probes) {
  size_t lo = 0;
  if (!flat.empty()) {
    size_t step = 1;
    while (step * 2 <= flat.size()) step *= 2;
    for (size_t place = step; step != 0;) {
      const Probe said = probes(flat[place - 1]);
      if (said == Probe::Stop) break;
      if (said == Probe::Up) lo = place;
      step /= 2;
      place = lo + step;
      while (said == Probe::Up && place > flat.size()) {
        step /= 2;
        place = lo + step;
      }
    }
  }
  flat.insert(flat.begin() + static_cast<ptrdiff_t>(lo), member);
  return lo;
}

TEST(ProbeIndex, ProbesAndPlacesAsOneFlatArray) {
  std::vector<uint32_t> values;
  uint32_t seed = 11;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1103515245u + 12345u;
    values.push_back(seed >> 20);  // many equal values
  }
  ProbeIndex index;
  std::vector<uint32_t> flat;
  for (uint32_t member = 0; member < values.size(); ++member) {
    std::vector<uint32_t> blocked, plain;
    index.Insert(member, Probes{values, values[member], blocked});
    FlatInsert(flat, member, Probes{values, values[member], plain});
    ASSERT_EQ(blocked, plain) << "member " << member;
  }
  EXPECT_EQ(index.Entries(), flat);
  for (size_t place = 1; place < flat.size(); ++place)
    ASSERT_GE(values[flat[place - 1]], values[flat[place]]);
}

}  // namespace
}  // namespace nexapi
