// Maps for tests of the rules that call out to the host.
#pragma once

#include <string>
#include <vector>

#include "mapbuilder/mapbuilder.h"

namespace nexapi::test {

// A map of one text input whose output `card` is a row of the values of the rules, separated by "|".
inline mapbuilder::Map RuleRow(const std::vector<mapbuilder::Expr>& rules, std::string_view name = "Main",
                               const std::string& card = "Out") {
  mapbuilder::Map map(name);
  map.Flag(mapbuilder::MapFlag::LiteralsCarryCharset);
  map.Input("In", map.TextItem("In"));
  std::vector<mapbuilder::Component> words;
  std::vector<mapbuilder::Rule> content;
  for (size_t i = 0; i < rules.size(); ++i) {
    const mapbuilder::Item word = map.TextItem("W" + std::to_string(i));
    words.push_back(word);
    content.push_back({word, rules[i]});
  }
  map.Output(card, map.Delimited("Row", "|", words), content);
  return map;
}

}  // namespace nexapi::test
