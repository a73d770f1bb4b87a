// The build-program interpreter. A program is walked once from its start: forward jumps leave the choices,
// backward jumps repeat the bodies of loops. Every instruction is one row of the table below; what a row
// does is a method of BuildRun named after it. The syntax instructions have a file of their own.
//
// The interpreter's registers live for one run of one program: a group built from a rule's value runs the
// group type's program with registers of its own, while the output position, the held syntax, the group
// stack and the loop counters belong to the instance and are shared by the nested runs.
#include "mapping/interpreter.h"

#include <array>

#include "base/endian.h"
#include "build/emitter.h"
#include "build/white_space.h"
#include "mapfile/instructions.h"
#include "mapping/copy.h"
#include "mapping/debugger_hooks.h"
#include "mapping/group_stack.h"
#include "mapping/output_position.h"
#include "mapping/rule_execution.h"
#include "mapping/syntax_instructions.h"
#include "mapping/syntax_placement.h"

namespace nexapi {
namespace {

enum class Register : uint8_t {
  Repeat = 0x01,    // the next RULE asks its rule for a further combination
  Produced = 0x02,  // the last RULE, COPY_TYPE or COPY_DATA gave something
  Prebuilt = 0x04,  // the last rule's value is in the output already
  Skip = 0x08,      // the next skippable syntax instruction is passed over
  Resume = 0x20,    // a choice is being resumed
};

// What an instruction tells the main loop.
enum class Flow : uint8_t {
  Go,      // on to `next_`
  Finish,  // the program has reached its end
  Abort,   // the run has an error, or the program is damaged
};

class BuildRun {
 public:
  BuildRun(IS& is, uint32_t start)
      : is_(is),
        out_(is.output),
        code_(is.map().buildCode.view()),
        pc_(start),
        shiftCharset_(MapUsesShifts(is)) {}

  bool Run();

  struct Row {
    Flow (BuildRun::*run)();
    bool checkpoint;  // the run's error is looked at before the instruction
  };
  static const std::array<Row, 47> kRows;
  Flow Nothing() { return Flow::Go; }

 private:
  // Instructions.
  Flow End();
  Flow AlwaysOn() { return SetSyntaxBit(SyntaxBit::SYN_ALWAYS, true); }
  Flow AlwaysOff() { return SetSyntaxBit(SyntaxBit::SYN_ALWAYS, false); }
  Flow SkipNext() { return SetRegister(Register::Skip); }
  Flow SkipSyntax();
  Flow ChoiceEnd();
  Flow AltBegin();
  Flow AltEnd();
  Flow AlwaysReset();
  Flow Mark();
  Flow RepeatOn() { return SetRegister(Register::Repeat); }
  Flow Rollback();
  Flow Syntax();
  Flow LoopWhile();
  Flow LoopWhileFar();
  Flow GroupBegin();
  Flow GroupEnd();
  Flow CopyTypeObjects();
  Flow CopyDataOfObject();
  Flow CountPush();
  Flow LoopCount();
  Flow LoopCountMin();
  Flow LoopSlot();
  Flow LoopSlotAlways();
  Flow EvaluateRule();

  // Helpers of the instructions.
  uint8_t OpcodeAt(uint64_t at) const { return at < code_.size() ? code_[at] : uint8_t(Instruction::END); }
  uint16_t Word(size_t offset) const { return LoadBE16(&code_[pc_ + offset]); }
  uint32_t Long(size_t offset) const { return LoadBE32(&code_[pc_ + offset]); }
  bool Has(Register bit) const { return (registers_ & uint8_t(bit)) != 0; }
  void Assign(Register bit, bool on) {
    registers_ = on ? registers_ | uint8_t(bit) : registers_ & uint8_t(~uint8_t(bit));
  }
  Flow SetRegister(Register bit) {
    Assign(bit, true);
    return Flow::Go;
  }
  Flow SetSyntaxBit(SyntaxBit bit, bool on) {
    out_.MapLS.bySyntax.Assign(bit, on);
    return Flow::Go;
  }
  bool IsAlways() const { return out_.MapLS.bySyntax.Has(SyntaxBit::SYN_ALWAYS); }
  HeldSyntax& held() { return out_.lpHeld; }

  // The backward jump of a loop that repeats, or its exit.
  Flow Repeat(uint32_t distance);
  Flow Exit();
  Flow Damaged();
  uint32_t& TopCounter() { return out_.lpLoopCounts[out_.wLoopDepth]; }
  // The counter that a slot loop names; none beyond the slots that were ever loaded.
  uint32_t* SlotCounter();
  uint32_t SlotDistance() const { return Long(1) & 0xFFFFFFu; }
  Flow PopCounterAndExit() {
    --out_.wLoopDepth;
    return Exit();
  }

  void WriteRuleValue(Value& operand, TypeId type);

  IS& is_;
  OutputState& out_;
  const ByteView code_;
  uint64_t pc_;
  uint64_t next_ = 0;
  const bool shiftCharset_;

  uint8_t registers_ = 0;
  TypeId currentGroup_ = 0;   // whose syntax is being held
  bool afterGroup_ = false;   // the last group that ended had something written in it
  bool ruleOperand_ = false;  // the last RULE of the current alternative gave an operand
  uint32_t altCount_ = 0;     // alternatives of the current choice that failed
  uint64_t resumeAt_ = 0;     // where a choice goes on; 0 lies before every program
  uint32_t lastRule_ = UINT32_MAX;
  TypeId lastType_ = UINT16_MAX;
  uint32_t ruleInstance_ = 0;
  uint32_t repeats_ = 0;  // backward jumps taken, which tell the host of progress every so often
};

// A loop may repeat billions of times without a rule, as its counts allow; the host still hears of it, and
// may cancel.
constexpr uint32_t kRepeatsPerStatus = 1u << 12;

// clang-format off
const std::array<BuildRun::Row, 47> BuildRun::kRows = {{
    /*  0 END */                    {&BuildRun::End, false},
    /*  1 ALWAYS_ON */              {&BuildRun::AlwaysOn, false},
    /*  2 ALWAYS_OFF */             {&BuildRun::AlwaysOff, false},
    /*  3 SKIP_NEXT */              {&BuildRun::SkipNext, false},
    /*  4 CHOICE_END */             {&BuildRun::ChoiceEnd, false},
    /*  5 ALT_BEGIN */              {&BuildRun::AltBegin, false},
    /*  6 ALWAYS_RESET */           {&BuildRun::AlwaysReset, false},
    /*  7 MARK */                   {&BuildRun::Mark, false},
    /*  8 REPEAT_ON */              {&BuildRun::RepeatOn, false},
    /*  9 ROLLBACK */               {&BuildRun::Rollback, false},
    /* 10 LIT_PLAIN */              {&BuildRun::Syntax, false},
    /* 11 LIT_FIRM */               {&BuildRun::Syntax, false},
    /* 12 LIT_IF_VALUE */           {&BuildRun::Syntax, false},
    /* 13 LIT_OPTIONAL */           {&BuildRun::Syntax, false},
    /* 14 LIT_IF_VALUE_SKIPPABLE */ {&BuildRun::Syntax, false},
    /* 15 LIT_AFTER_GROUP */        {&BuildRun::Syntax, false},
    /* 16 LIT_TRAIL_IF_ITEM */      {&BuildRun::Syntax, false},
    /* 17 LIT_TRAIL */              {&BuildRun::Syntax, false},
    /* 18 VAR_PLAIN */              {&BuildRun::Syntax, false},
    /* 19 VAR_FIRM */               {&BuildRun::Syntax, false},
    /* 20 VAR_IF_VALUE */           {&BuildRun::Syntax, false},
    /* 21 VAR_OPTIONAL */           {&BuildRun::Syntax, false},
    /* 22 VAR_IF_VALUE_SKIPPABLE */ {&BuildRun::Syntax, false},
    /* 23 VAR_AFTER_GROUP */        {&BuildRun::Syntax, false},
    /* 24 VAR_TRAIL_SKIPPABLE */    {&BuildRun::Syntax, false},
    /* 25 VAR_TRAIL */              {&BuildRun::Syntax, false},
    /* 26 LOOP_WHILE */             {&BuildRun::LoopWhile, true},
    /* 27 GROUP_BEGIN */            {&BuildRun::GroupBegin, false},
    /* 28 GROUP_END */              {&BuildRun::GroupEnd, false},
    /* 29 COPY_TYPE */              {&BuildRun::CopyTypeObjects, false},
    /* 30 COPY_DATA */              {&BuildRun::CopyDataOfObject, false},
    /* 31 LOOP_COUNT */             {&BuildRun::LoopCount, true},
    /* 32 LOOP_COUNT_MIN */         {&BuildRun::LoopCountMin, true},
    /* 33 LIT_REPEAT */             {&BuildRun::Syntax, false},
    /* 34 VAR_REPEAT */             {&BuildRun::Syntax, false},
    /* 35 RULE */                   {&BuildRun::EvaluateRule, true},
    /* 36 LOOP_WHILE_FAR */         {&BuildRun::LoopWhileFar, true},
    /* 37 ALT_END */                {&BuildRun::AltEnd, true},
    /* 38 LIT_REPEAT_WIDE */        {&BuildRun::Syntax, false},
    /* 39 VAR_SET */                {&BuildRun::Syntax, false},
    /* 40 VAR_REPEAT_WIDE */        {&BuildRun::Syntax, false},
    /* 41 LOOP_SLOT */              {&BuildRun::LoopSlot, true},
    /* 42 LOOP_SLOT_ALWAYS */       {&BuildRun::LoopSlotAlways, true},
    /* 43 COUNT_PUSH */             {&BuildRun::CountPush, false},
    /* 44 SKIP_SYNTAX */            {&BuildRun::SkipSyntax, false},
    /* 45 VAR_CHECK_VAR */          {&BuildRun::Syntax, false},
    /* 46 VAR_CHECK_LIT */          {&BuildRun::Syntax, false},
}};
// clang-format on

// A byte beyond the table does nothing.
constexpr BuildRun::Row kNoRow = {&BuildRun::Nothing, false};

// The length of the instruction that each byte begins, looked up as the program is walked.
constexpr auto kLengths = [] {
  std::array<uint8_t, 256> lengths{};
  for (size_t op = 0; op < lengths.size(); ++op) {
    lengths[op] = static_cast<uint8_t>(LengthOf(InfoOf(static_cast<Instruction>(op))));
  }
  return lengths;
}();

bool BuildRun::Run() {
  if (is_.failed()) return false;
  for (;;) {
    // The checks at load keep a program inside the code; a jump computed here may still leave it.
    if (pc_ >= code_.size()) {
      Damaged();
      return false;
    }
    const uint8_t op = code_[pc_];
    const Row& row = op < kRows.size() ? kRows[op] : kNoRow;
    const size_t length = kLengths[op];
    if (length > code_.size() - pc_) {
      Damaged();
      return false;
    }
    if (row.checkpoint && is_.failed()) return false;
    next_ = pc_ + length;
    switch ((this->*row.run)()) {
      case Flow::Go:
        pc_ = next_;
        break;
      case Flow::Finish:
        return !is_.failed();
      case Flow::Abort:
        return false;
    }
  }
}

Flow BuildRun::Damaged() {
  is_.error.SetIfClear(RunCode::MapDamaged);
  return Flow::Abort;
}

// Syntax that waited for objects of other groups, and that nothing binds to a group, is forgotten.
Flow BuildRun::End() {
  if (currentGroup_ != 0) {
    while (!held().empty() && held().newest().group != currentGroup_ &&
           !held().newest().flags.HasAny({HeldFlag::HELD_KEEP, HeldFlag::HELD_MERGE})) {
      held().DropNewest();
    }
  }
  return Flow::Finish;
}

Flow BuildRun::SkipSyntax() {
  Assign(Register::Skip, true);
  out_.MapLS.bySyntax.Set(SyntaxBit::SYN_SKIP);
  return Flow::Go;
}

Flow BuildRun::Mark() {
  out_.MapLS.dwMark = out_.MapLS.dwPos;
  return Flow::Go;
}

Flow BuildRun::Rollback() {
  if (!held().empty()) {
    OUTPOS& newest = held().newest();
    newest.bytes.Truncate(newest.mark);
  } else {
    out_.MapLS.dwPos = out_.MapLS.dwCommit;
  }
  return Flow::Go;
}

Flow BuildRun::AlwaysReset() {
  out_.MapLS.byBuild.Clear(BuildBit::BUILD_VALUE);
  out_.MapLS.bySyntax.Clear(SyntaxBit::SYN_ALWAYS);
  if (held().size() == 1 && held().newest().group == 0 && held().newest().flags.Has(HeldFlag::HELD_TRAIL)) {
    held().DropNewest();
  }
  return Flow::Go;
}

Flow BuildRun::Syntax() {
  SyntaxContext context{.skip = Has(Register::Skip),
                        .afterGroup = afterGroup_,
                        .produced = Has(Register::Produced),
                        .currentGroup = currentGroup_,
                        .shiftCharset = shiftCharset_};
  const bool written = RunSyntaxInstruction(is_, static_cast<uint32_t>(pc_), code_[pc_], context);
  Assign(Register::Skip, context.skip);
  currentGroup_ = context.currentGroup;
  return written ? Flow::Go : Flow::Abort;
}

// Choices. Each alternative ends with an ALT_END that leaves the choice when the alternative gave something;
// CHOICE_END is reached only when none did. A choice that is repeated starts again at the alternative that
// succeeded last.

Flow BuildRun::AltBegin() {
  out_.MapLS.dwMark = out_.MapLS.dwPos;
  ruleOperand_ = false;
  out_.MapLS.byBuild.Clear(BuildBit::BUILD_VALUE);
  Assign(Register::Prebuilt, false);
  if (resumeAt_ > pc_) {
    next_ = resumeAt_;
    return Flow::Go;
  }
  Assign(Register::Resume, true);
  if (!Has(Register::Repeat)) {
    altCount_ = 0;
  } else if (altCount_ == 0) {
    resumeAt_ = next_;
  } else {
    // Past the alternatives that failed the last time.
    uint64_t at = next_;
    for (uint32_t passed = 0; passed < altCount_;) {
      const uint8_t op = OpcodeAt(at);
      if (op == uint8_t(Instruction::END)) return Damaged();
      if (op == uint8_t(Instruction::ALT_END)) ++passed;
      at += kLengths[op];
    }
    next_ = resumeAt_ = at;
    altCount_ = 0;
  }
  return Flow::Go;
}

Flow BuildRun::AltEnd() {
  const bool succeeded = ruleOperand_ || out_.MapLS.byBuild.Has(BuildBit::BUILD_VALUE) || IsAlways();
  if (succeeded) {
    // The jump leaves the choice forwards; one of no distance would run this instruction for ever.
    const uint64_t target = pc_ + Long(1);
    if (target < next_ || target >= code_.size()) return Damaged();
    next_ = target;
    return Flow::Go;
  }
  out_.MapLS.dwPos = out_.MapLS.dwMark;
  ++altCount_;
  resumeAt_ = next_;
  return Flow::Go;
}

Flow BuildRun::ChoiceEnd() {
  Assign(Register::Produced, false);
  resumeAt_ = 0;
  if (Has(Register::Resume)) held().DropNewestUnlessKept();
  Assign(Register::Resume, false);
  return Flow::Go;
}

// Loops. The distance of a loop instruction leads back to the first instruction of its body.

Flow BuildRun::Repeat(uint32_t distance) {
  if (distance > pc_) return Damaged();
  if (++repeats_ % kRepeatsPerStatus == 0 && !is_.ReportStatus()) return Flow::Abort;
  next_ = pc_ - distance;
  Assign(Register::Repeat, true);
  return Flow::Go;
}

Flow BuildRun::Exit() {
  Assign(Register::Repeat, false);
  return Flow::Go;
}

Flow BuildRun::LoopWhile() {
  const uint16_t distance = Word(1);
  if (Has(Register::Produced)) return Repeat(distance);
  // A choice in the body that is being resumed tries its next alternative.
  if (Has(Register::Resume) && distance <= pc_ &&
      OpcodeAt(pc_ - distance) == uint8_t(Instruction::ALT_BEGIN)) {
    return Repeat(distance);
  }
  return Exit();
}

Flow BuildRun::LoopWhileFar() {
  if (Has(Register::Produced) || Has(Register::Prebuilt)) return Repeat(Long(1));
  return Exit();
}

Flow BuildRun::CountPush() {
  ++out_.wLoopDepth;
  if (out_.wLoopDepth >= out_.lpLoopCounts.size()) out_.lpLoopCounts.resize(out_.wLoopDepth + 1);
  TopCounter() = Long(1);
  return Flow::Go;
}

Flow BuildRun::LoopCount() {
  if (out_.wLoopDepth == 0) return Damaged();
  if (--TopCounter() != 0 && Has(Register::Produced)) return Repeat(Word(1));
  return PopCounterAndExit();
}

// Runs its full count, unless nothing was produced and a ROLLBACK follows to take back the last iteration.
Flow BuildRun::LoopCountMin() {
  if (out_.wLoopDepth == 0) return Damaged();
  if (--TopCounter() == 0) return PopCounterAndExit();
  if (Has(Register::Produced) || IsAlways()) return Repeat(Word(1));
  if (OpcodeAt(next_) == uint8_t(Instruction::ROLLBACK)) return PopCounterAndExit();
  return Repeat(Word(1));
}

// The high byte of a slot loop's operand names its counter slot, the rest is the distance. Neither pops its
// slot.
uint32_t* BuildRun::SlotCounter() {
  const uint32_t slot = Long(1) >> 24;
  return slot < out_.lpLoopCounts.size() ? &out_.lpLoopCounts[slot] : nullptr;
}

Flow BuildRun::LoopSlot() {
  uint32_t* counter = SlotCounter();
  if (!counter) return Damaged();
  // A slot that no COUNT_PUSH loaded counts down from the largest value: only the produced test ends it.
  if (--*counter != 0 && Has(Register::Produced)) return Repeat(SlotDistance());
  return Exit();
}

Flow BuildRun::LoopSlotAlways() {
  uint32_t* counter = SlotCounter();
  if (!counter) return Damaged();
  // A slot that was never loaded would repeat the body some four thousand million times.
  if (*counter == 0) return Exit();
  if (--*counter != 0) return Repeat(SlotDistance());
  return Exit();
}

// Groups.

Flow BuildRun::GroupBegin() {
  const TypeId type = Word(1);
  if (!held().empty()) held().newest().flags.Set(HeldFlag::HELD_KEEP);
  out_.MapLS.bySyntax.Set(SyntaxBit::SYN_OPEN);
  currentGroup_ = type;
  if (held().empty() ? !IsAlways() : held().newest().group != type) {
    Flags<HeldFlag> flags = HeldFlag::HELD_KEEP;
    if (IsAlways()) flags.Set(HeldFlag::HELD_MERGE);
    held().Push(is_.pool, type, flags);
  }
  if (const TypeRec& record = is_.type(type); record.isExternal()) {
    // Tells the serializer whether the engine writes the group's first component.
    const bool nested = record.compCount != 0 && is_.type(is_.ComponentsOf(record).front().type).docType == 0;
    WriteSerializerMarkup(is_, type, SerializerCommand::Begin, nested);
  }
  PushGroupStack(is_, type);
  BuildInnermostWhiteSpace(is_);
  return Flow::Go;
}

Flow BuildRun::GroupEnd() {
  const TypeId type = Word(1);
  OutputLevel& level = out_.MapLS;
  currentGroup_ = type;
  afterGroup_ = level.byBuild.Has(BuildBit::BUILD_WRITTEN);
  if (is_.type(type).isExternal()) WriteSerializerMarkup(is_, type, SerializerCommand::End, false);

  const bool ownsNewest = !held().empty() && held().newest().group == type;
  if (afterGroup_ && ownsNewest) {
    // What the group holds goes out before its size is taken from the committed end.
    // The end markup written just now must still be known when the group's size is taken.
    if (const uint32_t marks = held().TotalMarks(); marks != 0) {
      const uint32_t endSyntax = level.wEndSyntax;
      (void)SetTypeBuilt(is_, {.size = marks, .flags = {BuiltFlag::AlreadyWritten, BuiltFlag::FlushAlways}});
      level.wEndSyntax = endSyntax;
    }
  } else if (ownsNewest) {
    // The group stays empty: its own syntax is taken back, and what was merged into it goes to the entry
    // before.
    while (!held().empty() && held().newest().group == type) {
      OUTPOS& entry = held().newest();
      if (OUTPOS* older = held().older();
          older && entry.used() != 0 && entry.flags.Has(HeldFlag::HELD_MERGE)) {
        older->bytes.Append(entry.bytes.view());
        older->mark = older->used();
      }
      if (GS& top = out_.topGroup(); entry.flags.Has(HeldFlag::HELD_KEEP) && entry.group == top.type) {
        top.startPos -= top.held;
        top.commit -= top.held;
        top.held = 0;
      }
      held().DropNewest();
    }
  }
  PopGroupStack(is_, type);

  level.bySyntax.Clear(SyntaxBit::SYN_OPEN);
  if (out_.wGSDepth > 0 && OpcodeAt(next_) != uint8_t(Instruction::VAR_AFTER_GROUP)) {
    currentGroup_ = out_.topGroup().type;
  }
  return Flow::Go;
}

// Copies.

Flow BuildRun::CopyTypeObjects() {
  const TypeId type = Word(1);
  TestGSCount(is_).startPos = out_.MapLS.dwPos;
  out_.MapLS.byBuild.Clear(BuildBit::BUILD_VALUE);
  const bool copied = CopyType(is_, type);
  Assign(Register::Produced, copied);
  if (!copied) held().DropNewestUnlessKept();
  return Flow::Go;
}

Flow BuildRun::CopyDataOfObject() {
  const TypeId type = Word(1);
  OutputLevel& level = out_.MapLS;
  level.byBuild.Clear(BuildBit::BUILD_VALUE);
  const bool copied = CopyData(is_, type);
  Assign(Register::Produced, copied);
  if (!copied && !held().empty() && !held().newest().flags.Has(HeldFlag::HELD_KEEP)) {
    const bool afterSomething =
        level.byBuild.HasAny({BuildBit::BUILD_VALUE, BuildBit::BUILD_WRITTEN}) || IsAlways();
    if (afterSomething && held().newest().flags.Has(HeldFlag::HELD_FIRM)) {
      WriteOutHeld(is_);
    } else {
      held().DropNewest();
    }
  }
  if (OpcodeAt(next_) == uint8_t(Instruction::ROLLBACK)) ++next_;
  return Flow::Go;
}

// Rules.

Flow BuildRun::EvaluateRule() {
  const TypeId type = Word(1);
  const uint32_t rule = Word(3);
  const TypeRec& record = is_.type(type);
  is_.CountForStatus();  // the host may cancel the run here
  is_.WriteToMsgFile(Trace::Building, record);

  TestGSCount(is_).startPos = out_.MapLS.dwPos;
  out_.MapLS.byBuild.Clear(BuildBit::BUILD_VALUE);
  Assign(Register::Prebuilt, false);

  Value operand;
  if (!Has(Register::Repeat) || Has(Register::Produced)) {
    out_.wOutType = type;
    if (rule != lastRule_ || type != lastType_) {
      ++ruleInstance_;
      lastRule_ = rule;
      lastType_ = type;
    }
    operand = ExecuteMapRule(is_, rule, Has(Register::Repeat), ruleInstance_);
    if (is_.watched) [[unlikely]]
      StopAtRuleEnd(is_, operand, ruleInstance_);
  }
  ruleOperand_ = static_cast<bool>(operand);

  if (!operand) {
    Assign(Register::Produced, false);
    Assign(Register::Prebuilt, false);
    if (!Has(Register::Resume)) held().DropNewestUnlessKept();
    Assign(Register::Repeat, false);
    is_.WriteToMsgFile(Trace::RuleGaveNone, record);
  } else {
    Assign(Register::Produced, true);
    Assign(Register::Repeat, false);
    if (operand->form.Has(Form::Built)) {
      Assign(Register::Prebuilt, true);
    } else if (operand->isNone()) {
      is_.WriteToMsgFile(Trace::RuleGaveNone, record);
    } else {
      out_.MapLS.byBuild.Set({BuildBit::BUILD_VALUE, BuildBit::BUILD_WRITTEN});
      out_.MapLS.bySyntax.Clear(SyntaxBit::SYN_OPEN);
      is_.WriteToMsgFile(Trace::Built, record);
    }
  }

  WriteRuleValue(operand, type);
  operand = Value();
  if (Has(Register::Prebuilt)) {
    Assign(Register::Skip, false);
    out_.MapLS.bySyntax.Clear(SyntaxBit::SYN_SKIP);
  }
  return Flow::Go;
}

// With syntax written unconditionally even an absent value is written, in its absent form; otherwise only a
// value, or an absent item of a group that pads them. A value that a functional map has built is never
// written again.
void BuildRun::WriteRuleValue(Value& operand, TypeId type) {
  Flags<EmitFlag> emit = EmitFlag::WithSyntax;
  if (Has(Register::Resume)) emit.Set(EmitFlag::NoAlways);
  OutputLevel& level = out_.MapLS;
  const auto write = [&] {
    (void)CopyOperandToOutput(is_, operand.get(), type, emit);
    Assign(Register::Prebuilt, true);
  };
  if (IsAlways()) {
    if (!Has(Register::Prebuilt)) write();
    level.bySyntax.Clear(SyntaxBit::SYN_OPEN);
    level.dwCommit = level.dwPos;
    if (out_.wGSDepth > 0) BuildInnermostWhiteSpace(is_);
  } else if (Has(Register::Prebuilt)) {
    if (!level.byBuild.HasAny({BuildBit::BUILD_VALUE, BuildBit::BUILD_WRITTEN}) && is_.type(type).isGroup()) {
      level.dwPos = level.dwCommit;
    }
  } else if (level.byBuild.Has(BuildBit::BUILD_PADGROUP) || (operand && !operand->isNone())) {
    write();
    if (out_.wGSDepth > 0) BuildInnermostWhiteSpace(is_);
  }
}

}  // namespace

bool ExecuteMap(IS& is, uint32_t offset) {
  if (is.failed()) return false;
  // Maps decide how deep groups and functional maps nest.
  is.stack.Check(Allocation::GroupStack);
  struct Nesting {
    explicit Nesting(uint32_t& counter) : depth(counter) { ++depth; }
    ~Nesting() { --depth; }
    uint32_t& depth;
  } nesting(is.output.mapDepth);
  return BuildRun(is, offset).Run();
}

}  // namespace nexapi
