// An object is recorded when it ends, as one data item for its type and one more for each type that stands
// for it as well: the partitioned types above a partition, and the type that the audit log links it to. Most
// objects that the parser finds become no item at all; they count, are traced, and may be checked by an
// external parser. Syntax items also give their value to the syntax that depends on them.
#include "validate/recorder.h"

#include "external/parser_calls.h"
#include "storage/navigation.h"
#include "validate/found_syntax.h"

namespace nexapi {
namespace {

enum class Verdict : uint8_t { Valid, Warning, Invalid };

constexpr char kAttemptingRestart[] = "Attempting RESTART";
constexpr char kRestartComplete[] = "RESTART complete";

class Recording {
 public:
  Recording(IS& is, const TypeRec& type, bool forceInvalid, bool root)
      : is_(is), ds_(*is.lpCurDS), level_(is.parser.levels.top()), type_(type), root_(root) {
    Classify(forceInvalid);
    if (root_) skipped_ = false;
  }

  DIADDR Run() {
    if (skipped_ || is_.failed()) return {};
    TakeSpan();
    if (!root_ && FoundButNotRecorded()) return EndAuditedContents(type_);
    if (verdict_ != Verdict::Invalid && type_.isSyntaxItem() && length_ != 0) KeepSyntaxValue();
    if (!root_ && ReplaceEarlierStatus()) return EndAuditedContents(type_);
    if (verdict_ != Verdict::Invalid && level_.byState.Has(LevelState::InRestart)) EndRestart();

    DIADDR first;
    size_t steps = 0;
    for (const TypeRec* type = &type_; type && !is_.failed(); type = NextInChain(*type, steps)) {
      const DIADDR item = RecordOne(*type);
      if (!first) first = item;
    }
    return is_.failed() ? DIADDR() : first;
  }

 private:
  bool restarting() const { return is_.trace.byTraceFlags.Has(TraceFlag::InRestart); }
  bool empty() const { return length_ == 0; }
  uint32_t& counter() const { return is_.isBuilding() ? is_.Status.dwBuilt : is_.Status.dwValidated; }

  // A partitioned type is recorded through its partitions, unless a RESTART or the caller asks for it.
  void Classify(bool forceInvalid) {
    const ObjectStatus status = level_.byStatus;
    if (status.Has(StatusBit::Invalid)) {
      verdict_ = Verdict::Invalid;
    } else if (status.Has(StatusBit::Warning)) {
      verdict_ = Verdict::Warning;
      skipped_ = type_.isPartitioned() && !restarting();
    } else if (status.code() != VSTATUS::Valid) {
      verdict_ = Verdict::Invalid;
    } else {
      verdict_ = forceInvalid ? Verdict::Invalid : Verdict::Valid;
      skipped_ = type_.isPartitioned() && !forceInvalid && !restarting();
    }
  }

  // An item's value leaves out its pads, except where it serves as syntax.
  void TakeSpan() {
    const bool valueSpan = type_.isItem() && !type_.isSyntaxItem() && level_.dwItemSize < level_.dwLength;
    offset_ = valueSpan ? level_.dwItemOffset : level_.dwOffset;
    length_ = valueSpan ? level_.dwItemSize : level_.dwLength;
    kept_ = empty() && (level_.wInitLen != 0 || level_.wTermLen != 0 || type_.docType != 0);
  }

  // A valid object that is empty or matched a default is only traced, unless its group keeps empty ones.
  // An empty one with syntax of its own is recorded all the same.
  bool FoundButNotRecorded() {
    if (verdict_ != Verdict::Valid || level_.byState.Has(LevelState::KeepsEmpty)) return false;
    if (!empty() && !level_.byState.Has(LevelState::DefaultMatched)) return false;
    size_t steps = 0;
    for (const TypeRec* type = &type_; type; type = NextInChain(*type, steps)) {
      is_.WriteToMsgFile(Trace::Found, *type);
    }
    level_.byState.Clear(LevelState::DefaultMatched);
    return !(empty() && kept_);
  }

  void KeepSyntaxValue() {
    const CardBytes value = is_.storage.GetData(ds_, offset_, length_);
    KeepFoundSyntax(is_, type_, value.bytes);
  }

  // Groups and their first components start at the same offset, and a component may be tried again as a
  // whole: an object that has its item already only changes its status.
  bool ReplaceEarlierStatus() {
    const uint32_t offset = KeepsWholeSpan(type_) ? level_.dwOffset : offset_;
    for (ItemRef item = GethpDI(ds_, ds_.items.lastRecorded()); item && item->dwOffset == offset;
         item = ItemBefore(std::move(item))) {
      if (item->wType != type_.id) continue;
      DI& changed = item.Edit();
      const bool hadContent = changed.hasActualContent();
      changed.byStatus = Status();
      if (hadContent) changed.byStatus.Set(StatusBit::ActualContent);
      return true;
    }
    return false;
  }

  // The level that began the RESTART silenced the trace, which speaks again to say that it is complete.
  void EndRestart() {
    if (level_.byState.Has(LevelState::BeganRestart)) {
      level_.byState.Clear(LevelState::BeganRestart);
      is_.trace.byTraceFlags.Clear(TraceFlag::InRestart);
    }
    is_.WriteToMsgFile(Trace::RestartCompleted, type_);
    is_.ReportStatus(kRestartComplete);
    level_.byState.Clear(LevelState::InRestart);
  }

  // An item whose content leaves out its pads is recorded with the span of the whole object.
  bool KeepsWholeSpan(const TypeRec& type) const {
    return type.isItem() && level_.dwLength != 0 && type.numberKind.Has(NumberKind::ContentWithoutPads) &&
           level_.dwItemSize != level_.dwLength;
  }

  // The status that the items get. Noting an invalid one is part of recording it.
  ObjectStatus Status() {
    ObjectStatus status = level_.byStatus;
    if (verdict_ == Verdict::Invalid) {
      status.Set(StatusBit::Invalid);
      is_.parser.byInvalidSeen = true;
    }
    if (verdict_ == Verdict::Warning) status.Set(StatusBit::Warning);
    return status;
  }

  DIADDR RecordOne(const TypeRec& type) {
    const uint32_t count = ++counter();
    FollowTraceScope(count);
    if (!ReportProgress(count)) return {};
    if (!(empty() && kept_)) {
      is_.WriteToMsgFile(verdict_ == Verdict::Invalid ? Trace::FoundInvalid : Trace::Found, type);
    }
    CheckExternally(type);
    if (is_.failed()) return {};

    DIADDR item;
    if (IsRecorded(type)) item = Write(type);
    EndAuditedContents(type);
    return item;
  }

  // The object has ended, with an item of its own or without one: what follows is no longer inside it.
  DIADDR EndAuditedContents(const TypeRec& type) {
    if (type.isAuditedWithContents() && is_.parser.wAuditDepth > 0) --is_.parser.wAuditDepth;
    return {};
  }

  // The trace can be asked for a stretch of the objects counted.
  void FollowTraceScope(uint32_t count) {
    const TraceScope& scope = is_.options.traceScope;
    const bool on = is_.trace.byTraceFlags.Has(TraceFlag::Validation);
    if (!on && scope.firstObject != 0 && count > scope.firstObject && count < scope.lastObject) {
      is_.trace.Switch(TraceFlag::Validation, true);
    } else if (on && count > scope.lastObject) {
      is_.trace.Switch(TraceFlag::Validation, false);
    }
  }

  bool ReportProgress(uint32_t count) {
    const uint32_t interval = is_.Status.dwInterval;
    if (interval == 0 || count % interval != 0) return true;
    const char* text = nullptr;
    if (restarting()) {
      text = kAttemptingRestart;
    } else if (is_.trace.byTraceFlags.Has(TraceFlag::AuditValidation) && !is_.parser.statusText.empty()) {
      text = is_.parser.statusText.c_str();
    }
    return is_.ReportStatus(text);
  }

  // A card may have an external parser look at the objects of its document types that it has not found
  // itself. A refusal makes the object invalid.
  void CheckExternally(const TypeRec& type) {
    if (type.docType == 0 || level_.byKind.Has(LevelKind::FromExternalParser)) return;
    const bool invalid = verdict_ == Verdict::Invalid;
    bool check = false;
    switch (is_.lpCards[is_.parser.wCurCard].byObjectCheck) {
      case ObjectCheck::None:
        break;
      case ObjectCheck::All:
        check = true;
        break;
      case ObjectCheck::Invalid:
        check = invalid;
        break;
      case ObjectCheck::Valid:
        check = !invalid;
        break;
    }
    if (!check || CallExternalParser(is_, offset_, length_, type, ParserCommand::Check)) return;
    level_.byStatus.Set(StatusBit::Invalid);
    verdict_ = Verdict::Invalid;
  }

  bool IsRecorded(const TypeRec& type) const {
    if (root_ || verdict_ != Verdict::Valid || level_.byState.Has(LevelState::ContentWaiting)) return true;
    const bool voidInGroup =
        empty() && !kept_ && is_.parser.levels.depth() > 0 && !level_.byState.Has(LevelState::KeepsEmpty);
    if (voidInGroup) return false;
    return is_.parser.wAuditDepth > 0 || type.flagsB.Has(TypeKind::Recorded) || type.isSyntaxItem();
  }

  DIADDR Write(const TypeRec& type) {
    DI item{.byStatus = Status(),
            .byLevel = ItemLevel(is_.parser.levels.depth(), Allocation::LevelStack, sizeof(LS)),
            .wType = type.id,
            .dwOffset = offset_,
            .dwLength = length_};

    // Content that was set for the object waits to be committed. An item whose content leaves out its pads
    // keeps the bytes of the whole object, and when it is valid, its value as its content.
    const bool waiting = level_.byState.Has(LevelState::ContentWaiting) && ds_.actualContent.hasPending();
    const bool withoutPads = KeepsWholeSpan(type);
    if (withoutPads) {
      item.dwOffset = level_.dwOffset;
      item.dwLength = level_.dwLength;
    }
    const bool valueAsContent = withoutPads && !waiting && verdict_ == Verdict::Valid;
    if (waiting || valueAsContent) item.byStatus.Set(StatusBit::ActualContent);

    const DIADDR address = ds_.Record(item);
    if (!address) return {};
    if (waiting) {
      ds_.actualContent.Commit(address);
      level_.byState.Clear(LevelState::ContentWaiting);
    } else if (valueAsContent) {
      const CardBytes value = is_.storage.GetData(ds_, level_.dwItemOffset, level_.dwItemSize);
      ds_.actualContent.Add(address, value.bytes);
    }
    return address;
  }

  // Partitioned ancestors stand for the object too, and so does its audit link while the log is written. An
  // empty occurrence stands for no other.
  const TypeRec* NextInChain(const TypeRec& type, size_t& steps) const {
    if (level_.byStatus.code() == VSTATUS::Absent || ++steps > is_.map().types.size()) return nullptr;
    if (type.parent != 0 && is_.type(type.parent).isPartitioned()) return &is_.type(type.parent);
    if (type.auditLink != 0 && is_.isAudited()) return &is_.type(type.auditLink);
    return nullptr;
  }

  IS& is_;
  DS& ds_;
  LS& level_;
  const TypeRec& type_;
  const bool root_;
  Verdict verdict_ = Verdict::Valid;
  bool skipped_ = false;
  uint32_t offset_ = 0;
  uint32_t length_ = 0;
  bool kept_ = false;  // empty, but with syntax or a document type of its own
};

}  // namespace

void SetTypeFound(IS& is, const TypeRec& type, RecordAs as) {
  Recording(is, type, as == RecordAs::Invalid, false).Run();
}

DIADDR SetRootFound(IS& is, const TypeRec& root) { return Recording(is, root, false, true).Run(); }

void UnSetTypeFound(IS& is, Since since) {
  if (is.failed()) return;
  LevelStack& levels = is.parser.levels;
  LS& level = levels.top();
  DS& ds = *is.lpCurDS;
  const DIADDR mark = since == Since::LastGoodComponent ? level.dwGoodDI : level.dwStartDI;
  if (!(mark < ds.diNext())) return;

  ds.byFlags.Clear({DSFlag::EndInPartition, DSFlag::AllConsumed});
  ds.ReleaseDIsAfter(mark, {.inProgress = is.trace.byTraceFlags.Has(TraceFlag::InRestart),
                            .keepsSkippedBytes = level.byState.Has(LevelState::BeganRestart)});
  if (since == Since::LastGoodComponent) {
    level.wTermLen = 0;
    level.dwOffset = level.dwGoodOffset;
    level.dwLength = 0;
  } else if (!is.parser.bKeepOffset && levels.depth() > 0) {
    LS& below = levels[levels.depth() - 1];
    below.dwLength = 0;
    level.dwOffset = below.dwOffset;
  } else {
    level.dwLength = 0;
  }
}

}  // namespace nexapi
