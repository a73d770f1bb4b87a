/*
 * Turns the facts gathered from a parse into one run code, an optional trace message and two
 * flags. Decide settles the cases that need no size, such as an empty card or a root in error, and
 * hands the rest to AccountForData, which compares the consumed bytes with the length of the data.
 */
#include "validate/card_verdict.h"

namespace nexapi {
namespace {

class VerdictRules {
 public:
  VerdictRules(const CardFacts& facts, const std::function<uint32_t()>& dataSize)
      : facts_(facts), dataSize_(dataSize) {}

  CardVerdict Decide() {
    verdict_.code =
        facts_.invalidSeen && facts_.burst && facts_.consumed != 0 ? RunCode::InputInvalid : RunCode::Ok;
    const bool failure = facts_.rootStatus.isError();
    // An empty later pass returns before the root's status is looked at and carries no message,
    // while an empty first pass whose root is in error goes on to the error branch.
    if (facts_.laterPass) {
      if (facts_.empty) return verdict_;
    } else if (!failure && facts_.empty) {
      return Say(Trace::InputEmpty);
    }
    if (failure) {
      verdict_.typeInError = true;
      verdict_.code = RunCode::InputTypeInError;
      return Say(Trace::InputTypeInError);
    }
    return AccountForData();
  }

 private:
  CardVerdict Say(Trace message) {
    verdict_.message = message;
    return verdict_;
  }

  // A burst pass that consumed data says nothing yet: later fetch units follow.
  CardVerdict AccountForData() {
    if (verdict_.code == RunCode::Ok && facts_.invalidSeen) verdict_.code = RunCode::InputInvalid;
    if (facts_.burst && facts_.consumed != 0) return verdict_;
    const uint32_t size = dataSize_();
    // An external parser's card is valid as well when the objects it reported account for all of it.
    verdict_.allConsumed = facts_.allConsumedBefore || facts_.consumed == size;
    if (verdict_.allConsumed)
      return Say(facts_.invalidSeen ? Trace::InputHasInvalidObjects : Trace::InputValid);
    if (verdict_.code == RunCode::Ok) verdict_.code = RunCode::UnknownDataAtEnd;
    if (facts_.external) return Say(Trace::ExternalParserFailed);
    // The min keeps the subtraction from wrapping when more was consumed than the size. With size
    // 10 and 9 consumed, left is 1 and the one-byte messages apply.
    const uint32_t left = size - std::min(size, facts_.consumed);
    if (facts_.consumed == 0) {
      if (verdict_.code == RunCode::InputInvalid) verdict_.code = RunCode::InputTypeInError;
      return Say(left == 1 ? Trace::InputOneByteNoContent : Trace::InputNoContent);
    }
    if (left == 1) return Say(facts_.invalidSeen ? Trace::InvalidAndOneUnknownByte : Trace::OneUnknownByte);
    return Say(facts_.invalidSeen ? Trace::InvalidAndUnknownBytes : Trace::UnknownBytes);
  }

  // Both members refer to the caller's arguments, so the object must not outlive them;
  // DecideCardVerdict uses it as a temporary.
  const CardFacts& facts_;
  const std::function<uint32_t()>& dataSize_;
  CardVerdict verdict_;
};

}  // namespace

CardVerdict DecideCardVerdict(const CardFacts& facts, const std::function<uint32_t()>& dataSize) {
  return VerdictRules(facts, dataSize).Decide();
}

}  // namespace nexapi
