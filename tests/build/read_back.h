// Reading written bytes back: a second map takes a fixed record of the presentations that were written and
// writes each field's value as a number text, the fields apart by commas.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "mapbuilder/mapbuilder.h"
#include "support/run_map.h"

namespace mapbuilder {

// `fields` makes the same presentations in the reading map as in the writing one.
inline nexapi::test::RunResult ReadBackAsNumberTexts(const std::function<std::vector<Type>(Map&)>& fields,
                                                     const std::string& record) {
  Map reader;
  const std::vector<Type> read = fields(reader);
  const Card back = reader.Input("In", reader.Fixed("Rec", {read.begin(), read.end()}));
  std::vector<Component> texts;
  std::vector<Rule> copies;
  for (size_t i = 0; i < read.size(); ++i) {
    const Type text = reader.NumberItem("AsText" + std::to_string(i));
    texts.push_back(text);
    copies.push_back({text, back[read[i]]});
  }
  reader.Output("Out", reader.Delimited("Row", ",", texts), Content(copies));
  return nexapi::test::RunMap(reader, {record});
}

}  // namespace mapbuilder
