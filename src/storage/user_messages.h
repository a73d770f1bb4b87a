// The texts that ONERROR attaches to objects, for the audit log.
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/heap.h"
#include "storage/data_item.h"

namespace nexapi {

struct USERMSG {
  DIADDR diItem;
  std::string text;
  uint64_t added = 0;  // when it was added, in the order of all additions
};

class UserMessages {
 public:
  void Add(DIADDR item, ByteView text) {
    Reserve(messages_, messages_.size() + 1, Allocation::UserMessages);
    messages_.insert(std::ranges::upper_bound(messages_, item, {}, &USERMSG::diItem),
                     {item, std::string(AsText(text)), nextAdded_++});
  }

  // In the order in which they were added.
  std::span<const USERMSG> Of(DIADDR item) const {
    return {std::ranges::lower_bound(messages_, item, {}, &USERMSG::diItem),
            std::ranges::upper_bound(messages_, item, {}, &USERMSG::diItem)};
  }

  // Forgets the messages of the items at or after the mark.
  void DropFrom(DIADDR mark) {
    while (!messages_.empty() && messages_.back().diItem >= mark) messages_.pop_back();
  }
  void Clear() { *this = {}; }
  size_t size() const { return messages_.size(); }
  // A mark of the messages added so far, and forgetting those added since, whichever items they belong to.
  uint64_t Mark() const { return nextAdded_; }
  void DropAddedSince(uint64_t mark) {
    if (mark == nextAdded_) return;
    std::erase_if(messages_, [mark](const USERMSG& message) { return message.added >= mark; });
  }

 private:
  std::vector<USERMSG> messages_;  // in the order of their items
  uint64_t nextAdded_ = 0;
};

}  // namespace nexapi
