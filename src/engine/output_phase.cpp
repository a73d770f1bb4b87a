#include "engine/pass.h"
#include "functions/profiler.h"
#include "mapping/interpreter.h"
#include "runtime/leftovers.h"
#include "storage/navigation.h"
#include "validate/item_info.h"

namespace nexapi {
namespace {

// Builds one output card and hands it to the host.
class OutputCard {
 public:
  OutputCard(IS& is, Pass& pass, uint16_t index, DS& ds)
      : is_(is),
        pass_(pass),
        index_(index),
        number_(is.Status.dwOutCard),
        card_(is.lpCards[index]),
        ds_(ds) {}

  void Run() {
    const bool tracedAlone =
        !is_.map().header.ignoresTraceOptions() && is_.options.traceScope.outputCard == number_;
    if (tracedAlone) is_.trace.Switch(TraceFlag::Mapping, true);
    Build();
    WriteSummary(is_, built_ ? Trace::OutputBuilt : Trace::OutputInvalid, number_);
    if (!built_) is_.error.SetIfClear(RunCode::OutputInvalid);
    if (tracedAlone) is_.trace.Switch(TraceFlag::Mapping, false);

    Deliver();
    MergeCode(pass_.worst, ReportLeftovers(is_, is_.storage.EndCard(), kAfterMapping));
    WriteSummary(is_, Trace::EndOfOutput, number_);
    is_.delims.DeactivateAll();
  }

 private:
  void Build() {
    is_.output.BeginCard(index_, card_.hasExternalAdapter());
    is_.rules.BeginOutputCard();
    card_.diRoot = {};
    built_ = Timing_XMap(is_, card_.buildOffset);
    length_ = is_.output.MapLS.dwCommit;

    if (length_ != 0) {
      BindCardOperand(is_, card_, ds_).length = length_;
      if (!ds_.byFlags.Has(DSFlag::NoItems)) RecordRoot();
    }
    card_.diRoot = ds_.items.lastRecorded();
    if (card_.wOperand) card_.wOperand->diaddr = card_.diRoot;
  }

  // The root is an object of the card's type and of each partitioned type above it.
  void RecordRoot() {
    bool recording = false;
    for (const TypeRec* type = &is_.type(card_.rootType); type;
         type = is_.map().HasPartitionedParent(*type) && type->id != 0 ? &is_.type(type->parent) : nullptr) {
      if (!is_.Records(*type)) continue;
      if (!recording && TakeRecordedRoot(*type)) return;
      recording = true;
      ObjectStatus status;
      if (!built_) {
        status.Set(StatusBit::Invalid);
        is_.error.WarnIfClear(RunCode::OutputInvalid);
      }
      ds_.Record({.byStatus = status, .wType = type->id, .dwLength = length_});
    }
  }

  // Whether the build program has recorded the root itself.
  bool TakeRecordedRoot(const TypeRec& type) {
    const DIADDR last = ds_.items.lastRecorded();
    if (const ItemRef item = GethpDI(ds_, ds_.items.lastDI(type.id));
        item && (item->byLevel == 0 || item.address() == last)) {
      card_.wOperand->offset = item->dwOffset;
      card_.wOperand->length = item->dwLength;
      return true;
    }
    const ItemRef other = GethpDI(ds_, last);
    return other && other->dwOffset == 0 && other->dwLength == length_;
  }

  void Deliver() {
    ds_.FinishOutput(length_);
    if (ReportCardDone(is_, index_, length_, true, built_ ? RunCode::Ok : RunCode::OutputInvalid) != 0) {
      is_.error.SetIfClear(RunCode::OutputFailed);
    }
    if (!pass_.consumedData) is_.ReportStatus();
    is_.storage.CompleteDS(ds_);
  }

  IS& is_;
  Pass& pass_;
  const uint16_t index_;
  const uint32_t number_;
  Card& card_;
  DS& ds_;
  bool built_ = false;
  uint32_t length_ = 0;
};

void EnterBuildingPhase(IS& is) {
  is.parser.levels.Reset();
  is.trace.byTraceFlags.Set(TraceFlag::Building);
  is.trace.Switch(TraceFlag::Validation, false);
  if (is.options.byTrace.Has(TraceSwitch::Mapping) && is.options.traceScope.outputCard == 0 &&
      !is.map().header.ignoresTraceOptions()) {
    is.trace.Switch(TraceFlag::Mapping, true);
  }
}

void BuildOutput(IS& is, Pass& pass, uint16_t index) {
  is.Status.dwOutCard = index - is.map().executable().inputCount + 1;
  is.Status.dwPhase = NEX_PHASE_BUILDING;
  is.Status.dwInterval = kBuildingInterval;
  if (!is.ReportStatus()) return;
  if (DS* ds = OpenCard(is, index)) {
    ShareSource(is, index);
    const ProfileEntry entry(is, Opcode::BUILD_CARD);
    OutputCard(is, pass, index, *ds).Run();
  }
}

}  // namespace

void BuildOutputs(IS& is, Pass& pass) {
  uint16_t next = is.map().executable().inputCount;
  const uint16_t end = is.map().executableCardCount();
  if (!is.failed() && (pass.first || pass.consumedData)) {
    EnterBuildingPhase(is);
    while (next < end && !is.failed()) BuildOutput(is, pass, next++);
  }
  for (; !pass.first && next < end; ++next) ReportCardDone(is, next, 0, true, RunCode::Ok);
}

}  // namespace nexapi
