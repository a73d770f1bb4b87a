#include "mapping/copy.h"

#include "storage/navigation.h"

namespace nexapi {

std::optional<TypeId> TypeFoundAs(IS& is, DS& ds, DIADDR object) {
  ItemRef item = GethpDI(ds, object);
  while (item && is.type(item->wType).isPartitioned()) item = ItemBefore(std::move(item));
  if (!item) return std::nullopt;
  return item->wType;
}

}  // namespace nexapi
