// TraverseOutput: the output card being built, told to a serializer as a document. The walk follows the data
// items recorded for the card: an object is recorded after what it contains, so a group's children are the
// items on the level below it that were recorded between the group's previous sibling and the group.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "external/parser_block.h"
#include "external/parser_callbacks.h"
#include "external/xml_type_names.h"
#include "storage/navigation.h"
#include "textfn/number_operands.h"
#include "validate/date_item.h"
#include "value/date_format.h"

namespace nexapi {
namespace {

bool IsAbsent(const DI& item) { return item.byStatus.code() == VSTATUS::Absent; }

// The child last reported in a group's walk.
struct Sibling {
  DI item;
  uint32_t occurrence = 0;
};

class OutputTraversal {
 public:
  OutputTraversal(IS& is, ExtParserBlock& block, TRAVCB& cb) : is_(is), block_(block), cb_(cb) {
    block_.traversal = &info_;
  }
  ~OutputTraversal() { block_.traversal = nullptr; }
  OutputTraversal(const OutputTraversal&) = delete;
  OutputTraversal& operator=(const OutputTraversal&) = delete;

  void Run() {
    const Card* card = CardBeingBuilt();
    DS* ds = card ? is_.DSOf(*card) : nullptr;
    std::optional<DI> root;
    if (ds && card->diRoot && ds->items.Contains(card->diRoot)) root = *GethpDI(*ds, card->diRoot);
    const TypeId rootType = root ? root->wType : card ? card->rootType : 0;
    std::optional<CardBytes> data;
    bool reachable = true;
    if (root && !is_.type(rootType).isGroup()) {
      data = Bytes(*ds, *root);
      reachable = data.has_value();
      if (!reachable) root.reset();
    }
    if (rootType != 0) Describe(root ? &*root : nullptr, is_.type(rootType).isGroup(), 1, rootType, data);
    // A root item whose bytes cannot be had is told as the end of the document alone.
    const bool walk = reachable && (cb_.StartDocument == nullptr || cb_.StartDocument(&cb_, &info_) != 0);
    if (walk && root) {
      ds_ = ds;
      card_ = card;
      Call(cb_.StartElement);
      if (data) {
        Characters(*root, data->bytes);
      } else {
        StartWalk(card->diRoot, *root);
      }
      Describe(&*root, is_.type(rootType).isGroup(), 1, rootType, data);
      Call(cb_.EndElement);
    }
    Call(cb_.EndDocument);
  }

  // Whether the walk met an error that ends the run.
  bool failed() const { return failed_; }

 private:
  // The output card being built, when there is one.
  const Card* CardBeingBuilt() const {
    if (is_.Status.dwOutCard == 0) return nullptr;
    const size_t index = size_t{is_.map().executable().inputCount} + is_.Status.dwOutCard - 1;
    return index < is_.lpCards.size() ? &is_.lpCards[index] : nullptr;
  }

  // The whole of an item's bytes, held until they have been handed out; nothing when they cannot be had. A
  // failure to read them ends the run, but not the walk: what follows is told without data, the ends of the
  // open groups and of the document included.
  std::optional<CardBytes> Bytes(DS& ds, const DI& item) {
    if (failed_) return std::nullopt;
    try {
      CardBytes bytes = is_.storage.GetDataPtr(ds, {}, item.dwOffset, item.dwLength);
      if (bytes.bytes.size() >= item.dwLength) return bytes;
    } catch (const FatalError&) {
      failed_ = true;
    } catch (const std::bad_alloc& failure) {
      is_.error.SetOutOfMemory(failure);
      failed_ = true;
    }
    return std::nullopt;
  }

  // The items recorded with the root at its level, and those within its data, come before it; the walk
  // starts after the last item before all of them, or at the card's first.
  void StartWalk(DIADDR rootAddress, const DI& root) {
    DIADDR at = rootAddress;
    bool partitions = true;
    for (DIADDR before = ds_->items.Before(at); before; before = ds_->items.Before(at)) {
      const DI item = *GethpDI(*ds_, before);
      if (partitions && item.byLevel == root.byLevel && !IsAbsent(item)) {
        // recorded with the root
      } else if (item.dwOffset >= root.dwOffset) {
        partitions = false;
      } else {
        break;
      }
      if (item.wType < is_.output.lpTypeCounts.size()) is_.output.lpTypeCounts[item.wType] = 0;
      at = before;
    }
    const DIADDR start = ds_->items.Before(at);
    if (at != rootAddress) Group(rootAddress, root, start);
  }

  // Reports the direct children of the group, recorded after `from` (or from the first item) and before it.
  void Group(DIADDR groupAddress, const DI& group, DIADDR from) {
    std::optional<Sibling> previous;
    DIADDR start = from;
    for (DIADDR at = from ? ds_->items.After(from) : kFirstDI; at && at < groupAddress;
         at = ds_->items.After(at)) {
      const DI item = *GethpDI(*ds_, at);
      if (previous && item.byLevel == previous->item.byLevel && item.dwOffset == previous->item.dwOffset &&
          item.dwLength != 0 && item.dwLength == previous->item.dwLength) {
        // An object recorded again as one of its partitions.
        if (item.byStatus != previous->item.byStatus) Item(item, previous->occurrence);
        continue;
      }
      if (item.byLevel != group.byLevel + 1) continue;
      const uint32_t occurrence = IsAbsent(item)                                   ? 0
                                  : previous && previous->item.wType == item.wType ? previous->occurrence + 1
                                                                                   : 1;
      const TypeRec& type = is_.type(item.wType);
      const bool isGroup = type.isGroup();
      if (isGroup) {
        Describe(&item, true, occurrence, item.wType, std::nullopt);
        Call(IsDocumentGroup(type) ? cb_.StartDocGroup : cb_.StartElement);
      } else if (!Item(item, occurrence)) {
        return;
      }
      Group(at, item, start);
      if (isGroup) {
        Describe(&item, true, occurrence, item.wType, std::nullopt);
        Call(IsDocumentGroup(type) ? cb_.EndDocGroup : cb_.EndElement);
      }
      start = at;
      previous = Sibling{item, occurrence};
    }
  }

  static bool IsDocumentGroup(const TypeRec& type) { return type.docType == 14 || type.docType == 270; }

  // Reports one item; false when its bytes cannot be had.
  bool Item(const DI& item, uint32_t occurrence) {
    std::optional<CardBytes> data = Bytes(*ds_, item);
    if (!data) return false;
    Describe(&item, false, occurrence, item.wType, data);
    Call(cb_.StartElement);
    Characters(item, data->bytes);
    Describe(&item, false, occurrence, item.wType, data);
    Call(cb_.EndElement);
    return true;
  }

  void Characters(const DI& item, ByteView bytes) {
    if (cb_.Characters == nullptr) return;
    switch (info_.byValueKind) {
      case NEX_XDS_DATE_TIME:
      case NEX_XDS_DATE:
      case NEX_XDS_TIME: {
        const std::string text = DateText();
        cb_.Characters(&cb_, &info_, text.c_str(), static_cast<uint32_t>(text.size()), item.dwOffset);
        return;
      }
      default:
        cb_.Characters(&cb_, &info_, reinterpret_cast<const char*>(bytes.data()), item.dwLength,
                       item.dwOffset);
    }
  }

  std::string DateText() const {
    const DT& dt = is_.values.dt;
    char text[64];
    const auto date = [&](char* out, size_t size) {
      if (dt.century != 0)
        return std::snprintf(out, size, "%02d%02d-%02d-%02d", dt.century, dt.yy, dt.month, dt.day);
      return std::snprintf(out, size, "%02d-%02d-%02d", dt.yy, dt.month, dt.day);
    };
    switch (info_.byValueKind) {
      case NEX_XDS_TIME:
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", dt.hour, dt.minute, dt.second);
        break;
      case NEX_XDS_DATE:
        date(text, sizeof text);
        break;
      default: {
        const int length = date(text, sizeof text);
        std::snprintf(text + length, sizeof text - length, " %02d:%02d:%02d", dt.hour, dt.minute, dt.second);
      }
    }
    return text;
  }

  // Fills the record for an object; `item` is null for a root that has not been recorded.
  void Describe(const DI* item, bool isGroup, uint32_t occurrence, TypeId id,
                const std::optional<CardBytes>& data) {
    const TypeRec& type = is_.type(id);
    if (id != 0) {
      name_ = GetKnownTypeName(is_, id);
      info_.lpName = name_.c_str();
    }
    info_.dwIsGroup = isGroup ? 1 : 0;
    info_.dwIsDocType4 = type.docType == 4 || type.docType == 0x104 ? 1 : 0;
    info_.dwOccurrence = occurrence;
    info_.dwLevel = item ? item->byLevel : 0;
    info_.dwCharset = static_cast<uint32_t>(type.charset);
    info_.byXsdType = static_cast<uint8_t>(GetXSDDataType(is_, id));
    info_.byValueKind = isGroup ? uint8_t{NEX_XDS_OTHER} : ValueKind(type, data ? data->bytes : ByteView{});
    Namespace(type);
  }

  uint8_t ValueKind(const TypeRec& type, ByteView bytes) {
    const Flags<ItemClass> presentation = type.presentation;
    if (presentation.Has(ItemClass::Syntax)) return NEX_XDS_OTHER_TEXT;
    if (presentation.Has(ItemClass::Text)) return type.isBinary() ? NEX_XDS_BINARY_TEXT : NEX_XDS_TEXT;
    if (presentation.Has(ItemClass::Number)) {
      const bool decimals = HasDecimals(type, bytes);
      if (type.isBinary()) return decimals ? NEX_XDS_BINARY_DECIMAL : NEX_XDS_BINARY_INTEGER;
      return decimals ? NEX_XDS_DECIMAL : NEX_XDS_INTEGER;
    }
    if (presentation.Has(ItemClass::DateTime)) {
      if (type.isBinary()) return NEX_XDS_OTHER;
      return DateKind(type, bytes);
    }
    return NEX_XDS_OTHER;
  }

  bool HasDecimals(const TypeRec& type, ByteView bytes) {
    Value number = is_.GetOperand();
    number->Borrow(bytes);
    number->form = Form::Text;
    number->charset = is_.map().Resolve(type.charset);
    number->format = type.editString;
    number->flags.Set({OperandFlag::Value, OperandFlag::Numeric});
    return MakeNumberMP(is_, *number) > 0;
  }

  // A text that reads as no date and no time is told as text.
  uint8_t DateKind(const TypeRec& type, ByteView bytes) {
    ValidateDateTime(is_, type.editString, type.charset, bytes, nullptr, type.language);
    DT& dt = is_.values.dt;
    const uint8_t dateBits = dt.dateFlags.bits();
    const uint8_t timeBits = dt.timeFlags.bits();
    const bool hasDate = (dateBits & 0x2F) != 0 && (dateBits & 0x80) == 0;
    const bool hasTime = (timeBits & 0x7F) != 0 && (timeBits & 0x80) == 0;
    // Reading a date completes its century from the clock: a format without one is told without it.
    if ((dateBits & 0x2F) != 0 && !NamesCentury(type)) dt.century = 0;
    if (hasTime) return hasDate ? NEX_XDS_DATE_TIME : NEX_XDS_TIME;
    if (hasDate) return NEX_XDS_DATE;
    return NEX_XDS_TEXT;
  }

  bool NamesCentury(const TypeRec& type) const {
    for (const DTEStr::Element& element : DTEStr(is_.EditString(type.editString))) {
      if (element.code == DateCode::FullYear) return true;
    }
    return false;
  }

  void Namespace(const TypeRec& type) {
    std::memset(info_.szPrefix, 0, sizeof info_.szPrefix);
    info_.lpNamespace = nullptr;
    if (type.namespaceId == 0 || !is_.map().namespaces.Contains(type.namespaceId)) return;
    const std::string_view uri = AsText(is_.map().namespaces.Entry(type.namespaceId));
    info_.lpNamespace = uri.data();
    if (card_ == nullptr && !(card_ = CardBeingBuilt())) return;
    const std::string_view pairs = AsText(is_.map().namespaces.Entry(card_->namespaceList));
    size_t at = 0;
    while (at < pairs.size()) {
      const size_t blank = std::min(pairs.find(' ', at), pairs.size());
      const std::string_view pair = pairs.substr(at, blank - at);
      at = blank + 1;
      const size_t amp = pair.find('&');
      if (amp == std::string_view::npos) continue;
      const std::string_view entryUri = pair.substr(0, amp);
      if (!entryUri.empty() && entryUri != uri) continue;
      const std::string_view prefix = pair.substr(amp + 1).substr(0, sizeof info_.szPrefix - 1);
      std::memcpy(info_.szPrefix, prefix.data(), prefix.size());
      return;
    }
  }

  void Call(void (*callback)(TRAVCB*, XDSTypeInfo*)) {
    if (callback) callback(&cb_, &info_);
  }

  IS& is_;
  ExtParserBlock& block_;
  TRAVCB& cb_;
  XDSTypeInfo info_{};
  std::string name_;
  DS* ds_ = nullptr;
  const Card* card_ = nullptr;
  bool failed_ = false;
};

}  // namespace

TRAVCB* TraverseOutput(TRAVCB* travcb) noexcept {
  if (travcb == nullptr || !RunsOnThisThread(travcb->lpIS)) return travcb;
  IS& is = *static_cast<IS*>(travcb->lpIS);
  ExtParserBlock* block = is.lpExtParserInfo.get();
  // Only while the instance runs a card, and one walk at a time.
  if (block == nullptr || block->info.lpIS != &is || block->fatalPending || is.failed() ||
      is.lpCurDS == nullptr || block->traversal != nullptr) {
    return travcb;
  }
  try {
    OutputTraversal traversal(is, *block, *travcb);
    traversal.Run();
    if (traversal.failed()) block->fatalPending = true;
  } catch (const FatalError&) {
    block->fatalPending = true;
  } catch (const std::bad_alloc& failure) {
    is.error.SetOutOfMemory(failure);
    block->fatalPending = true;
  }
  return travcb;
}

}  // namespace nexapi
