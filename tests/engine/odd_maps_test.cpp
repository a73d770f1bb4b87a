// Maps that ask for what no sensible map would, and still end with a run code: the engine neither stops on
// them nor keeps the host waiting without a word.
#include <string>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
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

// Positions of a group whose component rule never holds take no data, and a maximum in the billions makes
// as many of them: the host hears of the walk every so often, and its cancel ends the run.
TEST(OddMaps, AWalkOverPositionsThatTakeNoDataCanBeCancelled) {
  Map map;
  const Item word = map.TextItem("Word");
  map.Input("In", map.Delimited("Row", ",", {Occurs(word, 1, 4000000000u).Where(Eq(Ref(word), Text("z")))}));
  int validating = 0;
  RunOptions options;
  options.onStatus = [&](const char*, const RUNSTATUS& status) {
    if (status.dwPhase == NEX_PHASE_VALIDATING) ++validating;
    return validating < 4;
  };
  EXPECT_EQ(RunMap(map, {"abc,def"}, options).code, NEX_CANCELLED);
}

// A group of any order records each occurrence missing below a component's minimum, which may be in the
// billions: the host hears of them as of positions walked, and may cancel.
TEST(OddMaps, MissingOccurrencesOfAGroupOfAnyOrderCanBeCancelled) {
  Map map;
  const Item letter = map.TextItem("Letter").Size(1, 1);
  map.Input("In", map.Unordered("Letters", {Occurs(letter, 4000000000u, 4000000000u)}));
  int validating = 0;
  RunOptions options;
  options.onStatus = [&](const char*, const RUNSTATUS& status) {
    if (status.dwPhase == NEX_PHASE_VALIDATING) ++validating;
    return validating < 4;
  };
  EXPECT_EQ(RunMap(map, {"ab"}, options).code, NEX_CANCELLED);
}

}  // namespace
}  // namespace nexapi::test
