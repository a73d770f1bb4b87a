#include "engine/pass.h"

#include "mapfile/card_info.h"
#include "validate/item_info.h"

namespace nexapi {
namespace {

CardSource SourceOf(const IS& is, uint16_t index) {
  const Card& card = is.lpCards[index];
  const std::string_view command = FieldText(is.lpCardInfo[index].szCommand);
  const bool auditNeedsItems = is.isAudited() && is.map().header.auditItemCount() != 0;
  return {
      .card = index,
      .number = static_cast<uint16_t>(index + 1 - (card.isInput() ? 0 : is.map().executable().inputCount)),
      .input = card.isInput(),
      .name = card.isDatabase() ? DatabaseReference::Format(command, is.serial) : std::string(command),
      .kind = card.adapterKind,
      .database = card.isDatabase(),
      .burst = card.isInput() && !card.isIntegral(),
      .openForUpdate = card.flags.Has(CardFlag::OpenForUpdate),
      .reuseWorkFile = card.flags.Has(CardFlag::ReuseWorkFile),
      .append = card.flags.Has(CardFlag::Append),
      .createMode = card.isDatabase() && card.flags.Has(CardFlag::DatabaseCreate),
      .recordsItems = card.isInput() || !card.flags.Has(CardFlag::NoItems) || card.hasExternalAdapter() ||
                      auditNeedsItems,
  };
}

}  // namespace

void Pass::StopUnlessTolerable(IS& is) const {
  const bool tolerable = runWorst == RunCode::ResourcesHeld || runWorst == RunCode::UnknownDataAtEnd ||
                         runWorst == RunCode::InputInvalid;
  if (!tolerable) is.error.SetIfClear(runWorst);
}

DS* OpenCard(IS& is, uint16_t index) {
  is.lpCards[index].wDS = index + 1;
  is.lpCurDS = is.storage.OpenDS(SourceOf(is, index));
  if (is.lpCurDS) is.lpCurDS->cardMark = 1;
  return is.lpCurDS;
}

void ShareSource(IS& is, uint16_t index) {
  const Card& owner = is.lpCards[index];
  for (const MAPREC& map : std::span(is.lpMaps).subspan(1)) {
    const std::span cards(is.lpCards);
    for (Card& card : owner.isInput() ? cards.subspan(map.firstCard, map.inputCount)
                                      : cards.subspan(map.firstOutput, map.outputCount)) {
      if (card.sourceId == owner.sourceId) card.wDS = index + 1;
    }
  }
}

Operand& BindCardOperand(IS& is, Card& card, DS& ds) {
  if (!card.wOperand) card.wOperand = is.GetOperand();
  Operand& operand = *card.wOperand;
  operand.Clear();
  operand.wf = &ds;
  const bool item = card.flags.Has(CardFlag::RootIsItem);
  operand.flags.Assign(OperandFlag::Value, item);
  if (item) SetItemInfo(is, &is.type(card.rootType), operand);
  operand.form.Assign(Form::Text, !card.flags.Has(CardFlag::RootIsNotText));
  return operand;
}

int32_t ReportCardDone(IS& is, uint16_t index, uint32_t count, bool flag, RunCode code) {
  const DS* ds = is.storage.ds(index);
  const int32_t handle = ds ? ds->hData().handle() : HostFile::kClosed;
  return is.lpHost->lpfnCardDone(is.lpHost->lpArg, handle, count, flag, static_cast<uint16_t>(code));
}

}  // namespace nexapi
