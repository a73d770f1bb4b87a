// The blocked index against one flat array searched the same way: the same probes, in the same order, and
// the same places, through many splits of its blocks.
#include "numfn/probe_index.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace nexapi {
namespace {

// As the sorts probe: descending, a value equal to others going behind the first of them that a probe meets.
// As UNIQUE probes: ascending, stopping at an equal value, which then stays out.
struct Probes {
  Probe operator()(uint32_t entry) {
    seen.push_back(entry);
    const uint32_t kept = values[entry];
    if (unique) return kept < value ? Probe::Up : kept > value ? Probe::Down : Probe::Stop;
    if (kept == value) {
      metEqual = true;
      return Probe::Up;
    }
    if (kept > value) return metEqual ? Probe::Stop : Probe::Up;
    return metEqual ? Probe::Stop : Probe::Down;
  }

  bool unique;
  const std::vector<uint32_t>& values;
  uint32_t value;
  std::vector<uint32_t>& seen;
  bool metEqual = false;
};

// The search by powers of two over a flat array, written out plainly. False where UNIQUE finds the value.
bool FlatInsert(std::vector<uint32_t>& flat, uint32_t member, Probes probes) {
  size_t lo = 0;
  if (!flat.empty()) {
    size_t step = 1;
    while (step * 2 <= flat.size()) step *= 2;
    for (size_t place = step; step != 0;) {
      const Probe said = probes(flat[place - 1]);
      if (said == Probe::Stop) {
        if (probes.unique) return false;
        break;
      }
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
  return true;
}

TEST(ProbeIndex, ProbesAndPlacesAsOneFlatArray) {
  struct Case {
    bool unique;
    int valueShift;  // the fewer bits are left, the more values are equal
  };
  for (const Case& test : {Case{false, 20}, Case{true, 17}}) {
    SCOPED_TRACE(test.unique ? "unique" : "sorted");
    std::vector<uint32_t> values;
    uint32_t seed = 11;
    for (int i = 0; i < 20000; ++i) {
      seed = seed * 1103515245u + 12345u;
      values.push_back(seed >> test.valueShift);
    }
    ProbeIndex index;
    std::vector<uint32_t> flat;
    for (uint32_t member = 0; member < values.size(); ++member) {
      std::vector<uint32_t> blocked, plain;
      const bool added =
          index.Insert(member, Probes{test.unique, values, values[member], blocked}, test.unique);
      ASSERT_EQ(added, FlatInsert(flat, member, Probes{test.unique, values, values[member], plain}))
          << "member " << member;
      ASSERT_EQ(blocked, plain) << "member " << member;
    }
    EXPECT_EQ(index.Entries(), flat);
    // Every place, in a scattered order.
    for (size_t k = 0; k < flat.size(); ++k) {
      const size_t place = k * 7919 % flat.size();
      ASSERT_EQ(index.at(place), flat[place]) << "place " << place;
    }
    for (size_t place = 1; place < flat.size(); ++place) {
      if (test.unique)
        ASSERT_LT(values[flat[place - 1]], values[flat[place]]);
      else
        ASSERT_GE(values[flat[place - 1]], values[flat[place]]);
    }
  }
}

}  // namespace
}  // namespace nexapi
