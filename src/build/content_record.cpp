#include "build/content_record.h"

#include "storage/navigation.h"

namespace nexapi {

void PrepareAnRDH(DS& ds, ByteView content) { ds.actualContent.SetUpRDH(content); }

size_t MakeAnRDH(DS& ds, DIADDR mark, ByteView content) {
  ds.actualContent.DropPending();
  size_t made = 0;
  for (ItemRef item = GethpDI(ds, mark); item; item = ItemAfter(std::move(item))) {
    if (!item->hasActualContent()) {
      // The record is made first: an item is never marked without one.
      ds.actualContent.Add(item.address(), content);
      item.Edit().byStatus.Set(StatusBit::ActualContent);
    }
    ++made;
  }
  return made;
}

}  // namespace nexapi
