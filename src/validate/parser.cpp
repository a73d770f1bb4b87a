// The opening that every object goes through, whatever its type: the external parser, the none literal, the
// initiator, the partitions and the terminator. Groups and items then go their own ways.
#include "validate/parser.h"

#include "external/parser_calls.h"
#include "validate/level_syntax.h"
#include "validate/object_attempt.h"
#include "validate/partitions.h"
#include "validate/recorder.h"
#include "validate/syntax_tests.h"

namespace nexapi {
namespace {

// Lives for one attempt. The early steps may settle the outcome by themselves; otherwise what they
// learn goes in attempt_ to the group or item stage.
class Opening {
 public:
  Opening(IS& is, const TypeRec& type, ParseFlags flags) : is_(is), attempt_(is, type, flags) {}

  Outcome Run() {
    const TypeRec& type = attempt_.type;
    BeginAuditedContents(is_, type);
    if (HandedToExternalParser()) return Outcome::Found;
    if (FoundNoneLiteral()) return Outcome::Found;
    if (!TestOwnInitiator()) return Outcome::Absent;
    // The type's own initiator is tested before its partitions, so a missing one rules them all
    // out at once. A partitioned type that is itself tried as a partition goes on below like any
    // other type.
    if (type.isPartitioned() && !TriedAsPartition()) return ChoosePartition();
    NoteParent();
    SetUpTerminator();
    const Outcome outcome = type.hasComponents() ? ValidateGroup(attempt_) : ValidateItem(attempt_);
    ReleaseSyntax();
    return outcome;
  }

 private:
  LS& top() { return is_.parser.levels.top(); }

  bool HandedToExternalParser() {
    const TypeRec& type = attempt_.type;
    // An object whose level came from an external parser is not handed out again, but goes through
    // the steps below.
    if (!type.isExternal() || top().byKind.Has(LevelKind::FromExternalParser)) return false;
    const uint32_t offset = top().dwOffset;
    const uint32_t end = is_.lpCurDS->window().end();
    // At or past the window's end the length is 0, because the unsigned difference would wrap:
    // offset 120 with end 100 would give 4294967276.
    CallExternalParser(is_, offset, end > offset ? end - offset : 0, type, ParserCommand::Parse);
    return true;
  }

  bool FoundNoneLiteral() {
    const TypeRec& type = attempt_.type;
    if (!type.noneLiteral) return false;
    if (TestEmpty(is_, type)) {
      SetTypeFound(is_, type);
      return true;
    }
    attempt_.needsNoneLiteral = type.noneLiteral.isRequired();
    return false;
  }

  // False when the type has an initiator that is not there.
  bool TestOwnInitiator() {
    const TypeRec& type = attempt_.type;
    if (!type.initiator) {
      // ChoosePartition takes this length off the offset, so one left by an earlier object would
      // move the position back too far.
      top().wInitLen = 0;
      return true;
    }
    if (!TestInitiator(is_, type)) return false;
    attempt_.matchedInitiator = true;
    if (attempt_.callFlags.Has(ParseFlag::KnownByInitiator)) {
      attempt_.BecomeKnown();
    } else if (type.flagsA.Has(TypeTrait::IdentifiedByInitiator) &&
               !type.flagsA.Has(TypeTrait::AbsentWhenInvalid)) {
      // For a group with a delimiter before its components, the initiator alone does not settle
      // that it exists.
      if (type.hasComponents() && type.isDelimited() && type.groupSyntax.Has(Placement::Before)) {
        attempt_.knownAtFirstDelimiter = true;
      } else {
        attempt_.BecomeKnown();
      }
    }
    return true;
  }

  // A partition of a partitioned type is tried as itself, not through its own partitions.
  bool TriedAsPartition() {
    const TypeRec& type = attempt_.type;
    if (!is_.map().HasPartitionedParent(type) || type.id == 0) return false;
    if (!type.isItem() && !type.hasComponents()) return false;
    top().byFlags.Set(LevelFlag::PartitionTrial);
    return true;
  }

  // Each partition tests the initiator for itself.
  Outcome ChoosePartition() {
    const TypeRec& type = attempt_.type;
    LS& level = top();
    // Steps back over the initiator just matched: with offset 53 and an initiator of 3 bytes, the
    // partitions start at 50.
    level.dwOffset -= level.wInitLen;
    level.wInitLen = 0;
    const bool found = TestPartition(is_, type, PartitionTrial::InOpenLevel, attempt_.callFlags);
    LS& after = top();
    after.byFlags.Clear(LevelFlag::PartitionTrial);
    if (found) return Outcome::Found;
    is_.WriteToMsgFile(Trace::PartitioningFailed, type);
    after.byStatus = VSTATUS::NoPartitionMatched;
    return Outcome::Absent;
  }

  void NoteParent() {
    const TypeRec& type = attempt_.type;
    attempt_.parentPartitioned = type.id != 0 && is_.map().HasPartitionedParent(type);
    // A partition is not taken as known even when asserted, since another partition may still be
    // the one that matches.
    if (attempt_.callFlags.Has(ParseFlag::Asserted) && !attempt_.parentPartitioned)
      attempt_.knownToExist = true;
  }

  void SetUpTerminator() {
    const TypeRec& type = attempt_.type;
    if (!type.terminator) return;
    attempt_.termDelim = SetTerminator(is_, type);
    attempt_.sizeFlags = ParseFlag::Terminated;
    // Kept apart from termDelim, which may be 0 although the type has a terminator.
    hasTerminator_ = true;
  }

  // Runs whatever the outcome, so the terminator's delimiter does not stay active for the objects
  // tried next.
  void ReleaseSyntax() {
    if (!hasTerminator_) return;
    if (attempt_.termDelim != 0) is_.delims.MakeDelimInactive(attempt_.termDelim);
    if (attempt_.type.initiator) PopSyntax(is_, attempt_.type);
  }

  IS& is_;
  ObjectAttempt attempt_;
  bool hasTerminator_ = false;
};

}  // namespace

Outcome ValidateInput(IS& is, const TypeRec& type, ParseFlags flags) {
  if (is.failed()) return Outcome::Failed;
  // Recursive types and deep data are bounded here, well before the stack is.
  is.stack.Check(Allocation::LevelStack);
  // The recorder lowers this depth when an audited object ends. An attempt that finds nothing may
  // never get there, so the depth is put back from here.
  const uint32_t auditDepth = is.parser.wAuditDepth;
  const Outcome outcome = Opening(is, type, flags).Run();
  if (outcome != Outcome::Found && !is.failed()) {
    is.parser.wAuditDepth = auditDepth;
    // Left set, this state would make the recorder write an item for the next object at this level
    // even where it would only count it.
    is.parser.levels.top().byState.Clear(LevelState::ContentWaiting);
  }
  return outcome;
}

}  // namespace nexapi
