// Reserving output bytes. Three things happen at the one place where every writer asks for room: syntax that
// waits in the held list goes out in front of the first real object (after a look at whether the same bytes
// already stand, provisionally, behind the committed end), a shift-in that ends the output and a shift-out
// that begins the object cancel out, and the object is counted and, where it is needed later, recorded.
#include "mapping/output_position.h"

#include <algorithm>

#include "base/bytes.h"
#include "charset/codec.h"
#include "storage/navigation.h"

namespace nexapi {
namespace {

// Writes the bytes at the output position, and commits them.
void WriteAtPosition(IS& is, ByteView bytes) {
  OutputLevel& level = is.output.MapLS;
  CopyBytes(is.lpCurDS->GetDataPageSpace(level.dwPos, level.dwCommit, bytes.size()).data(), bytes);
  level.dwPos += static_cast<uint32_t>(bytes.size());
  level.dwCommit = level.dwPos;
}

// What the held syntax does with an object.
enum class HeldPath : uint8_t { None, Append, Flush };

class Reservation {
 public:
  Reservation(IS& is, const BuiltObject& object)
      : is_(is),
        out_(is.output),
        ds_(*is.lpCurDS),
        object_(object),
        size_(object.size),
        lengthOverride_(object.lengthOverride) {}

  std::optional<MutableBytes> Run() {
    switch (ChoosePath()) {
      case HeldPath::Append:
        return Append();
      case HeldPath::Flush:
        Flush();
        break;
      case HeldPath::None:
        break;
    }
    Place();
    if (has(BuiltFlag::ShiftOut)) MergeShift();
    if (object_.typePlus1 == 0) return written_;
    NoteBinaryEnd();
    if (object_.typePlus1 > 1) RecordObject();
    if (!has(BuiltFlag::AlreadyWritten)) out_.MapLS.dwPos += size_;
    return written_;
  }

 private:
  bool has(BuiltFlag flag) const { return object_.flags.Has(flag); }
  bool anonymous() const { return object_.typePlus1 == 0; }
  TypeId typeId() const { return static_cast<TypeId>(object_.typePlus1 - 1); }

  HeldPath ChoosePath() const {
    if (out_.lpHeld.empty()) return HeldPath::None;
    const bool flushAlways = has(BuiltFlag::FlushAlways);
    if (size_ != 0 && !flushAlways && anonymous()) return HeldPath::Append;
    if (size_ != 0 || flushAlways || CopiesThisType()) {
      if (!out_.lpHeld.newest().flags.Has(HeldFlag::HELD_ABSORB)) return HeldPath::Flush;
      // Bytes that are in the output already have nothing to add to an absorbing entry.
      return has(BuiltFlag::AlreadyWritten) ? HeldPath::None : HeldPath::Append;
    }
    return HeldPath::None;
  }

  // An empty object that a copy in progress stands for still takes the syntax before it.
  bool CopiesThisType() const {
    if (out_.copyDepth == 0 || anonymous() || out_.copyDepth >= out_.copyStack.size()) return false;
    const CopyLevel& level = out_.copyStack[out_.copyDepth];
    return level.hasType && level.type == typeId() && level.source;
  }

  std::optional<MutableBytes> Append() { return out_.lpHeld.newest().bytes.Extend(size_); }

  // Writes the held syntax out, oldest first. When the provisional bytes behind the committed end are not the
  // same as the oldest entry, they are given up and the entry takes their place.
  void Flush() {
    OUTPOS& oldest = out_.lpHeld.entries().front();
    if (!oldest.flags.Has(HeldFlag::HELD_FIRM) && !KeepsProvisional(oldest.bytes.view())) {
      out_.MapLS.dwPos = out_.MapLS.dwCommit;
    }
    for (OUTPOS& entry : out_.lpHeld.entries()) {
      const uint32_t used = entry.used();
      if (used == 0) continue;
      WriteAtPosition(is_, entry.bytes.view());
      if (has(BuiltFlag::AlreadyWritten)) size_ += used;
    }
    out_.lpHeld.Clear();
    out_.MapLS.byBuild.Set(BuildBit::BUILD_WRITTEN);
  }

  // Whether the provisional output may stay in front of the held bytes: when there is none to compare, or
  // when it begins with the same bytes. Only the output built so far counts; less of it than the held bytes
  // is a difference.
  //
  // In a set with shift bytes every piece of text or syntax starts and ends in single-byte state, so a
  // shift-in that ends the committed output belongs to the text before it, and neither the held bytes nor the
  // provisional ones have a part in it. The comparison stays the same when the object begins with a
  // shift-out: that one meets the last held byte only after the flush, where the object is placed.
  bool KeepsProvisional(ByteView held) const {
    const OutputLevel& level = out_.MapLS;
    if (level.dwCommit == 0 || level.dwCommit == level.dwPos || level.bySyntax.Has(SyntaxBit::SYN_OPEN)) {
      return true;
    }
    const CardBytes provisional = OutputBytes(is_, level.dwCommit, static_cast<uint32_t>(held.size()));
    return provisional.bytes.size() == held.size() && Equal(provisional.bytes, held);
  }

  void Place() {
    OutputLevel& level = out_.MapLS;
    if (has(BuiltFlag::AlreadyWritten)) {
      start_ = level.dwCommit - std::min(level.dwCommit, size_ + level.wEndSyntax);
    } else {
      start_ = level.dwPos;
      written_ = ds_.GetDataPageSpace(start_, level.dwCommit, size_);
    }
    // Held syntax that a group's end flushes before the group is recorded leaves the group its end syntax.
    if (!(anonymous() && has(BuiltFlag::AlreadyWritten))) level.wEndSyntax = 0;
  }

  // A shift-in written as text or syntax right before an object that begins with a shift-out: both go, the
  // shift-in here and the shift-out by the caller, who sees SYN_SIDROP. The items that end with the shift-in
  // lose that byte. A sign byte of a binary number that happens to be 0x0F stays. Inside a group that pads
  // its absent components every component has its own place in a record of fixed layout, so runs stay apart
  // there: a merge would move every later field of the record.
  void MergeShift() {
    OutputLevel& level = out_.MapLS;
    if (has(BuiltFlag::AlreadyWritten) || start_ == 0 || size_ == 0 || start_ == out_.binaryEnd) return;
    if (level.byBuild.Has(BuildBit::BUILD_PADGROUP)) return;
    const CardBytes before = OutputBytes(is_, start_ - 1, 1);
    if (before.bytes.empty() || before.bytes[0] != kShiftIn) return;

    level.bySyntax.Set(SyntaxBit::SYN_SIDROP);
    ShortenLastItems();
    --size_;
    if (lengthOverride_ != 0) --lengthOverride_;
    --start_;
    level.dwPos = start_;
    level.dwCommit = std::min(level.dwCommit, start_);
    written_ = ds_.GetDataPageSpace(start_, level.dwCommit, size_);
  }

  // The objects that end with the shift-in are the last ones recorded: an object and the partitioned types
  // it stands for, and the groups that it ended. Empty objects behind it move with the end.
  void ShortenLastItems() {
    for (ItemRef item = GethpDI(ds_, ds_.items.lastRecorded()); item; item = ItemBefore(std::move(item))) {
      if (item->end() != start_) return;
      DI& edited = item.Edit();
      if (edited.dwLength == 0) {
        --edited.dwOffset;
      } else {
        --edited.dwLength;
      }
    }
  }

  // Where the last binary number ends, so that its last byte is never taken for a shift-in.
  void NoteBinaryEnd() {
    if (object_.typePlus1 > 1 && is_.type(typeId()).isBinary() && !has(BuiltFlag::AlreadyWritten)) {
      out_.binaryEnd = start_ + size_;
    }
  }

  // The object stands for its own type and for every partitioned type above it. Content kept apart for it
  // goes to each of its items, and is not left waiting for a later object.
  void RecordObject() {
    const TypeRec& own = is_.type(typeId());
    bool recorded = false;
    size_t steps = 0;
    for (const TypeRec* type = &own; type; type = PartitionedParent(*type, steps)) {
      CountBuilt();
      if (has(BuiltFlag::Invalid)) is_.WriteToMsgFile(Trace::BuiltInvalid, *type);
      if (RecordsItem(*type)) recorded |= Record(*type, own);
    }
    if (!recorded && has(BuiltFlag::Invalid)) is_.error.WarnIfClear(RunCode::OutputInvalid);
    if (ds_.actualContent.hasPending()) ds_.actualContent.DropPending();
  }

  const TypeRec* PartitionedParent(const TypeRec& type, size_t& steps) const {
    if (type.id == 0 || !is_.map().HasPartitionedParent(type) || ++steps > is_.map().types.size()) {
      return nullptr;
    }
    return &is_.type(type.parent);
  }

  // Every interval of objects built, the host hears how far the run has come.
  void CountBuilt() {
    RUNSTATUS& status = is_.Status;
    ++status.dwBuilt;
    const uint32_t interval = status.dwInterval;
    if (interval == 0 || !is_.map().statusProc) return;
    // Tested by hand: std::has_single_bit becomes a library call where the target has no popcount.
    const bool powerOfTwo = (interval & (interval - 1)) == 0;
    const bool due = powerOfTwo ? (status.dwBuilt & (interval - 1)) == 0 : status.dwBuilt % interval == 0;
    if (!due) return;
    out_.wRuleCountdown = interval;
    is_.ReportStatus();
  }

  bool RecordsItem(const TypeRec& type) const {
    return (is_.Records(type) || has(BuiltFlag::Record) || out_.bExtCard) &&
           !ds_.byFlags.Has(DSFlag::NoItems);
  }

  // An item for the object under `type`. Its content lies apart when a record of it is waiting, or was
  // taken by the object's item under another type; without one, the item's content is its bytes in the card.
  bool Record(const TypeRec& type, const TypeRec& own) {
    DI item{.byLevel = ItemLevel(out_.wGSDepth, Allocation::GroupStack, sizeof(GS)), .wType = type.id};
    if (has(BuiltFlag::Invalid)) {
      item.byStatus.Set(StatusBit::Invalid);
      is_.error.WarnIfClear(RunCode::OutputInvalid);
    }
    bool apart = false;
    if (own.numberKind.Has(NumberKind::ContentWithoutPads) && object_.offsetAdd != 0) {
      apart = true;
      item.dwOffset = start_;
      item.dwLength = size_;
    } else {
      apart = object_.inRDH || has(BuiltFlag::ShiftOut) || out_.MapLS.bySyntax.Has(SyntaxBit::SYN_CHANGED);
      item.dwOffset = start_ + object_.offsetAdd;
      item.dwLength = lengthOverride_ != 0 ? lengthOverride_ : size_;
    }
    ActualContent& content = ds_.actualContent;
    const bool withContent = apart && (content.hasPending() || contentOwner_);
    if (withContent) item.byStatus.Set(StatusBit::ActualContent);

    const DIADDR address = ds_.Record(item);
    if (!address) return false;
    if (withContent && content.hasPending()) {
      content.Commit(address);
      contentOwner_ = address;
    } else if (withContent) {
      content.Add(address, content.Find(contentOwner_)->bytes);
    }
    out_.diLastBuilt = address;
    if (out_.lpTypeCounts.size() <= type.id) out_.lpTypeCounts.resize(is_.map().types.size(), 0);
    ++out_.lpTypeCounts[type.id];
    return true;
  }

  IS& is_;
  OutputState& out_;
  DS& ds_;
  const BuiltObject& object_;
  uint32_t size_;
  uint32_t lengthOverride_;
  uint32_t start_ = 0;
  std::optional<MutableBytes> written_;
  DIADDR contentOwner_;  // the first of the object's items to keep its content
};

}  // namespace

std::optional<MutableBytes> SetTypeBuilt(IS& is, const BuiltObject& object) {
  return Reservation(is, object).Run();
}

void CommitSyntax(IS& is, uint32_t reserved, uint32_t produced) {
  OutputState& out = is.output;
  if (out.lpHeld.empty()) {
    out.MapLS.dwPos += produced;
    out.MapLS.dwCommit = out.MapLS.dwPos;
    return;
  }
  OUTPOS& newest = out.lpHeld.newest();
  const uint32_t used = newest.used() - std::min(newest.used(), reserved) + produced;
  newest.bytes.Resize(used);
  newest.mark = used;
}

void WriteOutHeld(IS& is) {
  OutputState& out = is.output;
  for (OUTPOS& entry : out.lpHeld.entries()) {
    out.MapLS.dwPos = std::max(out.MapLS.dwPos, out.MapLS.dwCommit);
    WriteAtPosition(is, entry.bytes.view());
  }
  out.lpHeld.Clear();
}

CardBytes OutputBytes(IS& is, uint32_t offset, uint32_t length) {
  const uint32_t built = is.output.MapLS.dwPos;
  if (offset >= built) return CardBytes{};
  length = std::min(length, built - offset);
  CardBytes found = is.storage.GetDPC(*is.lpCurDS, offset, length);
  found.bytes = found.bytes.first(std::min<size_t>(found.bytes.size(), length));
  return found;
}

}  // namespace nexapi
