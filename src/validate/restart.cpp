// A RESTART belongs to the level on which it began. It silences the validation trace until it ends, which it
// does when the restart component is found, when the level is closed, or when the data ends.
#include "validate/restart.h"

#include <vector>

#include "storage/navigation.h"
#include "validate/group_walk.h"
#include "validate/levels.h"
#include "validate/recorder.h"

namespace nexapi {
namespace {

constexpr char kAttemptingRestart[] = "Attempting RESTART";
constexpr char kRestartComplete[] = "RESTART complete";

// The items that stand for the last object: the object itself and the partitioned items above it, which were
// recorded just before it at the same offset.
struct Chain {
  std::vector<DIADDR> items;
  bool seenRestartType = false;
  // Set when the walk back meets an item at another offset, which stays out of the chain, or one
  // at the same offset on another level, which is still taken in. Running out of items or reaching
  // an unpartitioned type leaves it false.
  bool grows = false;
};

// Walks back from `last` only if its type is partitioned; otherwise the chain is that one item.
// Each partitioned item taken in at the same offset and level is marked invalid on the way.
Chain CollectChain(IS& is, ItemRef last, TypeId restartType) {
  Chain chain;
  // Copied out before the walk, which moves `last` away.
  const uint32_t offset = last->dwOffset;
  const uint8_t level = last->byLevel;
  chain.seenRestartType = last->wType == restartType;
  chain.items.push_back(last.address());
  if (!is.type(last->wType).isPartitioned()) return chain;
  last.Edit().byStatus.Set(StatusBit::Invalid);
  for (ItemRef item = ItemBefore(std::move(last)); item; item = ItemBefore(std::move(item))) {
    if (item->wType == restartType) chain.seenRestartType = true;
    if (item->dwOffset != offset) {
      chain.grows = true;
      break;
    }
    chain.items.push_back(item.address());
    if (item->byLevel != level) {
      chain.grows = true;
      break;
    }
    if (!is.type(item->wType).isPartitioned()) break;
    item.Edit().byStatus.Set(StatusBit::Invalid);
  }
  return chain;
}

}  // namespace

AbsorbedByte AbsorbByte(IS& is, const TypeRec& restartType) {
  DS& ds = *is.lpCurDS;
  LS& lv = is.parser.levels.top();
  if (ItemRef last = GethpDI(ds, ds.items.lastRecorded()); last && last->byStatus.Has(StatusBit::Invalid)) {
    const DIADDR lastAddress = last.address();
    const Chain chain = CollectChain(is, std::move(last), restartType.id);
    if (chain.seenRestartType || chain.grows) {
      // All items of the chain grow together, so that they keep covering the same bytes.
      for (const DIADDR address : chain.items) {
        if (ItemRef item = GethpDI(ds, address)) ++item.Edit().dwLength;
      }
    }
    const ItemRef grown = GethpDI(ds, lastAddress);
    if (grown && (chain.seenRestartType || chain.grows)) {
      // An object at offset 100 that has grown from 3 to 4 bytes ends at 104: beyond data of 103
      // bytes, but not beyond data of 104.
      const uint32_t end = grown->dwOffset + grown->dwLength;
      const bool beyondData = ds.endSeen() && end > ds.dwDataSize;
      if (chain.seenRestartType || beyondData) return {end, grown->dwLength, beyondData};
    }
  }
  // The level is made one byte long only while SetTypeFound records it, then goes back to zero
  // length. The good mark is taken after that, so it lies behind the new item.
  lv.dwLength = 1;
  SetTypeFound(is, restartType, RecordAs::Invalid);
  lv.dwLength = 0;
  lv.dwGoodDI = ds.diNext();
  return {lv.dwOffset + 1, 1, false};
}

GroupWalk::Flow GroupWalk::Restart() {
  if (dataEnded()) return RestartAtDataEnd();
  LS& lv = level();
  // restartPosition_ counts from one and must not be 0 here, as the subtraction would wrap to
  // 65535.
  const uint16_t position = static_cast<uint16_t>(restartPosition_ - 1);
  const COMP& restart = is_.lpComps[lv.wFirstComp + position];
  const TypeRec& restartType = is_.type(restart.type);

  // Written before the trace flag is set, since that flag silences the trace.
  is_.WriteToMsgFile(Trace::RestartAttempted, restartType);
  is_.parser.diRestart = ds().diNext();
  lv.dwOccurs = restartOccurs_;
  lv.byState.Set(LevelState::InRestart);
  // Only the level that finds the flag clear becomes its owner; a level inside a running restart
  // gets InRestart alone and so leaves the flag set when it ends.
  if (!is_.trace.byTraceFlags.Has(TraceFlag::InRestart)) {
    is_.trace.byTraceFlags.Set(TraceFlag::InRestart);
    lv.byState.Set(LevelState::BeganRestart);
  }
  lv.wCurComp = position;
  lastComp_ = position;
  comp_ = &restart;

  const AbsorbedByte absorbed = AbsorbByte(is_, restartType);
  if (is_.failed()) return Exit(Outcome::Failed);
  const uint32_t interval = is_.Status.dwInterval;
  // With an interval of 100 and 250 bytes validated, a report is due when the absorbed object
  // reaches 50 bytes, then 150. The zero test guards the division.
  if (interval != 0 && (is_.Status.dwValidated + absorbed.length) % interval == 0) {
    is_.ReportStatus(kAttemptingRestart);
  }
  state_.Set(GroupState::Matched);
  if (absorbed.beyondData) {
    // The skipped bytes reach the end of the data: the group ends there.
    level().dwOffset = ds().dwDataSize;
    PopLS(is_, Closing::Keep);
    return Exit(Outcome::Found);
  }
  level().dwOffset = absorbed.end;
  return {};
}

GroupWalk::Flow GroupWalk::RestartAtDataEnd() {
  LS& lv = level();
  ds().byFlags.Set(DSFlag::EndInPartition);
  // The flag is cleared ahead of the completion message, which would otherwise fall under the
  // silence.
  if (lv.byState.Has(LevelState::BeganRestart)) {
    is_.trace.byTraceFlags.Clear(TraceFlag::InRestart);
    lv.byState.Clear(LevelState::BeganRestart);
  }
  if (lv.byState.Has(LevelState::InRestart)) {
    is_.parser.diRestart = {};
    lv.byState.Clear(LevelState::InRestart);
    is_.WriteToMsgFile(Trace::RestartCompleted, is_.type(0));
    is_.ReportStatus(kRestartComplete);
  }
  if (belowMinimum()) {
    is_.WriteToMsgFile(Trace::TooFewOccurrences, group_);
    StatusOnGroup(VSTATUS::ComponentMissing);
    // Only the bits under 0x0C are compared, so Matched and other state outside them cannot affect
    // the test.
    if ((state_.bits() & 0x0C) == uint8_t(GroupState::ParentPartitioned)) state_.Clear(GroupState::Matched);
  }
  MoveOn();
  return {};
}

}  // namespace nexapi
