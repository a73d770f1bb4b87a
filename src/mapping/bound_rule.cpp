// A component rule that begins with BINDABS holds when it holds for every combination of the occurrences of
// its parameters. A parameter of the last occurrence stands one occurrence behind a sibling of its type, its
// partner, so that the rule sees each occurrence together with the one after it.
#include "functions/evaluator.h"
#include "functions/rule_functions.h"
#include "mapping/rule_parms.h"
#include "storage/navigation.h"

namespace nexapi {
namespace {

class BoundRule {
 public:
  BoundRule(IS& is, RuleNode bindabs)
      : is_(is), rules_(is.rules), start_(bindabs.Inside()), end_(bindabs.After()) {}

  bool Run() {
    rules_.lpRule = start_;
    SetUpRuleParms(is_, static_cast<uint32_t>(end_.head() - start_.head()));
    if (!PairFollowers()) return true;
    if (!Holds()) return false;
    while (GetNextRuleParms(is_)) {
      LineUp();
      if (!Holds()) return false;
    }
    return true;
  }

 private:
  bool Holds() {
    rules_.lpRule = start_;
    return Evaluate(is_);
  }

  // Puts each parameter of the last occurrence on its partner's occurrence, and the partner on the next.
  // False when a partner has no next occurrence: then there is no pair to test.
  bool PairFollowers() {
    const uint16_t card = is_.parser.wCurCard;
    for (size_t f = 1; f < rules_.parms.size(); ++f) {
      RP& follower = rules_.rp(static_cast<uint16_t>(f));
      if (!follower.is(RPFlag::Fixed) || follower.index != kLastIndex || !follower.usable()) continue;
      const uint16_t list =
          follower.is(RPFlag::FirstLevel) ? rules_.cards[card].first : rules_.rp(follower.parent).child;
      for (uint16_t p = list; p != 0; p = rules_.rp(p).sibling) {
        RP& partner = rules_.rp(p);
        if (p == f || partner.type != follower.type || partner.is(RPFlag::Fixed)) continue;
        follower.current = partner.current;
        const DIADDR next = NextOccurrence(card, partner);
        if (!next) return false;
        partner.current = next;
        partner.pairedAt = next;
        follower.pairedBefore = lastPaired_;
        follower.partner = p;
        follower.first = next;
        lastPaired_ = static_cast<uint16_t>(f);
        break;
      }
    }
    return true;
  }

  DIADDR NextOccurrence(uint16_t card, const RP& rp) {
    if (!rp.current) return {};
    const std::optional<Container> container = ContainerOf(is_, card, rp);
    if (!container) return {};
    DS& ds = *is_.DSOf(is_.lpCards[card]);
    const DIADDR bound = container->recorded() ? container->address : DIADDR{};
    for (ItemRef item = GetNextDI(GethpDI(ds, rp.current), bound); item;
         item = GetNextDI(std::move(item), bound)) {
      if (item->dwOffset >= container->end()) break;
      if (item->isInvalid() && !rp.is(RPFlag::AdmitsInvalid)) continue;
      return item.address();
    }
    return {};
  }

  // After a step, each follower goes back to one occurrence behind its partner.
  void LineUp() {
    for (uint16_t f = lastPaired_; f != 0; f = rules_.rp(f).pairedBefore) {
      RP& follower = rules_.rp(f);
      RP& partner = rules_.rp(follower.partner);
      if (partner.current == follower.first) continue;
      if (partner.current < follower.first) {
        // The partner started again from its first occurrence.
        follower.current = partner.current;
        partner.current = partner.pairedAt;
        follower.first = partner.pairedAt;
      } else {
        follower.current = follower.first;
        follower.flags.Clear(RPFlag::Unusable);
        follower.first = partner.current;
      }
    }
  }

  IS& is_;
  RuleState& rules_;
  const RuleNode start_;
  const RuleNode end_;
  uint16_t lastPaired_ = 0;
};

}  // namespace

bool EvaluateOverRuleParms(IS& is, RuleNode bindabs) {
  Flags<RuleFlag>& flags = is.rules.byRuleFlags;
  flags.Set(RuleFlag::Bound);
  const bool holds = BoundRule(is, bindabs).Run();
  flags.Clear(RuleFlag::Bound);
  return holds;
}

}  // namespace nexapi
