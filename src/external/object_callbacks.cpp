// The objects that an external parser reports become the same levels and data items that the engine's own
// parser makes. Each group lies between a BeginObject, which opens a level for its contents, and an
// EndObject of its type, which closes it; an item is described on the top level and recorded by its
// EndObject, which also tests its restriction and the rule of its component.
//
// Calls that do not fit what is open, or name what the map or the card does not have, change nothing and
// leave error 18 for the parser.
#include <algorithm>

#include "external/parser_callbacks.h"
#include "validate/component_rule.h"
#include "validate/levels.h"
#include "validate/member_list.h"
#include "validate/parser.h"
#include "validate/recorder.h"

namespace nexapi {
namespace {

static_assert(sizeof(NexContentRecord) == sizeof(RDH));
static_assert(offsetof(NexContentRecord, dwLength) == offsetof(RDH, dwLength));
static_assert(offsetof(NexContentRecord, byFlags) == offsetof(RDH, byFlags));

int32_t Refuse(ExtParserBlock& block) {
  block.info.cb.wError = NEX_PARSER_UNEXPECTED_OBJECT;
  return 0;
}

LevelStack& Levels(IS& is) { return is.parser.levels; }

// The level of the group that holds the object under test, if it is one of this parse.
LS* Enclosing(IS& is) {
  LevelStack& levels = Levels(is);
  return levels.depth() > 0 ? &levels[levels.depth() - 1] : nullptr;
}

// The parser stands on the component of the object that ends, if it is one of that type.
const COMP* CurrentComponent(IS& is, const ExtParserBlock& block, const TypeRec& type) {
  const uint16_t index = block.info.cb.wCurComp;
  if (!block.componentsStarted || index >= is.lpComps.size()) return nullptr;
  const COMP& comp = is.lpComps[index];
  return comp.type == type.id ? &comp : nullptr;
}

// Whether the card has `length` bytes from the offset.
bool CardHolds(IS& is, uint32_t offset, uint32_t length) {
  return uint64_t{offset} + length <= is.lpCurDS->FindDataSize();
}

void StartObject(IS& is, ExtParserBlock& block, const TypeRec& type, uint32_t offset) {
  BeginAuditedContents(is, type);
  LS& top = Levels(is).top();
  if (!type.isItem()) block.opened.push_back(top);
  top.byStatus = {};
  top.byKind.Set(LevelKind::FromExternalParser);
  top.dwLength = 0;
  top.dwOffset = top.dwGoodOffset = offset;
  if (!type.isItem()) PushLS(is, type);
}

}  // namespace

void KeepContentInBounds(IS& is, ExtParserBlock& block) {
  ActualContent& content = is.lpCurDS->actualContent;
  if (block.content && content.hasPending() &&
      reinterpret_cast<const uint8_t*>(block.content + 1) == content.pending().data()) {
    block.content->dwLength = std::min(block.content->dwLength, block.contentRoom);
  }
  block.content = nullptr;
}

namespace {

// The bytes of the item that ends, for the test of its restriction: its waiting content, or its bytes in the
// card. Null when they cannot be had.
std::optional<CardBytes> ItemBytes(IS& is, const LS& top, uint32_t length) {
  DS& ds = *is.lpCurDS;
  if (top.byState.Has(LevelState::ContentWaiting) && ds.actualContent.hasPending()) {
    return ds.actualContent.LockPending();
  }
  if (ds.window().Covers(top.dwOffset, length)) return ds.window().Lock(top.dwOffset, length);
  CardBytes bytes = is.storage.GetDataPtr(ds, {}, top.dwOffset, length);
  if (bytes.bytes.size() < length) return std::nullopt;
  bytes.bytes = bytes.bytes.first(length);
  return bytes;
}

// False when the bytes cannot be had.
bool TestRestriction(IS& is, const TypeRec& type, uint32_t length) {
  if (type.restriction == 0 || length == 0 || is.options.byIgnore.Has(Ignore::Restrictions)) return true;
  LS& top = Levels(is).top();
  const std::optional<CardBytes> bytes = ItemBytes(is, top, length);
  if (!bytes) return false;
  if (Timing_TestMemberList(is, *is.lpCurDS, type, bytes->bytes, MemberLength::Given, StoreLength::No)) {
    return true;
  }
  if (is.options.byIgnore.Has(Ignore::RestrictionFaults)) {
    is.WriteToMsgFile(Trace::NotInRestrictionListWarning, type);
    top.byStatus = ObjectStatus(VSTATUS::NotInRestrictionList, StatusBit::Warning);
  } else {
    is.WriteToMsgFile(Trace::NotInRestrictionList, type);
    top.byStatus = VSTATUS::NotInRestrictionList;
  }
  SetTypeFound(is, type);
  return true;
}

// The component's rule, for an object already recorded.
int32_t TestComponentRule(IS& is, ExtParserBlock& block, const COMP& comp, const TypeRec& type) {
  SetTypeFound(is, type);
  LS* enclosing = Enclosing(is);
  if (enclosing && enclosing->byStatus != ObjectStatus()) return 0;
  if (ExecuteCompRule(is, comp)) return 1;

  Levels(is).top().byStatus = VSTATUS::ComponentRuleFailed;
  SetTypeFound(is, is.type(comp.type), RecordAs::Invalid);
  if (enclosing && enclosing->byStatus == ObjectStatus() && !comp.flags.Has(CompFlag::Restart)) {
    enclosing->byStatus = VSTATUS::ComponentInvalid;
  }
  is.WriteToMsgFile(Trace::ComponentRuleFailed, enclosing ? is.type(enclosing->wType) : type);
  block.info.cb.wError = NEX_PARSER_RULE_FAILED;
  return 0;
}

int32_t FinishObject(IS& is, ExtParserBlock& block, const TypeRec& type, uint32_t length, bool valid) {
  LevelStack& levels = Levels(is);
  const bool group = !type.isItem();
  if (group && (levels.depth() <= block.parseLevel || levels.top().wType != type.id)) {
    return Refuse(block);
  }
  const uint32_t offset = group ? levels[levels.depth() - 1].dwOffset : levels.top().dwOffset;
  if (!CardHolds(is, offset, length)) return Refuse(block);
  KeepContentInBounds(is, block);

  if (group && !block.opened.empty()) block.opened.pop_back();
  LS& top = group ? PopLS(is, Closing::Keep) : levels.top();
  top.dwLength = top.dwItemSize = length;
  if (!group && !TestRestriction(is, type, length)) return 0;

  const COMP* comp = CurrentComponent(is, block, type);
  if (!comp || comp->ruleId == 0) {
    SetTypeFound(is, type, valid ? RecordAs::Found : RecordAs::Invalid);
    return 1;
  }
  return TestComponentRule(is, block, *comp, type);
}

uint16_t BeginObject(PARSERCB* cb, uint16_t type, uint32_t offset) {
  return Guarded(cb, uint16_t{0}, [&](IS& is, ExtParserBlock& block) -> uint16_t {
    const TypeRec* record = TypeOf(is, block.info.cb, type);
    if (!record) return 0;
    if (!CardHolds(is, offset, 0)) return static_cast<uint16_t>(Refuse(block));
    StartObject(is, block, *record, offset);
    return type;
  });
}

int32_t EndObject(PARSERCB* cb, uint16_t type, uint32_t length, int32_t valid) {
  return Guarded(cb, 0, [&](IS& is, ExtParserBlock& block) {
    const TypeRec* record = TypeOf(is, block.info.cb, type);
    return record ? FinishObject(is, block, *record, length, valid != 0) : 0;
  });
}

int32_t AddSimpleObject(PARSERCB* cb, uint16_t type, uint32_t offset, uint32_t length) {
  return Guarded(cb, 0, [&](IS& is, ExtParserBlock& block) {
    const TypeRec* record = TypeOf(is, block.info.cb, type);
    if (!record) return 0;
    if (!CardHolds(is, offset, length)) return Refuse(block);
    StartObject(is, block, *record, offset);
    return FinishObject(is, block, *record, length, true);
  });
}

// Validates waiting content as the current component, at the offset, as if the card held it there.
void ValidateContent(IS& is, const COMP& comp, uint32_t offset, uint32_t size) {
  DS& ds = *is.lpCurDS;
  LS& top = Levels(is).top();
  const uint32_t savedOffset = top.dwOffset;
  const uint32_t savedSize = ds.dwDataSize;
  const Flags<DSFlag> savedFlags = ds.byFlags;
  top.dwOffset = top.dwGoodOffset = offset;
  // The content is measured and judged afresh: neither the length nor the verdict of the object that the
  // level held before is its own.
  top.dwLength = 0;
  top.byStatus = {};
  top.byKind.Set(LevelKind::FromExternalParser);
  ds.dwDataSize = offset + size;
  const TypeRec& type = is.type(comp.type);
  if (ValidateInput(is, type, ParseFlag::Asserted) != Outcome::Absent) SetTypeFound(is, type);
  ds.dwDataSize = savedSize;
  ds.byFlags = savedFlags;
  Levels(is).top().dwOffset = savedOffset;
}

NexContentRecord* SetActualContent(PARSERCB* cb, const void* bytes, uint32_t length, uint32_t size,
                                   uint32_t validate, uint32_t offset) {
  return Guarded(
      cb, static_cast<NexContentRecord*>(nullptr), [&](IS& is, ExtParserBlock& block) -> NexContentRecord* {
        if ((bytes == nullptr && length != 0) || uint64_t{offset} + size > kMaxCardSize) {
          Refuse(block);
          return nullptr;
        }
        const uint32_t room = std::max(length, size);
        RDH& head =
            is.lpCurDS->actualContent.SetUpRDH(ByteView(static_cast<const uint8_t*>(bytes), length), room);
        auto* record = reinterpret_cast<NexContentRecord*>(&head);
        block.content = record;
        block.contentRoom = room;
        LS& top = Levels(is).top();
        top.dwItemSize = size;
        top.byState.Set(LevelState::ContentWaiting);
        if ((validate & 0xFF) != 0) {
          const uint16_t index = block.info.cb.wCurComp;
          if (!block.componentsStarted || index >= is.lpComps.size()) {
            Refuse(block);
          } else {
            ValidateContent(is, is.lpComps[index], offset, size);
          }
        }
        return record;
      });
}

int32_t PrepareRDH(PARSERCB* cb, uint32_t size) {
  return Guarded(cb, 0, [&](IS& is, ExtParserBlock&) {
    // Content that waits for its object stays; the next record is made with room enough in any case.
    ActualContent& content = is.lpCurDS->actualContent;
    if (!content.hasPending()) {
      content.SetUpRDH({}, size);
      content.DropPending();
    }
    return 1;
  });
}

}  // namespace

void FillObjectCallbacks(ParserCallbacks& table) {
  table.AddSimpleObject = AddSimpleObject;
  table.BeginObject = BeginObject;
  table.SetActualContent = SetActualContent;
  table.EndObject = EndObject;
  table.PrepareRDH = PrepareRDH;
}

}  // namespace nexapi
