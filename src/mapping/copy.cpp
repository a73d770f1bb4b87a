// The copy sources form a stack of levels. Level 0 is the input object that a rule gave for a group; every
// COPY_TYPE pushes a level whose entry remembers the object that it copied last, and the type of it, so that
// the next COPY_TYPE of the same type in a loop goes on after that object. When a level takes a new object,
// the level above it forgets its type: the copies inside the new object begin at its first component.
#include "mapping/copy.h"

#include <algorithm>

#include "build/emitter.h"
#include "build/white_space.h"
#include "mapping/interpreter.h"
#include "mapping/output_position.h"
#include "mapping/rule_parms.h"
#include "storage/navigation.h"
#include "textfn/number_operands.h"
#include "validate/card_reader.h"

namespace nexapi {
namespace {

bool WritesAbsentObjects(const OutputLevel& level) {
  return level.bySyntax.Has(SyntaxBit::SYN_ALWAYS) && !level.bySyntax.Has(SyntaxBit::SYN_CHOICE);
}

// The value of a copied object, as a rule would see it: a number of its type, with the implied places of a
// packed, BCD or zoned number; a date as its record; a text in its set; a group as a reference to it.
Value CopiedValue(IS& is, DS& ds, DIADDR address) {
  Value operand = OperandOfItem(is, ds, address);
  if (!operand) return operand;
  const TypeRec& type = is.type(GethpDI(ds, address)->wType);
  if (!type.isItem()) {
    operand->card = is.output.copyStack[0].card;
    return operand;
  }
  // An empty number stays empty, to be written in its absent form, not as a zero.
  if (!type.isNumber() || operand->length == 0) return operand;
  // A binary number was made the value of its kind already. Binary integers have no implied places, whatever
  // their length: the writer puts an integer's digits back as they are.
  if (type.isBinary() || type.isZoned()) {
    if (type.isZoned()) ZonedToMP(is, *operand);
    const bool hasPlaces =
        type.isZoned() || type.binaryKind() == BinaryKind::Packed || type.binaryKind() == BinaryKind::BCD;
    if (hasPlaces && operand->isMP() && operand->mp.scale() < type.digitLimits.minPlaces) {
      operand->mp.SetImpliedPlaces(type.digitLimits.minPlaces);
    }
  } else {
    MakeNumberMP(is, *operand);
  }
  return operand;
}

// Every ancestor between a partition and the partitioned type that was copied, unless partitioned itself, is
// an object of the same bytes.
void RecordPartitionedAncestors(IS& is, TypeId partition, TypeId copied, uint32_t size) {
  if (partition == copied || size == 0) return;
  for (TypeId ancestor = is.type(partition).parent; ancestor != copied && ancestor != 0;
       ancestor = is.type(ancestor).parent) {
    if (is.type(ancestor).isPartitioned()) continue;
    SetTypeBuilt(is, {.typePlus1 = ancestor + 1u, .size = size, .flags = BuiltFlag::AlreadyWritten});
  }
}

// The object to copy at a level of the stack: the one after the object that the level copied last, or the
// first of the type inside the container. Invalid objects, and objects deeper inside the container than its
// components, are passed over.
class ObjectSearch {
 public:
  ObjectSearch(DS* ds, const CopyLevel& container, TypeId type)
      : ds_(ds), container_(container), type_(type) {}

  DIADDR Find(const CopyLevel& level) {
    ItemRef container = Container();
    if (!container) return {};
    ItemRef item;
    if (level.hasType && level.type == type_) {
      if (!level.source) return {};
      container.Release();
      item = After(level.source);
    } else {
      item = Get1stContainedDI(container, type_);
    }
    container.Release();
    return Accept(std::move(item));
  }

  // Whether another object of the type follows the one copied under the same container.
  bool AnotherFollows(DIADDR copied) {
    if (!copied || !Container()) return false;
    return static_cast<bool>(Accept(After(copied)));
  }

 private:
  // Pinned only for as long as it is needed: the search takes its level and its end.
  ItemRef Container() {
    if (!ds_ || !container_.source) return {};
    ItemRef container = GethpDI(*ds_, container_.source);
    if (container) {
      level_ = container->byLevel;
      end_ = container->end();
    }
    return container;
  }
  ItemRef After(DIADDR object) {
    ItemRef item = GethpDI(*ds_, object);
    return item ? GetNextDI(std::move(item), container_.source) : ItemRef();
  }
  DIADDR Accept(ItemRef item) {
    for (; item; item = GetNextDI(std::move(item), container_.source)) {
      if (item->dwOffset > end_) return {};
      if (!item->isInvalid() && item->byLevel == level_ + 1) return item.address();
    }
    return {};
  }

  DS* ds_;
  CopyLevel container_;
  TypeId type_;
  uint8_t level_ = 0;
  uint64_t end_ = 0;
};

// One COPY_TYPE: a level of its own on the copy stack, for as long as the object is being copied.
class TypeCopy {
 public:
  TypeCopy(IS& is, TypeId type) : is_(is), output_(is.output), type_(type) {
    const CopyLevel container = output_.copyStack[output_.copyDepth];
    ++output_.copyDepth;
    if (output_.copyStack.size() <= output_.copyDepth + 1) output_.copyStack.resize(output_.copyDepth + 2);
    search_.emplace(output_.lpCopyDS, container, type);
  }
  TypeCopy(const TypeCopy&) = delete;
  TypeCopy& operator=(const TypeCopy&) = delete;
  ~TypeCopy() { --output_.copyDepth; }

  bool Run() {
    if (is_.failed()) return false;
    const DIADDR object = search_->Find(level());
    if (!object) return CopyAbsent();

    SetLevel({object, type_});
    bool copies = true;
    const TypeId outType = OutputType(object);
    if (const ItemRef item = GethpDI(*output_.lpCopyDS, object); item && item->dwLength == 0) {
      copies = CopiesEmpty(outType);
    }
    if (copies) Copy(object, outType);
    output_.MapLS.bySyntax.Clear(SyntaxBit::SYN_SKIP);
    return !is_.failed() && search_->AnotherFollows(object);
  }

 private:
  CopyLevel& level() { return output_.copyStack[output_.copyDepth]; }
  void SetLevel(const CopyLevel& entry) {
    level() = {.source = entry.source, .type = entry.type, .card = level().card, .hasType = true};
    output_.copyStack[output_.copyDepth + 1].hasType = false;
  }

  TypeId OutputType(DIADDR object) {
    if (!is_.type(type_).isPartitioned()) return type_;
    return TypeFoundAs(is_, *output_.lpCopyDS, object).value_or(type_);
  }

  // Nothing of the type is left in the source; the type's absent form stands for it where syntax is written
  // for absent objects.
  bool CopyAbsent() {
    SetLevel({{}, type_});
    OutputLevel& state = output_.MapLS;
    if (!WritesAbsentObjects(state)) return false;
    if (const std::optional<uint32_t> program = is_.map().ProgramOf(type_)) {
      RunProgram(*program);
    } else {
      CopyOperandToOutput(is_, nullptr, type_, EmitFlag::WithSyntax);
    }
    if (output_.MapLS.bySyntax.Has(SyntaxBit::SYN_ALWAYS)) {
      output_.MapLS.dwCommit = output_.MapLS.dwPos;
      output_.MapLS.bySyntax.Clear(SyntaxBit::SYN_OPEN);
    }
    return false;
  }

  // An empty object is copied when its syntax or a serializer shows it, and written as its none literal when
  // that stands for it. False when the object is otherwise left out.
  bool CopiesEmpty(TypeId outType) {
    const TypeRec& type = is_.type(type_);
    if (type.isExternal() || type.initiator || type.terminator) return true;
    if (type.noneLiteral.replacesSyntax()) {
      BuildEmptySyntax(is_, type_);
      return false;
    }
    if (WritesAbsentObjects(output_.MapLS)) return true;
    const Flags<SyntaxBit> syntax = output_.MapLS.bySyntax;
    if (!syntax.HasAny({SyntaxBit::SYN_ALWAYS, SyntaxBit::SYN_CHOICE}) && output_.copyDepth > 1) {
      const CopyLevel& enclosing = output_.copyStack[output_.copyDepth - 1];
      if (is_.type(enclosing.type).isGroup() &&
          is_.type(enclosing.type).groupFlags.Has(GroupFlag::KeepsEmpty)) {
        SetTypeBuilt(is_, {.typePlus1 = outType + 1u, .flags = BuiltFlag::AlreadyWritten});
      }
    }
    return false;
  }

  void Copy(DIADDR object, TypeId outType) {
    const uint32_t start = output_.MapLS.dwPos;
    if (const std::optional<uint32_t> program = is_.map().ProgramOf(outType)) {
      RunProgram(*program);
    } else {
      WriteValue(object, outType);
    }
    const uint32_t end = output_.MapLS.dwPos;
    RecordPartitionedAncestors(is_, outType, type_, end > start ? end - start : 0);
    if (const TypeId floating = is_.type(type_).floatComp; floating != 0 && !is_.map().ProgramOf(outType)) {
      CopyFloatingComponents(object, floating);
    }
  }

  void RunProgram(uint32_t program) {
    OutputLevel& state = output_.MapLS;
    const bool wasWritten = state.byBuild.Has(BuildBit::BUILD_WRITTEN);
    const bool wasAlways = state.bySyntax.Has(SyntaxBit::SYN_ALWAYS);
    state.byBuild.Clear({BuildBit::BUILD_VALUE, BuildBit::BUILD_WRITTEN});
    ExecuteMap(is_, program);
    OutputLevel& after = output_.MapLS;
    const bool wrote = after.byBuild.Has(BuildBit::BUILD_WRITTEN);
    after.byBuild.Assign(BuildBit::BUILD_WRITTEN, wasWritten || wrote);
    after.byBuild.Assign(BuildBit::BUILD_VALUE, wrote);
    after.bySyntax.Assign(SyntaxBit::SYN_ALWAYS, wasAlways);
    BuildInnermostWhiteSpace(is_);
  }

  void WriteValue(DIADDR object, TypeId outType) {
    {
      Value operand = CopiedValue(is_, *output_.lpCopyDS, object);
      if (!operand) return;
      CopyOperandToOutput(is_, operand.get(), outType, EmitFlag::WithSyntax);
    }
    output_.MapLS.byBuild.Set({BuildBit::BUILD_VALUE, BuildBit::BUILD_WRITTEN});
    output_.MapLS.bySyntax.Clear(SyntaxBit::SYN_OPEN);
  }

  // The floating components that follow a group copied as data, each on a level of its own.
  void CopyFloatingComponents(DIADDR object, TypeId floating) {
    DS& ds = *output_.lpCopyDS;
    const std::optional<uint32_t> program = is_.map().ProgramOf(floating);
    for (DIADDR from = FindComment(is_, ds, {}, object, floating); from && !is_.failed();
         from = FindComment(is_, ds, from, object, floating)) {
      ++output_.copyDepth;
      if (output_.copyStack.size() <= output_.copyDepth + 1) output_.copyStack.resize(output_.copyDepth + 2);
      SetLevel({from, floating});
      if (program) {
        ExecuteMap(is_, *program);
      } else if (Value operand = CopiedValue(is_, ds, from)) {
        CopyOperandToOutput(is_, operand.get(), floating, EmitFlag::WithSyntax);
      }
      --output_.copyDepth;
    }
  }

  IS& is_;
  OutputState& output_;
  TypeId type_;
  std::optional<ObjectSearch> search_;
};

}  // namespace

std::optional<TypeId> TypeFoundAs(IS& is, DS& ds, DIADDR object) {
  ItemRef item = GethpDI(ds, object);
  while (item && is.type(item->wType).isPartitioned()) item = ItemBefore(std::move(item));
  if (!item) return std::nullopt;
  return item->wType;
}

bool CopyType(IS& is, TypeId type) { return TypeCopy(is, type).Run(); }

bool CopyData(IS& is, TypeId type) {
  if (is.failed()) return false;
  OutputState& output = is.output;
  const CopyLevel& current = output.copyStack[output.copyDepth];
  DIADDR object;
  CopyLevel container = current;
  DS* ds = output.lpCopyDS;
  if (current.hasType && current.type == type) {
    object = current.source;
    container = output.copyDepth > 0 ? output.copyStack[output.copyDepth - 1] : CopyLevel{};
  } else if (ds && current.source) {
    if (ItemRef group = GethpDI(*ds, current.source)) object = Get1stContainedDI(group, type).address();
  }

  OutputLevel& state = output.MapLS;
  if (!object || !ds) {
    CopyOperandToOutput(is, nullptr, type, {});
    if (WritesAbsentObjects(is.output.MapLS)) {
      is.output.MapLS.bySyntax.Clear({SyntaxBit::SYN_OPEN, SyntaxBit::SYN_SKIP});
    }
    return false;
  }

  const TypeId outType = is.type(type).isPartitioned() ? TypeFoundAs(is, *ds, object).value_or(type) : type;
  const uint32_t start = state.dwPos;
  {
    Value operand = CopiedValue(is, *ds, object);
    // An item written invalid is written all the same.
    if (operand && CopyOperandToOutput(is, operand.get(), outType, {}).written) {
      is.output.MapLS.byBuild.Set({BuildBit::BUILD_VALUE, BuildBit::BUILD_WRITTEN});
      is.output.MapLS.bySyntax.Clear({SyntaxBit::SYN_OPEN, SyntaxBit::SYN_SKIP});
    }
  }
  const uint32_t end = is.output.MapLS.dwPos;
  RecordPartitionedAncestors(is, outType, type, end > start ? end - start : 0);
  return !is.failed() && ObjectSearch(ds, container, type).AnotherFollows(object);
}

}  // namespace nexapi
