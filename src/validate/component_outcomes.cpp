// What becomes of a component that is invalid, whose rule fails or that is not there, and how a group ends
// early where the data belongs to an enclosing level. These decide whether bad data makes a group invalid
// or absent, and so whether an enclosing choice, partition or optional component may try something else.
#include "validate/group_walk.h"
#include "validate/item_size.h"
#include "validate/levels.h"
#include "validate/partitions.h"
#include "validate/recorder.h"
#include "validate/syntax_tests.h"

namespace nexapi {
namespace {

// These codes make RequiredInLayout drop a fixed group that is not yet known to exist; with other
// codes the component is recorded instead.
bool IsLayoutFault(VSTATUS code) {
  return code == VSTATUS::WrongSize || code == VSTATUS::ComponentMissing || code == VSTATUS::TooShort ||
         code == VSTATUS::TooLong;
}

}  // namespace

// Decides between recording the faulty component, treating it as not there and failing the group.
// The tests run from the most specific to the general one, so their order matters: a missing
// minimum is settled before the cases that let an optional component vanish.
GroupWalk::Decision GroupWalk::FoundWithError() {
  LS& lv = level();
  const TypeRec& type = componentType();
  const bool layout = group_.isFixed() || group_.isDelimited();
  if (isRestartComponent() && lv.byState.Has(LevelState::InRestart)) return Decision::Record;
  // An alternative before the last one gives its initiator back, so that the next alternative
  // starts at the same byte: offset 12 after an initiator of 2 becomes 10. The last alternative
  // goes on to the tests below.
  if (group_.isChoice() && lv.wCurComp + 1u < lv.wCompCount) {
    lv.dwOffset -= lv.wInitLen;
    lv.wInitLen = 0;
    return Decision::NotThere;
  }
  if (belowMinimum()) return layout ? RequiredInLayout() : RequiredElsewhere(false);

  if (type.isChoice() && lv.byStatus.code() == VSTATUS::ComponentMissing) return Decision::NotThere;
  if (type.isItem() && Timing_FindDSize(is_, type, 0, StopAtMaxChars::No) == 0) return Decision::NotThere;
  if (layout) return RequiredInLayout();
  // A matched initiator is a sign that the component was meant to be there, so even an optional
  // one is not dropped here, and an item is recorded although the group is still unknown.
  if (lv.wInitLen != 0) return RequiredElsewhere(true);
  if (type.isItem()) {
    lv.ForgetSpan();
    return Decision::NotThere;
  }
  if (isRestartComponent() && lv.byState.Has(LevelState::InRestart)) return Decision::NotThere;
  return RequiredElsewhere(true);
}

// For fixed and delimited groups. A group known to exist records the error; an unknown one fails
// if it is marked absent when invalid or stands under a partitioned parent. Otherwise a delimited
// group records, and a fixed one fails on a layout fault.
GroupWalk::Decision GroupWalk::RequiredInLayout() {
  if (group_.flagsA.Has(TypeTrait::AbsentWhenInvalid) && !state_.Has(GroupState::Known)) {
    return Decision::GroupFails;
  }
  if (state_.Has(GroupState::Known)) return Decision::Record;
  if (state_.Has(GroupState::ParentPartitioned)) return Decision::GroupFails;
  if (group_.isDelimited()) return Decision::Record;
  return IsLayoutFault(level().byStatus.code()) ? Decision::GroupFails : Decision::Record;
}

// With `recordItems`, an item is recorded even while the group is not yet known to exist.
GroupWalk::Decision GroupWalk::RequiredElsewhere(bool recordItems) {
  if (group_.flagsA.Has(TypeTrait::AbsentWhenInvalid) && !state_.Has(GroupState::Known)) {
    return Decision::GroupFails;
  }
  if (state_.Has(GroupState::Known)) return Decision::Record;
  // This stands before the partition test, so an item that qualifies is recorded where a group
  // component would make the group fail.
  if (recordItems && componentType().isItem()) return Decision::Record;
  if (state_.Has(GroupState::ParentPartitioned)) return Decision::GroupFails;
  return Decision::Record;
}

// The occurrence is backed out, replaced by floating components, recorded invalid, or fails the group.
std::optional<GroupWalk::Flow> GroupWalk::RuleFailed(int& result) {
  is_.WriteToMsgFile(Trace::ComponentRuleFailed, group_);
  const ParseFlags flags = callFlags_;
  if (floatingAllowed()) {
    LS& lv = level();
    // The marks of the last good component go back to where this occurrence began before BackOut
    // runs, so that they no longer lie behind an occurrence whose rule has failed.
    if (tried_) {
      lv.dwGoodOffset = offsetBefore_;
      lv.dwGoodDI = nextBefore_;
    }
    // The span is copied because BackOut and TakeFloating run before it is known whether it is
    // still needed; it is put back when no floating component is found.
    const uint32_t offset = lv.dwOffset, length = lv.dwLength;
    const uint32_t initiator = lv.wInitLen, terminator = lv.wTermLen;
    BackOut();
    if (TakeFloating(flags)) {
      Resume();
      return Flow{};
    }
    // No floating component stands here: what follows decides about the component as it was found.
    LS& after = level();
    after.dwOffset = offset;
    after.wInitLen = initiator;
    after.dwLength = length;
    after.wTermLen = terminator;
  }
  // An empty return value lets the caller go on with `result`, here 0; a Flow means that the
  // walk's next move is already decided.
  const auto backOut = [&] {
    BackOut();
    result = 0;
    return std::nullopt;
  };
  // With the minimum met, a failed rule ends the repetitions rather than making the group invalid,
  // unless the component was asserted or the group is fixed.
  if (!flags.Has(ParseFlag::Asserted) && !group_.isFixed() && !belowMinimum()) return backOut();
  if (group_.isChoice() || group_.isUnordered()) return backOut();
  if (group_.flagsA.Has(TypeTrait::AbsentWhenInvalid) && !state_.Has(GroupState::Known)) return Exit(Fail());

  // True for a delimited group unless, of these two bits, Positional alone is set. Positional with
  // After still counts as loose, as does a group with neither bit.
  const bool delimitedLoosely =
      group_.isDelimited() &&
      (group_.groupSyntax.bits() & (uint8_t(Placement::After) | uint8_t(Placement::Positional))) !=
          uint8_t(Placement::Positional);
  const bool noLayout = !group_.isFixed() && !group_.isDelimited();
  // In a group without layout, a component that was found while the minimum is still unmet is not
  // backed out here, and goes on to be recorded as invalid.
  if ((delimitedLoosely || noLayout) && (result <= 0 || group_.isDelimited() || !belowMinimum())) {
    return backOut();
  }
  if (state_.Has(GroupState::ParentPartitioned) && !state_.Has(GroupState::Known)) return backOut();
  // The status is set before SetTypeFound, so that the level already carries the rule failure when
  // the component is recorded. `result` keeps its value, so the occurrence still counts as the
  // caller found it.
  level().byStatus = VSTATUS::ComponentRuleFailed;
  SetTypeFound(is_, componentType(), RecordAs::Invalid);
  if (!isRestartComponent()) MarkInvalidBelow();
  return std::nullopt;
}

GroupWalk::Flow GroupWalk::NotThere() {
  // Invalid objects of an attempt that left no item behind, such as a group that was dropped, do not make the
  // card invalid.
  if (tried_ && !(nextBefore_ < ds().diNext())) is_.parser.byInvalidSeen = invalidSeenBefore_;
  // The failed alternative's records and its mark of invalid data are both undone, so the next
  // alternative starts without traces of it.
  if (group_.isChoice()) {
    UnSetTypeFound(is_, Since::LastGoodComponent);
    is_.parser.byInvalidSeen = invalidSeenBefore_;
    level().dwLength = 0;
    MoveOn();
    return {};
  }
  if (group_.isUnordered()) {
    is_.parser.byInvalidSeen = invalidSeenBefore_;
    MoveOn();
    return {};
  }
  if (belowMinimum() || result_ < 0) return RequiredAbsent();
  // With data left over and a restart position known, the last component of the card's own group
  // is treated as required even though its minimum is met. That leads to RequiredAbsent, which can
  // restart instead of ending the walk.
  const bool lastChance = !dataEnded() && restartPosition_ != 0 && atCardLevel() && isLastComponent();
  return lastChance ? RequiredAbsent() : OptionalAbsent();
}

GroupWalk::Flow GroupWalk::OptionalAbsent() {
  LS& lv = level();
  is_.parser.byInvalidSeen = invalidSeenBefore_;
  // Invalid occurrences do not count towards the minimum: 5 occurrences with 3 invalid leave 2,
  // which is too few for a minimum of 3. The min keeps the difference from wrapping.
  if (lv.dwOccurs - std::min(lv.dwOccurs, lv.wInvalidOcc) < comp_->minOccurs) {
    StatusOnGroup(VSTATUS::ComponentMissing);
  }
  const bool layout = group_.isFixed() || group_.isDelimited();
  is_.WriteToMsgFile(layout ? Trace::OptionalHasNoContent : Trace::OptionalDoesNotExist, group_);
  lv.ForgetSpan();
  // A fixed group gives the empty component its place: it counts as an occurrence and becomes the
  // last good position, and an empty object is recorded if the level keeps them.
  if (group_.isFixed()) {
    ++lv.dwOccurs;
    lv.dwGoodOffset = lv.dwOffset;
    lv.dwGoodDI = ds().diNext();
    state_.Set(GroupState::ConsumedHere);
    if (lv.byState.Has(LevelState::KeepsEmpty)) SetTypeFound(is_, componentType());
    MoveOn();
    return {};
  }
  if (group_.groupSyntax.Has(Placement::Positional)) return PositionalAbsent();
  MoveOn();
  return {};
}

// In a positional group an empty position still counts, and keeps its delimiter.
GroupWalk::Flow GroupWalk::PositionalAbsent() {
  LS& lv = level();
  const uint32_t noted = lv.dwOffset;
  if (group_.groupSyntax.Has(Placement::After)) {
    // Without its delimiter the position does not exist, so what was recorded since the last good
    // component is undone and nothing is counted.
    if (TestDelimiter(is_, group_, DelimiterTest::Consume).kind != DelimiterFound::Kind::Found) {
      UnSetTypeFound(is_, Since::LastGoodComponent);
      MoveOn();
      return {};
    }
    state_.Set(GroupState::ConsumedHere);
  }
  ++lv.dwOccurs;
  // If the position began at 20 and its delimiter took one byte, the record is made at offset 20
  // with terminator length 1, and the walk then goes on from 21.
  if (delimResult_ == 1 && lv.byState.Has(LevelState::KeepsEmpty)) {
    // The empty occurrence ends with the delimiter that follows it.
    const uint32_t after = lv.dwOffset;
    lv.dwOffset = noted;
    lv.ForgetSpan();
    lv.wTermLen = after - noted;
    SetTypeFound(is_, componentType());
    lv.ForgetSpan();
    lv.dwOffset = after;
  }
  lv.dwGoodOffset = lv.dwOffset;
  lv.dwGoodDI = ds().diNext();
  if (comp_->maxOccurs != 0) {
    if (lv.dwOccurs >= comp_->maxOccurs) MoveOn();
    return {};
  }
  if (state_.Has(GroupState::ConsumedHere)) return {};
  // No maximum applies and nothing was consumed here, so staying could count empty occurrences at
  // the same offset again and again. The walk stays just for a first occurrence with a delimiter
  // between positions still ahead.
  if (lv.dwOccurs > 1 || !group_.groupSyntax.Has(Placement::Between)) {
    MoveOn();
    return {};
  }
  if (TestDelimiter(is_, group_, DelimiterTest::Peek).kind != DelimiterFound::Kind::Found) MoveOn();
  return {};
}

// Restarting needs a restart position, a run that has not failed and no further partition to try;
// otherwise the absence is handled as a plain failure. Floating components are tried before the
// restart.
GroupWalk::Flow GroupWalk::RequiredAbsent() {
  const bool triesFurtherPartition =
      level().byFlags.Has(LevelFlag::PartitionTrial) && group_.nextPartition != 0;
  if (restartPosition_ == 0 || is_.failed() || triesFurtherPartition) return RequiredFails();
  if (floatingAllowed() && TakeFloating(callFlags_)) {
    Resume();
    return {};
  }
  return Restart();
}

GroupWalk::Flow GroupWalk::RequiredFails() {
  LS& lv = level();
  const TypeRec& type = componentType();
  // A component that can do without content is satisfied by empty occurrences, but not under a
  // partitioned parent, where that would let a trial succeed without evidence, nor after an error
  // on this level.
  if (!state_.Has(GroupState::ParentPartitioned) && lv.byStatus == ObjectStatus() &&
      !AnyRequiredContent(is_, type)) {
    RecordEmptyUntilMinimum();
    delimResult_ = 0;
    MoveOn();
    return {};
  }
  if (floatingAllowed() && TakeFloating(callFlags_)) {
    Resume();
    return {};
  }
  is_.WriteToMsgFile(Trace::TooFewOccurrences, group_);
  StatusOnGroup(VSTATUS::ComponentMissing);
  const bool staysAtRoot = atCardLevel() && !state_.Has(GroupState::ParentPartitioned);
  if (!state_.Has(GroupState::Known) && !staysAtRoot) return Exit(Fail());
  // Data that was found is stepped over with its terminator: offset 40, length 6 and terminator 1
  // lead to 47. Without data an absent object is recorded, and the level's own status is put back
  // afterwards.
  if (lv.dwLength != 0) {
    lv.dwOffset += lv.dwLength + lv.wTermLen;
    lv.dwLength = 0;
    lv.wTermLen = 0;
  } else {
    const ObjectStatus status = lv.byStatus;
    lv.byStatus = VSTATUS::Absent;
    SetTypeFound(is_, type, RecordAs::Invalid);
    lv.byStatus = status;
  }
  MoveOn();
  return {};
}

// A required component that needs no data of its own is taken as there, empty, as often as its minimum asks.
// A minimum may be in the billions: each occurrence counts as a position of the walk, and the host may
// cancel.
void GroupWalk::RecordEmptyUntilMinimum() {
  LS& lv = level();
  lv.ForgetSpan();
  while (lv.dwOccurs < comp_->minOccurs && !is_.failed()) {
    SetTypeFound(is_, componentType());
    ++lv.dwOccurs;
    if (!CountPosition()) return;
  }
}

// Settles the components that remain when the group ends early. The result is 2 when all were gone
// through, 1 when a partition matched, and 0 or -1 when the group failed; after 0, 1 or -1 the
// level must not be used as if it were still this group's.
int GroupWalk::HandleHLSO() {
  LS& lv = level();
  if (lv.wCurComp >= lv.wCompCount) return 2;
  lv.byStatus = {};
  bool first = true;
  for (; lv.wCurComp < lv.wCompCount; ++lv.wCurComp, lv.dwOccurs = 0, first = false) {
    const COMP& comp = is_.lpComps[lv.wFirstComp + lv.wCurComp];
    const TypeRec& type = is_.type(comp.type);
    // The level's count belongs to the component the walk stopped at; those after it were not
    // reached and count as 0.
    const uint32_t occurs = first ? lv.dwOccurs : 0;
    const bool restart = comp.flags.Has(CompFlag::Restart);
    if (occurs < comp.minOccurs) {
      const bool passes = !group_.groupSyntax.Has(Placement::Positional) && !AnyRequiredContent(is_, type);
      if (!passes) {
        is_.WriteToMsgFile(Trace::TooFewOccurrences, group_);
        if (!state_.Has(GroupState::Known) && !atCardLevel()) return FailFromHLSO();
        if (lv.dwLength != 0) {
          lv.dwOffset += lv.dwLength + lv.wTermLen;
          lv.dwLength = 0;
          lv.wTermLen = 0;
        } else {
          lv.byStatus = VSTATUS::Absent;
          SetTypeFound(is_, type, RecordAs::Invalid);
          lv.byStatus = VSTATUS::ComponentMissing;
          // An error already noted on the level below is kept, and a missing RESTART component
          // does not mark the group.
          if (below().byStatus == ObjectStatus() && !restart) StatusOnGroup(VSTATUS::ComponentMissing);
        }
      }
    }
    if (comp.ruleId != 0 && (group_.isFixed() || group_.isDelimited()) && !RuleHolds(comp)) {
      is_.WriteToMsgFile(Trace::ComponentRuleFailed, group_);
      if (state_.Has(GroupState::ParentPartitioned) && !state_.Has(GroupState::Known)) return FailFromHLSO();
      lv.byStatus = VSTATUS::ComponentRuleFailed;
      SetTypeFound(is_, type);
      if (below().byStatus == ObjectStatus() && !restart) StatusOnGroup(VSTATUS::ComponentInvalid);
    }
    // An identifier with minimum 0 passes this test with no occurrences at all, so reaching it
    // here is enough to make the group known.
    if (comp.flags.Has(CompFlag::Identifier) && occurs >= comp.minOccurs) {
      is_.WriteToMsgFile(Trace::KnownToExist, group_);
      state_.Set(GroupState::Known);
      if (group_.isPartitioned()) {
        if (TestPartition(is_, group_, PartitionTrial::CloseLevelFirst, {})) return 1;
        is_.WriteToMsgFile(Trace::PartitioningFailed, group_);
        // TestPartition was asked to close this level first, so the status goes to the level now
        // on top and not through `lv`.
        is_.parser.levels.top().byStatus = VSTATUS::NoPartitionMatched;
        return 0;
      }
    }
    if (is_.failed()) return FailFromHLSO();
  }
  return 2;
}

// The records are undone first, because "since the level's start" refers to the level that PopLS
// then removes.
int GroupWalk::FailFromHLSO() {
  UnSetTypeFound(is_, Since::LevelStart);
  PopLS(is_, Closing::Discard);
  return shared_ ? -1 : 0;
}

}  // namespace nexapi
