#include "build/content_record.h"

#include "storage/navigation.h"

namespace nexapi {

size_t MakeAnRDH(DS& ds, DIADDR mark, ByteView content) {
  size_t made = 0;
  for (DIADDR at = mark; at && at < ds.diNext(); at = ds.items.After(at)) {
    const ItemRef item = GethpDI(ds, at);
    if (!item || !item->hasActualContent()) continue;
    ds.actualContent.Add(at, content);
    ++made;
  }
  return made;
}

}  // namespace nexapi
