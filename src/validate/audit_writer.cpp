/*
 * Sends the pieces of the log to the host and picks, by an item's status and detail byte, which
 * data and messages go with it. A failed write is remembered in failed_ and turns later writes
 * into no-ops, so a caller may ignore one result and ask failed() afterwards, as ItemData does.
 */
#include "validate/audit_writer.h"

#include <algorithm>

namespace nexapi {
namespace {

constexpr uint32_t kMostDataShown = 128;
constexpr uint16_t kExactSizes = 0x01;  // of the audit options: too short and too long keep their numbers

enum class DataWanted : uint8_t { Always = 1, Warnings = 2, Faults = 4 };

bool WantsData(uint8_t detail, ObjectStatus status) {
  constexpr uint8_t kAnyFault = 0x3F;
  // The low four bits are compared as one value, not bit by bit: 3 matches no case and shows no
  // data, though 1 and 2 each would.
  switch (static_cast<DataWanted>(detail & 0x0F)) {
    case DataWanted::Always:
      return true;
    case DataWanted::Warnings:
      return status.Has(StatusBit::Warning);
    case DataWanted::Faults:
      return (status.bits() & kAnyFault) != 0;
  }
  return false;
}

bool MayHaveUserMessages(ObjectStatus status) {
  constexpr uint8_t kUserMessageBits = 0x09;
  return (status.bits() & kUserMessageBits) != 0;
}

}  // namespace

bool AuditWriter::Write(std::string_view piece) {
  if (!failed_ && !is_.hAudit.Write(AsBytes(piece))) failed_ = true;
  return !failed_;
}

AuditStatus AuditWriter::StatusOf(ObjectStatus status) const {
  return AuditStatusOf(status, (is_.options.wAudit & kExactSizes) != 0);
}

void AuditWriter::Tick() { is_.CountForStatus(); }

void AuditWriter::ItemData(uint8_t detail, DS& ds, const ItemRef& item) {
  const TypeRec& type = is_.type(item->wType);
  if (!type.isItem() || !WantsData(detail, item->byStatus)) return;
  const VSTATUS code = item->byStatus.code();
  // The recorded length is not used for these two; up to 128 bytes from the item's offset are
  // shown instead.
  const bool unidentified = code == VSTATUS::TerminatorMissing || code == VSTATUS::Absent;

  // The content that the item stands for, or the bytes of the card from its offset.
  uint32_t wanted = unidentified ? kMostDataShown : std::min(item->dwLength, kMostDataShown);
  // Declared outside the branches because the view written at the end points into its bytes.
  CardBytes data;
  std::optional<CardBytes> content;
  if (item->hasActualContent()) content = ds.actualContent.Find(item.address());
  if (content) {
    data = std::move(*content);
  } else {
    // An offset past the known end gives no line at all, while one exactly at the end gives a line
    // without data.
    if (ds.endSeen() && item->dwOffset > ds.dwDataSize) return;
    data = is_.storage.GetData(ds, item->dwOffset, wanted);
  }
  // Never more than the card holds from the offset on, where its end is known.
  if (ds.endSeen() || ds.dwDataSize != 0) {
    // With 100 bytes of data and an offset of 90, a wanted 128 becomes 10. The inner minimum keeps
    // the unsigned subtraction from wrapping when the offset is larger than the size.
    wanted = std::min(wanted, ds.dwDataSize - std::min(ds.dwDataSize, item->dwOffset));
  }
  const ByteView shown = data.bytes.first(std::min<size_t>(wanted, data.bytes.size()));
  const DataForm form = unidentified                        ? DataForm::Unidentified
                        : type.flagsB.Has(TypeKind::Binary) ? DataForm::Hex
                                                            : DataForm::Text;
  Write(DataLine(form, shown));
}

void AuditWriter::UserLines(DS& ds, const ItemRef& item) {
  if (!MayHaveUserMessages(item->byStatus)) return;
  for (const USERMSG& message : ds.userMessages.Of(item.address())) {
    if (!Write(UserLine(message.text))) return;
  }
}

}  // namespace nexapi
