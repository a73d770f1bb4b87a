// INDEX and INDEXABS: the position of the occurrence that a path stands on among the occurrences of its type
// in their container, counting from 1. A long series is counted again and again as a rule goes through it,
// so sampled positions of each path spare a count from the first occurrence, and the last position given
// spares a rule that steps on through the series any count but that of the steps it took.
#include <algorithm>

#include "base/heap.h"
#include "functions/rule_functions.h"
#include "mapping/rule_parms.h"
#include "storage/navigation.h"

namespace nexapi {
namespace {

constexpr size_t kMostMarks = 1024;

class OccurrenceCount {
 public:
  OccurrenceCount(IS& is, uint16_t card, const RP& rp, bool absolute)
      : is_(is), card_(card), rp_(rp), absolute_(absolute), ds_(*is.DSOf(is.lpCards[card])) {}

  uint32_t Run(const ByteView path) {
    const ItemRef current = GethpDI(ds_, rp_.current);
    if (!current) return 1;
    level_ = current->byLevel;
    currentOffset_ = current->dwOffset;
    const std::optional<Container> container = ContainerOf(is_, card_, rp_);
    if (!container) return 1;
    container_ = *container;
    record_ = &RecordOf(path);
    const std::vector<DIADDR>& marks = record_->marks;
    if (marks.empty() || !record_->Holds(ds_) || rp_.current < record_->first || !Inside(marks.back()))
      return Restart();
    const auto after = std::upper_bound(marks.begin(), marks.end(), rp_.current);
    if (after == marks.begin()) return Restart();
    const size_t k = static_cast<size_t>(after - marks.begin()) - 1;
    if (Resumes(marks[k])) return WalkFrom(record_->last.at, record_->last.count);
    return WalkFrom(marks[k], static_cast<uint32_t>((k + 1) * record_->stride));
  }

 private:
  // The marks of the path in this card: the paths of component rules name no card, and cards of one type
  // share them.
  OccurrenceMarks& RecordOf(ByteView path) {
    std::vector<OccurrenceMarks>& records = is_.rules.lpIndexRecords;
    for (OccurrenceMarks& record : records) {
      if (record.absolute == absolute_ && record.ds == &ds_ && std::ranges::equal(record.path, path)) {
        return record;
      }
    }
    OccurrenceMarks& made = records.emplace_back();
    made.absolute = absolute_;
    made.ds = &ds_;
    made.path.assign(path.begin(), path.end());
    // The marks have their whole room from the start: a full list is thinned, never grown.
    Reserve(made.marks, kMostMarks, Allocation::IndexPositions);
    return made;
  }

  // Whether a mark left from an earlier count lies in the container of this one.
  bool Inside(DIADDR mark) {
    const ItemRef item = GethpDI(ds_, mark);
    return item && item->dwOffset >= container_.item.dwOffset && item->dwOffset < container_.end();
  }

  // Whether the last position given lies between the mark and the current occurrence, for a count of this
  // kind.
  bool Resumes(DIADDR mark) {
    const OccurrenceMarks::Answer& last = record_->last;
    return last.at && last.direct == direct() && last.level == level_ && mark < last.at &&
           last.at <= rp_.current && Inside(last.at);
  }

  uint32_t Answer(uint32_t count) {
    record_->last = {rp_.current, count, direct(), level_};
    return count;
  }

  bool Counts(const DI& item) const {
    if (item.isInvalid() && !absolute_) return false;
    return !direct() || item.byLevel == level_;
  }
  bool direct() const { return rp_.is(RPFlag::Direct); }

  uint32_t Restart() {
    RP search = rp_;
    search.flags.Clear(RPFlag::Fixed);
    if (absolute_) search.flags.Set(RPFlag::AdmitsInvalid);
    ItemRef item = GethpDI(ds_, G1CDI(is_, container_, search, card_));
    while (item && !Counts(*item)) item = Next(std::move(item));
    if (!item) return 1;
    record_->Begin(ds_, item.address());
    if (item.address() == rp_.current) return Answer(1);
    return WalkFrom(item.address(), 1);
  }

  ItemRef Next(ItemRef item) const {
    item = GetNextDI(std::move(item), container_.recorded() ? container_.address : DIADDR{});
    if (item && item->dwOffset >= container_.end()) item.Release();
    return item;
  }

  // Counts on from a counted occurrence, which is the `count`-th, to the current one, and marks every
  // stride-th occurrence past the last mark.
  uint32_t WalkFrom(DIADDR from, uint32_t count) {
    if (from == rp_.current) return Answer(count);
    for (ItemRef item = Next(GethpDI(ds_, from)); item; item = Next(std::move(item))) {
      if (!Counts(*item)) continue;
      ++count;
      record_->Note(item.address(), count, kMostMarks);
      if (item.address() == rp_.current) return Answer(count);
      if (item->dwOffset > currentOffset_) break;
    }
    return count;
  }

  IS& is_;
  const uint16_t card_;
  const RP& rp_;
  const bool absolute_;
  DS& ds_;
  Container container_;
  OccurrenceMarks* record_ = nullptr;
  uint8_t level_ = 0;
  uint32_t currentOffset_ = 0;
};

Value Position(IS& is, uint32_t position) {
  Value result = is.GetOperand();
  result->SetInteger(position);
  result->flags.Set({OperandFlag::Value, OperandFlag::Numeric});
  return result;
}

// Without a parameter: in an output card, the occurrences of the type recorded since the card's current
// object began.
Value PositionInOutput(IS& is, DS& ds, uint16_t card, ByteView path) {
  const TypeId type = TypeOfPath(is, path);
  const DIADDR last = ds.items.lastDI(type);
  if (!last) return Position(is, 1);
  const Operand* object = is.lpCards[card].wOperand.get();
  const uint32_t start = object ? object->offset : 0;
  uint32_t count = 0;
  for (ItemRef item = GethpDI(ds, last); item && item->dwOffset >= start;
       item = GetPreviousDI(std::move(item), start)) {
    ++count;
  }
  return Position(is, std::max(count, 1u));
}

}  // namespace

Value GetIndex(Arguments& args) {
  IS& is = args.is;
  const bool absolute = args.opcode() == Opcode::INDEXABS;
  const ByteView path = args.Skip().payload();
  const bool building = is.isBuilding();
  if (path.empty() || (building && path.size() <= 2)) return Position(is, 1);
  if (!building && !is.rules.byRuleFlags.Has(RuleFlag::Bound)) return Position(is, 1);
  const uint16_t card = building ? LoadBE16(path.data()) : is.parser.wCurCard;
  if (card >= is.lpCards.size()) return Position(is, 1);
  DS* ds = is.DSOf(is.lpCards[card]);
  if (!ds) return Position(is, 1);
  is.rules.lpRefDS = ds;
  const bool input = is.lpCards[card].isInput();
  // A parameter that stands on nothing, or below one that does, is at the first position. In the output
  // being built it stands on nothing while its occurrence is still to come: the occurrences built so far
  // are counted instead.
  const bool beingBuilt = !input && ds == is.lpCurDS;
  if (!beingBuilt && FindParmOfPath(is, path) != 0 && GetParmData(is, path, false) == 0)
    return Position(is, 1);
  const uint16_t rp = GetParmData(is, path, !absolute);
  if (rp == 0) return input ? is.NewNone() : PositionInOutput(is, *ds, card, path);
  return Position(is, OccurrenceCount(is, card, is.rules.rp(rp), absolute).Run(path));
}

}  // namespace nexapi
