// A floating component may stand any number of times between the components of its group. The walk takes
// them where its own components do not match, and then resumes where it left off.
#include "validate/group_walk.h"
#include "validate/recorder.h"
#include "validate/syntax_tests.h"

namespace nexapi {
namespace {

// The floating type is tried as the component whose place it takes, but is never known by its initiator
// alone, and its size follows the quick rules.
ParseFlags FloatingFlags(ParseFlags flags) {
  flags.Clear({ParseFlag::KnownByInitiator, ParseFlag::FullSearch});
  return flags;
}

class FloatingRun {
 public:
  FloatingRun(IS& is, const TypeRec& group, const TypeRec& floating, ParseFlags flags)
      : is_(is), group_(group), floating_(floating), flags_(FloatingFlags(flags)), ds_(*is.lpCurDS) {}

  bool Run() {
    LS& lv = is_.parser.levels.top();
    if (ds_.dwDataSize != 0 && lv.dwOffset >= ds_.dwDataSize) return false;
    status_ = lv.byStatus;
    lv.byStatus = {};
    invalidSeen_ = is_.parser.byInvalidSeen;
    if (!TryOne()) return NoneTaken();
    while (true) {
      LS& top = is_.parser.levels.top();
      if (floating_.isItem() && top.byStatus.isError()) {
        top.byStatus = status_;
        top.ForgetSpan();
        is_.parser.byInvalidSeen = invalidSeen_;
        return taken_;
      }
      if (top.isVoid()) return taken_ ? true : NoneTaken();
      SetTypeFound(is_, floating_);
      taken_ = true;
      top.dwOffset += top.dwLength + top.wTermLen;
      top.Charge(top.dwLength);
      top.ForgetSpan();
      top.byStatus = status_;
      top.dwGoodOffset = top.dwOffset;
      top.dwGoodDI = ds_.diNext();
      if (group_.groupSyntax.Has(Placement::After) &&
          TestDelimiter(is_, group_, DelimiterTest::Consume).kind == DelimiterFound::Kind::Absent) {
        UnSetTypeFound(is_, Since::LastGoodComponent);
        return true;
      }
      if (ds_.endSeen() && top.dwOffset >= ds_.dwDataSize) {
        ds_.byFlags.Set(DSFlag::EndInPartition);
        return true;
      }
      if (!TryOne()) {
        is_.parser.levels.top().byStatus = status_;
        return true;
      }
    }
  }

 private:
  bool TryOne() { return ValidateInput(is_, floating_, flags_) == Outcome::Found; }
  bool NoneTaken() {
    is_.parser.byInvalidSeen = invalidSeen_;
    is_.parser.levels.top().byStatus = status_;
    return false;
  }

  IS& is_;
  const TypeRec& group_;
  const TypeRec& floating_;
  const ParseFlags flags_;
  DS& ds_;
  ObjectStatus status_;
  bool invalidSeen_ = false;
  bool taken_ = false;
};

}  // namespace

bool HandleFloatComp(IS& is, const TypeRec& group, const TypeRec& floating, ParseFlags flags) {
  return FloatingRun(is, group, floating, flags).Run();
}

bool GroupWalk::floatingAllowed() const {
  return group_.floatComp != 0 &&
         (group_.initiator || state_.Has(GroupState::Matched) || is_.parser.levels.depth() == 1);
}

bool GroupWalk::TakeFloating(ParseFlags flags) {
  return HandleFloatComp(is_, group_, is_.type(group_.floatComp), flags);
}

// After floating components the walk goes back to the component found last, or past it when it has all its
// occurrences.
void GroupWalk::Resume() {
  LS& lv = level();
  lv.wTermDelim = attempt_.termDelim;
  if (group_.isUnordered() || !resume_) {
    lv.wCurComp = 0;
    lv.dwOccurs = 0;
  } else if (resume_->maximum == 0 || resume_->occurs < resume_->maximum) {
    lv.wCurComp = resume_->component;
    lv.dwOccurs = resume_->occurs;
  } else {
    lv.wCurComp = static_cast<uint16_t>(resume_->component + 1);
    lv.dwOccurs = 0;
  }
  lastComp_ = lv.wCurComp;
}

}  // namespace nexapi
