// CLONE: a series of n copies of one value, handed out one per evaluation of the rule.
#include <algorithm>
#include <cmath>
#include <optional>

#include "base/heap.h"
#include "functions/rule_functions.h"
#include "textfn/number_operands.h"

namespace nexapi {
namespace {

// A count as a signed 32-bit integer; a fraction is cut off. None for NONE and for what is no number.
std::optional<int64_t> CountOf(IS& is, Value count) {
  if (count.IsNone()) return std::nullopt;
  MakeOperandBinary(is, *count, BinaryWanted::Integer);
  if (count->form == Flags<Form>(Form::Float)) {
    const double real = std::trunc(count->real());
    if (!std::isfinite(real)) return std::nullopt;
    return static_cast<int64_t>(std::clamp(real, -2147483648.0, 4294967295.0));
  }
  if (count->isNone() || count->isMP() || count->form != Flags<Form>(Form::Binary)) return std::nullopt;
  const int64_t magnitude = count->magnitude();
  return count->isNegative() ? -magnitude : magnitude;
}

Value CopyOf(IS& is, const Operand& kept) {
  Value copy = is.GetOperand();
  copy->CopyFrom(kept, is.pool);
  return copy;
}

}  // namespace

Value Clone(Arguments& args) {
  IS& is = args.is;
  std::vector<SeriesResult>& blocks = is.rules.lpSeriesResults;
  const auto block = std::ranges::find(blocks, args.node(), &SeriesResult::origin);
  if (block != blocks.end()) {
    if (block->exhausted()) {
      blocks.erase(block);
      return is.NewNone();
    }
    ++block->nextIndex;
    return CopyOf(is, *block->clone);
  }
  Value value = args.Next();
  const std::optional<int64_t> count = CountOf(is, args.Next());
  if (value.IsNone() || !count || *count <= 0) return None(std::move(value));
  if (*count == 1) return value;
  // The value outlives the data that it may lie in.
  if (!value->isMP() && !value->isInline() && !value->ownsBuffer()) {
    value->Own(Buffer(is.pool, is.GetDataPtr(*value)));
  }
  Reserve(blocks, blocks.size() + 1, Allocation::ItemList);
  SeriesResult& clones = blocks.emplace_back();
  clones.origin = args.node();
  clones.count = static_cast<uint32_t>(*count);
  clones.nextIndex = 1;
  clones.clone = std::move(value);
  return CopyOf(is, *clones.clone);
}

}  // namespace nexapi
