/*
 * Looks up a realistic map by its name and returns a copy in which all input and output texts are
 * repeated the given number of times.
 */
#include "many_times_over.h"

#include <algorithm>
#include <stdexcept>

namespace nexapi::test {

RealisticMap ManyTimesOver(const std::string& name, int times) {
  const std::vector<RealisticMap>& maps = RealisticMaps();
  const auto found =
      std::find_if(maps.begin(), maps.end(), [&](const RealisticMap& map) { return map.name == name; });
  if (found == maps.end()) throw std::invalid_argument("no realistic map " + name);
  RealisticMap longer = *found;
  longer.name += "_many_times_over";
  for (std::vector<std::string>* texts : {&longer.inputs, &longer.outputs}) {
    for (std::string& text : *texts) {
      std::string repeated;
      // With a count of zero or less nothing is appended, and the text becomes empty.
      for (int time = 0; time < times; ++time) repeated += text;
      text = std::move(repeated);
    }
  }
  return longer;
}

}  // namespace nexapi::test
