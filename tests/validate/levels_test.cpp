// Opening and closing levels, and the syntax that they bring into force.
#include "validate/levels.h"

#include "validate/found_syntax.h"
#include "validate/level_syntax.h"
#include "validate/syntax_rig.h"

namespace nexapi {
namespace {

using Levels = SyntaxRig;

std::vector<DelimId> List(const DelimiterTable& table, uint8_t key) {
  std::vector<DelimId> ids;
  for (DelimId id = table.FirstByKey(key); id != 0 && ids.size() <= table.size(); id = table[id].wNextFirst) {
    ids.push_back(id);
  }
  return ids;
}
using Ids = std::vector<DelimId>;

TEST_F(Levels, AChildOpensAtItsParentsPositionAndHandsItBackItsSpan) {
  IS& is = Start("<abc,def>");
  LS& base = Top();
  base.wInitLen = 1;
  base.dwOffset = 1;
  base.dwLength = 2;
  base.byState = LevelState::ChildSharesDelimiter;
  is.parser.byInvalidSeen = false;

  LS& child = Push(record);
  EXPECT_EQ(is.parser.levels.depth(), 1u);
  EXPECT_EQ(child.dwOffset, 3u);
  EXPECT_EQ(child.dwStartOffset, 3u);
  EXPECT_EQ(child.dwGoodOffset, 3u);
  EXPECT_TRUE(child.byState.Has(LevelState::SharesDelimiter));
  EXPECT_FALSE(base.byState.Has(LevelState::ChildSharesDelimiter));
  EXPECT_EQ(child.wCompCount, 2u);

  // Kept, also when it consumed nothing.
  child.wTermLen = 1;
  EXPECT_EQ(&PopLS(is, Closing::Keep), &base);
  EXPECT_EQ(base.dwLength, 2u);
  EXPECT_EQ(base.wTermLen, 1u);
  Push(record).dwOffset = 7;
  PopLS(is, Closing::Keep);
  EXPECT_EQ(base.dwOffset, 1u);
  EXPECT_EQ(base.dwLength, 6u);

  // Discarded, it gives back the initiator that its parent consumed for it.
  Push(record).dwOffset = 7;
  PopLS(is, Closing::Discard);
  EXPECT_EQ(base.dwOffset, 0u);
  EXPECT_EQ(base.dwLength, 0u);
  EXPECT_EQ(base.wTermLen, 0u);

  // Unless the parser asks for the position that the child reached.
  Push(record).dwOffset = 4;
  is.parser.bKeepOffset = true;
  PopLS(is, Closing::Discard);
  EXPECT_EQ(base.dwOffset, 4u);
  EXPECT_FALSE(is.parser.bKeepOffset);
}

TEST_F(Levels, TheStackGrowsAndTheCardsLevelIsNeverPopped) {
  IS& is = Start();
  Top().byState = LevelState::Limited;
  Top().dwLimit = 9;
  for (uint16_t depth = 1; depth <= 9; ++depth) {
    LS& level = Push(root);
    EXPECT_TRUE(level.byState.Has(LevelState::Limited));
    EXPECT_EQ(level.dwLimit, 9u);
    level.wCurComp = depth;
  }
  for (uint16_t depth = 9; depth >= 1; --depth) {
    EXPECT_EQ(Top().wCurComp, depth);
    PopLS(is, Closing::Keep);
  }
  EXPECT_EQ(&PopLS(is, Closing::Discard), &is.parser.levels[0]);
  EXPECT_EQ(is.parser.levels.depth(), 0u);
}

TEST_F(Levels, ClosingALevelEndsTheRestartInProgressThere) {
  IS& is = Start();
  TraceOn();
  is.trace.byTraceFlags.Set(TraceFlag::InRestart);
  Push(record).byState.Set({LevelState::InRestart, LevelState::BeganRestart});
  std::vector<std::string> told;
  runner->options.onStatus = [&](const char* text, const RUNSTATUS&) {
    told.emplace_back(text ? text : "");
    return true;
  };
  PopLS(is, Closing::Keep);
  EXPECT_FALSE(is.trace.byTraceFlags.Has(TraceFlag::InRestart));
  EXPECT_EQ(told, std::vector<std::string>{"RESTART complete"});
  EXPECT_FALSE(is.failed());

  // The host may stop the run there, also at the card's own level.
  Top().byState.Set(LevelState::InRestart);
  runner->options.onStatus = [](const char*, const RUNSTATUS&) { return false; };
  PopLS(is, Closing::Keep);
  EXPECT_EQ(is.error.wError, RunCode::Cancelled);
  EXPECT_FALSE(Top().byState.Has(LevelState::InRestart));
  EXPECT_NE(Trace().find("RESTART completed at offset 0"), std::string::npos);
}

TEST_F(Levels, NestedGroupsWithEqualDelimitersShareOneRecord) {
  IS& is = Start("a,b");
  LS& outer = Push(record);
  const DelimId id = outer.wDelim;
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(outer.byFlags.HasAll({LevelFlag::CreatedDelims, LevelFlag::ActivatedDelimiter}));
  EXPECT_EQ(List(table(), ','), Ids{id});

  LS& inner = Push(record);
  EXPECT_EQ(inner.wDelim, id);
  EXPECT_FALSE(inner.byFlags.HasAny({LevelFlag::CreatedDelims, LevelFlag::ActivatedDelimiter}));
  PopLS(is, Closing::Discard);
  EXPECT_EQ(List(table(), ','), Ids{id});

  // A release character makes another record, found in the release list too. Of a literal, only the first
  // run counts.
  LS& guarded = Push(released);
  EXPECT_EQ(AsText(guarded.release.bytes()), "?");
  EXPECT_EQ(AsText(table()[guarded.wDelim].release.bytes()), "?");
  EXPECT_EQ(table().FirstByRelease('?'), guarded.wDelim);
  PopLS(is, Closing::Keep);
  EXPECT_EQ(table().FirstByRelease('?'), 0u);

  // The level that made the records takes them away when it is discarded, and fixes its value when kept.
  PopLS(is, Closing::Discard);
  EXPECT_EQ(table().size(), id - 1);
  EXPECT_EQ(List(table(), ','), Ids{});
  LS& again = Push(semi);
  const DelimId kept = again.wDelim;
  PopLS(is, Closing::Keep);
  EXPECT_TRUE(table()[kept].byFlags.HasAll({DelimFlag::Fixed, DelimFlag::Lasting}));
  EXPECT_EQ(List(table(), ';'), Ids{});
}

TEST_F(Levels, ALastValueComesFromTheSyntaxItemFound) {
  IS& is = Start("x#y");
  KeepFoundSyntax(is, T(sep), AsBytes("#"));
  LS& level = Push(lastSep);
  const DelimId id = level.wDelim;
  EXPECT_EQ(table()[id].wSource, sep.number());
  EXPECT_EQ(List(table(), '#'), Ids{id});

  // A new value of the item moves the active record to its new list.
  KeepFoundSyntax(is, T(sep), AsBytes("$$"));
  EXPECT_EQ(List(table(), '#'), Ids{});
  EXPECT_EQ(List(table(), '$'), Ids{id});
  EXPECT_GE(table().lookAhead(), 4u);
  PopLS(is, Closing::Keep);
  EXPECT_EQ(List(table(), '$'), Ids{});

  // A value too long for a syntax object leaves the item without one.
  KeepFoundSyntax(is, T(sep), AsBytes(std::string(256, '$')));
  EXPECT_FALSE(table()[id].hasValue());
}

TEST_F(Levels, AnInitiatorAndATerminatorTogetherOpenAScopeOfTheirOwn) {
  IS& is = Start("<a>");
  Push(record);
  const DelimId comma = List(table(), ',').at(0);

  const DelimId end = SetTerminator(is, T(closed));  // a terminator alone opens no scope
  ASSERT_NE(end, 0u);
  EXPECT_EQ(List(table(), 'E'), Ids{end});
  EXPECT_TRUE(table()[end].byFlags.HasAll({DelimFlag::Fixed, DelimFlag::Lasting, DelimFlag::IgnoreCase}));
  EXPECT_EQ(SetTerminator(is, T(closed)), 0u);  // active already
  table().MakeDelimInactive(end);

  const DelimId close = SetTerminator(is, T(tagged));
  ASSERT_NE(close, 0u);
  EXPECT_EQ(table().scopeDepth(), 1u);
  EXPECT_EQ(List(table(), ','), Ids{});
  EXPECT_EQ(List(table(), '>'), Ids{close});
  PopSyntax(is, T(closed));
  EXPECT_EQ(table().scopeDepth(), 1u);
  PopSyntax(is, T(tagged));
  EXPECT_EQ(table().scopeDepth(), 0u);
  EXPECT_EQ(List(table(), ','), Ids{comma});
  EXPECT_EQ(List(table(), '>'), Ids{});
}

TEST_F(Levels, ATerminatorLeavesTheDelimiterOfItsOpenGroupAlone) {
  IS& is = Start("a#b");
  const DelimId own = Push(anySep).wDelim;
  ASSERT_NE(own, 0u);
  // Both take their value from the same item at each occurrence: the terminator gets a record of its own.
  EXPECT_EQ(SetTerminator(is, T(anyEnd)), 0u);
  EXPECT_EQ(table().size(), own + 1);
  EXPECT_EQ(table()[own + 1].wSource, sep.number());
}

TEST_F(Levels, ATrialInVainLeavesNoSyntaxBehind) {
  IS& is = Start("<a;b>");
  Push(record);
  const DelimId comma = List(table(), ',').at(0);
  const SyntaxMark mark = MarkSyntax(is);

  Push(semi);
  SetTerminator(is, T(closed));
  SetTerminator(is, T(tagged));  // opens a scope
  Push(semi);
  RollBackSyntax(is, mark);
  EXPECT_EQ(table().scopeDepth(), 0u);
  EXPECT_EQ(table().size(), mark.delims);
  EXPECT_EQ(List(table(), ','), Ids{comma});
  EXPECT_EQ(List(table(), ';'), Ids{});
  EXPECT_EQ(List(table(), 'E'), Ids{});
}

}  // namespace
}  // namespace nexapi
