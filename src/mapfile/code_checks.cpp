// The checks of rule code and of build programs. Both are walked the way the engine walks them, without
// evaluating anything, so that neither evaluator nor interpreter ever reads past what it was given or jumps
// where no instruction begins.
#include <set>

#include "charset/literal.h"
#include "mapfile/checks.h"
#include "mapfile/instructions.h"
#include "mapfile/rule_code.h"

namespace nexapi {
namespace {

// The markers of a type path; any other word is a type number.
constexpr uint16_t kAnyDepth = 0;
constexpr uint16_t kFirstMarker = 0xFFFC;
constexpr uint16_t kNthOccurrence = 0xFFFD;

class RuleCheck {
 public:
  RuleCheck(const CompiledMap& map, ByteView code, bool isMapRule)
      : map_(map), code_(code), isMapRule_(isMapRule) {}

  // One expression, which component rules may frame with a START_OF_RULE head.
  void Run() {
    if (code_.size() >= RuleNode::kHeadSize && LoadBE16(code_.data()) == uint16_t(Opcode::START_OF_RULE)) {
      const size_t framed = LoadBE16(code_.data() + 2);
      code_ = code_.subspan(RuleNode::kHeadSize);
      // A component rule whose frame is empty, or does not fit its entry, is never read: it holds, or fails.
      if (!isMapRule_ && (framed == 0 || framed != code_.size())) return;
    }
    for (size_t open = 1; open > 0; --open) {
      Require(code_.size() >= RuleNode::kHeadSize);
      const auto opcode = static_cast<Opcode>(LoadBE16(code_.data()));
      const size_t length = LoadBE16(code_.data() + 2);
      Require(length <= code_.size() - RuleNode::kHeadSize);
      CheckPayload(opcode, code_.subspan(RuleNode::kHeadSize, length));
      code_ = code_.subspan(RuleNode::kHeadSize + length);
      open += InfoOf(opcode).children;
    }
  }

 private:
  void CheckPayload(Opcode opcode, ByteView payload) const {
    switch (opcode) {
      case Opcode::TYPE_NAME:
        return CheckPath(payload);
      case Opcode::STRING_LITERAL:
        return CheckLiteral(Drop(payload, map_.Has(MapFlag::LiteralsHaveCharset) ? 1 : 0));
      case Opcode::LITERAL_SERIES:
        return CheckSeries(payload);
      case Opcode::CONSTANT:
        return Require(payload.size() >= sizeof(int32_t));
      default:
        return;
    }
  }

  void CheckPath(ByteView payload) const {
    Require(payload.size() % 2 == 0);
    size_t word = 0;
    const auto at = [&](size_t index) { return LoadBE16(&payload[2 * index]); };
    const size_t words = payload.size() / 2;
    if (isMapRule_ && words > 0) Require(at(word++) < map_.cards.size());
    for (; word < words; ++word) {
      const uint16_t element = at(word);
      if (element == kNthOccurrence) {
        Require(++word < words);
      } else if (element != kAnyDepth && element < kFirstMarker) {
        Require(element < map_.types.size());
      }
    }
  }

  // A count, then each entry: a word with its size, for text perhaps a character set, and the literal.
  void CheckSeries(ByteView payload) const {
    constexpr uint16_t kNumberEntry = 0x8000;
    Require(payload.size() >= sizeof(uint16_t));
    const uint16_t count = LoadBE16(payload.data());
    payload = payload.subspan(sizeof(uint16_t));
    for (uint16_t entry = 0; entry < count; ++entry) {
      Require(payload.size() >= sizeof(uint16_t));
      const uint16_t word = LoadBE16(payload.data());
      const bool hasCharset = !(word & kNumberEntry) && map_.Has(MapFlag::LiteralsHaveCharset);
      const size_t size = sizeof(uint16_t) + (hasCharset ? 1 : 0) + (word & ~kNumberEntry);
      Require(size <= payload.size());
      payload = payload.subspan(size);
    }
  }

  // The literal ends inside the payload.
  static void CheckLiteral(ByteView payload) {
    const size_t size = BStr(payload).ElementsSize();
    Require(size < payload.size() && payload[size] == uint8_t(LiteralCode::End));
  }

  const CompiledMap& map_;
  ByteView code_;
  const bool isMapRule_;
};

class CodeCheck {
 public:
  explicit CodeCheck(const CompiledMap& map) : map_(map), code_(map.buildCode) {}

  void Rule(uint32_t id, bool isMapRule) {
    // A rule read both ways is checked both ways: only map rules name cards.
    if (id == 0 || !checkedRules_.insert(uint64_t{id} << 1 | (isMapRule ? 1 : 0)).second) return;
    Require(map_.rules.Contains(id));
    RuleCheck(map_, map_.rules.Entry(id), isMapRule).Run();
  }

  // The program runs from `start` up to its END, and every jump lands on one of its instructions.
  void Program(uint32_t start) {
    if (!checkedPrograms_.insert(start).second) return;
    std::set<size_t> instructions;
    std::vector<uint64_t> targets;
    for (size_t pc = start;;) {
      Require(pc < code_.size());
      const auto instruction = static_cast<Instruction>(code_[pc]);
      const InstructionInfo& info = InfoOf(instruction);
      Require(LengthOf(info) <= code_.size() - pc);
      instructions.insert(pc);
      CheckOperand(info.first, pc, pc + 1, targets);
      CheckOperand(info.second, pc, pc + 1 + WidthOf(info.first), targets);
      if (instruction == Instruction::END) break;
      pc += LengthOf(info);
    }
    for (const uint64_t target : targets) Require(target >= start && instructions.contains(target));
  }

 private:
  void CheckOperand(InstructionOperand operand, size_t pc, size_t at, std::vector<uint64_t>& targets) {
    const uint8_t* bytes = code_.data() + at;  // the operand lies inside: see Program
    switch (operand) {
      case InstructionOperand::Literal:
        return Require(map_.literals.Contains(uint32_t{LoadBE16(bytes)} + 1));
      case InstructionOperand::SyntaxType:
      case InstructionOperand::Type:
        return Require(LoadBE16(bytes) < map_.types.size());
      case InstructionOperand::Rule:
        return Rule(uint32_t{LoadBE16(bytes)} + 1, true);
      case InstructionOperand::Back16:
        return targets.push_back(Back(pc, LoadBE16(bytes)));
      case InstructionOperand::Back32:
        return targets.push_back(Back(pc, LoadBE32(bytes) & DistanceMask(code_[pc])));
      case InstructionOperand::Forward32:
        return targets.push_back(uint64_t{pc} + LoadBE32(bytes));
      default:
        return;
    }
  }

  // A slot loop keeps its counter slot in the high byte of its distance.
  static uint32_t DistanceMask(uint8_t opcode) {
    const auto instruction = static_cast<Instruction>(opcode);
    return instruction == Instruction::LOOP_SLOT || instruction == Instruction::LOOP_SLOT_ALWAYS ? 0xFFFFFF
                                                                                                 : 0xFFFFFFFF;
  }
  static uint64_t Back(size_t pc, uint32_t distance) { return distance <= pc ? pc - distance : kNowhere; }

  static constexpr uint64_t kNowhere = UINT64_MAX;
  const CompiledMap& map_;
  ByteView code_;
  std::set<uint64_t> checkedRules_;
  std::set<uint32_t> checkedPrograms_;
};

}  // namespace

void CheckCode(const CompiledMap& map) {
  CodeCheck check(map);
  for (const COMP& component : map.comps) check.Rule(component.ruleId, false);
  for (const MAPREC& record : map.maps) {
    for (size_t card = record.firstOutput; card < size_t{record.firstOutput} + record.outputCount; ++card) {
      check.Program(map.cards[card].buildOffset);
    }
  }
  for (const uint32_t offset : map.buildOffsets) {
    if (CompiledMap::HasProgram(offset)) check.Program(offset);
  }
}

}  // namespace nexapi
