/*
 * Brings an instance to a clean state for each run, reports progress to the host and fetches
 * operand bytes from storage. InitializeInstance releases what the last run held before it copies
 * the map's tables anew. CountForStatus calls ReportStatus only when its countdown has run out.
 */
#include "runtime/instance.h"

namespace nexapi {

IS::IS(const MS& map)
    : lpMS(&map),
      editStrings(STRPOOL::Over(map.editStrings)),
      operands(map.maps.size(), map.cards.size()),
      lpCardInfo(map.cardInfos),
      lpCards(map.cards.size()) {}

void IS::InitializeInstance(const HOSTIO& host, const MapParms* parms) {
  lpHost = &host;
  watched =
      host.lpfnRuleStart || host.lpfnRuleEnd || host.lpfnFuncStart || host.lpfnFuncEnd || host.lpfnParamData;
  error = {};
  Status = {.dwInputs = map().executable().inputCount, .dwOutputs = map().executable().outputCount};
  stack.BeginRun();
  options = parms ? map().OptionsFor(*parms) : map().options;
  icu.Reset(map().mapCharset, InvalidCharsOption(map().header.icuSubst(), options.byIcuSubst));

  ReleaseRunState();
  for (size_t card = 0; card < lpCards.size(); ++card) lpCards[card] = {map().cards[card]};
  lpMaps = map().maps;
  lpComps = map().comps;
  // Comes after ReleaseRunState, since values can hold ids and a view of edit strings that are
  // dropped here.
  editStrings.DropAdded();
  trace.Reset();
  trace.Switch(TraceFlag::Validation, options.traceScope.fromStart);
  scratch = {};
}

void IS::ReleaseRunState() {
  rules.Reset(map());
  output.Reset();
  parser.Reset();
  delims.Reset();
  values = {};
  match = {};
  for (Card& card : lpCards) card.wOperand = {};
  lpCurDS = nullptr;
}

bool IS::ReportStatus(const char* text) {
  // A StatusProc that returns 0 asks to stop.
  if (!map().statusProc || map().statusProc(lpHost->lpArg, text, &Status) != 0) return true;
  error.Set(RunCode::Cancelled);
  return false;
}

bool IS::CountForStatus() {
  uint32_t& countdown = output.wRuleCountdown;
  if (countdown != 0) {
    --countdown;
    return true;
  }
  const bool goOn = ReportStatus();
  // Read after the call, which hands the host Status to change. With an interval of 3, three calls
  // count down and the fourth reports; with 0, each call reports.
  countdown = Status.dwInterval;
  return goOn;
}

void IS::Fetch(Operand& operand) {
  CardBytes content = storage.GetDataPtr(*operand.wf, operand.diaddr, operand.offset, operand.length);
  // Must precede the Lock, which moves the content away.
  if (content.origin == BytesOrigin::ActualContent) operand.contentFlags = content.contentFlags;
  operand.Lock(std::move(content));
}

}  // namespace nexapi
