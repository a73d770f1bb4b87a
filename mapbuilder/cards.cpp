/*
 * Records the cards of functional maps, and the settings made on them, in the model. Input and
 * Output append a CardModel and return a Card that points to it. A setter writes through that
 * pointer and returns a copy of the handle, so calls can be chained, and a later call replaces
 * what an earlier one set; only pokes add up. IndexOf leads from such a pointer back to a
 * position.
 */
#include "mapbuilder/cards.h"

#include <cstdio>

#include "mapbuilder/big_endian.h"
#include "mapbuilder/model.h"

namespace mapbuilder {
namespace {

// Any kind that the engine does not know is a plain file; this one is also no class of its own files.
constexpr uint8_t kFileAdapter = 4;
constexpr uint8_t kDatabaseAdapter = 5;

// The handle keeps a bare pointer to the new element. A deque leaves its elements in place when it
// grows at the end; in a vector, growth could leave earlier cards and paths dangling.
Card AddCard(std::deque<CardModel>& cards, std::string_view name, Type type) {
  cards.push_back(
      {.name = std::string(name), .type = type, .command = std::string(name), .adapter = kFileAdapter});
  return Card(&cards.back());
}

template <typename Field, typename Value>
Card Set(Card card, Field& field, Value value) {
  field = std::move(value);
  return card;
}

}  // namespace

// Each constructor fills either expr or rules and leaves the other empty, which is how the two
// forms of content are told apart.
Content::Content(const Expr& value) : expr(value) {}
Content::Content(const Path& path) : expr(path) {}
Content::Content(std::initializer_list<Rule> components) : rules(components) {}
Content::Content(std::vector<Rule> components) : rules(std::move(components)) {}

Card Card::Rules(const Content& content) const { return Set(*this, model_->content, content); }
Card Card::BuiltBy(const Program& program) const { return Set(*this, model_->program, program); }
Card Card::File(std::string_view command) const { return Set(*this, model_->command, command); }
Card Card::Adapter(uint8_t kind) const { return Set(*this, model_->adapter, kind); }
Card Card::InFetchUnits(uint32_t occurrences) const { return Set(*this, model_->fetchUnit, occurrences); }
Card Card::Append() const { return Set(*this, model_->append, true); }
Card Card::ReuseWorkFile() const { return Set(*this, model_->reuseWorkFile, true); }
Card Card::OpenForUpdate() const { return Set(*this, model_->update, true); }
Card Card::WithoutDataItems() const { return Set(*this, model_->withoutDataItems, true); }
Card Card::ObjectCheck(uint8_t which) const { return Set(*this, model_->objectCheck, which); }

Card Card::ParserCommand(std::string_view command) const {
  return Set(*this, model_->parserCommand, command);
}

Card Card::ExtraCommand(std::string_view command) const { return Set(*this, model_->extraCommand, command); }
Card Card::Namespaces(std::string_view pairs) const { return Set(*this, model_->namespaces, pairs); }

Card Card::Database(uint16_t entry) const {
  char command[5];
  // Four hexadecimal digits and the NUL fill the buffer exactly: entry 26 becomes "001A".
  std::snprintf(command, sizeof command, "%04X", entry);
  return Adapter(kDatabaseAdapter).File(command);
}

Card Card::Poke(size_t offset, uint8_t byte) const {
  // Each call adds a patch of its own, so earlier ones stay.
  return Set(*this, model_->patches.emplace_back(), Patch{offset, U8(byte)});
}

Card Card::Poke16(size_t offset, uint16_t word) const {
  return Set(*this, model_->patches.emplace_back(), Patch{offset, U16(word)});
}

Card FunctionalMap::Input(std::string_view name, Type type) const {
  return AddCard(model_->inputs, name, type);
}

Card FunctionalMap::Output(std::string_view name, Type type) const {
  return AddCard(model_->outputs, name, type);
}

Card FunctionalMap::Output(std::string_view name, Type type, const Content& content) const {
  return Output(name, type).Rules(content);
}

// Compares addresses, not names, so cards of the same name stay distinct. The count starts at 0
// and runs through the maps in order, inputs before outputs: after a first map with two inputs and
// one output, the first input of the second map has index 3.
size_t Model::IndexOf(const CardModel* card) const {
  size_t index = 0;
  for (const MapModel& map : maps) {
    for (const auto* cards : {&map.inputs, &map.outputs}) {
      for (const CardModel& candidate : *cards) {
        if (&candidate == card) return index;
        ++index;
      }
    }
  }
  throw std::invalid_argument("a path does not start at a card of this map");
}

}  // namespace mapbuilder
