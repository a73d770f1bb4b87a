#include "engine/run_driver.h"

#include "base/scoped.h"
#include "engine/pass.h"
#include "external/parser_block.h"
#include "external/run_level.h"
#include "functions/profiler.h"
#include "runtime/leftovers.h"
#include "validate/audit_log.h"

namespace nexapi {
namespace {

class RunDriver {
 public:
  RunDriver(IS& is, const RunRequest& request) : is_(is), request_(request) {}

  RunCode Run() noexcept {
    // A map run from inside an exit of another, on the same host, must leave the host's reference to the
    // outer run's block as it found it: its own block goes away with its instance.
    ExtParserInfo* const enclosing = request_.host.lpExtParserInfo;
    RunCode result;
    {
      const RunningOnThread running(is_);
      // The host sees the block of its parsers while the run goes on, once the instance has one.
      const ScopedValue published(is_.publishedParserInfo, &request_.host.lpExtParserInfo);
      request_.host.lpExtParserInfo = is_.lpExtParserInfo ? &is_.lpExtParserInfo->info : nullptr;
      result = RunStages();
    }
    request_.host.lpExtParserInfo = enclosing;
    return result;
  }

 private:
  RunCode RunStages() noexcept {
    Recovering([this] { SetUp(); });
    if (is_.failed()) return is_.error.wError;
    Recovering([this] {
      for (bool first = true; RunPass(first); first = false) continue;
    });
    return CleanUp();
  }

  template <typename Stage>
  void Recovering(Stage stage) noexcept {
    try {
      stage();
    } catch (const FatalError&) {
      // The error record tells.
    } catch (const std::bad_alloc& failure) {
      is_.error.SetOutOfMemory(failure);
    }
  }

  void SetUp() {
    is_.InitializeInstance(request_.host, request_.parms);
    StartProfiler(is_, request_.parms ? request_.parms->lpProfOpts : nullptr);
    const auto geometry =
        PageGeometry::For(is_.options.pageSize, static_cast<uint16_t>(is_.map().types.size()),
                          request_.host.lpfnSeek64 != nullptr);
    if (!geometry) is_.error.Raise(RunCode::PageSizeUnusable);
    is_.hAudit = HostFile::Borrow(request_.host, request_.audit);
    for (const CardInfo& wanted : request_.overrides) ApplyOverride(wanted);
    LimitFetchUnits();

    is_.storage.BeginRun({
        .host = &request_.host,
        .statusProc = is_.map().statusProc,
        .geometry = *geometry,
        .cards = is_.map().executableCardCount(),
        .pageBudget = is_.options.workPages,
        .windowBudget = is_.options.dataPages,
        .workDirectory = request_.workDir ? request_.workDir : is_.map().szWorkDir,
    });
    if (!is_.storage.CreateSideFile()) is_.error.Raise(RunCode::WorkFileNotCreated);
  }

  void ApplyOverride(const CardInfo& wanted) {
    const bool input = wanted.byFlags & NEX_CARD_INPUT;
    const uint16_t last = input ? is_.map().executable().inputCount : is_.map().executableCardCount();
    if (wanted.wCard == 0 || wanted.wCard > last) is_.error.Raise(RunCode::BadOverride);

    CardInfo& info = is_.lpCardInfo[wanted.wCard - 1];
    info.wAdapterKind = wanted.wAdapterKind;
    SetFieldText(info.szCommand, FieldText(wanted.szCommand));
    if (wanted.szParserCmd[0] != '\0') SetFieldText(info.szParserCmd, FieldText(wanted.szParserCmd));

    Card& card = is_.lpCards[wanted.wCard - 1];
    card.adapterKind = static_cast<uint8_t>(wanted.wAdapterKind);
    card.byObjectCheck = static_cast<ObjectCheck>(wanted.byObjectCheck);
    card.flags.Assign(CardFlag::ReuseWorkFile, wanted.byFlags & NEX_CARD_REUSE_WORK_FILE);
    card.flags.Assign(CardFlag::Append, wanted.byFlags & NEX_CARD_APPEND);
    card.mode.Assign(CardMode::Integral, wanted.dwIntegral != 0 || !input);
    if (!card.isIntegral()) card.occurrenceLimit = wanted.dwOccurrenceLimit;
  }

  // One pass validates no more occurrences than make a fetch unit.
  void LimitFetchUnits() {
    for (const Card& card : std::span(is_.lpCards).first(is_.map().executable().inputCount)) {
      if (!card.isIntegral() && is_.map().FetchedComponent(card.rootType)) {
        is_.lpComps[is_.type(card.rootType).firstComp].maxOccurs = card.occurrenceLimit;
      }
    }
  }

  // Returns whether another pass is due.
  bool RunPass(bool first) {
    Pass pass{.runWorst = worst_, .first = first};
    ValidateInputs(is_, pass);
    BuildOutputs(is_, pass);
    // The log is written also when the input was found wanting: that is when it is needed most.
    if (is_.isAudited() && (first || pass.consumedData)) {
      MergeCode(pass.worst, AuditData(is_));
    }
    EndPass(pass);
    return pass.consumedData && !is_.failed() && pass.finishedInputs < is_.map().executable().inputCount;
  }

  void EndPass(Pass& pass) {
    const HOSTIO& host = request_.host;
    MergeCode(pass.worst, ReportLeftovers(is_, is_.storage.EndPass(), kAfterAudit));
    MergeCode(pass.worst, is_.error.wError);
    // It is too late to cancel this pass.
    if (is_.map().statusProc) is_.map().statusProc(host.lpArg, nullptr, &is_.Status);
    const bool last = is_.failed() || !pass.consumedData;
    MergeCode(worst_,
              static_cast<RunCode>(host.lpfnPassDone(host.lpArg, static_cast<uint16_t>(pass.worst), last)));
    MergeCode(worst_, pass.worst);
    pass.StopUnlessTolerable(is_);

    is_.rules.EndPass();
    const uint16_t firstOutput = is_.map().executable().inputCount;
    for (uint16_t index = firstOutput; index < is_.map().executableCardCount(); ++index) {
      is_.lpCards[index].wOperand = {};
    }
    // The host learns how far each card's work file has grown.
    if (pass.first && !is_.storage.hasWorkDirectory()) ReportWorkFileSizes();
    // A pass that consumed nothing was the last: the outputs are complete.
    if (pass.consumedData) return;
    for (uint16_t index = firstOutput; index < is_.map().executableCardCount(); ++index) {
      if (DS* ds = is_.storage.ds(index)) is_.storage.CloseDS(*ds);
    }
  }

  void ReportWorkFileSizes() {
    for (CardInfo& info : request_.overrides) {
      // A card that could not be opened has no work file.
      const DS* ds = is_.DSOf(is_.lpCards[info.wCard - 1]);
      info.dwOccurrenceLimit = ds && ds->hData().isOpen() ? is_.storage.WorkFileSize(*ds) : 0;
    }
  }

  RunCode CleanUp() noexcept {
    Recovering([this] {
      is_.ReleaseRunState();
      is_.storage.EndRun();
    });
    Recovering([this] { RemoveScratchFile(); });
    RunCode result = Result();
    HandOverFailText(result);
    // Ending the trace writes through the host, and can fail like any other stage.
    Recovering([this] { EndTrace(is_); });
    MergeCode(result, is_.error.wError);

    const BufferPool& pool = is_.pool;
    if (result == RunCode::Ok && pool.blocks() > 1 && pool.slotsInUse() > pool.blocks())
      return RunCode::ResourcesHeld;
    return result;
  }

  void RemoveScratchFile() {
    if (!is_.scratch.hTemp.isOpen()) return;
    is_.scratch.hTemp.Close();
    request_.host.lpfnDelete(request_.host.lpArg, is_.options.szTempFile.c_str(), NEX_FILE_SCRATCH);
  }

  RunCode Result() const {
    if (is_.failed()) return is_.error.wError;
    return worst_ != RunCode::Ok ? worst_ : static_cast<RunCode>(is_.error.wErrorDetail);
  }

  void HandOverFailText(RunCode result) {
    HeapPtr<char> text(std::exchange(is_.Status.lpFailText, nullptr));
    if (result == RunCode::Fail && request_.failText)
      *request_.failText = {text.release(), is_.Status.dwFailLen};
  }

  IS& is_;
  const RunRequest& request_;
  RunCode worst_ = RunCode::Ok;
};

}  // namespace

RunCode Run(IS& is, const RunRequest& request) noexcept { return RunDriver(is, request).Run(); }

}  // namespace nexapi
