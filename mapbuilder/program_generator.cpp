// A group is built by
//
//   LIT_TRAIL initiator, GROUP_BEGIN, its components, ROLLBACK, GROUP_END, LIT_AFTER_GROUP terminator
//
// In a required group (ALWAYS_ON) syntax goes straight to the output. In an optional one the engine holds it
// back until an item has a value, and forgets it if none has.
//
// A delimiter before a component is written as provisional output, which the next item commits. A positional
// group lets the delimiters of absent components pile up, and the closing ROLLBACK takes the trailing ones
// away; any other group rolls back after each component.
//
// The engine cannot save and restore the ALWAYS mode, and a rule may run a program that changes it, so it is
// set anew before everything that depends on it.
#include "mapbuilder/program_generator.h"

#include <algorithm>
#include <span>
#include <stdexcept>

namespace mapbuilder {
namespace {

// What fills some occurrences of a component. Without content they are copied from the copy source.
struct Filling {
  Type type;
  uint32_t min;
  uint32_t max;
  const Content* content;
};

using Fillings = std::vector<Filling>;

Fillings Copies(const GroupModel& group) {
  Fillings fillings;
  for (const Component& component : group.components) {
    fillings.push_back({component.type, component.min, component.max, nullptr});
  }
  return fillings;
}

// Hands the rules to the components, in order. Rules for components and several rules for the same component
// fill one occurrence each.
Fillings Match(const TypeModel& type, std::span<const Rule> rules) {
  static const Content kAbsent = None();
  Fillings fillings;
  for (const Component& component : type.group->components) {
    const auto isNext = [&] {
      return !rules.empty() && rules.front().type.number() == component.type.number();
    };
    uint32_t filled = 0;
    const auto rest = [&](const Content* content) {
      return Filling{component.type, component.min - std::min(component.min, filled),
                     component.max == 0 ? 0 : component.max - filled, content};
    };
    const auto hasRoom = [&] { return component.max == 0 || filled < component.max; };
    bool takesRest = false;
    while (isNext() && hasRoom()) {
      const Content& content = rules.front().content;
      rules = rules.subspan(1);
      takesRest = content.expr && !isNext();
      fillings.push_back(takesRest ? rest(&content)
                                   : Filling{component.type, filled < component.min, 1, &content});
      ++filled;
    }
    if (!takesRest && hasRoom()) fillings.push_back(rest(&kAbsent));
  }
  if (!rules.empty()) throw std::invalid_argument("a rule matches no further component of " + type.name);
  return fillings;
}

class Generator {
 public:
  explicit Generator(const Model& model) : model_(model) {}

  Program Finish() { return std::move(program_); }

  void Object(Type type, const Content* content, Presence presence) {
    if (content == nullptr || content->expr) {
      SetMode(presence);
      content == nullptr ? program_.Emit(Ins::COPY_TYPE, type) : program_.Rule(type, *content->expr);
    } else if (!model_[type].partitions.empty()) {
      Fillings partitions;
      for (const Rule& rule : content->rules) partitions.push_back({rule.type, 0, 1, &rule.content});
      Alternatives(partitions);
    } else if (model_[type].group) {
      WholeGroup(type, Match(model_[type], content->rules), presence);
    } else {
      throw std::invalid_argument("the item " + model_[type].name + " has no components to fill");
    }
  }

  void WholeGroup(Type type, const Fillings& fillings, Presence presence) {
    const TypeModel& model = model_[type];
    SetMode(presence);
    Write(Ins::LIT_TRAIL, model.initiator);
    program_.Emit(Ins::GROUP_BEGIN, type);
    Walk walk{*model.group, presence};
    walk.group.arrangement == Arrangement::Choice ? Choice(walk, fillings) : Components(walk, fillings);
    if (walk.group.delimiter) program_.Emit(Ins::ROLLBACK);
    SetMode(presence);
    program_.Emit(Ins::GROUP_END, type);
    Write(Ins::LIT_AFTER_GROUP, model.terminator);
  }

  void FramedItem(Type type) {
    Write(Ins::LIT_FIRM, model_[type].initiator);
    program_.Emit(Ins::COPY_DATA, type);
    Write(Ins::LIT_FIRM, model_[type].terminator);
  }

 private:
  // The way through one group's components.
  struct Walk {
    bool Has(Placement placement) const { return group.delimiter && group.placement == placement; }
    bool keepsPositions() const { return group.delimiter && group.positional; }

    const GroupModel& group;
    Presence presence;
    bool atFirstPosition = true;
  };

  void Components(Walk& walk, const Fillings& fillings) {
    // Which component comes first is not known yet: the engine skips delimiters until one is written.
    if (walk.Has(Placement::Infix) && !walk.group.positional && fillings.size() > 1 &&
        (fillings.front().min == 0 || walk.presence == Presence::Optional)) {
      program_.Emit(Ins::SKIP_SYNTAX);
      walk.atFirstPosition = false;
    }
    for (const Filling& filling : fillings) Occurrences(walk, filling);
  }

  void Occurrences(Walk& walk, const Filling& filling) {
    const bool padsAll = walk.group.arrangement == Arrangement::Fixed && filling.max != 0;
    const uint32_t required = padsAll ? filling.max : filling.min;
    uint32_t done = 0;
    // The first occurrence stands outside the loops when it differs from the others.
    if (required > 0 || filling.max == 1 || (walk.atFirstPosition && walk.Has(Placement::Infix))) {
      Occurrence(walk, filling, required > 0);
      done = 1;
    }
    if (required > done) {
      Loop(walk, filling, true, Ins::LOOP_COUNT_MIN, required - done, true);
      done = required;
    }
    if (filling.max == 0) {
      Loop(walk, filling, false, Ins::LOOP_WHILE, 0, done > 0);
    } else if (filling.max > done) {
      const Ins loop = walk.keepsPositions() ? Ins::LOOP_COUNT_MIN : Ins::LOOP_COUNT;
      Loop(walk, filling, false, loop, filling.max - done, done > 0);
    }
  }

  void Loop(Walk& walk, const Filling& filling, bool required, Ins loop, uint32_t count, bool continues) {
    if (loop != Ins::LOOP_WHILE) program_.Emit(Ins::COUNT_PUSH, int64_t{count});
    if (continues) program_.Emit(Ins::REPEAT_ON);
    const Label body = program_.Here();
    Occurrence(walk, filling, required);
    program_.Emit(loop, body);
  }

  void Occurrence(Walk& walk, const Filling& filling, bool required) {
    const Presence presence = required ? walk.presence : Presence::Optional;
    const Syntax& delimiter = walk.group.delimiter;
    const bool hasDelimiterBefore =
        walk.Has(Placement::Prefix) || (walk.Has(Placement::Infix) && !walk.atFirstPosition);
    walk.atFirstPosition = false;

    if (hasDelimiterBefore) Write(Ins::LIT_PLAIN, delimiter);
    // An empty literal commits the delimiters up to a required component that may stay empty.
    if (hasDelimiterBefore && required && presence == Presence::Optional && walk.keepsPositions()) {
      program_.Emit(Ins::LIT_FIRM, Literal());
    }
    Object(filling.type, filling.content, presence);
    if (hasDelimiterBefore && !walk.keepsPositions()) program_.Emit(Ins::ROLLBACK);
    if (walk.Has(Placement::Postfix)) {
      SetMode(presence);
      Write(walk.keepsPositions() ? Ins::LIT_OPTIONAL : Ins::LIT_IF_VALUE, delimiter);
    }
  }

  void Choice(const Walk& walk, const Fillings& fillings) {
    if (walk.Has(Placement::Prefix)) Write(Ins::LIT_PLAIN, walk.group.delimiter);
    Alternatives(fillings);
    if (walk.Has(Placement::Postfix)) Write(Ins::LIT_IF_VALUE, walk.group.delimiter);
  }

  void Alternatives(const Fillings& fillings) {
    const Label end = program_.Later();
    program_.Emit(Ins::ALT_BEGIN);
    for (const Filling& filling : fillings) {
      Object(filling.type, filling.content, Presence::Optional);
      program_.Emit(Ins::ALT_END, end);
    }
    program_.Emit(Ins::CHOICE_END).Place(end);
  }

  void SetMode(Presence presence) {
    program_.Emit(presence == Presence::Required ? Ins::ALWAYS_ON : Ins::ALWAYS_OFF);
  }

  // Writes syntax with a literal instruction, or with its twin for current values.
  void Write(Ins literalOp, const Syntax& syntax) {
    constexpr int kToVariable = static_cast<int>(Ins::VAR_PLAIN) - static_cast<int>(Ins::LIT_PLAIN);
    if (syntax.item) {
      program_.Emit(static_cast<Ins>(static_cast<int>(literalOp) + kToVariable), syntax.item);
    } else if (syntax) {
      program_.Emit(literalOp, syntax.literal);
    }
  }

  const Model& model_;
  Program program_;
};

}  // namespace

Program CardProgram(const Model& model, const CardModel& card, Presence presence) {
  if (card.program) return *card.program;
  Generator generator(model);
  if (card.content) generator.Object(card.type, &*card.content, presence);
  return generator.Finish();
}

std::optional<Program> TypeProgram(const Model& model, Type type) {
  const TypeModel& described = model[type];
  if (described.program || !described.generatesProgram) return described.program;
  Generator generator(model);
  if (described.group && !described.group->components.empty()) {
    // The program runs only for an object that exists or that must be written without existing.
    generator.WholeGroup(type, Copies(*described.group), Presence::Required);
  } else if (described.item && (described.initiator || described.terminator)) {
    generator.FramedItem(type);
  } else {
    return std::nullopt;
  }
  return generator.Finish();
}

}  // namespace mapbuilder
