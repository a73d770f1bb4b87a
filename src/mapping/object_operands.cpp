// The values of the objects that a rule's type paths name: a whole card, an item's value or a group's extent,
// under the occurrences that the rule parameters stand on.
#include <algorithm>
#include <vector>

#include "build/date_packing.h"
#include "functions/rule_functions.h"
#include "mapping/debugger_hooks.h"
#include "mapping/rule_parms.h"
#include "storage/navigation.h"
#include "textfn/number_operands.h"
#include "validate/binary_number.h"
#include "validate/date_item.h"
#include "validate/item_info.h"
#include "validate/type_reference.h"

namespace nexapi {
namespace {

constexpr Flags<OperandFlag> kBinaryValue = {OperandFlag::FromCard, OperandFlag::Value, OperandFlag::Numeric,
                                             OperandFlag::Inline};

// Gives a packed or BCD number the implied places of its type, in normal form.
void ApplyImpliedPlaces(Operand& operand, uint8_t places) {
  if (!operand.isMP() || operand.mp.scale() >= places) return;
  operand.mp.SetImpliedPlaces(places);
  operand.mp.Normalise();
}

// An integer of any length, in the byte order that the kind names: its magnitude, most
// significant byte first, and its sign.
struct Integer {
  std::vector<uint8_t> magnitude;
  bool negative = false;
};

Integer ReadInteger(ByteView bytes, Flags<NumberKind> kind) {
  const bool bigEndian = kind.Has(NumberKind::BigEndian) && !kind.Has(NumberKind::LittleEndian);
  Integer value;
  value.magnitude.assign(bytes.begin(), bytes.end());
  if (!bigEndian) std::reverse(value.magnitude.begin(), value.magnitude.end());
  if (kind.Has(NumberKind::Signed) && !value.magnitude.empty() && (value.magnitude.front() & 0x80) != 0) {
    // Two's complement: the magnitude is the bytes inverted, plus one.
    value.negative = true;
    unsigned carry = 1;
    for (auto it = value.magnitude.rbegin(); it != value.magnitude.rend(); ++it) {
      const unsigned sum = static_cast<uint8_t>(~*it) + carry;
      *it = static_cast<uint8_t>(sum);
      carry = sum >> 8;
    }
  }
  return value;
}

uint32_t SmallMagnitude(const std::vector<uint8_t>& magnitude) {
  uint32_t value = 0;
  for (const uint8_t byte : magnitude) value = value << 8 | byte;
  return value;
}

// The decimal digit values of a magnitude, most significant first.
std::vector<uint8_t> DigitsOf(const std::vector<uint8_t>& magnitude) {
  std::vector<uint8_t> reversed{0};  // least significant first
  for (const uint8_t byte : magnitude) {
    unsigned carry = byte;
    for (uint8_t& digit : reversed) {
      const unsigned value = digit * 256u + carry;
      digit = static_cast<uint8_t>(value % 10);
      carry = value / 10;
    }
    for (; carry != 0; carry /= 10) reversed.push_back(static_cast<uint8_t>(carry % 10));
  }
  return {reversed.rbegin(), reversed.rend()};
}

uint16_t CardOfPath(const IS& is, ByteView path) {
  if (!is.isBuilding()) return is.parser.wCurCard;
  return path.size() >= 2 ? LoadBE16(path.data()) : UINT16_MAX;
}

// The digits of a packed or BCD date, read by the item's own digit count, travel as the date they spell, as
// the dates of text items do. Digits that are no date leave the bytes as they are.
void BinaryDateToRecord(IS& is, const TypeRec& type, Operand& operand) {
  const std::optional<Buffer> digits = UnpackBcdDate(is.GetDataPtr(operand), type.fixedSize);
  operand.DropLock();
  if (!digits) return;
  is.values.dt = DT::Blank();
  ValidateDateTime(is, operand.format, CharSet::ASCII, digits->view(), nullptr, operand.language);
  operand.SetDate(is.values.dt, is.pool);
}

// What an item's operand says of its value.
void DescribeItem(IS& is, const TypeRec& type, Operand& operand) {
  operand.itemClass = type.presentation;
  if (type.isZoned()) operand.itemClass.Set(ItemClass::Zoned);
  operand.form = Form::Text;
  operand.presentation = static_cast<Presentation>(type.syntaxCharset);
  operand.format = type.editString;
  operand.charset = is.map().Resolve(type.charset);
  operand.language = type.language;
  operand.bidiAttrs = type.bidiAttrs;
  operand.flags.Set({OperandFlag::FromCard, OperandFlag::Value});
  if (type.isRightJustified()) operand.flags.Set(OperandFlag::RightJustified);
}

// The whole of a card's data, as the rule sees it.
Value WholeCardOperand(IS& is, uint16_t index) {
  Card& card = is.lpCards[index];
  if (!card.wOperand) return {};
  Value value = is.GetOperand();
  Operand& operand = *value;
  operand.CopyFrom(*card.wOperand, is.pool);
  operand.DropLock();
  operand.diaddr = card.diRoot;
  operand.wf = is.DSOf(card);
  if (!card.flags.Has(CardFlag::RootIsItem)) {
    operand.flags.Clear(OperandFlag::Value);
    operand.card = index;
    return value;
  }
  operand.flags.Set(OperandFlag::Value);
  const TypeRec* type = &is.type(card.rootType);
  if (operand.wf && card.diRoot) {
    if (const ItemRef root = GethpDI(*operand.wf, card.diRoot);
        root && is.type(root->wType).presentation == type->presentation) {
      type = &is.type(root->wType);
    }
  }
  SetItemInfo(is, type, operand);
  is.GetDataPtr(operand);
  if (type->isBinary() && type->isNumber() && !type->isDateTime() && !operand.isMP() && !operand.isInline()) {
    switch (type->binaryKind()) {
      case BinaryKind::Packed:
        UnPack(is, operand);
        ApplyImpliedPlaces(operand, type->digitLimits.minPlaces);
        break;
      case BinaryKind::BCD:
        BCDToMP(is, operand);
        ApplyImpliedPlaces(operand, type->digitLimits.minPlaces);
        break;
      default:
        GetBinaryStuff(is, operand, type->numberKind);
        break;
    }
  }
  return value;
}

// The floating component that follows a recorded object at its level. Between the two lie only the
// component's own contents (deeper than the object), the partitions that the component is recorded through,
// and the partitioned types and audit links recorded for the object or for a component found before; any
// other object at the level or above belongs to something else and ends the search.
class FollowingComponent {
 public:
  FollowingComponent(const IS& is, const DI& anchor, TypeId type)
      : is_(is), anchorType_(anchor.wType), level_(anchor.byLevel), type_(type) {}

  // The first such component recorded after `start`, the object or the last component found.
  DIADDR After(ItemRef start) {
    DI last = *start;
    uint16_t page = start.address().page();
    for (ItemRef item = ItemAfter(std::move(start)); item; item = ItemAfter(std::move(item))) {
      if (item.address().page() != page) {
        page = item.address().page();
        if (PageEndsSearch(item.page())) return {};
      }
      if (item->byLevel > level_) continue;
      if (item->byLevel < level_) return {};
      if (item->wType == type_) return item.address();
      if (!RecordedWith(last, *item) && !IsPartitionOfWanted(item->wType)) return {};
      last = *item;
    }
    return {};
  }

 private:
  // A page whose directory shows, before any component of the type, an object of the object's own type at
  // its level or above, or shows the first component above the level, holds no component of the object:
  // the scan would stop there.
  bool PageEndsSearch(const WFPage& page) const {
    const uint16_t wanted = page.directory(type_).wFirst;
    const uint16_t another = page.directory(anchorType_).wFirst;
    if (another != 0 && (wanted == 0 || another < wanted) && page[another].byLevel <= level_) return true;
    return wanted != 0 && page[wanted].byLevel < level_;
  }

  // Whether the item stands for the same object as the one recorded before it: its partitioned parent, or
  // its audit link.
  bool RecordedWith(const DI& before, const DI& item) const {
    if (item.dwOffset != before.dwOffset || item.dwLength != before.dwLength) return false;
    const TypeRec& type = is_.type(before.wType);
    return (type.parent == item.wType && is_.type(item.wType).isPartitioned()) ||
           type.auditLink == item.wType;
  }

  // Whether the type is one of the partitions of the wanted type, at any depth.
  bool IsPartitionOfWanted(TypeId type) const {
    for (size_t steps = 0; type != 0 && steps < is_.map().types.size(); ++steps) {
      const TypeId parent = is_.type(type).parent;
      if (parent == 0 || !is_.type(parent).isPartitioned()) return false;
      if (parent == type_) return true;
      type = parent;
    }
    return false;
  }

  const IS& is_;
  const TypeId anchorType_;
  const uint8_t level_;
  const TypeId type_;
};

}  // namespace

void GetBinaryStuff(IS& is, Operand& operand, Flags<NumberKind> kind) {
  if (operand.itemClass.Has(ItemClass::Text)) return;
  const BinaryKind binary = static_cast<BinaryKind>(kind.bits() & 0x03);
  if (binary == BinaryKind::Packed) return UnPack(is, operand);
  if (binary == BinaryKind::BCD) return BCDToMP(is, operand);

  const ByteView bytes = is.GetDataPtr(operand);
  if (binary == BinaryKind::Float) {
    // A ten-byte float is a double in its first eight bytes.
    const ByteView image = Take(bytes, bytes.size() >= 8 ? 8 : 4);
    uint8_t copy[8] = {};
    CopyBytes(copy, image);
    operand.SetInline({copy, image.size()});
    operand.form = Form::Float;
    operand.presentation = Presentation::Plain;
    operand.flags.Set(kBinaryValue);
    operand.flags.Clear(OperandFlag::Negative);
    return;
  }
  const Integer value = ReadInteger(bytes, kind);
  if (bytes.size() == 1 || bytes.size() == 2 || bytes.size() == 4) {
    operand.SetInteger(SmallMagnitude(value.magnitude), value.negative);
    operand.flags.Set(kBinaryValue);
    return;
  }
  // Other lengths have no inline form: their value is exact as a decimal.
  const std::vector<uint8_t> digits = DigitsOf(value.magnitude);
  operand.mp.Assign(digits, 0, value.negative);
  operand.BecomeMP();
  operand.flags.Set({OperandFlag::FromCard, OperandFlag::Value, OperandFlag::Numeric});
}

namespace {

// The rule parameter at the end of a path through the card's parameters; 0 when there is none, or, when
// `positioned`, when one on the way stands on no object.
uint16_t MatchParmPath(IS& is, ByteView path, bool positioned) {
  const uint16_t card = CardOfPath(is, path);
  if (card >= is.lpCards.size() || card >= is.rules.cards.size()) return 0;
  ByteView rest = is.isBuilding() ? Drop(path, 2) : path;
  const auto next = [&rest]() {
    if (rest.size() < 2) return uint16_t{0};
    const uint16_t word = LoadBE16(rest.data());
    rest = rest.subspan(2);
    return word;
  };
  const auto peek = [&rest]() { return rest.size() < 2 ? uint16_t{0} : LoadBE16(rest.data()); };

  RuleState& rules = is.rules;
  uint16_t list = rules.cards[card].first;
  uint16_t found = 0;
  bool floating = false;
  while (rest.size() >= 2) {
    uint16_t type = next();
    if (type == WordOf(PathMarker::AnyLevel)) type = next();
    if (!IsTypeNumber(type)) return 0;
    bool fixed = false;
    uint16_t index = 0;
    bool marksFloating = false;
    switch (static_cast<PathMarker>(peek())) {
      case PathMarker::NthOccurrence:
        next();
        fixed = true;
        index = next();
        break;
      case PathMarker::FirstValid:
        next();
        fixed = true;
        index = 1;
        break;
      case PathMarker::PreviousValid:
        next();
        fixed = true;
        index = kLastIndex;
        break;
      case PathMarker::AnyOccurrence:
        next();
        marksFloating = true;
        break;
      default:
        break;
    }
    uint16_t at = floating ? rules.rp(list).sibling : list;
    for (; at != 0; at = rules.rp(at).sibling) {
      const RP& rp = rules.rp(at);
      if (rp.type == type && rp.is(RPFlag::Fixed) == fixed && (!fixed || rp.index == index)) break;
    }
    if (at == 0 || (positioned && !rules.rp(at).usable())) return 0;
    found = at;
    floating = marksFloating;
    list = floating ? at : rules.rp(at).child;
  }
  return found;
}

}  // namespace

uint16_t FindParmOfPath(IS& is, ByteView path) { return MatchParmPath(is, path, false); }

uint16_t GetParmData(IS& is, ByteView path, bool check) {
  const uint16_t found = MatchParmPath(is, path, true);
  if (found == 0 || !check) return found;
  const uint16_t card = CardOfPath(is, path);
  RuleState& rules = is.rules;
  DS* ds = is.rules.lpRefDS ? is.rules.lpRefDS : is.DSOf(is.lpCards[card]);
  if (!ds) return 0;
  const ItemRef item = GethpDI(*ds, rules.rp(found).current);
  return item && !item->isInvalid() ? found : 0;
}

Value SetUpOperand(IS& is, ByteView path) {
  const uint16_t card = CardOfPath(is, path);
  if (card >= is.lpCards.size()) return {};
  DS* ds = is.DSOf(is.lpCards[card]);
  is.rules.lpRefDS = ds;
  if (is.isBuilding() && path.size() < 4) return WholeCardOperand(is, card);
  if (!ds) return {};

  const uint16_t r = GetParmData(is, path, false);
  if (r == 0) return {};
  const RP& rp = is.rules.rp(r);
  const ItemRef item = GethpDI(*ds, rp.current);
  if (!item) return {};
  if (item->isInvalid() && !rp.is(RPFlag::AdmitsInvalid)) return {};
  const Operand* whole = is.lpCards[card].wOperand.get();
  if (whole && item->dwOffset < whole->offset) return {};
  return ObjectValue(is, card, *ds, item);
}

Value ObjectValue(IS& is, uint16_t card, DS& ds, const ItemRef& item, std::optional<CardBytes> content) {
  const TypeRec& type = is.type(item->wType);
  const bool output = !is.lpCards[card].isInput();
  if (type.isItem() && !(type.isBinary() && type.isNumber()) && output && item->dwLength == 0) return {};

  Value value = is.GetOperand();
  Operand& operand = *value;
  operand.length = item->dwLength;
  operand.offset = item->dwOffset;
  operand.diaddr = item.address();
  operand.wf = &ds;
  if (content) operand.Lock(std::move(*content));
  if (type.editString == 0) is.values.currentES = {};
  if (is.watched) [[unlikely]]
    UpdateParamData(is, operand);

  if (!type.isItem()) {
    operand.form = Form::Text;
    operand.flags = OperandFlag::FromCard;
    operand.card = card;
    return value;
  }
  if (type.isBinary() && type.isNumber()) {
    operand.itemClass = type.presentation;
    operand.form = Form::Binary;
    is.GetDataPtr(operand);
    GetBinaryStuff(is, operand, type.numberKind);
    operand.flags.Set({OperandFlag::FromCard, OperandFlag::Value, OperandFlag::Numeric});
    // Packed and BCD digits take the places of their type; binary integers keep none.
    if (type.binaryKind() == BinaryKind::Packed || type.binaryKind() == BinaryKind::BCD)
      ApplyImpliedPlaces(operand, type.digitLimits.minPlaces);
    operand.DropLock();
    return value;
  }
  DescribeItem(is, type, operand);
  if (type.isDateTime() && type.isBinary() && operand.length != 0) BinaryDateToRecord(is, type, operand);
  if (type.isNumber() && operand.length != 0 && !is.rules.byRuleFlags.Has(RuleFlag::NumbersAsText)) {
    operand.flags.Set(OperandFlag::Numeric);
    MakeNumberMP(is, operand);
  }
  return value;
}

DIADDR G1CDI(IS& is, const Container& container, const RP& rp, uint16_t card) {
  DS& ds = *is.DSOf(is.lpCards[card]);
  if (container.recorded()) {
    const ItemRef held = GethpDI(ds, container.address);
    if (!held) return {};
    const ItemRef first = Get1stContainedDI(held, rp.type);
    return first ? first.address() : DIADDR{};
  }
  std::vector<OpenGroup> groups;
  const uint32_t lo = container.item.dwOffset;
  const uint64_t hi = container.end();
  return GetFirstDI(StepCardOf(is, card, groups), lo, hi >= UINT32_MAX ? 0 : static_cast<uint32_t>(hi),
                    kFirstOccurrence, StepOf(is, rp));
}

DIADDR FindComment(IS& is, DS& ds, DIADDR from, DIADDR anchor, TypeId type) {
  const ItemRef object = GethpDI(ds, anchor);
  if (!object) return {};
  const TypeRec& anchorType = is.type(object->wType);
  if (anchorType.isGroup() && anchorType.floatComp == type) {
    // The floating component of a group lies inside it, before its first component.
    ItemRef found =
        from && from != anchor ? GetNextDI(GethpDI(ds, from), anchor) : Get1stContainedDI(object, type);
    if (!found) return {};
    const std::span<const COMP> comps = is.ComponentsOf(anchorType);
    if (comps.empty()) return found.address();
    const ItemRef firstComponent = Get1stContainedDI(object, comps.front().type);
    return !firstComponent || found.address() < firstComponent.address() ? found.address() : DIADDR{};
  }
  const DI anchorItem = *object;
  ItemRef start = from && from > anchor ? GethpDI(ds, from) : object.Clone();
  return start ? FollowingComponent(is, anchorItem, type).After(std::move(start)) : DIADDR{};
}

}  // namespace nexapi
