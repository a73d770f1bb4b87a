// Validating one input card: the parse of its data, the recording of its root, the card operand, the
// verdict, and the checks that nothing stays locked.
#include "validate/card_driver.h"

#include "external/parser_calls.h"
#include "runtime/leftovers.h"
#include "storage/navigation.h"
#include "validate/card_verdict.h"
#include "validate/item_info.h"
#include "validate/parser.h"
#include "validate/recorder.h"

namespace nexapi {
namespace {

class CardValidation {
 public:
  CardValidation(IS& is, uint16_t index, DS& ds, bool firstPass)
      : is_(is),
        index_(index),
        card_(is.lpCards[index]),
        ds_(ds),
        root_(is.type(card_.rootType)),
        firstPass_(firstPass) {}

  RunCode Run() {
    BeginCard();
    Parse();
    LS& rootLevel = RootLevel();
    RecordRoot(rootLevel);
    const LS& top = is_.parser.levels.top();
    operand_->offset = top.dwOffset;
    operand_->length = top.dwLength;
    is_.parser.dwConsumed = top.dwOffset + top.dwLength + top.wTermLen;

    RunCode result = GiveVerdict();
    FindRootItem(rootLevel);
    is_.delims.Reset();
    is_.storage.CompleteDS(ds_, StandsInForTheCard(result, rootLevel));
    const RunCode leftovers = ReportLeftovers(is_, is_.storage.EndCard(), kAfterValidation);
    if (result == RunCode::Ok) result = leftovers;
    WriteSummary(is_, Trace::EndOfInput, number());
    return result;
  }

 private:
  uint32_t number() const { return index_ + 1u; }
  bool engineParses() const { return !card_.hasExternalAdapter() && !root_.isExternal(); }

  void BeginCard() {
    is_.parser.BeginCard(index_);
    is_.lpCurDS = &ds_;
    operand_ = &BindCardOperand(is_, card_, ds_);
    ds_.actualContent.Clear();
    ds_.userMessages.Clear();
    is_.trace.byTraceFlags.Clear(TraceFlag::Building);
  }

  void Parse() {
    const Window& window = ds_.window();
    const uint32_t start = window.start();
    const uint32_t length = window.end() - std::min(window.end(), start);
    if (card_.hasExternalAdapter()) {
      CallExternalParser(is_, start, length, root_, ParserCommand::ParseAdapterData);
    } else if (!root_.isExternal()) {
      ValidateInput(is_, root_, ParseFlag::Asserted);
    } else {
      const ParserCommand command =
          root_.hasElementInfo() ? ParserCommand::ParseWithElementInfo : ParserCommand::Parse;
      CallExternalParser(is_, start, length, root_, command);
    }
  }

  // A group root leaves its components' level behind: the root spans the card up to where that level got.
  LS& RootLevel() {
    if (!engineParses() || card_.flags.Has(CardFlag::RootIsItem)) return is_.parser.levels[0];
    LS& level = is_.parser.levels[1];
    level.dwLength = level.dwOffset;
    level.dwOffset = 0;
    return level;
  }

  void RecordRoot(const LS& rootLevel) {
    if (is_.failed()) return;
    if (rootLevel.isVoid()) ds_.ReleaseDIsAfter(kFirstDI);
    if (rootLevel.dwLength != 0) SetRootFound(is_, root_);
  }

  RunCode GiveVerdict() {
    const bool burst = !card_.isIntegral();
    // A root group's own status is on the record below its level, as an item's is: the card's.
    const ObjectStatus status = is_.parser.levels[0].byStatus;
    const CardFacts facts{.burst = burst,
                          .laterPass = burst && !firstPass_,
                          .empty = ds_.byFlags.Has(DSFlag::Empty),
                          .external = root_.isExternal(),
                          .invalidSeen = is_.parser.byInvalidSeen,
                          .allConsumedBefore = ds_.byFlags.Has(DSFlag::AllConsumed),
                          .consumed = is_.parser.dwConsumed,
                          .rootStatus = status};
    const CardVerdict verdict = DecideCardVerdict(facts, [this] { return ds_.FindDataSize(); });
    if (verdict.allConsumed) ds_.byFlags.Set(DSFlag::AllConsumed);
    if (verdict.message) WriteSummary(is_, *verdict.message, number());
    if (verdict.typeInError && is_.map().StopsAtInput(static_cast<uint16_t>(number()))) {
      is_.error.SetIfClear(RunCode::InputTypeInError);
    }
    return verdict.code;
  }

  // A later run that reuses the work file takes its items for the card and calls the card valid, without a
  // look at the data: only the items of a card that was valid throughout, with its root recorded last, may
  // stand in for it. Otherwise that run would map a card found in error, drop the warnings of this one, or
  // find no root and refuse the file.
  bool StandsInForTheCard(RunCode verdict, const LS& rootLevel) const {
    return verdict == RunCode::Ok && card_.diRoot && card_.diRoot == ds_.items.lastRecorded() &&
           !rootLevel.byState.Has(LevelState::DefaultMatched);
  }

  // The card operand stands for the last object of the root type, which is the root.
  void FindRootItem(const LS& rootLevel) {
    card_.diRoot = {};
    operand_->diaddr = {};
    if (is_.error.wError != RunCode::WorkFileFull) {
      if (const ItemRef root = GethpDI(ds_, ds_.items.lastDI(card_.rootType))) {
        operand_->offset = root->dwOffset;
        operand_->length = root->dwLength;
        card_.diRoot = operand_->diaddr = root.address();
      }
    }
    if (rootLevel.byState.Has(LevelState::DefaultMatched)) {
      operand_->length = 0;
      operand_->offset = 0;
      operand_->form = Form::NONE;
    }
  }

  IS& is_;
  const uint16_t index_;
  Card& card_;
  DS& ds_;
  const TypeRec& root_;
  const bool firstPass_;
  Operand* operand_ = nullptr;
};

}  // namespace

RunCode Timing_ValidateAnInputCard(IS& is, uint16_t card, DS& ds, bool firstPass) {
  return CardValidation(is, card, ds, firstPass).Run();
}

}  // namespace nexapi
