// The condition evaluator: one condition node of rule code, true or false. The logical operators, the
// comparisons, the series quantifiers and the tests of recorded objects are done here; the other tests are
// rule functions of their own. Any other node, a value or a constant among them, is false but for the
// constants, which are true whatever their value.
#include "functions/evaluator.h"
#include "functions/rule_functions.h"
#include "storage/navigation.h"
#include "textfn/comparison.h"
#include "validate/type_reference.h"

namespace nexapi {
namespace {

bool Holds(Opcode comparison, Order order) {
  switch (comparison) {
    case Opcode::EQ_OP:
      return order == Order::Equal;
    case Opcode::NE_OP:
      return order != Order::Equal;
    case Opcode::LE_OP:
      return order != Order::Greater;
    case Opcode::GE_OP:
      return order != Order::Less;
    case Opcode::LT_OP:
      return order == Order::Less;
    case Opcode::GT_OP:
      return order == Order::Greater;
    default:
      return false;
  }
}

// The first value gets bytes of its own before the second is evaluated, which may move the card's window.
bool Compare(Arguments& args) {
  IS& is = args.is;
  Value first = args.Next();
  if (!first->isNone() && !first->isMP() && !first->isInline() && !first->ownsBuffer()) {
    const ByteView bytes = is.GetDataPtr(*first);
    if (!first->ownsBuffer()) first->Own(is.NewBuffer(bytes));
  }
  Value second = args.Next();
  return Holds(args.opcode(), DoCompare(is, *first, *second));
}

// ALL and OR: the condition for every combination of the rule parameters of the quantifier's scope, or once
// when there are none. ALL stops at the first that is false, OR at the first that is true.
bool Quantify(Arguments& args) {
  IS& is = args.is;
  const bool all = args.opcode() == Opcode::ALL;
  SeriesRPs series = InitializeSeriesRPs(is, args.node());
  if (series.empty()) return !is.failed() && args.Condition();
  while (!is.failed()) {
    if (args.Condition() != all) return !all && !is.failed();
    if (!UpdateSeriesRPs(is, series)) return all && !is.failed();
    args.Rewind();
  }
  return false;
}

// Where a value lies in its card.
struct Place {
  DS* ds;
  DIADDR address;
  uint32_t offset;
  uint32_t length;
};

std::optional<Place> PlaceOf(Arguments& args) {
  Value object = args.Next();
  if (object.IsNone() || !object->wf) return std::nullopt;
  return Place{object->wf, object->diaddr, object->offset, object->length};
}

bool Covers(const DI& item, const Place& place) {
  return item.dwOffset == place.offset && item.dwLength == place.length;
}

// PARTITION_OP (object, partition type): whether the object was found as that partition. The partitions of
// an object are recorded before it, each covering the same bytes.
bool IsPartitionOf(Arguments& args) {
  const std::optional<Place> place = PlaceOf(args);
  const RuleNode partitionNode = args.Skip();
  if (!place || partitionNode.payload().size() < 2) return false;
  const uint16_t partition = LoadBE16(partitionNode.payload().data());
  DS& ds = *place->ds;
  if (!ds.items.firstDI(partition)) return false;
  ItemRef item = GethpDI(ds, place->address);
  if (!item || !Covers(*item, *place)) return false;
  for (item = ItemBefore(std::move(item)); item; item = ItemBefore(std::move(item))) {
    if (item->wType == partition) return true;
    if (!Covers(*item, *place)) return false;
  }
  return false;
}

// CONTAINSERRORS (object): whether an object inside it, at any depth, is invalid. Those are recorded before
// it.
bool ContainsErrors(Arguments& args) {
  const std::optional<Place> place = PlaceOf(args);
  if (!place) return false;
  ItemRef item = GethpDI(*place->ds, place->address);
  if (!item) return false;
  const uint8_t level = item->byLevel;
  for (item = ItemBefore(std::move(item)); item; item = ItemBefore(std::move(item))) {
    if (item->byLevel > level) {
      if (item->isInvalid()) return true;
    } else if (!Covers(*item, *place)) {
      return false;
    }
  }
  return false;
}

// ISERROR (type name): whether the object that the path names is invalid or absent. The path is read, not
// evaluated.
bool IsError(Arguments& args) {
  IS& is = args.is;
  const RuleNode argument = args.Skip();
  if (argument.opcode() != Opcode::TYPE_NAME) return false;
  const ByteView path = argument.payload();
  if (path.size() < 2) return false;
  DS* ds = is.lpCurDS;
  DIADDR address;
  if (is.isBuilding()) {
    const uint16_t card = LoadBE16(path.data());
    ds = card < is.lpCards.size() ? is.DSOf(is.lpCards[card]) : nullptr;
    is.rules.lpRefDS = ds;
    if (!ds) return false;
    // Invalid objects are what it asks about, so the parameter's object is not checked.
    if (const uint16_t rp = GetParmData(is, path, false)) address = is.rules.rp(rp).current;
  } else {
    if (!ds) return false;
    address = GTDDI(is, *ds, path);
  }
  if (!address) return false;
  const ItemRef item = GethpDI(*ds, address);
  return item && item->isInvalid();
}

bool Dispatch(Arguments& args) {
  switch (args.opcode()) {
    case Opcode::EQ_OP:
    case Opcode::NE_OP:
    case Opcode::LE_OP:
    case Opcode::GE_OP:
    case Opcode::LT_OP:
    case Opcode::GT_OP:
      return Compare(args);
    case Opcode::BOOL_OR_OP:
      return args.Condition() || args.Condition();
    case Opcode::BOOL_AND_OP:
      return args.Condition() && args.Condition();
    case Opcode::BOOL_NOT_OP:
    case Opcode::NOT:
      return !args.Condition();
    case Opcode::BOOL_XOR_OP: {
      const bool first = args.Condition();
      return first != args.Condition();
    }
    case Opcode::WHEN:
      if (args.Condition()) return args.Condition();
      args.Skip();
      return args.Condition();
    case Opcode::ONERROR:
      if (args.Condition()) return true;
      OnError(args);
      return false;
    case Opcode::ALL:
    case Opcode::OR:
      return Quantify(args);
    case Opcode::ISNUMBER:
      return IsNumber(args);
    case Opcode::ISALPHA:
    case Opcode::ISLOWER:
    case Opcode::ISUPPER:
      return IsUpLowMix(args);
    case Opcode::MEMBER_OP:
      return TestMember(args);
    case Opcode::PRESENT:
      return IsPresent(args);
    case Opcode::ABSENT:
      return !IsPresent(args);
    case Opcode::TESTON:
    case Opcode::TESTOFF:
      return TestBit(args);
    case Opcode::PARTITION_OP:
      return IsPartitionOf(args);
    case Opcode::CONTAINSERRORS:
      return ContainsErrors(args);
    case Opcode::ISERROR:
      return IsError(args);
    case Opcode::CONSTANT:
    case Opcode::FLOAT_CONSTANT:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool Evaluate(IS& is) {
  is.stack.Check(Allocation::OperandTable);
  Arguments args(is, is.rules.lpRule);
  return Dispatch(args);
}

}  // namespace nexapi
