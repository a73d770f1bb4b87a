// An assembler for build programs. Most maps need none: their programs are generated from types and rules.
//
//   Program p;
//   p.Emit(Ins::GROUP_BEGIN, list);
//   const Label again = p.Here();
//   p.Rule(item, in[item]).Emit(Ins::LIT_PLAIN, ",").Emit(Ins::LOOP_WHILE, again);
//   p.Emit(Ins::ROLLBACK).Emit(Ins::GROUP_END, list);
//
// END is added behind the last instruction.
#pragma once

#include <variant>
#include <vector>

#include "mapbuilder/expr.h"

namespace mapbuilder {

enum class Ins : uint8_t {
  // clang-format off
  // No operand.
  END, ALWAYS_ON, ALWAYS_OFF, SKIP_NEXT, CHOICE_END, ALT_BEGIN, ALWAYS_RESET, MARK, REPEAT_ON, ROLLBACK,
  // A literal.
  LIT_PLAIN = 10, LIT_FIRM, LIT_IF_VALUE, LIT_OPTIONAL, LIT_IF_VALUE_SKIPPABLE, LIT_AFTER_GROUP,
  LIT_TRAIL_IF_ITEM, LIT_TRAIL,
  // A syntax item.
  VAR_PLAIN = 18, VAR_FIRM, VAR_IF_VALUE, VAR_OPTIONAL, VAR_IF_VALUE_SKIPPABLE, VAR_AFTER_GROUP,
  VAR_TRAIL_SKIPPABLE, VAR_TRAIL,
  // clang-format on
  LOOP_WHILE = 26,   // label
  GROUP_BEGIN,       // type
  GROUP_END,         // type
  COPY_TYPE,         // type
  COPY_DATA,         // type
  LOOP_COUNT,        // label
  LOOP_COUNT_MIN,    // label
  LIT_REPEAT,        // literal, count
  VAR_REPEAT,        // syntax item, count
  RULE,              // type, expression
  LOOP_WHILE_FAR,    // label
  ALT_END,           // label
  LIT_REPEAT_WIDE,   // literal, count
  VAR_SET,           // syntax item, literal
  VAR_REPEAT_WIDE,   // syntax item, count
  LOOP_SLOT,         // label, and perhaps the counter slot (0 when not given)
  LOOP_SLOT_ALWAYS,  // label, and perhaps the counter slot
  COUNT_PUSH,        // count
  SKIP_SYNTAX,       //
  VAR_CHECK_VAR,     // syntax item, syntax item
  VAR_CHECK_LIT,     // syntax item, literal
};

struct Label {
  size_t index;
};

class Program {
 public:
  // A plain number may stand for any operand, and is written as it is.
  using Operand = std::variant<int64_t, Type, Literal, Label, Expr>;

  struct Instruction {
    Ins op;
    std::vector<Operand> operands;
  };

  Program& Emit(Ins op);
  Program& Emit(Ins op, Operand operand);
  Program& Emit(Ins op, Operand first, Operand second);
  Program& Rule(Type type, const Expr& rule) { return Emit(Ins::RULE, type, rule); }

  // A label at the next instruction.
  Label Here();
  // A label to jump forward to, once it is placed.
  Label Later();
  Program& Place(Label label);

  const std::vector<Instruction>& instructions() const { return instructions_; }
  // The index of the instruction at the label.
  size_t PositionOf(Label label) const { return labels_.at(label.index); }

 private:
  std::vector<Instruction> instructions_;
  std::vector<size_t> labels_;
};

}  // namespace mapbuilder
