// CHOOSE: the n-th occurrence of a series, counting its valid occurrences from the first.
#include <algorithm>
#include <cmath>
#include <optional>

#include "functions/rule_functions.h"
#include "mapping/rule_parms.h"
#include "storage/navigation.h"
#include "textfn/number_operands.h"

namespace nexapi {
namespace {

// n as a whole number; a fraction is cut off. None for NONE, for what is no number and for a negative n.
std::optional<uint32_t> OrdinalOf(IS& is, Value n) {
  if (n.IsNone()) return std::nullopt;
  MakeOperandBinary(is, *n, BinaryWanted::Integer);
  if (n->form == Flags<Form>(Form::Float)) {
    const double real = std::trunc(n->real());
    if (!std::isfinite(real) || real < 0) return std::nullopt;
    return real > 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(real);
  }
  if (n->isNone() || n->isMP() || n->form != Flags<Form>(Form::Binary) || n->isNegative())
    return std::nullopt;
  return n->magnitude();
}

constexpr size_t kMostMarks = 64;

// The sampled positions of the path's series, kept while the series starts at the same occurrence and the
// card's items stay as they were.
OccurrenceMarks& RecordOf(IS& is, ByteView path, DS& ds, DIADDR first) {
  std::vector<OccurrenceMarks>& records = is.rules.lpChooseRecords;
  auto record = std::ranges::find_if(
      records, [&](const OccurrenceMarks& r) { return std::ranges::equal(r.path, path); });
  if (record == records.end()) {
    record = records.emplace(records.end());
    record->path.assign(path.begin(), path.end());
  }
  if (!record->Holds(ds) || record->first != first) record->Begin(ds, first);
  return *record;
}

// Moves the parameter from its first occurrence on to the n-th valid one in its container. False when there
// are fewer.
bool MoveToOrdinal(IS& is, uint16_t card, uint16_t r, ByteView path, uint32_t n) {
  RP& rp = is.rules.rp(r);
  DS* ds = is.DSOf(is.lpCards[card]);
  const std::optional<Container> container = ds ? ContainerOf(is, card, rp) : std::nullopt;
  if (!container || !rp.current) return false;
  OccurrenceMarks& record = RecordOf(is, path, *ds, rp.current);
  // The greatest mark not beyond n, or the first occurrence.
  const size_t passed = std::min<size_t>(n / record.stride, record.marks.size());
  uint32_t count = passed == 0 ? 1 : static_cast<uint32_t>(passed * record.stride);
  ItemRef item = GethpDI(*ds, passed == 0 ? record.first : record.marks[passed - 1]);
  if (!item) return false;
  const std::optional<uint8_t> level = [&]() -> std::optional<uint8_t> {
    const ItemRef current = GethpDI(*ds, rp.current);
    return current ? std::optional(current->byLevel) : std::nullopt;
  }();
  if (!level) return false;
  const DIADDR bound = container->recorded() ? container->address : DIADDR{};
  while (count < n) {
    item = GetNextDI(std::move(item), bound);
    if (!item || item->dwOffset >= container->end()) return false;
    if (rp.is(RPFlag::Direct) && item->byLevel != *level) continue;
    if (item->isInvalid()) continue;
    ++count;
    record.Note(item.address(), count, kMostMarks);
  }
  rp.current = item.address();
  is.rules.typeCursor[rp.type] = rp.current;
  item.Release();
  RefindTwin(is, card, r);
  ResetDown(is, card, r);
  return true;
}

}  // namespace

Value Choose(Arguments& args) {
  IS& is = args.is;
  const RuleNode series = args.Peek();
  if (series.opcode() != Opcode::TYPE_NAME || series.payload().empty()) return is.NewNone();
  // The series stands on its first occurrence while n is read, so that an n that refers to the series reads
  // that occurrence.
  const SeriesRPs steps = InitializeSeriesRPs(is, args.node());
  Value first = args.Next();
  if (first->isNone()) return first;
  const std::optional<uint32_t> n = OrdinalOf(is, args.Next());
  if (!n || *n == 0) return None(std::move(first));
  if (*n == 1) return first;
  first = Value();
  if (steps.empty()) return is.NewNone();
  const ByteView path = series.payload();
  const uint16_t r = GetParmData(is, path, false);
  if (r == 0 || !is.rules.rp(r).usable()) return is.NewNone();
  const uint16_t card = is.isBuilding() && path.size() >= 2 ? LoadBE16(path.data()) : is.parser.wCurCard;
  if (card >= is.lpCards.size() || !MoveToOrdinal(is, card, r, path, *n)) return is.NewNone();
  // The series, evaluated again, is the n-th occurrence.
  const RuleNode end = is.rules.lpRule;
  is.rules.lpRule = series;
  Value chosen = FindOperand(is);
  is.rules.lpRule = end;
  return chosen ? std::move(chosen) : is.NewNone();
}

}  // namespace nexapi
