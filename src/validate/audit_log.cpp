// The audit log: a text of XML-like lines that lists, for each card, the objects of the type paths that the
// map audits, in the order of their data, with their status and, on request, their data, their user messages
// and the objects they contain.
//
// An audited output is first validated again as if it were an input, so that its objects are recorded; that
// validation gives the log its verdict.
#include "validate/audit_log.h"

#include <algorithm>
#include <vector>

#include "mapfile/audit_items.h"
#include "storage/navigation.h"
#include "validate/audit_contents.h"
#include "validate/audit_lines.h"
#include "validate/audit_search.h"
#include "validate/audit_writer.h"
#include "validate/item_info.h"
#include "validate/parser.h"
#include "validate/recorder.h"

namespace nexapi {
namespace {

constexpr uint8_t kAnyDetail = 0xF0;
constexpr uint8_t kKindMask = 0x0F;

struct AuditedPath {
  AUDITITEM item;
  AuditPath path;
};

// Clears the mark of the audit however it ends.
class AuditPhase {
 public:
  explicit AuditPhase(IS& is) : is_(is) {
    is_.trace.byTraceFlags.Clear(TraceFlag::Building);
    is_.trace.byTraceFlags.Set(TraceFlag::AuditValidation);
  }
  ~AuditPhase() { is_.trace.byTraceFlags.Clear(TraceFlag::AuditValidation); }
  AuditPhase(const AuditPhase&) = delete;
  AuditPhase& operator=(const AuditPhase&) = delete;

 private:
  IS& is_;
};

// Validates an audited output again, into a fresh work file, and returns its verdict.
class OutputRevalidation {
 public:
  OutputRevalidation(IS& is, uint16_t index, DS& ds)
      : is_(is), index_(index), card_(is.lpCards[index]), ds_(ds), root_(is.type(card_.rootType)) {}

  // None when the work file could not be created; the run's error then tells why.
  std::optional<RunCode> Run() {
    is_.lpCurDS = &ds_;
    is_.parser.levels.Reset();
    is_.Status.dwValidated = 0;
    is_.parser.statusText = "Validating output card " + std::to_string(number());
    ds_.byFlags.Clear(DSFlag::NoItems);
    if (!is_.storage.ReopenForAudit(ds_)) return std::nullopt;
    is_.parser.byInvalidSeen = false;

    Parse();
    const LS& rootLevel = RootLevel();
    const RunCode verdict = Verdict(rootLevel);
    if (!is_.failed()) SetRootFound(is_, root_);
    // Like the end of an input, a summary: also in a trace of summaries alone, and without a location.
    WriteSummary(is_, Trace::EndOfOutputValidation, number());

    const LS& top = is_.parser.levels.top();
    if (card_.wOperand) {
      card_.wOperand->offset = 0;
      card_.wOperand->length = top.dwLength;
    }
    is_.parser.dwConsumed = top.dwLength;
    is_.storage.CompleteDS(ds_);
    return verdict;
  }

 private:
  uint32_t number() const { return index_ - is_.map().executable().inputCount + 1u; }

  // What goes wrong here concerns the log alone, except that the host cancelled or the work file is full.
  void Parse() {
    const RunCode saved = std::exchange(is_.error.wError, RunCode::Ok);
    const bool mappingTraced = is_.trace.byTraceFlags.Has(TraceFlag::Mapping);
    if (mappingTraced) is_.trace.Switch(TraceFlag::Validation, true);
    ValidateInput(is_, root_, {});
    if (mappingTraced) is_.trace.Switch(TraceFlag::Validation, false);
    const RunCode raised = is_.error.wError;
    const bool survives = raised == RunCode::Cancelled || raised == RunCode::WorkFileFull;
    is_.error.wError = saved != RunCode::Ok || !survives ? saved : raised;
    ds_.byFlags.Set(DSFlag::Output);
  }

  // A group root leaves its components' level behind: the root spans the card up to where that level got.
  const LS& RootLevel() {
    if (card_.flags.Has(CardFlag::RootIsItem)) return is_.parser.levels[0];
    LS& level = is_.parser.levels[1];
    level.dwLength = level.dwOffset;
    level.dwOffset = 0;
    return level;
  }

  RunCode Verdict(const LS& rootLevel) {
    // A root group's own status is on the record below its level, as an item's is.
    if (is_.parser.levels[0].byStatus.isError()) return RunCode::AuditedOutputInError;
    if (is_.parser.byInvalidSeen) return RunCode::ExternalInvalid;
    is_.parser.dwConsumed = rootLevel.dwOffset + rootLevel.dwLength + rootLevel.wTermLen;
    if (!ds_.endSeen()) ds_.FindDataSize();
    return is_.parser.dwConsumed != ds_.dwDataSize ? RunCode::AuditedOutputUnknownData : RunCode::Ok;
  }

  IS& is_;
  const uint16_t index_;
  Card& card_;
  DS& ds_;
  const TypeRec& root_;
};

class AuditLog {
 public:
  explicit AuditLog(IS& is) : is_(is), writer_(is), search_(is) {
    const size_t count = AuditItemCount(is.map());
    Reserve(paths_, count, Allocation::AuditEntries);
    for (size_t index = 0; index < count; ++index) {
      const AUDITITEM item = GetAuditItem(is.map(), index);
      paths_.push_back({item, *ReadAuditPath(is.map(), item.wPath)});
    }
  }

  RunCode Run() {
    const AuditPhase phase(is_);
    RevalidateOutputs();
    if (!is_.ReportStatus("Auditing Data")) return RunCode::Cancelled;
    if (!writer_.Write("\n<DataLog>")) return RunCode::WriteFailed;
    for (uint16_t index = 0; index < is_.map().executableCardCount(); ++index) {
      if (!ListCard(index)) return RunCode::WriteFailed;
    }
    is_.trace.byTraceFlags.Clear(TraceFlag::AuditValidation);
    if (!writer_.Write(std::string(cardsListed_ ? "\n" : "") + "</DataLog>\n")) return RunCode::WriteFailed;
    if (!is_.ReportStatus(" ")) return RunCode::Cancelled;
    return verdict_.value_or(RunCode::Ok);
  }

 private:
  bool Audits(uint16_t card) const {
    return std::ranges::any_of(paths_,
                               [card](const AuditedPath& audited) { return audited.path.card == card; });
  }

  void RevalidateOutputs() {
    const uint32_t validated = is_.Status.dwValidated;
    const MAPREC& executable = is_.map().executable();
    for (uint16_t index = executable.firstOutput; index < executable.firstOutput + executable.outputCount;
         ++index) {
      if (!Audits(index)) continue;
      Card& card = is_.lpCards[index];
      card.flags.Clear(CardFlag::NoItems);
      is_.parser.BeginCard(index);
      DS* ds = is_.DSOf(card);
      if (!ds || !ds->hData().isOpen()) continue;
      const std::optional<RunCode> verdict = OutputRevalidation(is_, index, *ds).Run();
      if (verdict && *verdict != RunCode::Ok && !verdict_) verdict_ = verdict;
    }
    is_.Status.dwValidated = validated;
  }

  // False when a write failed.
  bool ListCard(uint16_t index) {
    Card& card = is_.lpCards[index];
    if (card.isInput() && !card.diRoot) return true;
    entries_.clear();
    for (const AuditedPath& audited : paths_) {
      if (audited.path.card != index) continue;
      if (entries_.empty()) {
        if (!WriteCardStart(card, index)) return false;
        search_.BeginCard();
      }
      Reserve(entries_, entries_.size() + 1, Allocation::AuditEntries);
      AUDITENT& entry = entries_.emplace_back(AUDITENT{
          .lpPath = &audited.path, .byKind = audited.item.byKind, .byDetail = audited.item.byDetail});
      search_.GetAuditInstance(entry);
      writer_.Tick();
    }
    if (entries_.empty()) return true;
    if (DS* ds = is_.DSOf(card)) ListInstances(card, *ds);
    const char* end = card.isInput() ? "</input>\n" : "</output>\n";
    return !writer_.failed() && writer_.Write(std::string(writer_.TakeLinesWritten() ? "\n" : "") + end);
  }

  bool WriteCardStart(const Card& card, uint16_t index) {
    const uint16_t inputs = is_.map().executable().inputCount;
    std::string start = cardsListed_ ? "\n" : "\n\n";
    start += card.isInput() ? "<input card=\"" + std::to_string(index + 1)
                            : "<output card=\"" + std::to_string(index - inputs + 1);
    start += "\">";
    cardsListed_ = true;
    writer_.TakeLinesWritten();
    return writer_.Write(start);
  }

  // The instances of all paths together, in the order of their data.
  void ListInstances(Card& card, DS& ds) {
    while (!writer_.failed()) {
      size_t chosen = 0;
      for (size_t index = 1; index < entries_.size(); ++index) {
        if (ComesFirst(ds, entries_[index], entries_[chosen])) chosen = index;
        writer_.Tick();
      }
      AUDITENT& entry = entries_[chosen];
      if (entry.exhausted()) return;
      writer_.Tick();
      ListInstance(card, ds, entry);
    }
  }

  // A longer object contains a shorter one that starts with it. An empty one comes before whatever was
  // chosen at its offset unless it is the card's root.
  bool ComesFirst(DS& ds, const AUDITENT& entry, const AUDITENT& choice) const {
    if (entry.dwOffset != choice.dwOffset) return entry.dwOffset < choice.dwOffset;
    if (entry.dwLength > choice.dwLength) return true;
    if (entry.dwLength == choice.dwLength && entry.dwLength != 0 &&
        entry.lpPath->lastWord == choice.lpPath->lastWord &&
        (entry.byKind & kKindMask) < (choice.byKind & kKindMask)) {
      return true;
    }
    return entry.dwLength == 0 && LevelOf(ds, entry) != 0;
  }

  uint32_t LevelOf(DS& ds, const AUDITENT& entry) const {
    const AUDITSTEP* step = search_.LastStep(entry);
    const ItemRef item = GethpDI(ds, step ? step->diCur : is_.lpCards[entry.lpPath->card].diRoot);
    return item ? item->byLevel : 0;
  }

  void ListInstance(Card& card, DS& ds, AUDITENT& entry) {
    const AUDITSTEP* step = search_.LastStep(entry);
    const ItemRef item = GethpDI(ds, step ? step->diCur : card.diRoot);
    uint32_t index = step ? step->dwCount : 1;
    const TypeId audited = step ? step->wType : card.rootType;
    const std::string name = EscapeAngles(step ? entry.lpPath->text : CardName(card));
    if (!step) entry.Exhaust();
    if (!item) return MoveOn(entry, step);

    AuditStatus status = writer_.StatusOf(item->byStatus);
    if (item->byStatus.code() == VSTATUS::Absent) index = 0;
    if (status.letter == 'V' && status.number == 0 && HoldsInvalid(item)) status.number = 1;

    std::string objectLine;
    switch (static_cast<AuditKind>(entry.byKind & kKindMask)) {
      case AuditKind::Every:
      case AuditKind::Warnings:
      case AuditKind::Errors:
        objectLine = ObjectLine(index, item->byLevel, item->dwLength, status, name);
        if (!writer_.Write(objectLine)) return;
        writer_.NoteLine();
        break;
      case AuditKind::Count:
        if (search_.TestCountLast(entry)) {
          if (!writer_.Write(CountLine(step ? step->dwCount : 1, item->byLevel, name))) return;
          writer_.NoteLine();
        }
        break;
    }
    if (entry.byDetail & kAnyDetail) ListDetails(ds, entry, item, audited, objectLine);
    MoveOn(entry, step);
  }

  // Card names carry a word before the text.
  std::string_view CardName(const Card& card) const {
    constexpr size_t kBytesBeforeName = 2;
    const std::string_view entry = AsText(Drop(is_.map().cardNames.Entry(card.nameId), kBytesBeforeName));
    return entry.substr(0, entry.find('\0'));
  }

  void MoveOn(AUDITENT& entry, const AUDITSTEP* step) {
    if (step && !writer_.failed()) search_.GetAuditInstance(entry);
  }

  void ListDetails(DS& ds, const AUDITENT& entry, const ItemRef& item, TypeId audited,
                   std::string& objectLine) {
    const TypeId shownAs = is_.type(audited).isPartitioned() ? EarliestRecord(item) : audited;
    if (shownAs != audited && !objectLine.empty()) {
      // The object again, with the partitions that it was found as.
      objectLine.insert(kAuditNameColumn, PartitionChain(shownAs, audited));
      if (!writer_.Write(objectLine)) return;
    }
    const TypeRec& type = is_.type(shownAs);
    if (type.isItem()) {
      writer_.ItemData(entry.byDetail, ds, item);
      writer_.UserLines(ds, item);
    } else if (type.isGroup() && item->dwLength != 0) {
      AuditDetail(is_, writer_, entry, item);
    }
  }

  // The first of the records just before the item that stand for the same object: its partition.
  TypeId EarliestRecord(const ItemRef& item) const {
    TypeId earliest = item->wType;
    for (ItemRef before = ItemBefore(item.Clone());
         before && before->byLevel == item->byLevel && before->dwOffset == item->dwOffset &&
         before->dwLength == item->dwLength;
         before = ItemBefore(std::move(before))) {
      earliest = before->wType;
    }
    return earliest;
  }

  std::string PartitionChain(TypeId partition, TypeId audited) const {
    std::string chain;
    for (TypeId type = partition; type != audited && type != 0; type = is_.type(type).parent) {
      chain += is_.map().typeNames.Text(is_.type(type).nameId);
      chain += kPartitionSeparator;
    }
    return chain;
  }

  // Whether an invalid object lies inside this valid one.
  bool HoldsInvalid(const ItemRef& item) const {
    for (ItemRef before = ItemBefore(item.Clone()); before; before = ItemBefore(std::move(before))) {
      if (before->byLevel > item->byLevel) {
        if (before->isInvalid()) return true;
      } else if (before->dwOffset != item->dwOffset || before->dwLength != item->dwLength) {
        return false;
      }
    }
    return false;
  }

  IS& is_;
  AuditWriter writer_;
  AuditSearch search_;
  std::vector<AuditedPath> paths_;
  std::vector<AUDITENT> entries_;
  bool cardsListed_ = false;
  std::optional<RunCode> verdict_;
};

}  // namespace

RunCode AuditData(IS& is) { return AuditLog(is).Run(); }

}  // namespace nexapi
