// A level is opened at the position of its parent and closed in one of two ways. Kept, it hands the parent
// the span of what it found. Discarded, it withdraws its items, gives back the syntax that the parent
// consumed for it, and takes away the syntax records it made.
#include "validate/levels.h"

#include "validate/level_syntax.h"
#include "validate/recorder.h"

namespace nexapi {
namespace {

constexpr char kRestartComplete[] = "RESTART complete";

LS& PushLevel(LevelStack& levels) {
  try {
    return levels.Push();
  } catch (const OutOfMemory&) {
    throw;
  } catch (const std::bad_alloc&) {
    LogFailedReallocation();
    throw OutOfMemory(Allocation::LevelStack, (levels.depth() + 1) * sizeof(LS));
  }
}

// The level that began a RESTART lifts the silence of the trace, which then says that it is over.
void EndRestart(IS& is, LS& level) {
  if (level.byState.Has(LevelState::BeganRestart)) {
    is.parser.diRestart = {};
    is.trace.byTraceFlags.Clear(TraceFlag::InRestart);
    level.byState.Clear(LevelState::BeganRestart);
  }
  is.WriteToMsgFile(Trace::RestartCompleted, is.type(0));
  is.ReportStatus(kRestartComplete);
  level.byState.Clear(LevelState::InRestart);
}

// A kept level's delimiter keeps its value from now on; a discarded one takes its records with it.
void CloseSyntax(IS& is, const LS& closed, Closing closing) {
  DelimiterTable& table = is.delims;
  if (closed.byFlags.Has(LevelFlag::CreatedDelims) && closed.wDelim != 0) {
    if (closing == Closing::Keep) {
      if (closed.wDelim <= table.size())
        table[closed.wDelim].byFlags.Set({DelimFlag::Fixed, DelimFlag::Lasting});
    } else {
      table.CutBackTo(closed.wDelim - 1);
    }
  }
  if (closed.byFlags.Has(LevelFlag::ActivatedDelimiter)) table.MakeDelimInactive(closed.wDelim);
}

}  // namespace

LS& PushLS(IS& is, const TypeRec& group) {
  is.stack.Check(Allocation::LevelStack);
  LevelStack& levels = is.parser.levels;
  LS& parent = levels.top();
  const Flags<LevelState> inherited = parent.byState;
  const uint32_t position = parent.position();
  const uint32_t limit = parent.dwLimit;
  parent.byState.Clear(LevelState::ChildSharesDelimiter);

  LS& level = PushLevel(levels);
  level.wType = group.id;
  level.dwStartDI = level.dwGoodDI = is.storage.diNext();
  level.dwLimit = limit;
  level.dwOffset = level.dwGoodOffset = level.dwStartOffset = position;
  if (inherited.Has(LevelState::Limited)) {
    level.byState = LevelState::Limited;
  } else if (inherited.Has(LevelState::ChildSharesDelimiter)) {
    level.byState = LevelState::SharesDelimiter;
  }
  SetUpLS(is);
  return levels.top();
}

LS& PopLS(IS& is, Closing closing) {
  if (closing == Closing::Discard) UnSetTypeFound(is, Since::LevelStart);
  LevelStack& levels = is.parser.levels;
  LS& closed = levels.top();
  if (closed.byState.Has(LevelState::InRestart)) EndRestart(is, closed);
  if (levels.depth() == 0) return closed;

  LS& parent = levels.Pop();
  CloseSyntax(is, closed, closing);
  if (closing == Closing::Keep) {
    parent.wTermLen = closed.wTermLen;
    parent.dwLength = closed.dwOffset - std::min(closed.dwOffset, parent.dwOffset);
  } else {
    parent.wTermLen = 0;
    parent.dwLength = 0;
    parent.dwOffset -= std::min(parent.dwOffset, parent.wInitLen);
    if (is.parser.bKeepOffset) {
      parent.dwOffset = closed.dwOffset;
      is.parser.bKeepOffset = false;
    }
  }
  return parent;
}

}  // namespace nexapi
