// MEMBER (value, series): true when the value equals an occurrence of a path of types, an entry of a list
// written in the rule, or a member of an EXTRACT. A value that counts as NONE is no member of anything, and
// an empty member matches nothing but does not end the search.
#include <utility>

#include "base/endian.h"
#include "functions/literal_values.h"
#include "functions/rule_functions.h"
#include "mapfile/map_file.h"
#include "numfn/own_rule_parms.h"
#include "numfn/progress.h"
#include "numfn/selection.h"
#include "storage/navigation.h"
#include "textfn/comparison.h"
#include "validate/card_reader.h"
#include "validate/item_info.h"
#include "validate/series.h"

namespace nexapi {
namespace {

constexpr uint16_t kNumberEntry = 0x8000;

// A comparison may turn either side into a number, or a value that is none into NONE: each member meets a
// copy of the value as it was given.
Value Fresh(IS& is, const Operand& value) {
  Value copy = is.GetOperand();
  copy->CopyFrom(value, is.pool);
  return copy;
}

// The series evaluated for every combination of the rule parameters of its scope.
bool MemberOfParameters(Arguments& args, Operand& value) {
  IS& is = args.is;
  SeriesRPs parms = InitializeSeriesRPs(is, args.Peek());
  for (;;) {
    const Value member = args.NextOrNothing();
    if (!member || is.failed()) return false;
    if (!TreatLikeNone(*member) && DoCompare(is, *member, *Fresh(is, value)) == Order::Equal) return true;
    if (parms.empty() || !UpdateSeriesRPs(is, parms)) return false;
    args.Rewind();
    args.Skip();
  }
}

// The occurrences of the path in the card being validated. A text value is read as the path's type would read
// it; a number, a date or inline bytes stay as they are.
bool MemberOfOccurrences(Arguments& args, Operand& value) {
  IS& is = args.is;
  SERIES series = SetUpSeries(is, args.Skip().headAndPayload());
  if (!series.ds || series.type() == 0) return false;
  if (value.isText() && !value.isMP() && !value.isInline()) {
    const TypeRec& type = is.type(series.type());
    SetItemInfo(is, &type, value);
    // Read as a text of the path, a number compares by its characters.
    if (!type.isNumber()) value.flags.Clear(OperandFlag::Numeric);
  }
  ProgressSteps progress(is);
  while (const DIADDR address = GetNextInSeries(is, series)) {
    if (!progress.Step()) return false;
    if (const ItemRef item = GethpDI(*series.ds, address); !item || item->isInvalid()) continue;
    const Value key = OperandOfItem(is, *series.ds, address);
    if (key && !TreatLikeNone(*key) && DoCompare(is, *Fresh(is, value), *key) == Order::Equal) return true;
  }
  return false;
}

// The entries of a literal list: texts compared with their patterns, numbers by value.
class ListSearch {
 public:
  ListSearch(IS& is, ByteView payload)
      : is_(is),
        rest_(payload),
        carriesCharset_(is.map().Has(MapFlag::LiteralsHaveCharset)),
        set_(BaseSet(is.map())) {}

  bool Find(Operand& value) {
    if (rest_.size() < 2) return false;
    uint16_t count = LoadBE16(rest_.data());
    rest_ = rest_.subspan(2);
    for (; count > 0 && rest_.size() >= 2; --count) {
      const uint16_t word = LoadBE16(rest_.data());
      rest_ = rest_.subspan(2);
      const bool number = (word & kNumberEntry) != 0;
      if (!number && carriesCharset_) {
        if (rest_.empty()) return false;
        set_ = static_cast<CharSet>(rest_[0]);
        rest_ = rest_.subspan(1);
      }
      const size_t size = std::min<size_t>(word & ~kNumberEntry, rest_.size());
      const BStr literal(rest_.first(size));
      rest_ = rest_.subspan(size);
      if (number ? MatchesNumber(value, literal) : MatchesText(value, literal)) return true;
    }
    return false;
  }

 private:
  // Until an entry names its own, the set of the map's literals; where entries name their own, that is the
  // map's set.
  static CharSet BaseSet(const MS& map) {
    if (!map.Has(MapFlag::LiteralsHaveCharset)) return LiteralCharset(map);
    return map.Has(MapFlag::DoubleByte) ? CharSet::SJIS : CharSet::ASCII;
  }

  bool MatchesText(Operand& value, BStr literal) {
    const Value key = TextOfLiteral(is_, literal, set_);
    return CompBOP(is_, value, *key) == Order::Equal;
  }

  bool MatchesNumber(Operand& value, BStr literal) {
    const Value key = TextOfLiteral(is_, literal, set_);
    key->literal = {};
    key->flags.Set({OperandFlag::Numeric, OperandFlag::RightJustified});
    return DoCompare(is_, *Fresh(is_, value), *key) == Order::Equal;
  }

  IS& is_;
  ByteView rest_;
  const bool carriesCharset_;
  CharSet set_;  // of the latest text entry that named one
};

// The objects that EXTRACT keeps, made for this test alone.
bool MemberOfExtract(IS& is, Operand& value, RuleNode extract) {
  const OwnRuleParms parms(is, extract);
  const RuleNode after = std::exchange(is.rules.lpRule, extract.Inside());
  const std::optional<Selection> selection = Select(is, extract);
  is.rules.lpRule = after;
  if (!selection || is.failed()) return false;
  ProgressSteps progress(is);
  for (const DIADDR object : selection->objects) {
    if (!progress.Step()) return false;
    const Value member = ValueOf(is, *selection, object);
    if (member && !TreatLikeNone(*member) && DoCompare(is, *Fresh(is, value), *member) == Order::Equal)
      return true;
  }
  return false;
}

}  // namespace

bool TestMember(Arguments& args) {
  IS& is = args.is;
  Value value = args.Next();
  if (value.IsNone()) return false;
  // The value keeps its bytes while the series is read, which may move the card's window.
  if (!value->isMP() && !value->isInline() && !value->ownsBuffer()) {
    const ByteView bytes = is.GetDataPtr(*value);
    if (!value->ownsBuffer()) value->Own(is.NewBuffer(bytes));
  }
  const RuleNode series = args.Peek();
  switch (series.opcode()) {
    case Opcode::TYPE_NAME:
      if (is.isBuilding() || is.rules.byRuleFlags.Has(RuleFlag::Bound))
        return MemberOfParameters(args, *value);
      return MemberOfOccurrences(args, *value);
    case Opcode::LITERAL_SERIES:
      args.Skip();
      return ListSearch(is, series.payload()).Find(*value);
    case Opcode::EXTRACT:
      args.Skip();
      return MemberOfExtract(is, *value, series);
    default:
      return false;
  }
}

}  // namespace nexapi
