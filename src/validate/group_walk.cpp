// The group walk proper: set-up, one step for each component position, and the end of the group.
#include "validate/group_walk.h"

#include <algorithm>

#include "textfn/number_operands.h"
#include "validate/card_reader.h"
#include "validate/component_rule.h"
#include "validate/levels.h"
#include "validate/parser.h"
#include "validate/partitions.h"
#include "validate/recorder.h"
#include "validate/syntax_tests.h"

namespace nexapi {
namespace {

int AsInt(Outcome outcome) { return static_cast<int>(outcome); }

int AsInt(DelimiterFound found) {
  switch (found.kind) {
    case DelimiterFound::Kind::Found:
      return 1;
    case DelimiterFound::Kind::OtherSyntax:
      return -1;
    case DelimiterFound::Kind::Absent:
      break;
  }
  return 0;
}

}  // namespace

Outcome ValidateGroup(ObjectAttempt& attempt) { return GroupWalk(attempt).Run(); }

GroupWalk::GroupWalk(ObjectAttempt& attempt)
    : is_(attempt.is), attempt_(attempt), group_(attempt.type), search_(attempt.sizeFlags) {
  if (attempt.matchedInitiator) state_.Set(GroupState::Matched);
  if (attempt.knownToExist) state_.Set(GroupState::Known);
  if (attempt.parentPartitioned) state_.Set(GroupState::ParentPartitioned);
  if (attempt.knownAtFirstDelimiter) state_.Set(GroupState::KnownAtDelimiter);
}

// Positions that record nothing tell the host nothing, and a map may make billions of them, also in a group
// that is walked again and again inside another. The positions of all the walks of the run are counted
// together, so that the host hears of them every so often, however they are nested, and may cancel.
bool GroupWalk::CountPosition() {
  constexpr uint32_t kPositionsPerStatus = 1u << 12;
  return ++is_.parser.dwPositions % kPositionsPerStatus != 0 || is_.ReportStatus();
}

Outcome GroupWalk::Run() {
  SetUp();
  while (true) {
    if (!CountPosition()) return Fail();
    Flow flow = Step();
    if (flow.exit) return *flow.exit;
    if (flow.next == Next::EndOfComponents) flow = EndOfComponents();
    if (flow.exit) return *flow.exit;
    if (flow.next == Next::EndOfGroup) return EndOfGroup();
  }
}

void GroupWalk::SetUp() {
  if (attempt_.callFlags.Has(ParseFlag::EndsAtSyntax)) search_.Set(ParseFlag::Terminated);
  LS& level = PushLS(is_, group_);
  level.wTermDelim = attempt_.termDelim;
  shared_ = level.byState.Has(LevelState::SharesDelimiter);
  if (group_.isDelimited()) {
    level.byKind = LevelKind::Delimited;
    search_.Set(ParseFlag::EndsAtSyntax);
    if (group_.groupSyntax.Has(Placement::After)) {
      level.byKind.Set(LevelKind::DelimiterAfter);
    } else if (!search_.Has(ParseFlag::Terminated)) {
      search_.Clear(ParseFlag::EndsAtSyntax);
      search_.Set(ParseFlag::OpenEnded);
    }
  } else if (group_.isFixed()) {
    level.byFlags.Set(LevelFlag::FixedGroup);
  } else {
    level.byKind = LevelKind::Implicit;
  }
  if (group_.isUnordered()) counters_.assign(level.wCompCount, 0);
  level.wCurComp = 0;
}

bool GroupWalk::belowMinimum() const { return is_.parser.levels.top().dwOccurs < comp_->minOccurs; }

GroupWalk::Flow GroupWalk::Step() {
  if (group_.groupFlags.Has(GroupFlag::WhiteSpace)) IgnoreWhiteSpace(is_, group_);
  LS& lv = level();
  if (lv.wCurComp >= lv.wCompCount) return {Next::EndOfComponents};

  comp_ = &is_.lpComps[lv.wFirstComp + lv.wCurComp];
  if (lv.wCurComp != lastComp_) {
    lastComp_ = lv.wCurComp;
    lv.dwOccurs = 0;
    lv.wInvalidOcc = 0;
    if (isRestartComponent()) restartPosition_ = static_cast<uint16_t>(lv.wCurComp + 1);
  }
  lv.byStatus = {};
  invalidSeenBefore_ = is_.parser.byInvalidSeen;
  tried_ = false;
  offsetAtStep_ = lv.dwOffset;

  if (ds().byFlags.Has(DSFlag::EndInPartition)) return AtDataEnd();
  if (lv.wCurComp == 0 && lv.dwOccurs == 0 && shared_ && comp_->maxOccurs != 0) {
    if (std::optional<Flow> flow = Prescan()) return *flow;
  }
  ChooseCallFlags();

  bool delimiterThere = true;
  if (std::optional<Flow> flow = DelimiterBefore()) {
    if (flow->exit || flow->next != Next::Walk) return *flow;
    delimiterThere = false;  // the position is empty: not attempted, not recorded
  }

  int result = 0;
  if (delimiterThere) {
    if (std::optional<Flow> flow = LookAtPosition(result)) return *flow;
  }
  result_ = result;

  if (comp_->ruleId != 0 && !RuleHolds(*comp_)) {
    if (std::optional<Flow> flow = RuleFailed(result_)) return *flow;
  }
  if (result_ <= 0) return NotThere();
  return Found();
}

// What a rule that holds says to the host is not kept.
bool GroupWalk::RuleHolds(const COMP& component) {
  UserMessages& messages = ds().userMessages;
  const uint64_t before = messages.Mark();
  if (!ExecuteCompRule(is_, component)) return false;
  messages.DropAddedSince(before);
  return true;
}

// The data has ended: what is left must be optional.
GroupWalk::Flow GroupWalk::AtDataEnd() {
  if (group_.isUnordered()) return {Next::EndOfGroup};
  if (!belowMinimum()) {
    MoveOn();
    return {};
  }
  is_.WriteToMsgFile(Trace::TooFewOccurrences, group_);
  StatusOnGroup(VSTATUS::ComponentMissing);
  PopLS(is_, Closing::Discard);
  return Exit(Outcome::Absent);
}

// A level that shares its parent's delimiter may start with empty positions of its own; when it holds
// nothing else, the delimiters belong to the parent.
std::optional<GroupWalk::Flow> GroupWalk::Prescan() {
  LS& lv = level();
  uint32_t total = 0;
  int lastAnswer = 0;
  uint32_t lastLength = 0;
  const auto undo = [&] {
    lv.wCurComp = 0;
    lv.dwOffset -= total;
    lastComp_ = 0;
  };
  if (lv.wDelim == 0) return std::nullopt;
  while (true) {
    if (!CountPosition()) {
      undo();
      return Exit(Fail());
    }
    const COMP& comp = is_.lpComps[lv.wFirstComp + lv.wCurComp];
    if (comp.maxOccurs != 0 && lv.dwOccurs >= comp.maxOccurs) {
      ++lv.wCurComp;
      lv.dwOccurs = 0;
      if (lv.wCurComp >= lv.wCompCount) break;
      if (is_.lpComps[lv.wFirstComp + lv.wCurComp].maxOccurs == 0) {
        lastComp_ = lv.wCurComp;
        comp_ = &is_.lpComps[lv.wFirstComp + lv.wCurComp];
        if (isRestartComponent()) restartPosition_ = static_cast<uint16_t>(lv.wCurComp + 1);
        return Flow{};
      }
      continue;
    }
    const DelimiterFound found = TestDelimiter(is_, group_, DelimiterTest::Peek);
    if (found.kind == DelimiterFound::Kind::Absent) {
      undo();
      return std::nullopt;
    }
    ++lv.dwOccurs;
    lastAnswer = AsInt(found);
    if (lastAnswer == 1) {
      // A peek tells only that the delimiter is there; its record knows what it matched.
      const uint32_t length = is_.delims[lv.wDelim].wMatchLen;
      lv.dwOffset += length;
      total += length;
      lastLength = length;
    }
  }
  // Nothing but delimiters: the parent gets its position back.
  const uint32_t childOffset = lv.dwOffset;
  LS& parent = PopLS(is_, Closing::Keep);
  if (lastAnswer == 1) {
    parent.dwLength = 0;
    parent.dwOffset = childOffset - lastLength;
  } else {
    parent.dwOffset += parent.dwLength;
    parent.dwLength = 0;
  }
  return Exit(Outcome::Absent);
}

void GroupWalk::ChooseCallFlags() {
  const LS& lv = level();
  callFlags_ = search_.Has(ParseFlag::EndsAtSyntax) ? ParseFlags(ParseFlag::EndsAtSyntax) : ParseFlags();
  const bool delimiterLeads =
      group_.groupSyntax.Has(Placement::Before) || group_.groupSyntax.Has(Placement::Between);
  if (!belowMinimum() && delimiterLeads && !search_.Has(ParseFlag::Terminated)) callFlags_ = {};
  const bool lastOccurrence = isLastComponent() && group_.floatComp == 0 && comp_->maxOccurs != 0 &&
                              lv.dwOccurs + 1 == comp_->maxOccurs;
  if (lastOccurrence) {
    if (search_.Has(ParseFlag::Terminated)) {
      callFlags_ = ParseFlag::EndsAtSyntax;
    } else if (search_.Has(ParseFlag::OpenEnded)) {
      callFlags_ = {};
    }
  }
}

// Nothing when the walk goes on to the attempt. A flow that only walks on means that the delimiter is
// missing, so that the component is not there.
std::optional<GroupWalk::Flow> GroupWalk::DelimiterBefore() {
  LS& lv = level();
  const bool positional = group_.groupSyntax.Has(Placement::Positional);
  if (positional) state_.Clear(GroupState::ConsumedHere);
  bool test = false;
  if (positional || delimResult_ == 0) {
    const bool first = group_.isUnordered() ? foundCount_ == 0 : (lv.wCurComp == 0 && lv.dwOccurs == 0);
    test =
        group_.groupSyntax.Has(Placement::Before) || (group_.groupSyntax.Has(Placement::Between) && !first);
  }
  if (!test) {
    delimResult_ = 1;
    return std::nullopt;
  }
  const DelimiterFound found = TestDelimiter(is_, group_, DelimiterTest::Consume);
  delimResult_ = AsInt(found);
  if (delimResult_ > 0) {
    delimiterBefore_ = true;
    lastDelimiterLength_ = found.length;
    state_.Set({GroupState::Matched, GroupState::ConsumedHere});
    if (positional && componentType().isPartitioned()) callFlags_.Set(ParseFlag::Asserted);
    if (state_.Has(GroupState::KnownAtDelimiter)) {
      is_.WriteToMsgFile(Trace::KnownToExist, group_);
      state_.Set(GroupState::Known);
      state_.Clear(GroupState::KnownAtDelimiter);
    }
    return std::nullopt;
  }
  delimiterBefore_ = false;
  if (belowMinimum() && state_.Has(GroupState::KnownAtDelimiter)) {
    is_.WriteToMsgFile(Trace::TooFewOccurrences, group_);
    StatusOnGroup(VSTATUS::ComponentMissing);
    return Exit(Fail());
  }
  if (delimResult_ < 0) {
    if (group_.isUnordered()) return Flow{Next::EndOfGroup};
    const int answer = HandleHLSO();
    if (answer != 2) return Exit(answer);
    delimResult_ = 0;
    state_.Set(GroupState::Known);
    return Flow{Next::EndOfGroup};
  }
  return Flow{};
}

bool GroupWalk::LookAheadAllowed() {
  const TypeRec& type = componentType();
  if (type.isSyntaxItem()) return false;
  if (!group_.groupSyntax.Has(Placement::Positional)) return true;
  if (TestDelimiter(is_, group_, DelimiterTest::Peek).kind != DelimiterFound::Kind::Found) return true;
  if (belowMinimum() || type.isBinary()) return false;
  const bool sharesDelimiter = type.hasComponents() && type.isDelimited() &&
                               type.groupSyntax.Has(Placement::Positional) &&
                               (type.delimiter.flags & 0x01) == (group_.delimiter.flags & 0x01) &&
                               type.delimiter.value == group_.delimiter.value;
  if (!sharesDelimiter) return true;
  level().byState.Set(LevelState::ChildSharesDelimiter);
  return false;
}

// Tries the component unless a look at the position shows that it cannot stand there. `result` is that of
// the attempt, or 1 for an empty item that the group's own delimiter ends at once.
std::optional<GroupWalk::Flow> GroupWalk::LookAtPosition(int& result) {
  const TypeRec& type = componentType();
  const bool lookAhead = LookAheadAllowed();
  if (ds().byFlags.Has(DSFlag::EndInPartition)) return std::nullopt;
  const bool direct = (!group_.isFixed() && belowMinimum()) || type.initiator || type.isBinary() ||
                      (type.hasComponents() && type.isTriedDirectly()) || !lookAhead;
  if (!direct) {
    const ActiveSyntax syntax = TestASO(is_);
    if (syntax.kind == ActiveSyntax::Kind::Other && !level().byState.Has(LevelState::InRestart)) {
      if (group_.isUnordered()) return Flow{Next::EndOfGroup};
      is_.WriteToMsgFile(Trace::OptionalHasNoContent, group_);
      const bool positional =
          group_.groupSyntax.Has(Placement::Positional) &&
          (group_.groupSyntax.Has(Placement::Before) || group_.groupSyntax.Has(Placement::Between));
      if (level().byState.Has(LevelState::KeepsEmpty) && positional) SetTypeFound(is_, type);
      const int answer = HandleHLSO();
      if (answer != 2) return Exit(answer);
      delimResult_ = 0;
      state_.Set(GroupState::Known);
      return Flow{Next::EndOfGroup};
    }
    if (syntax.kind == ActiveSyntax::Kind::OwnDelimiter) {
      const bool emptyItem =
          type.isItem() && type.minSize == 0 && !group_.groupSyntax.Has(Placement::Positional);
      if (!emptyItem) return std::nullopt;
      level().byStatus = {};
      result = 1;
      return Decide(result);
    }
  }
  result = Attempt();
  if (result > 0) return Decide(result);
  return std::nullopt;
}

int GroupWalk::Attempt() {
  LS& lv = level();
  if (comp_->flags.Has(CompFlag::KnownByInitiator)) callFlags_.Set(ParseFlag::KnownByInitiator);
  offsetBefore_ = lv.dwOffset;
  nextBefore_ = ds().diNext();
  statusBefore_ = lv.byStatus;
  auditDepthBefore_ = is_.parser.wAuditDepth;
  tried_ = true;
  const int result = AsInt(ValidateInput(is_, componentType(), callFlags_));
  if (result == 0) level().byStatus = statusBefore_;
  return result;
}

// A component that is found is recorded, unless its faults make it absent or make the group fail.
std::optional<GroupWalk::Flow> GroupWalk::Decide(int& result) {
  if (level().byStatus.isError()) {
    const Decision decision = FoundWithError();
    if (decision != Decision::Record) CloseAudit();
    switch (decision) {
      case Decision::Record:
        break;
      case Decision::NotThere:
        // Its initiator is given back with the rest of it.
        if (level().wInitLen != 0) ds().byFlags.Clear(DSFlag::EndInPartition);
        level().dwOffset -= level().wInitLen;
        level().ForgetSpan();
        level().byState.Clear(LevelState::ContentWaiting);
        result = 0;
        return std::nullopt;
      case Decision::GroupFails:
        return Exit(Fail());
    }
  }
  SetTypeFound(is_, componentType());
  // Also when it became no item, being empty or recorded before.
  CloseAudit();
  delimResult_ = 0;
  if (!level().isVoid()) state_.Set(GroupState::ConsumedHere);
  return std::nullopt;
}

// The component attempted is settled: it no longer holds the audit open for what follows it.
void GroupWalk::CloseAudit() {
  if (tried_) is_.parser.wAuditDepth = auditDepthBefore_;
}

GroupWalk::Flow GroupWalk::Found() {
  LS& lv = level();
  if (comp_->flags.Has(CompFlag::Identifier) && lv.dwOccurs + 1 >= comp_->minOccurs &&
      !lv.byStatus.isError()) {
    is_.WriteToMsgFile(Trace::KnownToExist, group_);
    state_.Set(GroupState::Known);
  }
  state_.Clear(GroupState::SizeSpanUsed);

  const bool sizeComponent = comp_->flags.Has(CompFlag::Sized);
  if (sizeComponent) {
    if (lv.byStatus.isError()) {
      BackOut();
      result_ = 0;
    } else {
      ReadSizeComponent();
    }
  } else if (lv.isLimited()) {
    // An item's terminator that is found charges the content before it already; a group's terminator is
    // charged to the group's own level, and here to this one.
    const TypeRec& type = componentType();
    const bool chargedWithTerminator = type.isItem() && type.terminator && lv.wTermLen != 0;
    if (!chargedWithTerminator) lv.Charge(lv.dwLength + lv.wTermLen);
    if (lv.dwLimit == 0) {
      lv.byState.Clear(LevelState::Limited);
      state_.Set(GroupState::SizeSpanUsed);
    }
  }

  spanOffset_ = lv.dwOffset;
  spanInit_ = lv.wInitLen;
  spanLength_ = lv.dwLength;
  spanTerm_ = lv.wTermLen;
  if (result_ > 0) {
    lv.dwOffset += lv.dwLength + lv.wTermLen;
    lv.ForgetSpan();
    lv.wTermDelim = attempt_.termDelim;
    if (group_.groupSyntax.Has(Placement::After)) {
      if (TestDelimiter(is_, group_, DelimiterTest::Consume).kind == DelimiterFound::Kind::Found) {
        state_.Set(GroupState::Matched);
      } else {
        is_.WriteToMsgFile(Trace::DelimiterMissing, group_);
        BackOut();
        result_ = 0;
      }
    }
  }
  if (result_ > 0 && lv.byStatus.isError() && !isRestartComponent()) MarkInvalidBelow();

  if (state_.Has(GroupState::SizeSpanUsed)) {
    // What the span held stays, whatever becomes of the components after it.
    if (result_ > 0) {
      lv.dwGoodOffset = lv.dwOffset;
      lv.dwGoodDI = ds().diNext();
    }
    MoveOn();
    return {};
  }
  if (group_.isChoice()) {
    lv.wCurComp = lv.wCompCount;
    return {Next::EndOfGroup};
  }
  if (result_ > 0) return Bookkeeping();
  return NotThere();
}

// The value of a size component: a binary integer, or the digits of its value without pads. The span that it
// gives must lie inside the data.
void GroupWalk::ReadSizeComponent() {
  LS& lv = level();
  const TypeRec& type = componentType();
  sizedPosition_ = lv.wCurComp + 1;
  uint64_t value = 0;
  if (type.isBinary()) {
    const uint32_t width = type.minSize == 1 ? 1 : type.minSize == 2 ? 2 : 4;
    const CardBytes bytes = is_.storage.GetData(ds(), lv.dwOffset, std::min(width, lv.dwLength));
    const bool little =
        type.numberKind.Has(NumberKind::LittleEndian) || !type.numberKind.Has(NumberKind::BigEndian);
    for (size_t i = 0; i < bytes.bytes.size(); ++i) {
      const uint8_t byte = little ? bytes.bytes[bytes.bytes.size() - 1 - i] : bytes.bytes[i];
      value = value << 8 | byte;
    }
  } else {
    const CardBytes bytes = is_.storage.GetData(ds(), lv.dwItemOffset, lv.dwItemSize);
    const Encoding encoding = is_.EncodingOf(type.charset);
    if (type.isZoned()) {
      // A character at a time, whatever its width; an overpunched sign gives its digit, and a size has no
      // sign.
      for (CharReader reader(encoding, bytes.bytes); reader.NextChar();) {
        std::optional<uint8_t> digit = reader.DigitValue();
        if (!digit) {
          const std::optional<Overpunch> overpunch = OverpunchOf(reader.codePoint());
          if (!overpunch) break;
          digit = overpunch->digit;
        }
        value = std::min<uint64_t>(value * 10 + *digit, UINT64_MAX / 16);
      }
    } else {
      ByteView rest = bytes.bytes;
      while (!rest.empty()) {
        const std::optional<FrontDigit> digit = encoding.Digit(rest);
        if (!digit || digit->length == 0) break;
        value = std::min<uint64_t>(value * 10 + digit->value, UINT64_MAX / 16);
        rest = rest.subspan(digit->length);
      }
    }
  }

  if (comp_->flags.Has(CompFlag::SizeIncludesSelf)) {
    const uint64_t own = uint64_t{lv.wInitLen} + lv.dwLength + lv.wTermLen;
    if (value < own) {
      is_.WriteToMsgFile(Trace::SizeTooSmall, type);
      BackOut();
      result_ = 0;
      return;
    }
    value -= own;
  }
  const uint64_t end = uint64_t{lv.dwOffset} + lv.dwLength + lv.wTermLen + value;
  if (end > ds().dwDataSize || !ds().endSeen()) {
    if (end > ds().FindDataSize()) {
      is_.WriteToMsgFile(Trace::SizeTooLarge, type);
      BackOut();
      result_ = 0;
      return;
    }
  }
  lv.dwLimit = static_cast<uint32_t>(value);
  lv.byState.Set(LevelState::Limited);
}

GroupWalk::Flow GroupWalk::Bookkeeping() {
  LS& lv = level();
  ++lv.dwOccurs;
  const uint16_t index = lv.wCurComp;
  if (group_.isUnordered()) {
    uint32_t& counter = counters_[index];
    ++counter;
    if (comp_->maxOccurs != 0 && counter > comp_->maxOccurs) {
      const TypeRec& type = componentType();
      if (type.isBinary() || (type.isText() && type.restriction == 0)) {
        --counter;
        --lv.dwOccurs;
        // Only this occurrence is given back: the one before it need not have met the minimum.
        if (tried_) {
          lv.dwGoodOffset = offsetBefore_;
          lv.dwGoodDI = nextBefore_;
        }
        BackOut();
        delimResult_ = 1;
        MoveOn();
        return {};
      }
      // The occurrence itself is marked, from the span that it had.
      const uint32_t offset = lv.dwOffset;
      lv.dwOffset = spanOffset_;
      lv.wInitLen = spanInit_;
      lv.dwLength = spanLength_;
      lv.wTermLen = spanTerm_;
      lv.byStatus = VSTATUS::TooManyOccurrences;
      SetTypeFound(is_, type, RecordAs::Invalid);
      lv.ForgetSpan();
      lv.dwOffset = offset;
      if (!isRestartComponent()) MarkInvalidBelow();
    }
  }
  if (lv.byStatus.isError()) ++lv.wInvalidOcc;
  if (isRestartComponent()) restartOccurs_ = lv.dwOccurs;
  state_.Set(GroupState::Matched);
  if (lv.dwOccurs >= comp_->minOccurs) {
    lv.dwGoodOffset = lv.dwOffset;
    lv.dwGoodDI = ds().diNext();
  } else if (isRestartComponent()) {
    lv.dwGoodDI = ds().diNext();
  }
  if (ds().endSeen() && lv.dwOffset >= ds().dwDataSize) {
    ds().byFlags.Set(DSFlag::EndInPartition);
    return {};
  }
  if (state_.Has(GroupState::Known) && group_.isPartitioned()) return Exit(DecideByPartitions());

  resume_ = ResumePoint{comp_->maxOccurs, index, lv.dwOccurs};
  ++foundCount_;
  if (group_.isUnordered()) {
    lv.wCurComp = 0;
    return {};
  }
  const bool consumed = lv.dwOffset != offsetAtStep_;
  if (comp_->maxOccurs != 0) {
    if (lv.dwOccurs >= comp_->maxOccurs) MoveOn();
    return {};
  }
  if (sizedPosition_ == index) {
    if (lv.dwLimit == 0 || !consumed) {
      sizedPosition_ = -1;
      is_.WriteToMsgFile(Trace::OptionalHasNoContent, group_);
      MoveOn();
    }
    return {};
  }
  if (lv.isLimited() && !comp_->flags.Has(CompFlag::Sized) && lv.dwLimit == 0) {
    lv.byState.Clear(LevelState::Limited);
    MoveOn();
    return {};
  }
  // A round that took no byte would find the same again.
  if (!consumed) MoveOn();
  return {};
}

GroupWalk::Flow GroupWalk::EndOfComponents() {
  if (floatingAllowed() && TakeFloating(callFlags_)) {
    Resume();
    return {};
  }
  if (group_.isChoice()) StatusOnGroup(VSTATUS::ComponentMissing);
  return {Next::EndOfGroup};
}

Outcome GroupWalk::EndOfGroup() {
  LS& lv = level();
  if (group_.isUnordered()) {
    const ObjectStatus status = lv.byStatus;
    const std::span<const COMP> comps = is_.ComponentsOf(group_);
    for (size_t i = 0; i < comps.size() && i < counters_.size(); ++i) {
      if (counters_[i] >= comps[i].minOccurs) continue;
      lv.byStatus = VSTATUS::Absent;
      StatusOnGroup(VSTATUS::ComponentMissing);
      // Each occurrence missing is recorded, which may be billions of times.
      for (uint32_t missing = counters_[i]; missing < comps[i].minOccurs && !is_.failed(); ++missing) {
        SetTypeFound(is_, is_.type(comps[i].type), RecordAs::Invalid);
        if (!CountPosition()) break;
      }
    }
    lv.byStatus = status;
  }
  if (group_.isPartitioned() && state_.Has(GroupState::Known)) return DecideByPartitions();
  GiveBackTrailingDelimiter();

  if (!state_.Has(GroupState::Matched) && below().byStatus.code() == VSTATUS::ComponentMissing) {
    if (group_.isPartitioned()) return DecideByPartitions();
    DropAndClear();
    return ClosingResult();
  }
  if (group_.isPartitioned()) return DecideByPartitions();
  if (group_.terminator) {
    if (TestTerminator(is_, group_, attempt_.termDelim)) {
      PopLS(is_, Closing::Keep);
    } else if (state_.Has(GroupState::Known)) {
      PopLS(is_, Closing::Keep).byStatus = VSTATUS::TerminatorMissing;
    } else {
      DropAndClear();
    }
  } else {
    PopLS(is_, Closing::Keep);
  }
  return ClosingResult();
}

// A delimiter that stands after the last component belongs to the level that encloses the group.
void GroupWalk::GiveBackTrailingDelimiter() {
  LS& lv = level();
  if (delimResult_ != 1 || lv.wDelim == 0 || group_.groupSyntax.Has(Placement::Positional)) return;
  if (!delimiterBefore_) return;
  lv.dwOffset -= std::min(lv.dwOffset, lastDelimiterLength_);
  delimiterBefore_ = false;
}

Outcome GroupWalk::ClosingResult() {
  const LS& top = is_.parser.levels.top();
  if (!top.isVoid()) return Outcome::Found;
  if (ds().byFlags.Has(DSFlag::Empty)) return Outcome::Found;
  if (is_.parser.levels.depth() > 0) return Outcome::Absent;
  return comp_ == nullptr || top.dwOccurs >= comp_->minOccurs ? Outcome::Found : Outcome::Absent;
}

Outcome GroupWalk::Fail() {
  PopLS(is_, Closing::Discard);
  return shared_ ? Outcome::Failed : Outcome::Absent;
}

Outcome GroupWalk::DecideByPartitions() {
  if (TestPartition(is_, group_, PartitionTrial::CloseLevelFirst, search_)) return Outcome::Found;
  is_.WriteToMsgFile(Trace::PartitioningFailed, group_);
  is_.parser.levels.top().byStatus = VSTATUS::NoPartitionMatched;
  return Outcome::Absent;
}

void GroupWalk::DropAndClear() { PopLS(is_, Closing::Discard).ForgetSpan(); }

// Takes back the component just found. The level returns to where the last good component ended, also when
// nothing of the component became an item.
void GroupWalk::BackOut() {
  UnSetTypeFound(is_, Since::LastGoodComponent);
  LS& lv = level();
  lv.dwOffset = lv.dwGoodOffset;
  lv.ForgetSpan();
  ds().byFlags.Clear(DSFlag::EndInPartition);
  state_.Clear(GroupState::ConsumedHere);
}

void GroupWalk::MoveOn() {
  ++level().wCurComp;
  level().dwOccurs = 0;
}

void GroupWalk::StatusOnGroup(VSTATUS status) { below().byStatus = status; }

void GroupWalk::MarkInvalidBelow() {
  if (below().byStatus == ObjectStatus()) below().byStatus = VSTATUS::ComponentInvalid;
}

}  // namespace nexapi
