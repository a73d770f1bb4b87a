/*
 * Turns a Program into bytes and appends them to the image's BuildCode area. The assembler first
 * measures all instructions, so that jumps to labels further on can be encoded, and then writes
 * them one after another. Literal and rule operands are added to the image's pools on the way, and
 * their numbers go into the code.
 */
#include "mapbuilder/image.h"

namespace mapbuilder {
namespace {

// The bytes of each operand of an instruction.
std::vector<unsigned> OperandWidths(Ins op) {
  switch (op) {
    case Ins::LIT_REPEAT:
    case Ins::VAR_REPEAT:
      return {2, 1};
    case Ins::RULE:
    case Ins::LIT_REPEAT_WIDE:
    case Ins::VAR_SET:
    case Ins::VAR_REPEAT_WIDE:
    case Ins::VAR_CHECK_VAR:
    case Ins::VAR_CHECK_LIT:
      return {2, 2};
    case Ins::LOOP_WHILE_FAR:
    case Ins::ALT_END:
    case Ins::LOOP_SLOT:
    case Ins::LOOP_SLOT_ALWAYS:
    case Ins::COUNT_PUSH:
      return {4};
    default:
      // The test leans on the order of the enum: an opcode placed between these two takes one
      // two-byte operand unless a case above lists it.
      if (op >= Ins::LIT_PLAIN && op <= Ins::LOOP_COUNT_MIN) return {2};
      return {};
  }
}

bool IsSlotLoop(Ins op) { return op == Ins::LOOP_SLOT || op == Ins::LOOP_SLOT_ALWAYS; }

class Assembler {
 public:
  Assembler(Image& image, const Program& program) : image_(image), program_(program) {
    // Each entry is where an instruction starts, an opcode byte and operands after the one before:
    // a RULE and an ALT_END give 0, 5 and 10, the last for END.
    for (const Program::Instruction& instruction : program.instructions()) {
      size_t next = offsets_.back() + 1;
      for (const unsigned width : OperandWidths(instruction.op)) next += width;
      offsets_.push_back(next);
    }
  }

  std::string Assemble() {
    for (const Program::Instruction& instruction : program_.instructions()) code_ += Encode(instruction);
    return code_ + U8(static_cast<unsigned>(Ins::END));
  }

 private:
  std::string Encode(const Program::Instruction& instruction) {
    const std::vector<unsigned> widths = OperandWidths(instruction.op);
    const auto opcode = static_cast<unsigned>(instruction.op);
    // With a single operand these loops take the general path below; both forms fill the four
    // bytes measured beforehand. Slot 2 and distance 0x30 give 02 00 00 30.
    if (IsSlotLoop(instruction.op) && instruction.operands.size() == 2) {
      // The counter slot goes into the high byte of the distance.
      const uint64_t distance = ValueOf(instruction.operands[0], instruction.op);
      const uint64_t slot = ValueOf(instruction.operands[1], instruction.op);
      return U8(opcode) + BigEndian(slot << 24 | distance, 4);
    }
    if (widths.size() != instruction.operands.size()) {
      throw std::invalid_argument("instruction " + std::to_string(opcode) + " takes " +
                                  std::to_string(widths.size()) + " operands");
    }
    std::string bytes = U8(opcode);
    for (size_t i = 0; i < widths.size(); ++i) {
      bytes += BigEndian(ValueOf(instruction.operands[i], instruction.op), widths[i]);
    }
    return bytes;
  }

  // Programs number literals and rules from 0.
  uint64_t ValueOf(const Program::Operand& operand, Ins op) {
    if (const auto* type = std::get_if<Type>(&operand)) return type->number();
    if (const auto* text = std::get_if<Literal>(&operand))
      return image_.pool(Section::Literals).AddText(text->code()) - 1;
    if (const auto* rule = std::get_if<Expr>(&operand)) return WriteMapRule(image_, *rule) - 1;
    if (const auto* label = std::get_if<Label>(&operand)) {
      // code_ still ends before the current instruction, so a distance counts from its opcode:
      // ALT_END at 5 with its target at 20 gives 15, as does a loop at 20 going back to 5. The
      // difference is unsigned, so a target on the wrong side would wrap around.
      const size_t target = offsets_.at(program_.PositionOf(*label));
      return op == Ins::ALT_END ? target - code_.size() : code_.size() - target;
    }
    return static_cast<uint64_t>(std::get<int64_t>(operand));
  }

  Image& image_;
  const Program& program_;
  std::vector<size_t> offsets_ = {0};  // of each instruction, and of the closing END
  std::string code_;
};

}  // namespace

uint32_t WriteProgram(Image& image, const Program& program) {
  std::string& area = image.area(Section::BuildCode);
  if (area.empty()) area.resize(2);  // the offsets 0 and 1 mean "no program"
  // Taken before the append, so that it points at the program's first opcode.
  const auto offset = static_cast<uint32_t>(area.size());
  area += Assembler(image, program).Assemble();
  return offset;
}

}  // namespace mapbuilder
