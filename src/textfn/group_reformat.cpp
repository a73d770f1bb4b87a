// REFORMAT of an input group into an output group. The output group's components are fed by position from
// the input group's: component i of the one takes the objects of component i of the other. Each object is
// reformatted into the output component's type, between the delimiters that the output group places; a
// required component that has too few objects gets empty occurrences (pads, blanks or zero bytes by its
// type, or empty groups), and a choice takes the first component that has data.
//
// The group is opened and closed on the output's group stack, which records it once, as built, when it
// closes.
#include <optional>

#include "build/emitter.h"
#include "functions/arguments.h"
#include "mapping/group_stack.h"
#include "mapping/output_position.h"
#include "mapping/syntax_writers.h"
#include "storage/navigation.h"
#include "textfn/number_operands.h"
#include "textfn/reformat.h"
#include "unicode/conversion.h"
#include "validate/binary_number.h"

namespace nexapi {
namespace {

// Where an occurrence stands among the objects of its group, for the delimiters around it.
struct Place {
  size_t component = 1;   // from 1
  size_t occurrence = 0;  // of the component, from 0

  bool isGroupsFirst() const { return component == 1 && occurrence == 0; }
};

// The delimiters that a delimited output group writes around each object.
class Delimiters {
 public:
  Delimiters(IS& is, const TypeRec& group) : is_(is), group_(group) {}

  void Before(Place place) {
    const Flags<Placement> placement = group_.groupSyntax;
    if (placement.Has(Placement::Before) || (placement.Has(Placement::Between) && !place.isGroupsFirst()))
      Write();
  }
  void After() {
    if (group_.groupSyntax.Has(Placement::After)) Write();
  }
  // An absent optional component of a positional group keeps the delimiter in front of its place.
  bool keepsPositions() const { return delimited() && group_.groupSyntax.Has(Placement::Positional); }

 private:
  bool delimited() const { return group_.isDelimited(); }
  void Write() {
    if (delimited()) CopyDelimiter(is_, group_);
  }

  IS& is_;
  const TypeRec& group_;
};

// The empty occurrences of a required component that had too few objects.
class EmptyOccurrences {
 public:
  EmptyOccurrences(IS& is, const TypeRec& group, const COMP& component)
      : is_(is), component_(component), type_(is.type(component.type)), delimiters_(is, group) {}

  // The occurrences from `place` on up to the component's minimum; for an optional component only the
  // delimiter of its position. After the group's last component the group counts as written, so that its
  // close records it even when it holds nothing but empty occurrences.
  void Write(Place place, bool lastComponent) {
    if (component_.minOccurs == 0) {
      delimiters_.Before(place);
      return;
    }
    for (; place.occurrence < component_.minOccurs; ++place.occurrence) {
      is_.WriteToMsgFile(Trace::Building, type_);
      delimiters_.Before(place);
      WriteOne();
      delimiters_.After();
      is_.WriteToMsgFile(Trace::RuleGaveNone, type_);
    }
    if (lastComponent) is_.output.MapLS.byBuild.Set(BuildBit::BUILD_WRITTEN);
  }

  // One occurrence without data, with no delimiter.
  void WriteOne() {
    if (!type_.isItem()) {
      BuildANoneGroup(is_, component_.type);
      return;
    }
    CopyInitiator(is_, type_);
    const Buffer fill = Fill();
    if (!fill.empty()) {
      const std::optional<MutableBytes> place =
          SetTypeBuilt(is_, {.typePlus1 = component_.type + 1u, .size = static_cast<uint32_t>(fill.size())});
      if (place) CopyBytes(place->data(), Take(fill.view(), place->size()));
    }
    CopyTerminator(is_, type_);
    is_.output.MapLS.dwCommit = is_.output.MapLS.dwPos;
  }

 private:
  // Whole copies of the pad where the item pads, up to its padded size; else blanks of its set for a text,
  // zero bytes for a binary item, and nothing for any other.
  Buffer Fill() const {
    Buffer fill = is_.NewBuffer();
    if (PadsInForce(is_, type_)) {
      const size_t size = type_.padFlags.Has(Pad::ToMinimum) ? type_.minSize : type_.maxSize;
      const ByteView pad =
          type_.padLiteral != 0 ? Drop(is_.Literal(type_.padLiteral).bytes(), 2) : ByteView();
      // The item keeps its padded size: what whole copies of the pad leave over is zero bytes.
      if (!pad.empty()) {
        fill.AppendCopies(size / pad.size(), pad);
        fill.AppendCopies(size - fill.size(), uint8_t{0});
      }
    } else if (type_.isBinary()) {
      fill.AppendCopies(type_.minSize, uint8_t{0});
    } else if (type_.isText()) {
      Buffer blank = is_.NewBuffer();
      const Encoding set = is_.EncodingOf(is_.map().Resolve(type_.charset));
      static constexpr uint8_t kSpace = 0x20;
      if (ConvertFragment(is_.EncodingOf(CharSet::ASCII), set, ByteView(&kSpace, 1), blank) && !blank.empty())
        fill.AppendCopies(type_.minSize / blank.size(), blank.view());
    }
    return fill;
  }

  IS& is_;
  const COMP& component_;
  const TypeRec& type_;
  Delimiters delimiters_;
};

// One output group rebuilt from an input object.
class GroupReformat {
 public:
  GroupReformat(IS& is, Operand& input, TypeId group)
      : is_(is),
        input_(input),
        groupId_(group),
        group_(is.type(group)),
        components_(is.ComponentsOf(group_)),
        delimiters_(is, group_) {}

  // False when the input refers to no object.
  bool Run() {
    PushGroupStack(is_, groupId_);
    DS* source = Source();
    ItemRef object = source && input_.diaddr ? GethpDI(*source, input_.diaddr) : ItemRef();
    if (!object) {
      PopGroupStack(is_, groupId_);
      return false;
    }
    CopyInitiator(is_, group_);
    const TypeRec& inputType = is_.type(object->wType);
    if (!inputType.isGroup() || !inputType.hasComponents()) {
      IntoFirstComponent(*source, object);
    } else {
      ByPosition(*source, object, is_.ComponentsOf(inputType));
    }
    CopyTerminator(is_, group_);
    PopGroupStack(is_, groupId_);
    return true;
  }

 private:
  DS* Source() const {
    if (input_.wf) return input_.wf;
    return input_.card < is_.lpCards.size() ? is_.DSOf(is_.lpCards[input_.card]) : nullptr;
  }

  // An object that is no group with components becomes the first component's first occurrence.
  void IntoFirstComponent(DS& source, const ItemRef& object) {
    if (components_.empty()) return;
    const COMP& first = components_.front();
    (void)ReformatInto(is_, ComponentOperand(is_, source, object), first.type);
    EmptyOccurrences(is_, group_, first).Write({.component = 1, .occurrence = 1}, true);
  }

  void ByPosition(DS& source, const ItemRef& object, std::span<const COMP> inputs) {
    for (size_t index = 0; index < components_.size(); ++index) {
      const COMP& component = components_[index];
      const Place place{.component = index + 1};
      const bool last = index + 1 == components_.size();
      const TypeId fedBy = index < inputs.size() ? inputs[index].type : 0;
      ItemRef first = fedBy != 0 ? FirstAfterTaken(object, fedBy) : ItemRef();
      if (first) {
        if (component.maxOccurs == 1) {
          One(source, std::move(first), component, place);
        } else {
          Occurrences(source, std::move(first), object.address(), component, place, last);
        }
        if (group_.isChoice()) return;
        continue;
      }
      if (group_.isChoice() && !last) continue;
      if (component.minOccurs != 0 || delimiters_.keepsPositions())
        EmptyOccurrences(is_, group_, component).Write(place, last);
    }
  }

  // The first object of the type inside the input object that no earlier component took: objects are
  // recorded in the order of the data, so one recorded before the last object taken belongs to an earlier
  // component, even where two components have the same type.
  ItemRef FirstAfterTaken(const ItemRef& object, TypeId type) const {
    ItemRef item = Get1stContainedDI(object, type);
    while (item && taken_ && item.address() <= taken_) item = GetNextDI(std::move(item), object.address());
    return item;
  }

  // A component of one occurrence is built as a group that pads when the output group is one.
  void One(DS& source, ItemRef item, const COMP& component, Place place) {
    Flags<BuildBit>& bits = is_.output.MapLS.byBuild;
    const bool padded = bits.Has(BuildBit::BUILD_PADGROUP);
    bits.Assign(BuildBit::BUILD_PADGROUP, group_.isFixed());
    delimiters_.Before(place);
    Occurrence(source, item, component);
    delimiters_.After();
    is_.output.MapLS.byBuild.Assign(BuildBit::BUILD_PADGROUP, padded);
  }

  void Occurrences(DS& source, ItemRef item, DIADDR bound, const COMP& component, Place place, bool last) {
    const auto full = [&] {
      return component.maxOccurs != 0 && place.occurrence >= component.maxOccurs &&
             place.occurrence >= component.minOccurs;
    };
    for (; item && !full(); ++place.occurrence) {
      delimiters_.Before(place);
      Occurrence(source, item, component);
      delimiters_.After();
      item = GetNextDI(std::move(item), bound);
    }
    if (place.occurrence < component.minOccurs) EmptyOccurrences(is_, group_, component).Write(place, last);
  }

  void Occurrence(DS& source, const ItemRef& item, const COMP& component) {
    taken_ = item.address();
    Value value = ComponentOperand(is_, source, item);
    if (!value.IsNone()) {
      (void)ReformatInto(is_, std::move(value), component.type);
    } else if (is_.type(component.type).isItem()) {
      // An empty item stands for one occurrence, however many the component requires.
      if (component.minOccurs == 0) return;
      is_.WriteToMsgFile(Trace::Building, is_.type(component.type));
      EmptyOccurrences(is_, group_, component).WriteOne();
      is_.WriteToMsgFile(Trace::RuleGaveNone, is_.type(component.type));
    } else {
      BuildANoneGroup(is_, component.type);
    }
  }

  IS& is_;
  Operand& input_;
  const TypeId groupId_;
  const TypeRec& group_;
  const std::span<const COMP> components_;
  Delimiters delimiters_;
  DIADDR taken_;  // the last object of the input that a component took
};

}  // namespace

Value ReformatGroup(IS& is, Value value, TypeId group) {
  if (!is.type(group).hasComponents()) return value;
  if (!GroupReformat(is, *value, group).Run()) {
    value->MakeNone();
    return value;
  }
  value->form = Form::Built;
  return value;
}

Value ComponentOperand(IS& is, DS& ds, const ItemRef& object) {
  Value value = is.GetOperand();
  Operand& operand = *value;
  operand.diaddr = object.address();
  operand.wf = &ds;
  operand.length = object->dwLength;
  operand.offset = object->dwOffset;
  const TypeRec& type = is.type(object->wType);
  operand.form = Form::Text;
  if (!type.isItem()) {
    operand.flags = OperandFlag::FromCard;
    return value;
  }
  operand.itemClass = type.presentation;
  operand.flags = {OperandFlag::FromCard, OperandFlag::Value};
  if (type.isBinary() && type.isNumber()) {
    operand.form = Form::Binary;
    is.GetDataPtr(operand);
    GetBinaryStuff(is, operand, type.numberKind);
    operand.flags.Set({OperandFlag::Value, OperandFlag::Numeric});
    if (operand.isMP() && operand.mp.scale() < type.digitLimits.minPlaces)
      operand.mp.SetImpliedPlaces(type.digitLimits.minPlaces);
    operand.DropLock();
    return value;
  }
  operand.charset = is.map().Resolve(type.charset);
  operand.format = type.editString;
  operand.presentation = static_cast<Presentation>(type.syntaxCharset);
  if (type.isBinary()) operand.form = Form::Binary;
  if (type.isRightJustified()) operand.flags.Set(OperandFlag::RightJustified);
  if (type.isNumber() && operand.length != 0) {
    operand.flags.Set(OperandFlag::Numeric);
    if (type.isZoned()) {
      operand.itemClass.Set(ItemClass::Zoned);
      ZonedToMP(is, operand);
      if (operand.isMP() && operand.mp.scale() < type.digitLimits.minPlaces)
        operand.mp.SetImpliedPlaces(type.digitLimits.minPlaces);
    } else {
      MakeNumberMP(is, operand);
    }
  }
  return value;
}

}  // namespace nexapi
