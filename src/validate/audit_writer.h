// Writing the audit log to the host, with what the listing of audited objects and of their contents shares:
// the status calls that pace it, and the data and user lines of an item.
#pragma once

#include <string_view>

#include "runtime/instance.h"
#include "storage/item_ref.h"
#include "validate/audit_lines.h"

namespace nexapi {

class AuditWriter {
 public:
  explicit AuditWriter(IS& is) : is_(is) {}

  // Each piece goes to the host in one write. After a short one nothing more is written, and Write returns
  // false.
  bool Write(std::string_view piece);
  bool failed() const { return failed_; }

  // How the object's status is shown, by the run's audit options.
  AuditStatus StatusOf(ObjectStatus status) const;

  // Every so many steps the host hears that the audit goes on. Should it ask to stop, the run is cancelled
  // once the log is complete.
  void Tick();

  // The item's data, when the audit item asks for it (the low four bits of its detail byte).
  void ItemData(uint8_t detail, DS& ds, const ItemRef& item);
  // The messages that ONERROR attached to the item, when its status says it may have some.
  void UserLines(DS& ds, const ItemRef& item);

  // Whether an object or count line has been written since the last call.
  bool TakeLinesWritten() { return std::exchange(linesWritten_, false); }
  void NoteLine() { linesWritten_ = true; }

 private:
  IS& is_;
  bool failed_ = false;
  bool linesWritten_ = false;
};

}  // namespace nexapi
