// The walk over the components of a group: for every position it tests the group's delimiter, decides
// whether the component can stand there, tries it, records it, counts its occurrences and moves on, until the
// components end, the data ends or the group fails. Floating components and RESTART let it go on where the
// components do not match; what becomes of a component that is invalid, whose rule fails or that is not
// there is decided in component_outcomes.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/instance.h"
#include "validate/object_attempt.h"

namespace nexapi {

// What the walk knows of the group beyond its level record.
enum class GroupState : uint8_t {
  Matched = 0x01,       // an initiator, a delimiter or a component matched
  SizeSpanUsed = 0x02,  // the span that a size component gave is used up
  Known = 0x04,         // the group is known to exist
  ParentPartitioned = 0x08,
  KnownAtDelimiter = 0x10,  // it becomes known at its first delimiter
  ConsumedHere = 0x20,      // something was consumed at the current position
};
using GroupStates = Flags<GroupState>;

// Takes as many occurrences of the floating type as stand at the position, recording each. True when it took
// any. `flags` are those of the component attempt that it stands in for.
bool HandleFloatComp(IS& is, const TypeRec& group, const TypeRec& floating, ParseFlags flags);

class GroupWalk {
 public:
  explicit GroupWalk(ObjectAttempt& attempt);
  Outcome Run();

  // Finishes the group where the data belongs to an enclosing level: the remaining components must be able
  // to stay empty. 2 when they can; otherwise the group has been decided or has failed, and the result is
  // its outcome.
  int HandleHLSO();

 private:
  // Where the walk goes after a step.
  enum class Next : uint8_t { Walk, EndOfComponents, EndOfGroup };
  // A step either moves the walk or ends the group with an outcome.
  struct Flow {
    Next next = Next::Walk;
    std::optional<Outcome> exit;
  };
  static Flow Exit(Outcome outcome) { return {Next::Walk, outcome}; }
  static Flow Exit(int hlso) { return Exit(static_cast<Outcome>(hlso)); }

  // Set-up and walk (group_walk.cpp).
  void SetUp();
  Flow Step();
  Flow AtDataEnd();
  std::optional<Flow> Prescan();
  void ChooseCallFlags();
  bool RuleHolds(const COMP& component);
  std::optional<Flow> DelimiterBefore();
  bool LookAheadAllowed();
  std::optional<Flow> LookAtPosition(int& result);
  int Attempt();
  std::optional<Flow> Decide(int& result);
  void CloseAudit();
  Flow Found();
  void ReadSizeComponent();
  Flow Bookkeeping();
  Flow EndOfComponents();
  Outcome EndOfGroup();
  Outcome ClosingResult();
  Outcome Fail();
  Outcome DecideByPartitions();
  void GiveBackTrailingDelimiter();
  void DropAndClear();
  void BackOut();
  void MoveOn();
  void StatusOnGroup(VSTATUS status);
  void MarkInvalidBelow();

  // Outcomes (component_outcomes.cpp).
  enum class Decision : uint8_t { Record, NotThere, GroupFails };
  Decision FoundWithError();
  Decision RequiredInLayout();
  Decision RequiredElsewhere(bool recordItems);
  std::optional<Flow> RuleFailed(int& result);
  Flow NotThere();
  Flow OptionalAbsent();
  Flow PositionalAbsent();
  Flow RequiredAbsent();
  Flow RequiredFails();
  int FailFromHLSO();
  void RecordEmptyUntilMinimum();
  // False once the host, told of the positions walked every so often, has cancelled the run.
  bool CountPosition();

  // Floating components and RESTART (floating.cpp, restart.cpp).
  bool floatingAllowed() const;
  bool TakeFloating(ParseFlags flags);
  void Resume();
  Flow Restart();
  Flow RestartAtDataEnd();

  LS& level() { return is_.parser.levels.top(); }
  LS& below() { return is_.parser.levels[is_.parser.levels.depth() - 1]; }
  DS& ds() { return *is_.lpCurDS; }
  bool atCardLevel() const { return is_.parser.levels.depth() == 1; }
  bool dataEnded() { return ds().endSeen() && level().dwOffset >= ds().dwDataSize; }
  bool belowMinimum() const;
  bool isRestartComponent() const { return comp_->flags.Has(CompFlag::Restart); }
  bool isLastComponent() { return level().wCurComp + 1u == level().wCompCount; }
  const TypeRec& componentType() const { return is_.type(comp_->type); }

  IS& is_;
  ObjectAttempt& attempt_;
  const TypeRec& group_;
  GroupStates state_;
  ParseFlags search_;
  ParseFlags callFlags_;
  const COMP* comp_ = nullptr;
  int lastComp_ = -1;
  bool shared_ = false;  // the level began with delimiters that it shares with its parent

  int delimResult_ = 0;           // of the last delimiter test; 1 when none was needed
  bool delimiterBefore_ = false;  // a delimiter was found before the last attempt
  uint32_t lastDelimiterLength_ = 0;
  uint16_t restartPosition_ = 0;  // of the last restart component met, plus one
  uint32_t restartOccurs_ = 0;
  struct ResumePoint {
    uint32_t maximum = 0;
    uint16_t component = 0;
    uint32_t occurs = 0;
  };
  std::optional<ResumePoint> resume_;
  uint32_t foundCount_ = 0;
  std::vector<uint32_t> counters_;  // of an unordered group
  int sizedPosition_ = -1;

  uint32_t offsetAtStep_ = 0;  // where the current position began
  // Noted before each attempt.
  uint32_t offsetBefore_ = 0;
  DIADDR nextBefore_;
  ObjectStatus statusBefore_;
  bool invalidSeenBefore_ = false;
  uint32_t auditDepthBefore_ = 0;
  bool tried_ = false;
  int result_ = 0;
  // The span of the component last found, before the level moved past it.
  uint32_t spanOffset_ = 0;
  uint32_t spanInit_ = 0;
  uint32_t spanLength_ = 0;
  uint32_t spanTerm_ = 0;
};

}  // namespace nexapi
