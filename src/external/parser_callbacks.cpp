// What an external parser may ask of the map and of the card it parses. The texts come from the map's pools,
// the type tree from its type and component records, and the card's data through the card's current window,
// from the parser's own position in it.
#include "external/parser_callbacks.h"

#include <algorithm>
#include <cstring>

namespace nexapi {
namespace {

// Differs from 0, which is the length of an entry that is present but empty.
constexpr int32_t kNoText = -1;
// Not 0, since a minimum of 0 is a real answer.
constexpr uint32_t kNoOccurrences = UINT32_MAX;

PARSERCB& Context(ExtParserBlock& block) { return block.info.cb; }

// Copies a text of a pool, which must hold the entry `id`, with a NUL behind it: the buffer takes size + 1
// bytes.
int32_t CopyText(PARSERCB& cb, const STRPOOL& pool, uint32_t id, uint16_t missing, char* buffer,
                 uint32_t size) {
  // Id 0 stands for no entry. The caller chooses the error code, so the same copy serves names and
  // namespaces, and the buffer is left untouched.
  if (id == 0 || !pool.Contains(id)) {
    cb.wError = missing;
    return kNoText;
  }
  const ByteView text = pool.Entry(id);
  // The size does not count the NUL. With size 8 a text of 8 bytes passes and its NUL goes to
  // buffer[8]; with size 7 nothing is copied, not even a part. A null buffer gets the same error.
  if (buffer == nullptr || text.size() > size) {
    cb.wError = NEX_PARSER_BUFFER_TOO_SMALL;
    return kNoText;
  }
  // An empty view may have a null data pointer, which memcpy must not be given. The NUL is still
  // written and the answer is 0.
  if (!text.empty()) std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return static_cast<int32_t>(text.size());
}

// Shared body of the text callbacks: `read` picks the pool and the entry id from the type's
// record, and CopyText does the rest. The pool is passed as a pointer, because a pair built from
// the pool itself would hold a copy of it.
template <typename Read>
int32_t TypeText(PARSERCB* context, uint16_t type, uint16_t missing, char* buffer, uint32_t size, Read read) {
  return Guarded(context, kNoText, [&](IS& is, ExtParserBlock& block) {
    PARSERCB& cb = Context(block);
    const TypeRec* record = TypeOf(is, cb, type);
    if (!record) return kNoText;
    const auto [pool, id] = read(is.map(), *record);
    return CopyText(cb, *pool, id, missing, buffer, size);
  });
}

int32_t GetElementName(PARSERCB* cb, uint16_t type, char* buffer, uint32_t size) {
  return TypeText(cb, type, NEX_PARSER_NO_ELEMENT_INFO, buffer, size,
                  [](const MS& map, const TypeRec& record) {
                    return std::pair(&map.elementInfo, uint32_t{record.elementInfo});
                  });
}

int32_t GetElementNamespace(PARSERCB* cb, uint16_t type, char* buffer, uint32_t size) {
  return TypeText(cb, type, NEX_PARSER_NO_NAMESPACE, buffer, size, [](const MS& map, const TypeRec& record) {
    return std::pair(&map.namespaces, uint32_t{record.namespaceId});
  });
}

int32_t GetTypeName(PARSERCB* cb, uint16_t type, char* buffer, uint32_t size) {
  return TypeText(cb, type, NEX_PARSER_NO_ELEMENT_INFO, buffer, size,
                  [](const MS& map, const TypeRec& record) {
                    return std::pair(&map.typeNames, uint32_t{record.nameId});
                  });
}

// The host's pointer is only compared with the addresses of the instance's own cards and is not
// read through. A pointer that matches none gives the same error as a card without a namespace
// list.
int32_t GetNameSpacePairs(PARSERCB* context, const NexCardRecord* card, char* buffer, uint32_t size) {
  return Guarded(context, kNoText, [&](IS& is, ExtParserBlock& block) {
    PARSERCB& cb = Context(block);
    for (const Card& own : is.lpCards) {
      if (reinterpret_cast<const NexCardRecord*>(&own) == card) {
        return CopyText(cb, is.map().namespaces, own.namespaceList, NEX_PARSER_NO_NAMESPACE, buffer, size);
      }
    }
    cb.wError = NEX_PARSER_NO_NAMESPACE;
    return kNoText;
  });
}

// A question about one type; `answer` is given its record.
template <typename Result, typename Answer>
Result AboutType(PARSERCB* context, uint16_t type, Result unknown, Answer answer) {
  // `unknown` is the answer both when Guarded refuses the call and when the type has no record.
  // The cast turns a bool answer into 1 or 0 for the callbacks that return int32_t.
  return Guarded(context, unknown, [&](IS& is, ExtParserBlock& block) {
    const TypeRec* record = TypeOf(is, Context(block), type);
    return record ? static_cast<Result>(answer(is, block, *record)) : unknown;
  });
}

// The group test comes first, so an item gives 0 whatever its choice flag says.
int32_t IsTypeAChoiceGroup(PARSERCB* cb, uint16_t type) {
  return AboutType(cb, type, 0,
                   [](IS&, ExtParserBlock&, const TypeRec& t) { return t.isGroup() && t.isChoice(); });
}

int32_t IsTypeAnUnorderedGroup(PARSERCB* cb, uint16_t type) {
  return AboutType(cb, type, 0,
                   [](IS&, ExtParserBlock&, const TypeRec& t) { return t.isGroup() && t.isUnordered(); });
}

uint16_t GetTypeDocType(PARSERCB* cb, uint16_t type) {
  return AboutType(cb, type, uint16_t{0}, [](IS&, ExtParserBlock&, const TypeRec& t) { return t.docType; });
}

uint16_t GetTypeImporterType(PARSERCB* cb, uint16_t type) {
  return AboutType(cb, type, uint16_t{0},
                   [](IS&, ExtParserBlock&, const TypeRec& t) { return t.importerType; });
}

int32_t DoesTypeHaveComponents(PARSERCB* cb, uint16_t type) {
  return AboutType(cb, type, 0,
                   [](IS&, ExtParserBlock&, const TypeRec& t) { return t.isGroup() && t.compCount != 0; });
}

// The flag must go along with the counters: 0 is also a valid component index, so wCurComp alone
// cannot show that no iteration is under way.
void StopComponents(ExtParserBlock& block) {
  block.info.cb.wCompsLeft = block.info.cb.wCurComp = 0;
  block.componentsStarted = false;
}

// Starts an iteration and answers with the type of the first component. For a group with firstComp
// 10 and compCount 3, wCurComp becomes 10, wCompsLeft 2 and the range 10 up to but not including
// 13; two further calls of GetNextTypeComponent then reach 11 and 12.
uint16_t GetFirstTypeComponent(PARSERCB* cb, uint16_t group) {
  return AboutType(cb, group, uint16_t{0}, [](IS& is, ExtParserBlock& block, const TypeRec& t) -> uint16_t {
    // Done before the group is checked, so asking about an item or an empty group also ends the
    // earlier iteration, and a following GetNextTypeComponent gives 0.
    StopComponents(block);
    if (!t.isGroup() || t.compCount == 0) return 0;
    block.info.cb.wCompsLeft = static_cast<uint16_t>(t.compCount - 1);
    block.info.cb.wCurComp = t.firstComp;
    block.componentsStarted = true;
    block.componentsFirst = t.firstComp;
    block.componentsEnd = uint32_t{t.firstComp} + t.compCount;
    return is.lpComps[t.firstComp].type;
  });
}

// Goes on from the state that GetFirstTypeComponent left; `group` is only checked for being a
// group. At the end it returns 0 and leaves wCurComp on the last component, so the occurrence
// questions still answer for that one.
uint16_t GetNextTypeComponent(PARSERCB* cb, uint16_t group) {
  return AboutType(cb, group, uint16_t{0}, [](IS& is, ExtParserBlock& block, const TypeRec& t) -> uint16_t {
    PARSERCB& context = block.info.cb;
    if (!t.isGroup()) {
      StopComponents(block);
      return 0;
    }
    // Only within the group's own records, whatever the host has written into its context.
    if (!block.componentsStarted || context.wCompsLeft == 0 || context.wCurComp < block.componentsFirst ||
        context.wCurComp + 1u >= std::min<size_t>(block.componentsEnd, is.lpComps.size())) {
      return 0;
    }
    // Both fields move together, so wCompsLeft stays the number of components after the current
    // one.
    ++context.wCurComp;
    --context.wCompsLeft;
    return is.lpComps[context.wCurComp].type;
  });
}

// Answers for the component that the iteration stands on, so GetFirstTypeComponent must have
// succeeded before. `field` picks the minimum or the maximum from its record.
template <typename Field>
uint32_t Occurrences(PARSERCB* cb, uint16_t group, Field field) {
  return AboutType(cb, group, kNoOccurrences, [&](IS& is, ExtParserBlock& block, const TypeRec& t) {
    // The host can write its context: a component index it has changed is no iteration of ours.
    if (!t.isGroup() || !block.componentsStarted || block.info.cb.wCurComp >= is.lpComps.size())
      return kNoOccurrences;
    return field(is.lpComps[block.info.cb.wCurComp]);
  });
}

uint32_t GetTypeComponentMaxOccurance(PARSERCB* cb, uint16_t group) {
  return Occurrences(cb, group, [](const COMP& comp) { return comp.maxOccurs; });
}

uint32_t GetTypeComponentMinOccurance(PARSERCB* cb, uint16_t group) {
  return Occurrences(cb, group, [](const COMP& comp) { return comp.minOccurs; });
}

int32_t IsTypePartitioned(PARSERCB* cb, uint16_t type) {
  return AboutType(cb, type, 0, [](IS&, ExtParserBlock&, const TypeRec& t) { return t.isPartitioned(); });
}

// Unlike components, partitions are walked by type id: wCurPart holds the id of a type, and each
// type's record names the next one. For a type that is not partitioned both fields become 0, which
// also stops GetNextTypePartition.
uint16_t GetFirstTypePartition(PARSERCB* cb, uint16_t type) {
  return AboutType(cb, type, uint16_t{0}, [](IS&, ExtParserBlock& block, const TypeRec& t) -> uint16_t {
    PARSERCB& context = block.info.cb;
    context.wPartsLeft = t.isPartitioned() ? t.partitionCount : 0;
    context.wCurPart = t.isPartitioned() ? t.firstPartition : 0;
    return context.wCurPart;
  });
}

// Once past the last partition, the answer stays 0.
uint16_t GetNextTypePartition(PARSERCB* cb, uint16_t type) {
  return AboutType(cb, type, uint16_t{0}, [](IS& is, ExtParserBlock& block, const TypeRec& t) -> uint16_t {
    PARSERCB& context = block.info.cb;
    if (!t.isPartitioned()) {
      context.wPartsLeft = context.wCurPart = 0;
      return 0;
    }
    // A current partition of 0 means that the walk has ended or was not begun. The upper bound is
    // needed because the host can write wCurPart, which is used as an index into the types.
    if (context.wCurPart == 0 || context.wCurPart >= is.map().types.size()) return 0;
    context.wCurPart = is.type(context.wCurPart).nextPartition;
    // The count is kept for the host to see and does not end the walk; a nextPartition of 0 does.
    // The test keeps the unsigned count from wrapping below 0.
    if (context.wPartsLeft > 0) --context.wPartsLeft;
    return context.wCurPart;
  });
}

int32_t IsFormDefault(PARSERCB* cb, uint16_t type) {
  return AboutType(cb, type, 0, [](IS&, ExtParserBlock&, const TypeRec& t) { return t.formDefault != 0; });
}

// The card's data.

constexpr int64_t kNoPosition = -1;

// Copies from the window, which is refilled from the position when it holds fewer bytes from there than are
// asked for and the data goes on.
int64_t ReadData(PARSERCB* context, void* buffer, uint32_t length) {
  return Guarded(context, kNoPosition, [&](IS& is, ExtParserBlock& block) -> int64_t {
    PARSERCB& cb = Context(block);
    // A null buffer is accepted when no bytes are asked for, since nothing is then copied.
    if (is.lpCurDS == nullptr || (buffer == nullptr && length != 0)) {
      cb.wError = NEX_PARSER_UNEXPECTED_OBJECT;
      return kNoPosition;
    }
    DS& ds = *is.lpCurDS;
    const uint32_t position = cb.dwPosition;
    // At or past the known end the answer is 0, which the parser can tell from the -1 of a
    // failure.
    if (ds.endSeen() && position >= ds.dwDataSize) return 0;
    // A window that ends with the data holds everything from its own start only: a parser that seeks back
    // before it must have it refilled.
    const bool windowHasAll =
        ds.endSeen() && ds.window().start() <= position && ds.window().end() >= ds.dwDataSize;
    // Refill runs only when the window is short and more could be had. With 1000 bytes of data and
    // a window from 600 to 1000, a read of 100 at 950 takes the 50 that are left without a refill,
    // while a read of 200 at 500 needs one.
    if (ds.window().From(position).size() < length && !windowHasAll && !ds.Refill(position))
      return kNoPosition;
    // Looked up again after the refill, which can change what the window holds.
    const ByteView held = ds.window().From(position);
    const size_t count = std::min<size_t>(held.size(), length);
    if (count != 0) std::memcpy(buffer, held.data(), count);
    // Advances by what was copied, not by what was asked for, so the next read continues without a
    // gap after a short one.
    cb.dwPosition = position + static_cast<uint32_t>(count);
    return static_cast<int64_t>(count);
  });
}

int64_t SeekData(PARSERCB* context, int64_t offset, uint16_t whence) {
  return Guarded(context, kNoPosition, [&](IS& is, ExtParserBlock& block) -> int64_t {
    PARSERCB& cb = Context(block);
    if (is.lpCurDS == nullptr || whence > 2) return kNoPosition;
    const int64_t size = is.lpCurDS->FindDataSize();
    // The origin is the start for 0, the parser's own position for 1 and the end of the data for
    // 2.
    const int64_t from = whence == 0 ? 0 : whence == 1 ? int64_t{cb.dwPosition} : size;
    const int64_t position = from + offset;
    // The end itself is a valid position. With 100 bytes and whence 2, an offset of -10 gives 90
    // and 0 gives 100, but 1 is refused and the position stays as it was.
    if (position < 0 || position > size) return kNoPosition;
    cb.dwPosition = static_cast<uint32_t>(position);
    return position;
  });
}

// Reports the position kept in the context, which ReadData and SeekData move; it needs no current
// data.
int64_t TellData(PARSERCB* context) {
  return Guarded(context, kNoPosition,
                 [](IS&, ExtParserBlock& block) -> int64_t { return block.info.cb.dwPosition; });
}

}  // namespace

// The functions above are local to this unit, so the host reaches them through this table alone. A
// new callback has to be entered here; the object callbacks and TraverseOutput are added by
// SetUpExtParserInfo.
void FillMapCallbacks(ParserCallbacks& table) {
  table.GetElementName = GetElementName;
  table.GetElementNamespace = GetElementNamespace;
  table.GetNameSpacePairs = GetNameSpacePairs;
  table.GetTypeName = GetTypeName;
  table.IsTypeAChoiceGroup = IsTypeAChoiceGroup;
  table.IsTypeAnUnorderedGroup = IsTypeAnUnorderedGroup;
  table.GetTypeDocType = GetTypeDocType;
  table.GetTypeImporterType = GetTypeImporterType;
  table.DoesTypeHaveComponents = DoesTypeHaveComponents;
  table.GetFirstTypeComponent = GetFirstTypeComponent;
  table.GetNextTypeComponent = GetNextTypeComponent;
  table.GetTypeComponentMaxOccurance = GetTypeComponentMaxOccurance;
  table.GetTypeComponentMinOccurance = GetTypeComponentMinOccurance;
  table.IsTypePartitioned = IsTypePartitioned;
  table.GetFirstTypePartition = GetFirstTypePartition;
  table.GetNextTypePartition = GetNextTypePartition;
  table.IsFormDefault = IsFormDefault;
  table.ReadData = ReadData;
  table.SeekData = SeekData;
  table.TellData = TellData;
}

}  // namespace nexapi
