// Cards, the rules that fill outputs, and functional maps. Cards and maps are handles into their Map.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mapbuilder/expr.h"

namespace mapbuilder {

struct MapModel;
struct Rule;
class Program;

// What fills an output object: an expression, or for a group a rule for each component to be filled.
//
//   {{name, in[name]}, {address, {{town, Text("Oslo")}}}, {line, perLine(in[line])}}
//
// The rules go in the order of the components; one without a rule is absent. An expression fills as many
// occurrences as it has values, and several rules for one component fill one occurrence each. The rules of a
// choice or of a partitioned type are tried in turn.
struct Content {
  Content(const Expr& value);
  Content(const Path& path);
  Content(std::initializer_list<Rule> components);
  Content(std::vector<Rule> components);

  std::optional<Expr> expr;
  std::vector<Rule> rules;
};

struct Rule {
  Type type;
  Content content;
};

// As a path, a card stands for its whole data; card[type] goes down from there.
class Card : public Path {
 public:
  explicit Card(CardModel* model) : Path(model), model_(model) {}

  // For an output whose rules refer to the card itself.
  Card Rules(const Content& content) const;
  Card BuiltBy(const Program& program) const;

  // The file name or adapter command. At first it is the card's name.
  Card File(std::string_view command) const;
  Card Adapter(uint8_t kind) const;
  // A database card, with an entry made by Map::Database.
  Card Database(uint16_t entry) const;
  // Read one fetch unit in each pass. Where the root is a bare group of one component, the engine takes that
  // component's maximum in place of `occurrences`.
  Card InFetchUnits(uint32_t occurrences) const;
  Card Append() const;
  Card ReuseWorkFile() const;
  Card OpenForUpdate() const;
  Card WithoutDataItems() const;
  Card ObjectCheck(uint8_t which) const;
  Card ParserCommand(std::string_view command) const;
  Card ExtraCommand(std::string_view command) const;
  Card Namespaces(std::string_view pairs) const;

  Card Poke(size_t offset, uint8_t byte) const;
  Card Poke16(size_t offset, uint16_t word) const;

 private:
  CardModel* model_;
};

//   const FunctionalMap perOrder = map.Function("PerOrder");
//   const Card o = perOrder.Input("O", order);
//   perOrder.Output("Line", line, {{name, o[name]}});
//   map.Output("Out", lines, {{line, perOrder(in[order])}});
//
// Its output is optional: with no value in it, nothing is written.
class FunctionalMap {
 public:
  FunctionalMap(uint16_t number, MapModel* model) : number_(number), model_(model) {}

  Card Input(std::string_view name, Type type) const;
  Card Output(std::string_view name, Type type) const;
  Card Output(std::string_view name, Type type, const Content& content) const;

  template <typename... Arguments>
  Expr operator()(const Arguments&... arguments) const {
    return MapCall(number_, {Expr(arguments)...});
  }

  uint16_t number() const { return number_; }

 private:
  uint16_t number_;
  MapModel* model_;
};

}  // namespace mapbuilder
