// The instruction set of build programs: one opcode byte, then big-endian operands at any alignment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nexapi {

// What an operand of an instruction names.
enum class InstructionOperand : uint8_t {
  None,
  Literal,     // u16: a literal pool entry, numbered from 0
  SyntaxType,  // u16: the type whose current syntax value is meant
  Type,        // u16: a type number
  Rule,        // u16: a rule pool entry, numbered from 0
  Count8,
  Count16,
  Count32,
  Back16,     // u16: bytes back from the instruction's opcode
  Back32,     // u32: the same; a slot loop keeps its counter slot in the high byte
  Forward32,  // u32: bytes forward from the instruction's opcode
};

// Number, name and operands of every instruction. The numbers are a contract with compiled maps.
#define NEXAPI_INSTRUCTIONS(X)                    \
  X(0, END, None, None)                           \
  X(1, ALWAYS_ON, None, None)                     \
  X(2, ALWAYS_OFF, None, None)                    \
  X(3, SKIP_NEXT, None, None)                     \
  X(4, CHOICE_END, None, None)                    \
  X(5, ALT_BEGIN, None, None)                     \
  X(6, ALWAYS_RESET, None, None)                  \
  X(7, MARK, None, None)                          \
  X(8, REPEAT_ON, None, None)                     \
  X(9, ROLLBACK, None, None)                      \
  X(10, LIT_PLAIN, Literal, None)                 \
  X(11, LIT_FIRM, Literal, None)                  \
  X(12, LIT_IF_VALUE, Literal, None)              \
  X(13, LIT_OPTIONAL, Literal, None)              \
  X(14, LIT_IF_VALUE_SKIPPABLE, Literal, None)    \
  X(15, LIT_AFTER_GROUP, Literal, None)           \
  X(16, LIT_TRAIL_IF_ITEM, Literal, None)         \
  X(17, LIT_TRAIL, Literal, None)                 \
  X(18, VAR_PLAIN, SyntaxType, None)              \
  X(19, VAR_FIRM, SyntaxType, None)               \
  X(20, VAR_IF_VALUE, SyntaxType, None)           \
  X(21, VAR_OPTIONAL, SyntaxType, None)           \
  X(22, VAR_IF_VALUE_SKIPPABLE, SyntaxType, None) \
  X(23, VAR_AFTER_GROUP, SyntaxType, None)        \
  X(24, VAR_TRAIL_SKIPPABLE, SyntaxType, None)    \
  X(25, VAR_TRAIL, SyntaxType, None)              \
  X(26, LOOP_WHILE, Back16, None)                 \
  X(27, GROUP_BEGIN, Type, None)                  \
  X(28, GROUP_END, Type, None)                    \
  X(29, COPY_TYPE, Type, None)                    \
  X(30, COPY_DATA, Type, None)                    \
  X(31, LOOP_COUNT, Back16, None)                 \
  X(32, LOOP_COUNT_MIN, Back16, None)             \
  X(33, LIT_REPEAT, Literal, Count8)              \
  X(34, VAR_REPEAT, SyntaxType, Count8)           \
  X(35, RULE, Type, Rule)                         \
  X(36, LOOP_WHILE_FAR, Back32, None)             \
  X(37, ALT_END, Forward32, None)                 \
  X(38, LIT_REPEAT_WIDE, Literal, Count16)        \
  X(39, VAR_SET, SyntaxType, Literal)             \
  X(40, VAR_REPEAT_WIDE, SyntaxType, Count16)     \
  X(41, LOOP_SLOT, Back32, None)                  \
  X(42, LOOP_SLOT_ALWAYS, Back32, None)           \
  X(43, COUNT_PUSH, Count32, None)                \
  X(44, SKIP_SYNTAX, None, None)                  \
  X(45, VAR_CHECK_VAR, SyntaxType, SyntaxType)    \
  X(46, VAR_CHECK_LIT, SyntaxType, Literal)

enum class Instruction : uint8_t {
#define NEXAPI_ENUMERATOR(number, name, first, second) name = number,
  NEXAPI_INSTRUCTIONS(NEXAPI_ENUMERATOR)
#undef NEXAPI_ENUMERATOR
};

struct InstructionInfo {
  std::string_view name;
  InstructionOperand first;
  InstructionOperand second;
};

inline constexpr InstructionInfo kInstructions[] = {
#define NEXAPI_ROW(number, name, first, second) \
  {#name, InstructionOperand::first, InstructionOperand::second},
    NEXAPI_INSTRUCTIONS(NEXAPI_ROW)
#undef NEXAPI_ROW
};

// A byte beyond the table is an instruction of its own that does nothing.
inline constexpr InstructionInfo kNoInstruction = {"", InstructionOperand::None, InstructionOperand::None};

constexpr const InstructionInfo& InfoOf(Instruction instruction) {
  const auto row = static_cast<size_t>(instruction);
  return row < std::size(kInstructions) ? kInstructions[row] : kNoInstruction;
}

constexpr size_t WidthOf(InstructionOperand operand) {
  switch (operand) {
    case InstructionOperand::None:
      return 0;
    case InstructionOperand::Count8:
      return 1;
    case InstructionOperand::Count32:
    case InstructionOperand::Back32:
    case InstructionOperand::Forward32:
      return 4;
    default:
      return 2;
  }
}

// The bytes of the instruction, with its opcode.
constexpr size_t LengthOf(const InstructionInfo& info) {
  return 1 + WidthOf(info.first) + WidthOf(info.second);
}

}  // namespace nexapi
