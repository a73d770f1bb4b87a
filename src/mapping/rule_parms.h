// The rule parameters of a rule: the occurrences that its type paths stand on, and how they move through the
// combinations of those occurrences. A rule is set up once, and then stepped between evaluations.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "functions/rule_functions.h"
#include "runtime/instance.h"
#include "storage/item_ref.h"
#include "storage/path_step.h"

namespace nexapi {

// The cards that the rules of the map being run may refer to: the inputs, and the outputs up to the one being
// built; while a card is validated, that card alone. Two runs of card numbers, gone through in that order.
class RuleCardList {
 public:
  struct Run {
    uint32_t begin = 0;
    uint32_t end = 0;
  };
  // Each run is cut to the cards that there are.
  RuleCardList(Run first, Run second, size_t cards)
      : first_(Cut(first, cards)), second_(Cut(second, cards)) {}

  // A position of the second run is offset by kSecond, so that one number tells both the card and the run.
  class Iterator {
   public:
    Iterator(const RuleCardList& list, uint32_t position) : list_(&list), position_(position) {}
    uint16_t operator*() const { return static_cast<uint16_t>(position_ & (kSecond - 1)); }
    Iterator& operator++() {
      if (++position_ == list_->first_.end) position_ = kSecond + list_->second_.begin;
      return *this;
    }
    bool operator==(const Iterator& other) const { return position_ == other.position_; }

   private:
    const RuleCardList* list_;
    uint32_t position_;
  };

  Iterator begin() const {
    return Iterator(*this, first_.begin < first_.end ? first_.begin : kSecond + second_.begin);
  }
  Iterator end() const { return Iterator(*this, kSecond + second_.end); }
  bool Contains(uint16_t card) const { return In(first_, card) || In(second_, card); }

 private:
  static Run Cut(Run run, size_t cards) {
    const uint32_t end = static_cast<uint32_t>(std::min<size_t>(run.end, cards));
    return {std::min(run.begin, end), end};
  }
  static bool In(Run run, uint32_t card) { return card >= run.begin && card < run.end; }
  static constexpr uint32_t kSecond = 1u << 31;  // beyond every card number

  Run first_;
  Run second_;
};
RuleCardList RuleCards(const IS& is);

// Builds the parameters of the rule code at the rule pointer, `codeLength` bytes long, and puts each on its
// first occurrence. Empties the series results and opens the scopes of the series functions. Refuses the
// restricted functions when the map forbids them. The rule pointer is unchanged.
void SetUpRuleParms(IS& is, uint32_t codeLength);

// A new, blank parameter.
uint16_t GetRuleParm(IS& is);

// Moves the rule's own parameters to their next combination, the first card fastest; false when every
// combination has been used, and every parameter is back on its first occurrence.
bool GetNextRuleParms(IS& is);
// Moves one parameter in the scope of `rp`, from `rp` on in the card's tree; false when all of them are
// exhausted.
bool GetNextRuleParm(IS& is, uint16_t card, uint16_t rp);
// Puts the children of `rp` in its scope on their first occurrences under its object, and theirs in turn;
// the number left without one, or 1 when `rp` itself stands on nothing.
uint32_t ResetDown(IS& is, uint16_t card, uint16_t rp);

// Opens the scope of the series function at the node.
void PushOpEnt(IS& is, RuleNode node);

// What the parameters of a card are searched in: the card's recorded root object, a recorded group, or the
// whole of the card's data when there is no recorded object for it.
struct Container {
  bool recorded() const { return bool(address); }
  uint64_t end() const { return item.end(); }

  DI item;
  DIADDR address;  // none for the whole card
};

// The card as the searches for the occurrences of one step see it. `groups` keeps what it points to.
StepCard StepCardOf(IS& is, uint16_t card, std::vector<OpenGroup>& groups);
// The search step of a parameter.
PathStep StepOf(const IS& is, const RP& rp);
// The whole card's data, as an item of its root type.
Container WholeCard(const IS& is, uint16_t card);
// What the parameter's occurrences lie in: its parent's object, or the card's root object or whole data at
// the first level. None when the parent's object cannot be fetched.
std::optional<Container> ContainerOf(IS& is, uint16_t card, const RP& rp);
// The occurrence index of the searches: the first, or the fixed one.
inline uint16_t WhichOf(const RP& rp) { return rp.is(RPFlag::Fixed) ? rp.index + 1 : kFirstOccurrence; }
// Re-finds the floating component that follows the object of `rp`, and positions its children.
void RefindTwin(IS& is, uint16_t card, uint16_t rp);
// Whether what follows `before` among its siblings is the floating component of its object, which is found
// again with that object and never positioned on its own.
inline bool FollowsItsObject(const RuleState& rules, uint16_t before) {
  return before != 0 && rules.rp(before).is(RPFlag::HasTwin);
}

// The objects of the type recorded since `start`, up to the last one of the card: the first of them and
// their number. None when the last lies before `start`.
BuiltSince FirstBuiltSince(IS& is, DS& ds, TypeId type, uint32_t start);

// The first item of the parameter's type inside the container.
DIADDR G1CDI(IS& is, const Container& container, const RP& rp, uint16_t card);
// FindComment, the floating component of an object, is declared with the rule functions.

// Whether the group stack holds an open group of the type, or of a type below it, that starts at or after
// `from` and before `to`.
bool TypeIsOpen(const IS& is, TypeId type, uint32_t from = 0, uint64_t to = UINT64_MAX);

}  // namespace nexapi
