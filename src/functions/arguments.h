// The frame in which every rule function is written.
#pragma once

#include "functions/evaluator.h"

namespace nexapi {

// The children of the node being evaluated, to be read from left to right. The evaluator makes this and
// passes it to the function, and skips whatever the function leaves unread:
//
//   Value Reverse(Arguments& args) {
//     Value text = args.Next();
//     if (text.IsNone()) return None(std::move(text));
//     Buffer reversed = args.is.NewBuffer();
//     AppendReversed(EncodingOf(args.is, *text), args.is.GetDataPtr(*text), reversed);
//     return WithText(std::move(text), std::move(reversed));
//   }
//
// A function owns the values that it reads. As a rule it rewrites the first of them and returns it.
class Arguments {
 public:
  Arguments(IS& instance, RuleNode node) : is(instance), node_(node), unread_(node.children()) {
    is.rules.lpRule = node.Inside();
  }
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;
  ~Arguments() {
    if (unread_ != 0) is.rules.lpRule = node_.After();
  }

  RuleNode node() const { return node_; }
  Opcode opcode() const { return node_.opcode(); }
  ByteView payload() const { return node_.payload(); }

  // The next argument as a value. There is always an operand, if only NONE.
  Value Next() {
    Value value = NextOrNothing();
    return value ? std::move(value) : is.NewNone();
  }
  // For a function that hands its argument on unseen.
  Value NextOrNothing() {
    --unread_;
    return FindOperand(is);
  }
  bool Condition() {
    --unread_;
    return Evaluate(is);
  }
  // The next argument, which stays unread.
  RuleNode Peek() const { return is.rules.lpRule; }
  // Passes over the next argument, and returns its node.
  RuleNode Skip() {
    --unread_;
    return std::exchange(is.rules.lpRule, is.rules.lpRule.After());
  }
  // Goes back to the first argument, to evaluate it for another member of a series.
  void Rewind() {
    is.rules.lpRule = node_.Inside();
    unread_ = node_.children();
  }

  IS& is;

 private:
  const RuleNode node_;
  unsigned unread_;
};

// The value turned into NONE.
inline Value None(Value value) {
  value->MakeNone();
  return value;
}

// The value with other bytes, and so neither a literal nor an object of a card any more.
inline Value WithText(Value value, Buffer text) {
  value->Own(std::move(text));
  value->literal = {};
  value->diaddr = {};
  return value;
}

// The value with the bytes it was reworked into. A text reworked where it lay (inline, or in a buffer of its
// own) still stands for its object; one that was read from a card no longer does.
inline Value Reworked(Value value, Buffer text) {
  const bool inPlace = value->isInline() || value->ownsBuffer();
  value->Own(std::move(text));
  value->literal = {};
  if (!inPlace) value->diaddr = {};
  return value;
}

// The set of an operand's text, which for an inline one is the map's.
inline Encoding EncodingOf(const IS& is, const Operand& text) {
  return is.EncodingOf(text.isInline() ? CharSet::NATIVE : text.charset);
}

}  // namespace nexapi
