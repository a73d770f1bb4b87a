#include "engine/pass.h"
#include "functions/profiler.h"
#include "storage/navigation.h"
#include "validate/card_driver.h"
#include "validate/item_info.h"

namespace nexapi {
namespace {

// What the host may answer when it is told that an input is done.
constexpr int32_t kGoOn = 0;
constexpr int32_t kDiscardRest = -1;

class InputPhase {
 public:
  InputPhase(IS& is, Pass& pass) : is_(is), pass_(pass) {}

  void Run() {
    const uint16_t inputs = is_.map().executable().inputCount;
    is_.trace.byTraceFlags.Clear(TraceFlag::Building);
    is_.parser.dwConsumed = 0;

    uint16_t next = 0;
    while (next < inputs && !is_.failed()) Handle(next++);

    // Data that fails before anything of it is consumed marks the end of a card that is read in fetch units.
    const bool endOfFetchUnits = next != 0 && !is_.lpCards[next - 1].isIntegral() && !pass_.consumedData;
    for (; !pass_.first && next < inputs; ++next) {
      ReportCardDone(is_, next, 0, !is_.lpCards[next].isIntegral(), pass_.worst);
    }
    if (pass_.worst == RunCode::InputTypeInError && endOfFetchUnits) pass_.worst = RunCode::Ok;
    pass_.StopUnlessTolerable(is_);
  }

 private:
  void Handle(uint16_t index) {
    const uint16_t number = index + 1;
    is_.parser.byInvalidSeen = false;
    is_.Status.dwInCard = number;
    is_.Status.dwPhase = NEX_PHASE_VALIDATING;
    is_.Status.dwInterval = kValidationInterval;
    if (!is_.ReportStatus()) return;

    const TraceScope& scope = is_.options.traceScope;
    if (scope.everyInput || scope.inputCard == number) is_.trace.Switch(TraceFlag::Validation, true);
    const bool integral = is_.lpCards[index].isIntegral();
    if (integral) ++pass_.finishedInputs;
    if (pass_.first || !integral) {
      Read(index);
      if (is_.failed()) return;
      MergeCode(pass_.runWorst, pass_.worst);
      ShareSource(is_, index);
    }
    if (scope.inputCard == number) is_.trace.Switch(TraceFlag::Validation, false);
  }

  void Read(uint16_t index) {
    is_.parser.levels.Reset();
    DS* ds = OpenCard(is_, index);
    if (!ds) {
      ReportMissing(index + 1);
    } else if (ds->reusedObjectCount()) {
      Reuse(index, *ds);
    } else {
      Validate(index, *ds);
    }
  }

  // The run goes on to the other inputs, so that it reports all that is wrong with them.
  void ReportMissing(uint16_t number) {
    WriteSummary(is_, Trace::InputDoesNotExist, number);
    if (is_.error.wError == RunCode::WorkFileNotReusable || is_.map().StopsAtInput(number)) return;
    MergeCode(pass_.worst, std::exchange(is_.error.wError, RunCode::Ok));
  }

  void Reuse(uint16_t index, DS& ds) {
    WriteSummary(is_, Trace::ReusingWorkFile, index + 1);
    is_.Status.dwValidated += *ds.reusedObjectCount();
    Card& card = is_.lpCards[index];
    Operand& operand = BindCardOperand(is_, card, ds);
    if (const ItemRef root = GethpDI(ds, ds.items.lastDI(card.rootType))) {
      operand.offset = root->dwOffset;
      operand.length = root->dwLength;
      card.diRoot = operand.diaddr = root.address();
    }
  }

  void Validate(uint16_t index, DS& ds) {
    RunCode verdict = [&] {
      const ProfileEntry entry(is_, Opcode::VALIDATE_CARD);
      return Timing_ValidateAnInputCard(is_, index, ds, pass_.first);
    }();
    if (!pass_.first && ds.endSeen() && ds.dwDataSize == 0) verdict = RunCode::Ok;
    MergeCode(pass_.worst, verdict);

    uint32_t& consumed = is_.parser.dwConsumed;
    if (ds.endSeen()) consumed = std::min(consumed, ds.dwDataSize);
    const bool burst = !is_.lpCards[index].isIntegral();
    const int32_t answer = ReportCardDone(is_, index, consumed, burst, verdict);
    ds.SetConsumed(consumed);
    pass_.consumedData |= consumed != 0;

    if (answer == kDiscardRest) {
      ds.DiscardUnconsumed();
      MergeCode(pass_.worst, RunCode::UnknownDataAtEnd);
    } else if (answer != kGoOn && (consumed == ds.dwDataSize || consumed == 0)) {
      if (consumed != ds.dwDataSize) MergeCode(pass_.worst, RunCode::UnknownDataAtEnd);
      if (burst) ++pass_.finishedInputs;
    }
  }

  IS& is_;
  Pass& pass_;
};

}  // namespace

void ValidateInputs(IS& is, Pass& pass) { InputPhase(is, pass).Run(); }

}  // namespace nexapi
