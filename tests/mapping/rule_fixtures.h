// Small maps that the tests of rules build on: they state the input cards and an output of words, and each
// test gives the rule.
#pragma once

#include "support/run_map.h"

namespace nexapi::test {

// Two input cards of letters and digits, and an output of as many words as the rule gives values.
struct TwoCards {
  mapbuilder::Map map;
  mapbuilder::Item letter = map.TextItem("Letter");
  mapbuilder::Item digit = map.TextItem("Digit");
  mapbuilder::Item word = map.TextItem("Word");
  mapbuilder::Group letters = map.Delimited("Letters", ",", {Many(letter)});
  mapbuilder::Group digits = map.Delimited("Digits", ",", {Many(digit)});
  mapbuilder::Group words = map.Delimited("Words", ",", {Many(word)});
  mapbuilder::Card a = map.Input("A", letters);
  mapbuilder::Card b = map.Input("B", digits);
};

// Rows of a name and some values, such as "a;1;2\nb;3\n", and an output of words.
struct Rows {
  mapbuilder::Map map;
  mapbuilder::Item name = map.TextItem("Name");
  mapbuilder::Item value = map.NumberItem("Value");
  mapbuilder::Item word = map.TextItem("Word");
  mapbuilder::Group row = map.Delimited("Row", ";", {name, Many(value)}).Terminator("\n");
  mapbuilder::Group file = map.Sequence("File", {Many(row)});
  mapbuilder::Group words = map.Delimited("Words", ",", {Many(word)});
  mapbuilder::Card in = map.Input("In", file);
};

}  // namespace nexapi::test
