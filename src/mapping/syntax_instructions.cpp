// The syntax instructions of build programs. Syntax often cannot be written where it stands: a delimiter
// belongs in the output only if a component follows it, a group's terminator only if the group got content.
// So each instruction either writes its text at the output position, adds it to the newest held entry, or
// holds it in an entry of its own; and before it writes, it compares its text with the provisional output
// after the committed end, which it drops when the two differ.
//
// The literal instructions and those of current values come in six twins, which differ in whether a skip
// passes them over, when they write at all, whether they may hold, and how what they write becomes final.
#include "mapping/syntax_instructions.h"

#include <algorithm>
#include <optional>

#include "base/endian.h"
#include "build/anonymous_syntax.h"
#include "mapfile/instructions.h"
#include "mapping/output_position.h"
#include "mapping/syntax_placement.h"
#include "unicode/match.h"

namespace nexapi {
namespace {

// When an instruction writes at all.
enum class When : uint8_t {
  Always,
  AfterValue,  // after a rule or copy gave a value, or while syntax is written unconditionally
  AfterGroup,  // after a group with content ended, or while syntax is written unconditionally
};

// Which of the current group's held syntax an instruction first forgets.
enum class Forget : uint8_t { Nothing, BeforeGroupEnd, Always };

// How written syntax becomes final.
enum class Commit : uint8_t {
  None,        // it stays provisional
  Firm,        // it is committed
  WithValue,   // committed when it was written for a value, or unconditionally
  AfterGroup,  // the same, and also after a group with content
};

struct Twin {
  bool skippable;
  When when;
  Forget forget;
  bool compares;  // with the provisional output
  bool holds;     // may open a held entry
  Flags<HeldFlag> heldFlags;
  Commit commit;
};

constexpr HeldFlag KEEP = HeldFlag::HELD_KEEP;
constexpr HeldFlag FIRM = HeldFlag::HELD_FIRM;
constexpr HeldFlag MERGE = HeldFlag::HELD_MERGE;
constexpr HeldFlag TRAIL = HeldFlag::HELD_TRAIL;

// By opcode from LIT_PLAIN, and from VAR_PLAIN for the current values.
constexpr Twin kTwins[] = {
    /* PLAIN */ {true, When::Always, Forget::Nothing, true, false, {}, Commit::None},
    /* FIRM */ {false, When::Always, Forget::Nothing, false, true, {}, Commit::Firm},
    /* IF_VALUE */ {false, When::AfterValue, Forget::Nothing, true, true, {KEEP, MERGE}, Commit::Firm},
    /* OPTIONAL */ {true, When::Always, Forget::BeforeGroupEnd, true, true, {}, Commit::WithValue},
    /* IF_VALUE_SKIPPABLE */ {true, When::AfterValue, Forget::Nothing, true, true, {}, Commit::WithValue},
    /* AFTER_GROUP */ {true, When::AfterGroup, Forget::Always, true, true, {}, Commit::AfterGroup},
};

constexpr uint8_t Op(Instruction instruction) { return static_cast<uint8_t>(instruction); }

class SyntaxStep {
 public:
  SyntaxStep(IS& is, uint32_t pc, uint8_t op, SyntaxContext& context)
      : is_(is),
        level_(is.output.MapLS),
        held_(is.output.lpHeld),
        code_(is.map().buildCode.view()),
        pc_(pc),
        op_(op),
        context_(context) {}

  bool Run();

 private:
  bool LiteralSyntax();
  bool ValueSyntax();
  bool LiteralTrailer();
  void ValueTrailer();
  void RepeatLiteral(uint32_t count);
  void RepeatValue(uint32_t count);
  void SetValue();
  void CheckAgainstValue();
  void CheckAgainstLiteral();

  // The steps that the instructions share.
  bool Skipped();
  bool WriteConditionHolds(When when) const;
  void ForgetGroupSyntax();
  // Forgets the group's held syntax when the instruction says so: always, or when its group ends next.
  void ForgetAsTold(Forget forget) {
    if (forget == Forget::Always ||
        (forget == Forget::BeforeGroupEnd && OpcodeAt(pc_ + 3) == Op(Instruction::GROUP_END))) {
      ForgetGroupSyntax();
    }
  }
  bool ComparesNow(bool evenInOpenGroup) const;
  // False when the output cannot be read back.
  bool CompareProvisional(BStr text, Delim* value);
  bool ShouldHold() const;
  void Hold(ByteView bytes, TypeId group, Flags<HeldFlag> flags);
  void Settle(uint32_t written, Commit commit, bool markHeld);
  void CommitHere();
  void Rollback();

  uint16_t Word(size_t offset) const { return LoadBE16(&code_[pc_ + offset]); }
  // The count of a repeat: a byte, or a word in the wide forms.
  uint16_t RepeatCount() const {
    const bool wide = op_ == Op(Instruction::LIT_REPEAT_WIDE) || op_ == Op(Instruction::VAR_REPEAT_WIDE);
    return wide ? Word(3) : code_[pc_ + 3];
  }
  uint8_t OpcodeAt(size_t at) const { return at < code_.size() ? code_[at] : Op(Instruction::END); }
  // The group that the next instruction opens, if it opens one. Trailers look past a change of mode.
  std::optional<TypeId> NextGroupBegin(bool pastMode) const;
  BStr LiteralOperand(size_t offset) const { return is_.Literal(Word(offset) + 1); }
  // The current value of the syntax item, if it has one.
  Delim* CurrentValue(TypeId item) const;
  Buffer Expand(BStr text) const { return ExpandedLiteral(is_, text, is_.map().mapCharset); }
  ByteView ExpandedOperand(size_t offset) const { return ExpandedMapLiteral(is_, Word(offset) + 1); }
  bool IsAlways() const { return level_.bySyntax.Has(SyntaxBit::SYN_ALWAYS); }
  bool HasValue() const { return level_.byBuild.Has(BuildBit::BUILD_VALUE); }

  IS& is_;
  OutputLevel& level_;
  HeldSyntax& held_;
  const ByteView code_;
  const uint32_t pc_;
  const uint8_t op_;
  SyntaxContext& context_;
};

bool SyntaxStep::Run() {
  switch (static_cast<Instruction>(op_)) {
    case Instruction::LIT_PLAIN:
    case Instruction::LIT_FIRM:
    case Instruction::LIT_IF_VALUE:
    case Instruction::LIT_OPTIONAL:
    case Instruction::LIT_IF_VALUE_SKIPPABLE:
    case Instruction::LIT_AFTER_GROUP:
      return LiteralSyntax();
    case Instruction::LIT_TRAIL_IF_ITEM:
    case Instruction::LIT_TRAIL:
      return LiteralTrailer();
    case Instruction::VAR_PLAIN:
    case Instruction::VAR_FIRM:
    case Instruction::VAR_IF_VALUE:
    case Instruction::VAR_OPTIONAL:
    case Instruction::VAR_IF_VALUE_SKIPPABLE:
    case Instruction::VAR_AFTER_GROUP:
      return ValueSyntax();
    case Instruction::VAR_TRAIL_SKIPPABLE:
    case Instruction::VAR_TRAIL:
      ValueTrailer();
      return true;
    case Instruction::LIT_REPEAT:
    case Instruction::LIT_REPEAT_WIDE:
      RepeatLiteral(RepeatCount());
      return true;
    case Instruction::VAR_REPEAT:
    case Instruction::VAR_REPEAT_WIDE:
      RepeatValue(RepeatCount());
      return true;
    case Instruction::VAR_SET:
      SetValue();
      return true;
    case Instruction::VAR_CHECK_VAR:
      CheckAgainstValue();
      return true;
    case Instruction::VAR_CHECK_LIT:
      CheckAgainstLiteral();
      return true;
    default:
      return true;
  }
}

bool SyntaxStep::Skipped() {
  if (!context_.skip && !level_.bySyntax.Has(SyntaxBit::SYN_SKIP)) return false;
  context_.skip = false;
  return true;
}

bool SyntaxStep::WriteConditionHolds(When when) const {
  switch (when) {
    case When::Always:
      return true;
    case When::AfterValue:
      return HasValue() || IsAlways();
    case When::AfterGroup:
      return context_.afterGroup || IsAlways();
  }
  return true;
}

void SyntaxStep::ForgetGroupSyntax() {
  while (!held_.empty() && held_.newest().group == context_.currentGroup &&
         !held_.newest().flags.Has(HeldFlag::HELD_FIRM)) {
    held_.DropNewest();
  }
}

bool SyntaxStep::ComparesNow(bool evenInOpenGroup) const {
  return level_.dwCommit != 0 && level_.dwCommit != level_.dwPos &&
         (evenInOpenGroup || !level_.bySyntax.Has(SyntaxBit::SYN_OPEN));
}

// Provisional output that differs from the syntax about to be written is dropped; output that is the same
// stays, and the syntax follows it. Only the provisional bytes take part: output that ends before the text
// does differs from it.
bool SyntaxStep::CompareProvisional(BStr text, Delim* value) {
  const CardBytes bytes = OutputBytes(is_, level_.dwCommit, level_.dwPos - level_.dwCommit);
  if (is_.failed()) return false;
  const Match match = MatchLiteral(is_.EncodingOf(is_.map().mapCharset), bytes.bytes, text, is_.match);
  if (!match) {
    level_.dwPos = level_.dwCommit;
  } else if (value) {
    value->wMatchLen = static_cast<uint16_t>(match.length);
  }
  return true;
}

// Syntax of the current group waits while its group's newest entry is firm; syntax after the entry of
// another group waits too, unless syntax is written unconditionally and that entry is not firm.
bool SyntaxStep::ShouldHold() const {
  if (held_.empty() || context_.currentGroup == 0) return false;
  const OUTPOS& newest = held_.newest();
  if (newest.group == context_.currentGroup) return newest.flags.Has(HeldFlag::HELD_FIRM);
  return !IsAlways() || newest.flags.Has(HeldFlag::HELD_FIRM);
}

void SyntaxStep::Hold(ByteView bytes, TypeId group, Flags<HeldFlag> flags) {
  held_.Push(is_.pool, group, flags).bytes.Append(bytes);
}

void SyntaxStep::CommitHere() {
  level_.dwCommit = level_.dwPos;
  if (IsAlways()) level_.dwMark = level_.dwPos;
}

// After the bytes are placed: held ones move the newest entry's rollback mark, others the output position
// and, by the instruction's rule, the committed end.
void SyntaxStep::Settle(uint32_t written, Commit commit, bool markHeld) {
  bool commits = false;
  switch (commit) {
    case Commit::None:
      break;
    case Commit::Firm:
      commits = true;
      break;
    case Commit::WithValue:
      commits = IsAlways() || HasValue();
      break;
    case Commit::AfterGroup:
      commits = IsAlways() || HasValue() || context_.afterGroup;
      break;
  }
  if (!held_.empty()) {
    if (markHeld && commits) held_.newest().mark += written;
    return;
  }
  level_.dwPos += written;
  if (commits) CommitHere();
}

void SyntaxStep::Rollback() {
  if (!held_.empty()) {
    held_.newest().bytes.Truncate(held_.newest().mark);
  } else {
    level_.dwPos = level_.dwCommit;
  }
}

std::optional<TypeId> SyntaxStep::NextGroupBegin(bool pastMode) const {
  size_t at = pc_ + LengthOf(InfoOf(static_cast<Instruction>(op_)));
  if (pastMode &&
      (OpcodeAt(at) == Op(Instruction::ALWAYS_ON) || OpcodeAt(at) == Op(Instruction::ALWAYS_OFF))) {
    ++at;
  }
  if (OpcodeAt(at) != Op(Instruction::GROUP_BEGIN) || at + 3 > code_.size()) return std::nullopt;
  return LoadBE16(&code_[at + 1]);
}

Delim* SyntaxStep::CurrentValue(TypeId item) const {
  const DelimId id = is_.delims.FindSource(item);
  if (id == 0 || !is_.delims[id].hasValue()) return nullptr;
  return &is_.delims[id];
}

bool SyntaxStep::LiteralSyntax() {
  const Twin& twin = kTwins[op_ - Op(Instruction::LIT_PLAIN)];
  const bool firm = op_ == Op(Instruction::LIT_FIRM);
  if (twin.skippable && Skipped()) return true;
  if (!WriteConditionHolds(twin.when)) return true;
  ForgetAsTold(twin.forget);
  if (twin.compares && ComparesNow(false) && !CompareProvisional(LiteralOperand(1), nullptr)) return false;

  const ByteView expanded = ExpandedOperand(1);
  // Only syntax that is held looks for the group that follows it.
  std::optional<TypeId> group;
  if (firm && !held_.empty()) group = NextGroupBegin(false);
  uint32_t written = static_cast<uint32_t>(expanded.size());
  if (group) {
    // Syntax in front of a group binds to it.
    Hold(expanded, *group, {KEEP, FIRM, MERGE});
  } else if (twin.holds && ShouldHold()) {
    group = NextGroupBegin(false);
    Flags<HeldFlag> flags = twin.heldFlags;
    if (op_ == Op(Instruction::LIT_OPTIONAL) &&
        std::ranges::any_of(held_.entries(), [](const OUTPOS& entry) { return entry.flags.Has(KEEP); })) {
      flags.Set(KEEP);
    }
    if (group) flags.Set(firm ? Flags<HeldFlag>{KEEP, FIRM} : Flags<HeldFlag>{KEEP});
    Hold(expanded, group.value_or(context_.currentGroup), flags);
  } else {
    const std::optional<uint32_t> placed = PlaceSyntax(is_, expanded, context_.shiftCharset);
    if (!placed) return true;
    written = *placed;
  }
  Settle(written, twin.commit, true);
  return true;
}

bool SyntaxStep::ValueSyntax() {
  const Twin& twin = kTwins[op_ - Op(Instruction::VAR_PLAIN)];
  // Without a value the instruction is not there at all: a skip waits for the next one.
  Delim* value = CurrentValue(Word(1));
  if (!value) return true;
  if (twin.skippable && Skipped()) return true;
  if (!WriteConditionHolds(twin.when)) return true;
  ForgetAsTold(twin.forget);
  if (op_ == Op(Instruction::VAR_AFTER_GROUP) && !held_.empty() && is_.output.wGSDepth > 0) {
    context_.currentGroup = is_.output.topGroup().type;
  }
  const bool evenInOpenGroup = op_ == Op(Instruction::VAR_IF_VALUE);
  if (twin.compares && ComparesNow(evenInOpenGroup) && !CompareProvisional(value->value(), value))
    return false;

  // The whole value is written, and exactly its bytes are reserved.
  const Buffer expanded = Expand(value->value());
  if (!held_.empty() && held_.newest().group != context_.currentGroup && op_ != Op(Instruction::VAR_PLAIN) &&
      !IsAlways()) {
    Hold(expanded.view(), context_.currentGroup, {});
    held_.newest().mark = held_.newest().used();
    return true;
  }
  const std::optional<uint32_t> placed = PlaceSyntax(is_, expanded.view(), false);
  if (placed) Settle(*placed, twin.commit, false);
  return true;
}

// The syntax that ends an object, which stays held until another object follows, unless syntax is written
// unconditionally.
bool SyntaxStep::LiteralTrailer() {
  const bool ifItem = op_ == Op(Instruction::LIT_TRAIL_IF_ITEM);
  if (ifItem && Skipped()) {
    context_.currentGroup = 0;
    return true;
  }
  const ByteView bytes = ExpandedOperand(1);
  const std::optional<TypeId> group = NextGroupBegin(true);

  if (ifItem && !IsAlways()) {
    // Between the items of a delimited group, the syntax waits for the next item.
    size_t at = pc_ + 3;
    while (OpcodeAt(at) == Op(Instruction::ALWAYS_OFF)) ++at;
    const bool beforeItem = OpcodeAt(at) == Op(Instruction::RULE) && at + 5 <= code_.size() &&
                            is_.type(LoadBE16(&code_[at + 1])).isItem();
    if (beforeItem && is_.output.wGSDepth > 0) {
      const Flags<Placement> placement = is_.type(is_.output.topGroup().type).groupSyntax;
      if (placement.Has(Placement::Between) && !placement.Has(Placement::Positional)) {
        if (context_.produced || level_.byBuild.Has(BuildBit::BUILD_WRITTEN)) {
          Hold(bytes, context_.currentGroup, TRAIL);
          held_.newest().mark = held_.newest().used();
        }
        return true;
      }
    }
  }

  const bool firm = !ifItem;
  if (IsAlways() && (ifItem || held_.empty())) {
    const std::optional<uint32_t> placed = PlaceSyntax(is_, bytes, context_.shiftCharset);
    if (placed) {
      if (held_.empty()) {
        level_.dwPos += *placed;
        level_.dwCommit = level_.dwMark = level_.dwPos;
      } else {
        held_.newest().mark = held_.newest().used();
      }
    }
  } else if (!held_.empty() && held_.newest().group == 0) {
    const std::optional<uint32_t> placed = PlaceSyntax(is_, bytes, context_.shiftCharset);
    if (placed) {
      OUTPOS& newest = held_.newest();
      newest.mark += *placed;
      if (group) {
        newest.group = *group;
        newest.flags.Set(KEEP);
      }
      if (firm) newest.flags.Set(FIRM);
    }
  } else {
    Flags<HeldFlag> flags = TRAIL;
    if (group) flags.Set(KEEP);
    if (firm) flags.Set(FIRM);
    if (firm && group && IsAlways()) flags.Set(MERGE);
    Hold(bytes, group.value_or(0), flags);
    held_.newest().mark = held_.newest().used();
  }
  context_.currentGroup = 0;
  return true;
}

void SyntaxStep::ValueTrailer() {
  const Delim* value = CurrentValue(Word(1));
  if (!value) return;
  if (op_ == Op(Instruction::VAR_TRAIL_SKIPPABLE) && Skipped()) return;
  const Buffer expanded = Expand(value->value());
  if (IsAlways()) {
    const std::optional<uint32_t> placed = PlaceSyntax(is_, expanded.view(), context_.shiftCharset);
    if (!placed) return;
    if (held_.empty()) {
      level_.dwPos += *placed;
      level_.dwCommit = level_.dwMark = level_.dwPos;
    } else {
      held_.newest().mark += *placed;
    }
    return;
  }
  const std::optional<TypeId> group = NextGroupBegin(true);
  Flags<HeldFlag> flags;
  if (group) flags.Set(KEEP);
  if (op_ == Op(Instruction::VAR_TRAIL)) flags.Set(FIRM);
  Hold(expanded.view(), group.value_or(context_.currentGroup), flags);
  held_.newest().mark = held_.newest().used();
}

// Filler: the literal's bytes as they are compiled, or the text of its counted run, so many times over.
void SyntaxStep::RepeatLiteral(uint32_t count) {
  if (HasValue()) return;
  ByteView piece = LiteralOperand(1).bytes();
  if (piece.size() >= 2 && piece[0] == uint8_t(LiteralCode::Run)) {
    piece = piece.subspan(2, std::min<size_t>(piece[1], piece.size() - 2));
  }
  Buffer filler = is_.NewBuffer();
  filler.AppendCopies(count, piece);
  if (const std::optional<uint32_t> placed = PlaceSyntax(is_, filler.view(), false);
      placed && held_.empty()) {
    level_.dwPos += *placed;
  }
}

void SyntaxStep::RepeatValue(uint32_t count) {
  if (HasValue()) return;
  const Delim* value = CurrentValue(Word(1));
  if (!value) return;
  const Buffer once = Expand(value->value());
  Buffer filler = is_.NewBuffer();
  filler.AppendCopies(count, once.view());
  if (const std::optional<uint32_t> placed = PlaceSyntax(is_, filler.view(), false);
      placed && held_.empty()) {
    level_.dwPos += *placed;
  }
}

// Gives the syntax item a value of the map's. A literal too long for the record leaves it without one.
void SyntaxStep::SetValue() {
  const TypeId item = Word(1);
  DelimId id = is_.delims.FindSource(item);
  if (id == 0) {
    id = is_.delims.GetDelimiter();
    Delim& made = is_.delims[id];
    made.wSource = item;
    made.byFlags = {};
    made.byCharset = is_.type(item).charset;
  }
  is_.delims[id].SetLiteral(LiteralOperand(3));
  is_.delims.Relink(id);
}

// Keeps what was written since the last commit only while the two items' values agree.
void SyntaxStep::CheckAgainstValue() {
  const Delim* first = CurrentValue(Word(1));
  const Delim* second = CurrentValue(Word(3));
  if (first && second) {
    const ByteView expected = first->value().bytes();
    const ByteView actual = second->value().bytes();
    if (actual.size() >= expected.size() && Equal(actual.first(expected.size()), expected)) return;
  }
  Rollback();
}

void SyntaxStep::CheckAgainstLiteral() {
  const BStr literal = LiteralOperand(3);
  if (const Delim* value = CurrentValue(Word(1));
      value && Equal(value->value().bytes(), literal.bytes().first(literal.ElementsSize()))) {
    return;
  }
  Rollback();
}

}  // namespace

bool RunSyntaxInstruction(IS& is, uint32_t pc, uint8_t op, SyntaxContext& context) {
  return SyntaxStep(is, pc, op, context).Run();
}

}  // namespace nexapi
