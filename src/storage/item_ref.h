#pragma once

#include <cassert>
#include <utility>

#include "storage/data_item.h"
#include "storage/data_source.h"
#include "storage/page.h"
#include "storage/shared_bytes.h"

namespace nexapi {

// A data item pinned in memory, or none. It stays readable whatever becomes of its page or its card. With a
// work directory it locks a page of the cache: hold few at a time, and none when a card ends. Keep the DIADDR
// instead.
class ItemRef {
 public:
  ItemRef() = default;
  // The work file must contain the item; GethpDI checks that.
  ItemRef(DS& ds, DIADDR address)
      : memory_(ds.items.Page(address.page())), ds_(&ds), address_(address), item_(&page()[address.slot()]) {}
  ItemRef(ItemRef&& other) noexcept
      : memory_(std::move(other.memory_)),
        ds_(other.ds_),
        address_(std::exchange(other.address_, {})),
        item_(std::exchange(other.item_, nullptr)) {}
  ItemRef& operator=(ItemRef&& other) noexcept {
    memory_ = std::move(other.memory_);
    ds_ = other.ds_;
    address_ = std::exchange(other.address_, {});
    item_ = std::exchange(other.item_, nullptr);
    return *this;
  }

  explicit operator bool() const { return item_ != nullptr; }
  const DI& operator*() const {
    assert(item_);
    return *item_;
  }
  const DI* operator->() const { return &**this; }
  // No handle for none.
  DIADDR address() const { return address_; }
  DS& ds() const { return *ds_; }
  WFPage page() const { return {memory_.data(), ds_->items.geometry()}; }

  // For changing the status, level, offset or length, at once. The work file follows.
  DI& Edit() {
    ds_->items.MarkChanged(address_.page());
    return *item_;
  }

  // Another pin on the same item.
  ItemRef Clone() const { return *this; }
  // Unpins it before the end of its scope.
  void Release() { *this = {}; }

  // Moves to another item of the same page.
  void MoveToSlot(uint16_t slot) {
    item_ += slot - address_.slot();
    address_ = DIADDR(address_.page(), slot);
  }

 private:
  ItemRef(const ItemRef&) = default;

  SharedBytes memory_;
  DS* ds_ = nullptr;
  DIADDR address_;
  DI* item_ = nullptr;
};

}  // namespace nexapi
