// COUNT, COUNTABS, SUM, MAX, MIN, SERIESTOTEXT and CSERIESTOTEXT: a series reduced to one value.
//
// Where rule parameters drive the evaluation (output rules, and component rules bound to parameters) the
// first argument is evaluated once for every combination of the parameters of the aggregate's scope, or, when
// it is a series function, once for every member that the function hands out. Otherwise a cursor walks the
// occurrences of a path of types in the card being validated, and each occurrence is read as its type says.
#include <optional>
#include <utility>

#include "functions/rule_functions.h"
#include "numfn/own_rule_parms.h"
#include "numfn/progress.h"
#include "numfn/text_join.h"
#include "storage/navigation.h"
#include "textfn/comparison.h"
#include "textfn/number_operands.h"
#include "textfn/number_text.h"
#include "validate/card_reader.h"
#include "validate/series.h"
#include "value/mp_arithmetic.h"

namespace nexapi {
namespace {

enum class Aggregate { Count, CountAbs, Sum, Max, Min, Text, NamedText };

Aggregate AggregateOf(Opcode op) {
  switch (op) {
    case Opcode::COUNT:
      return Aggregate::Count;
    case Opcode::COUNTABS:
      return Aggregate::CountAbs;
    case Opcode::SUM:
      return Aggregate::Sum;
    case Opcode::MAX_OP:
      return Aggregate::Max;
    case Opcode::MIN_OP:
      return Aggregate::Min;
    case Opcode::SERIESTOTEXT:
      return Aggregate::Text;
    default:
      return Aggregate::NamedText;
  }
}

bool IsSeriesResult(Opcode op) {
  switch (op) {
    case Opcode::EXTRACT:
    case Opcode::LOOKUP:
    case Opcode::UNIQUE:
    case Opcode::SORTUP:
    case Opcode::SORTDOWN:
    case Opcode::REJECT_OP:
      return true;
    default:
      return false;
  }
}

// A value of card data gets bytes of its own, since reading the next member may move the card's window.
void Settle(IS& is, Operand& value) {
  if (value.isNone() || value.isMP() || value.isInline() || value.ownsBuffer()) return;
  const ByteView bytes = is.GetDataPtr(value);
  if (!value.ownsBuffer()) value.Own(is.NewBuffer(bytes));
}

Value Zero(IS& is) {
  Value zero = is.GetOperand();
  zero->SetInteger(0);
  return zero;
}

// The members folded into one value. Both walks hand their members to it.
class Reduction {
 public:
  Reduction(IS& is, Aggregate aggregate) : is_(is), aggregate_(aggregate) {}

  bool counts() const { return aggregate_ == Aggregate::Count || aggregate_ == Aggregate::CountAbs; }
  bool isText() const { return aggregate_ == Aggregate::Text || aggregate_ == Aggregate::NamedText; }
  bool started() const { return started_; }
  // Whether a text has been begun.
  bool joined() const { return join_.has_value(); }

  // The first member of a walk over rule parameters, whatever it is.
  void BeginWith(Value first) {
    started_ = true;
    switch (aggregate_) {
      case Aggregate::Count:
      case Aggregate::CountAbs:
        count_ = first->isNone() ? 0 : 1;
        return;
      case Aggregate::Sum:
        if (TreatLikeNone(*first) || first->form.Has(Form::Built)) first = Zero(is_);
        ToNumber(*first);
        // A first member that is no number adds nothing.
        if (!first->isMP()) first = Zero(is_);
        ToNumber(*first);
        result_ = std::move(first);
        return;
      case Aggregate::Max:
      case Aggregate::Min:
        Settle(is_, *first);
        result_ = std::move(first);
        return;
      case Aggregate::Text:
      case Aggregate::NamedText:
        // An object that is no item's value is joined as its data, in the set of its type for SERIESTOTEXT.
        textSet_ = SetOfText(*first);
        if (!first->holdsValue()) first->charset = CharSet::NATIVE;
        join_.emplace(is_, textSet_);
        if (!first->form.Has(Form::Built)) join_->Append(*first, textSet_);
        builtFirst_ = first->form.Has(Form::Built) ? std::move(first) : Value();
        return;
    }
  }

  // A further member of a walk over rule parameters. Where the parameters stand on no object there is no
  // member, and COUNTABS counts none, as for the first; invalid objects come as values and count.
  void Fold(Value member) {
    if (member->isNone()) return;
    if (aggregate_ == Aggregate::CountAbs) {
      ++count_;
      return;
    }
    if (TreatLikeNone(*member)) {
      if (aggregate_ == Aggregate::Count) ++count_;
      return;
    }
    FoldValue(std::move(member));
  }

  // An occurrence that a cursor met, valid or not.
  void CountOccurrence(bool valid) {
    started_ = true;
    if (aggregate_ == Aggregate::CountAbs || (valid && aggregate_ == Aggregate::Count)) ++count_;
  }

  // A valid member of a cursor walk, read and converted as its type says.
  void FoldOccurrence(Value member, CharSet set) {
    if (TreatLikeNone(*member)) return;
    if (isText() && !join_) {
      textSet_ = set;
      join_.emplace(is_, set);
    }
    if (!result_ && !isText()) {
      started_ = true;
      if (aggregate_ == Aggregate::Sum) ToNumber(*member);
      if (aggregate_ == Aggregate::Sum && !member->isMP()) return;
      Settle(is_, *member);
      result_ = std::move(member);
      return;
    }
    started_ = true;
    FoldValue(std::move(member));
  }

  Value Finish(std::optional<CharSet> named) {
    if (!started_) return Empty(named);
    switch (aggregate_) {
      case Aggregate::Count:
      case Aggregate::CountAbs: {
        Value count = is_.GetOperand();
        count->SetInteger(count_);
        return count;
      }
      case Aggregate::Sum:
        if (!result_) return Zero(is_);
        result_->diaddr = {};
        return std::move(result_);
      case Aggregate::Max:
      case Aggregate::Min:
        return result_ ? std::move(result_) : is_.NewNone();
      case Aggregate::Text:
      case Aggregate::NamedText:
        return FinishText(named);
    }
    return {};
  }

  // What an aggregate gives when the series has no member.
  Value Empty(std::optional<CharSet> named) {
    if (counts() || aggregate_ == Aggregate::Sum) return Zero(is_);
    Value none = is_.NewNone();
    none->charset = named.value_or(is_.map().mapCharset);
    return none;
  }

 private:
  CharSet DeclaredSet(const Operand& object) const {
    if (!object.wf || !object.diaddr) return is_.map().mapCharset;
    const ItemRef item = GethpDI(*object.wf, object.diaddr);
    return item ? is_.map().FindCharSet(item->wType) : is_.map().mapCharset;
  }

  void ToNumber(Operand& number) {
    if (!number.isMP()) MakeOperandMP(is_, number);
  }

  void FoldValue(Value member) {
    switch (aggregate_) {
      case Aggregate::Count:
      case Aggregate::CountAbs:
        ++count_;
        return;
      case Aggregate::Sum:
        ToNumber(*member);
        if (member->isMP() && result_->isMP()) MPAdd(result_->mp, member->mp);
        return;
      case Aggregate::Max:
      case Aggregate::Min: {
        const Order wins = aggregate_ == Aggregate::Max ? Order::Less : Order::Greater;
        if (TreatLikeNone(*result_) || DoCompare(is_, *result_, *member) == wins) {
          Settle(is_, *member);
          result_ = std::move(member);
        }
        return;
      }
      case Aggregate::Text:
      case Aggregate::NamedText:
        join_->Append(*member, SetOfText(*member));
        return;
    }
  }

  // The data of an object that is no item's value are in the set of its type for SERIESTOTEXT, and in the
  // map's for CSERIESTOTEXT.
  CharSet SetOfText(const Operand& member) const {
    if (member.holdsValue() || aggregate_ == Aggregate::NamedText) return SetOfMember(is_, member);
    return is_.map().Resolve(DeclaredSet(member));
  }

  Value FinishText(std::optional<CharSet> named) {
    if (!join_) return Empty(named);
    if (builtFirst_ && join_->size() == 0) return std::move(builtFirst_);
    Buffer text = join_->Take();
    Value result = is_.GetOperand();
    const CharSet set = named.value_or(textSet_);
    if (text.empty()) {
      result->MakeNone();
      result->charset = set;
      return result;
    }
    result->Own(std::move(text));
    result->form = Form::Text;
    result->flags.Set(OperandFlag::Value);
    result->itemClass = ItemClass::Text;
    result->charset = set;
    return result;
  }

  IS& is_;
  const Aggregate aggregate_;
  bool started_ = false;
  uint32_t count_ = 0;
  Value result_;
  CharSet textSet_ = CharSet::NATIVE;
  std::optional<TextJoin> join_;
  Value builtFirst_;  // a first member that a functional map has written already
};

// The first argument evaluated for every combination of the scope's rule parameters, or for every member of
// the series function that it is.
class ParameterWalk {
 public:
  ParameterWalk(Arguments& args, Aggregate aggregate)
      : args_(args), is_(args.is), argument_(args.Peek()), reduction_(args.is, aggregate) {}

  Value Run() {
    fromResult_ = IsSeriesResult(argument_.opcode());
    if (!fromResult_) parms_ = InitializeSeriesRPs(is_, args_.node());
    Value first = args_.NextOrNothing();
    if (is_.failed()) return {};
    SeriesResult* result = fromResult_ ? OwnResult() : nullptr;
    // LOOKUP drops its result as it hands out its only member: that member is the whole series.
    const bool handedOut = argument_.opcode() == Opcode::LOOKUP;
    if (!first || (fromResult_ && ((!result && !handedOut) || first->isNone()))) {
      DropResult();
      return reduction_.Empty(NamedSet());
    }
    if (result && reduction_.counts()) return CountOf(*result);
    reduction_.BeginWith(std::move(first));
    ProgressSteps progress(is_);
    while (Value member = NextMember()) {
      if (!progress.Step()) return {};
      reduction_.Fold(std::move(member));
    }
    if (is_.failed()) return {};
    DropResult();
    return reduction_.Finish(NamedSet());
  }

 private:
  // The series result that the first argument made, while it is the newest.
  SeriesResult* OwnResult() {
    auto& results = is_.rules.lpSeriesResults;
    return !results.empty() && results.back().origin == argument_ ? &results.back() : nullptr;
  }

  // A series function's count is known without walking its members.
  Value CountOf(SeriesResult& result) {
    Value count = is_.GetOperand();
    count->SetInteger(result.count);
    DropResult();
    return count;
  }

  // The series result lives for this evaluation only: the next one makes it anew.
  void DropResult() {
    if (fromResult_ && OwnResult()) is_.rules.lpSeriesResults.pop_back();
  }

  Value NextMember() {
    if (is_.failed()) return {};
    if (fromResult_) {
      for (;;) {
        const SeriesResult* result = OwnResult();
        if (!result || result->exhausted()) return {};
        args_.Rewind();
        Value member = args_.NextOrNothing();
        if (!member || is_.failed()) return {};
        if (!TreatLikeNone(*member)) return member;
      }
    }
    if (parms_.empty() || !UpdateSeriesRPs(is_, parms_)) return {};
    args_.Rewind();
    return args_.NextOrNothing();
  }

  std::optional<CharSet> NamedSet() {
    if (args_.opcode() != Opcode::CSERIESTOTEXT) return std::nullopt;
    args_.Rewind();
    args_.Skip();
    return GetCharSet(args_);
  }

  Arguments& args_;
  IS& is_;
  const RuleNode argument_;
  Reduction reduction_;
  bool fromResult_ = false;
  SeriesRPs parms_;
};

// How the members of a cursor walk are read.
enum class Reading { AsTyped, AsNumber, Unpacked };

// The occurrences of a path in the card being validated, or the items of a component.
class CursorWalk {
 public:
  CursorWalk(Arguments& args, Aggregate aggregate)
      : args_(args), is_(args.is), reduction_(args.is, aggregate) {}

  Value Run() {
    RuleNode argument = args_.Skip();
    if (argument.opcode() == Opcode::TEXTTONUMBER || argument.opcode() == Opcode::UNPACK) {
      reading_ = argument.opcode() == Opcode::TEXTTONUMBER ? Reading::AsNumber : Reading::Unpacked;
      argument = argument.Inside();
    }
    if (argument.opcode() == Opcode::TYPE_NAME) {
      SERIES series = SetUpSeries(is_, argument.headAndPayload());
      if (series.ds) {
        while (const DIADDR address = GetNextInSeries(is_, series)) {
          if (!Take(*series.ds, address)) break;
        }
      }
    } else if (argument.opcode() == Opcode::COMPONENT_OP) {
      const RuleNode after = is_.rules.lpRule;
      is_.rules.lpRule = argument;
      const std::optional<DILIST> list = InComp(is_, argument.headAndPayload());
      is_.rules.lpRule = after;
      if (list && is_.lpCurDS) {
        for (const DIADDR address : list->items) {
          if (!Take(*is_.lpCurDS, address)) break;
        }
      }
    }
    if (is_.failed()) return {};
    const std::optional<CharSet> named = NamedSet();
    if (range_ && !reduction_.joined()) {
      // One range of the card, never copied.
      Value text = RangeData();
      if (named) text->charset = *named;
      return text;
    }
    FlushRange();
    return reduction_.Finish(named);
  }

 private:
  struct Range {
    DS* ds;
    uint32_t offset;
    uint64_t end;
    CharSet set;
  };

  // False when the walk must end.
  bool Take(DS& ds, DIADDR address) {
    if (!progress_.Step()) return false;
    const ItemRef item = GethpDI(ds, address);
    if (!item) return false;
    const bool valid = !item->isInvalid();
    reduction_.CountOccurrence(valid);
    if (!valid || reduction_.counts()) return true;
    const TypeId type = item->wType;
    if (reduction_.isText()) {
      TakeText(ds, address, *item);
      return true;
    }
    Value member = OperandOfItem(is_, ds, address);
    if (!member) return true;
    if (reading_ == Reading::AsNumber) MakeOperandMP(is_, *member);
    if (reading_ == Reading::Unpacked) UnPack(is_, *member);
    if (reading_ == Reading::AsTyped && member->isNumeric()) MakeOperandMP(is_, *member);
    reduction_.FoldOccurrence(std::move(member), SetOfType(type));
    return true;
  }

  // Occurrences that follow one another directly in the card are taken as one range of its data, until the
  // first that does not: the range is then copied and joined with the rest.
  void TakeText(DS& ds, DIADDR address, const DI& item) {
    if (item.dwLength == 0) return;
    const CharSet set = MemberSet(item.wType);
    const bool plain = !item.hasActualContent();
    if (!reduction_.joined() && plain) {
      if (!range_) {
        range_ = Range{&ds, item.dwOffset, item.end(), set};
        return;
      }
      if (range_->ds == &ds && range_->set == set && range_->end == item.dwOffset) {
        range_->end = item.end();
        return;
      }
    }
    FlushRange();
    reduction_.FoldOccurrence(RawData(ds, address, item), set);
  }

  void FlushRange() {
    if (!range_) return;
    reduction_.FoldOccurrence(RangeData(), range_->set);
    range_.reset();
  }

  // The range as a text, its bytes read on use.
  Value RangeData() const {
    Value data = is_.GetOperand();
    data->wf = range_->ds;
    data->offset = range_->offset;
    data->length = static_cast<uint32_t>(range_->end - range_->offset);
    data->form = Form::Text;
    data->flags = {OperandFlag::FromCard, OperandFlag::Value};
    data->itemClass = ItemClass::Text;
    data->charset = range_->set;
    return data;
  }

  // The text of an item is in its type's set. The data of a group is in the map's for CSERIESTOTEXT; for
  // SERIESTOTEXT it takes the group's set.
  CharSet MemberSet(TypeId type) const {
    if (!is_.type(type).isItem() && args_.opcode() == Opcode::CSERIESTOTEXT) return is_.map().mapCharset;
    return SetOfType(type);
  }

  // An occurrence's data as they stand, its actual content where it has one.
  Value RawData(DS& ds, DIADDR address, const DI& item) {
    Value data = is_.GetOperand();
    data->wf = &ds;
    data->diaddr = address;
    data->offset = item.dwOffset;
    data->length = item.dwLength;
    data->form = Form::Text;
    data->flags = OperandFlag::FromCard;
    is_.GetDataPtr(*data);
    data->flags.Set(OperandFlag::Value);
    data->charset = MemberSet(item.wType);
    return data;
  }

  CharSet SetOfType(TypeId type) const { return is_.map().Resolve(is_.map().FindCharSet(type)); }

  std::optional<CharSet> NamedSet() {
    if (args_.opcode() != Opcode::CSERIESTOTEXT) return std::nullopt;
    return GetCharSet(args_);
  }

  Arguments& args_;
  IS& is_;
  Reduction reduction_;
  Reading reading_ = Reading::AsTyped;
  ProgressSteps progress_{is_};
  std::optional<Range> range_;
};

}  // namespace

Value EvaluateSeriesFunc(Arguments& args) {
  const Aggregate aggregate = AggregateOf(args.opcode());
  // The occurrences of a component are those recorded so far, whatever drives the rule.
  if (args.Peek().opcode() == Opcode::COMPONENT_OP) return CursorWalk(args, aggregate).Run();
  if (args.is.isBuilding() || args.is.rules.byRuleFlags.Has(RuleFlag::Bound))
    return ParameterWalk(args, aggregate).Run();
  // A series function hands out its members in any rule.
  if (IsSeriesResult(args.Peek().opcode())) {
    const OwnRuleParms parms(args.is, args.Peek());
    return ParameterWalk(args, aggregate).Run();
  }
  return CursorWalk(args, aggregate).Run();
}

}  // namespace nexapi
