// Maps that ask for what no sensible map would, and still end with a run code: the engine neither stops on
// them nor keeps the host waiting without a word.
#include <string>

#include <gtest/gtest.h>

#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

// More places at least than at most: the minimum pads the number out, past the 255 digits that a number
// holds, before the maximum rounds it.
TEST(OddMaps, AMinimumOfPlacesAboveTheMaximumPadsTheNumber) {
  Map map;
  const Item text = map.TextItem("Text");
  const Card in = map.Input("In", map.Sequence("Row", {text}));
  const Item amount = map.NumberItem("Amount").Places(254, 253);
  map.Output("Out", map.Sequence("Amounts", {amount}), {{amount, in[text]}});
  const RunResult result = RunMap(map, {"12345.67"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "12345.67" + std::string(252, '0'));
}

}  // namespace
}  // namespace nexapi::test
