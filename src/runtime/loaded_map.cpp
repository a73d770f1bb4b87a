/*
 * Loads a compiled map with its options and card descriptions, and works out the options of single
 * runs. Load reads the map, checks the options, describes the cards and then applies the host's
 * overrides, in that order, because an override changes a description that must already exist.
 * Options or overrides that cannot be used end the load with MapRefused. OptionsFor fills what a
 * run leaves open from the loaded options or from defaults.
 */
#include "runtime/loaded_map.h"

#include "mapfile/card_info.h"

namespace nexapi {
namespace {

constexpr uint32_t kSmallestPage = 2048;
constexpr uint32_t kLargestPage = 1024 * 1024;
constexpr uint16_t kLargestBudget = 1024;
constexpr uint16_t kDefaultRunBudget = 4;

// The size that was asked for when it is a usable one, else one that grows with the directory of types.
uint32_t ChoosePageSize(uint32_t wanted, size_t types) {
  // A size that is no multiple of 2048, such as 5000, is not refused but replaced by the derived
  // one.
  if (wanted != 0 && wanted % kSmallestPage == 0 && wanted <= kLargestPage) return wanted;
  uint32_t size = kSmallestPage;
  // The size doubles each time the limit does: 100 types pass 24, 48 and 96, which gives 2048 * 8
  // = 16384.
  for (size_t typeLimit = 24; types >= typeLimit && size < kLargestPage; typeLimit *= 2) size *= 2;
  return size;
}

RunOptions LoadOptions(const CompiledMap& map, const MapParms& parms) {
  RunOptions options = RunOptions::From(parms);
  // Tracing validation or mapping needs a file name at load.
  if (!parms.szTraceFile && options.byTrace.HasAny({TraceSwitch::Validation, TraceSwitch::Mapping})) {
    throw MapRefused{RunCode::BadOptions};
  }
  if (map.header.ignoresTraceOptions()) options.traceScope = {};
  options.traceScope.everyInput = options.traceScope.fromStart;
  options.pageSize = ChoosePageSize(parms.dwPageSize, map.types.size());
  options.workPages = std::max<uint16_t>(options.workPages, 1);
  options.dataPages = std::max<uint16_t>(options.dataPages, 1);
  if (options.workPages > kLargestBudget) options.workPages = options.dataPages = kLargestBudget;
  return options;
}

void DescribeCards(MS& map) {
  for (uint16_t index = 0; index < map.executableCardCount(); ++index) {
    map.cardInfos.push_back(DescribeCard(map, index));
    CARDREC& card = map.cards[index];
    // For a root with a fetched component, that component's maxOccurs becomes the card's limit,
    // which an input override may replace later.
    if (const COMP* fetched = map.FetchedComponent(card.rootType)) card.occurrenceLimit = fetched->maxOccurs;
  }
}

void ApplyOverride(MS& map, const CardInfo& wanted) {
  const bool input = wanted.byFlags & NEX_CARD_INPUT;
  const uint16_t inputs = map.executable().inputCount;
  // Cards are numbered from 1, inputs first. With 2 inputs and 3 cards, an input override may name
  // 1 or 2 and an output override only 3; this also keeps the indexes below in range.
  if (wanted.wCard <= (input ? 0 : inputs) || wanted.wCard > (input ? inputs : map.executableCardCount())) {
    throw MapRefused{RunCode::BadOverride};
  }
  CARDREC& card = map.cards[wanted.wCard - 1];
  CardInfo& info = map.cardInfos[wanted.wCard - 1];
  if (input) {
    card.mode.Assign(CardMode::Integral, wanted.dwIntegral != 0);
    // An integral card keeps the limit it had.
    if (!card.isIntegral()) card.occurrenceLimit = wanted.dwOccurrenceLimit;
    info.byFlags |= wanted.byFlags & NEX_CARD_REUSE_WORK_FILE;
  }
  // Flags are only added, so an override cannot switch off one that the description already has.
  // The card's own flags are then set from the merged ones.
  info.byFlags |= wanted.byFlags & NEX_CARD_APPEND;
  info.wAdapterKind = wanted.wAdapterKind;
  card.adapterKind = static_cast<uint8_t>(wanted.wAdapterKind);
  SetFieldText(info.szCommand, FieldText(wanted.szCommand));
  card.flags.Assign(CardFlag::ReuseWorkFile, info.byFlags & NEX_CARD_REUSE_WORK_FILE);
  card.flags.Assign(CardFlag::Append, info.byFlags & NEX_CARD_APPEND);
}

}  // namespace

std::unique_ptr<MS> MS::Load(std::string_view fileName, const MapParms& parms, const HOSTIO& host) {
  auto map = std::make_unique<MS>();
  map->szMapFile = fileName;
  static_cast<CompiledMap&>(*map) = ReadXCF(host, map->szMapFile);
  map->options = LoadOptions(*map, parms);
  map->szWorkDir = TextOrEmpty(parms.szWorkDir);
  map->stopCard = parms.wStopCard;
  DescribeCards(*map);

  // A null array counts as no overrides, whatever dwOverrides says.
  const std::span overrides(parms.lpOverrides, parms.lpOverrides ? parms.dwOverrides : 0);
  for (size_t i = 0; i < std::min(overrides.size(), map->cardInfos.size()); ++i) {
    overrides[i].byExternalDocument = map->cardInfos[i].byExternalDocument;
  }
  for (const CardInfo& wanted : overrides) ApplyOverride(*map, wanted);
  return map;
}

RunOptions MS::OptionsFor(const MapParms& parms) const {
  RunOptions own = RunOptions::From(parms);
  if (own.szTraceFile.empty()) own.szTraceFile = options.szTraceFile;
  if (own.byTrace.Has(TraceSwitch::Validation) || own.traceScope.outputCard != 0) {
    own.traceScope.everyInput = options.traceScope.everyInput;
  }
  // Zero stands for a value not given: the page size then comes from the load, but the two budgets
  // become 4 and not what the load was given.
  if (own.pageSize == 0) own.pageSize = options.pageSize;
  if (own.workPages == 0) own.workPages = kDefaultRunBudget;
  if (own.dataPages == 0) own.dataPages = kDefaultRunBudget;
  return own;
}

const COMP* MS::FetchedComponent(TypeId root) const {
  const TypeRec& type = types[root];
  // The pointer leads into comps, so it is good only while that vector is unchanged.
  return !type.initiator && !type.terminator && type.compCount == 1 ? &comps[type.firstComp] : nullptr;
}

bool MS::AddBreakPoint(const BreakPoint& breakPoint) {
  if (breakPoints.size() == kMaxBreakPoints) return false;
  breakPoints.emplace_back(breakPoint).mapNumber = GetMapNumber(FieldText(breakPoint.mapName));
  return true;
}

}  // namespace nexapi
