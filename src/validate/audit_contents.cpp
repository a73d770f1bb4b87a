#include "validate/audit_contents.h"

#include <algorithm>
#include <optional>

#include "storage/navigation.h"
#include "validate/audit_lines.h"

namespace nexapi {
namespace {

constexpr PoolId kUnnamed = 1;  // the first name of the pool is not shown

enum class ContentFilter : uint8_t { Warnings = 0x20, Errors = 0x40 };

bool SameSpan(const DI& a, const DI& b) {
  return a.byLevel == b.byLevel && a.dwOffset == b.dwOffset && a.dwLength == b.dwLength;
}

class ContentListing {
 public:
  ContentListing(IS& is, AuditWriter& writer, const AUDITENT& entry, DS& ds)
      : is_(is), writer_(writer), entry_(entry), ds_(ds) {}

  // The item recorded last before the group's data began; none when that is the start of the card. The
  // group's partitions, recorded just before it, are passed; a sibling before the group is where its data
  // began already.
  DIADDR FindMarker(const ItemRef& group) {
    ItemRef item = ItemBefore(group.Clone());
    while (item && item->byLevel == group->byLevel && item->dwOffset >= group->dwOffset)
      item = ItemBefore(std::move(item));
    while (item && item->dwOffset >= group->dwOffset) {
      writer_.Tick();
      item = ItemBefore(std::move(item));
    }
    return item.address();
  }

  // Lists the objects one level below the group, each followed by its own contents.
  void ListLevel(const ItemRef& group, DIADDR marker) {
    writer_.Tick();
    const uint32_t level = group->byLevel + 1u;
    std::optional<DI> child;  // the object listed last at this level
    uint32_t index = 0;
    std::optional<TypeId> lastType;
    ItemRef item = marker ? ItemAfter(GethpDI(ds_, marker)) : GethpDI(ds_, kFirstDI);
    for (; item && item.address() != group.address() && !writer_.failed();
         item = ItemAfter(std::move(item))) {
      if (child && SameSpan(*item, *child) && item->dwLength != 0) {
        // Another record of the same object, such as the partitioned type above a partition.
        if (item->byStatus != child->byStatus) ListObject(item, index, group);
        continue;
      }
      if (item->byLevel != level) continue;
      if (item->byStatus.code() == VSTATUS::Absent) {
        index = 0;
      } else if (item->wType == lastType) {
        ++index;
      } else {
        index = 1;
        lastType = item->wType;
      }
      ListObject(item, index, group);
      ListLevel(item, marker);
      marker = item.address();
      child = *item;
    }
  }

 private:
  void ListObject(const ItemRef& object, uint32_t index, const ItemRef& parent) {
    if (!Wanted(object->byStatus)) return;
    AuditStatus status = writer_.StatusOf(object->byStatus);
    if (status.letter == 'V') status.number = 0;
    if (!writer_.Write(ObjectLine(index, object->byLevel, object->dwLength, status, NameOf(*object, parent))))
      return;
    writer_.NoteLine();
    writer_.ItemData(entry_.byDetail, ds_, object);
    writer_.UserLines(ds_, object);
  }

  bool Wanted(ObjectStatus status) const {
    if (entry_.byDetail & static_cast<uint8_t>(ContentFilter::Errors)) return status.Has(StatusBit::Invalid);
    if (entry_.byDetail & static_cast<uint8_t>(ContentFilter::Warnings))
      return status.Has(StatusBit::Warning);
    return true;
  }

  // The group whose components name the object: the parent's type, or when that has none, the partition
  // recorded with the parent that carries them.
  TypeId NamingGroup(const ItemRef& parent) const {
    if (is_.type(parent->wType).compCount != 0) return parent->wType;
    TypeId earliest = parent->wType;
    for (ItemRef item = ItemBefore(parent.Clone()); item && SameSpan(*item, *parent);
         item = ItemBefore(std::move(item))) {
      earliest = item->wType;
    }
    return earliest;
  }

  // The object's partition chain, if it fills its component as a partition, then the component's type
  // qualified by as many ancestors as the component asks for.
  std::string NameOf(const DI& object, const ItemRef& parent) const {
    const std::span<const COMP> comps = is_.ComponentsOf(is_.type(NamingGroup(parent)));
    const COMP* filled = nullptr;
    uint32_t depth = 0;  // of the component's type above the object's
    for (TypeId type = object.wType;; type = is_.type(type).parent, ++depth) {
      const auto found = std::ranges::find(comps, type, &COMP::type);
      if (found != comps.end()) filled = &*found;
      if (filled || type == 0) break;
    }

    std::string name;
    TypeId type = object.wType;
    uint32_t qualifiers = 0;
    if (filled) {
      for (uint32_t step = 0; step < depth && Named(type); ++step, type = is_.type(type).parent) {
        name += TypeName(type);
        name += kPartitionSeparator;
      }
      type = filled->type;
      qualifiers = filled->byNameDepth;
    }
    for (uint32_t step = 0; step <= qualifiers && Named(type); ++step, type = is_.type(type).parent) {
      name += TypeName(type);
      name += ' ';
    }
    if (name.ends_with(' ')) {
      name.pop_back();
    } else if (name.ends_with(kPartitionSeparator)) {
      name.resize(name.size() - kPartitionSeparator.size());
    }
    return name;
  }

  bool Named(TypeId type) const { return is_.type(type).nameId != kUnnamed; }
  std::string_view TypeName(TypeId type) const { return is_.map().typeNames.Text(is_.type(type).nameId); }

  IS& is_;
  AuditWriter& writer_;
  const AUDITENT& entry_;
  DS& ds_;
};

}  // namespace

void AuditDetail(IS& is, AuditWriter& writer, const AUDITENT& entry, const ItemRef& group) {
  ContentListing listing(is, writer, entry, group.ds());
  listing.ListLevel(group, listing.FindMarker(group));
}

}  // namespace nexapi
