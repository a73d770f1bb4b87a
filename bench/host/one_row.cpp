/*
 * Loads the order map into an in-memory host, takes an instance and runs it repeatedly on the same
 * row. Both constructors end in OpenInstance, which ties the cards to files and makes one checked
 * run. The first object owns the loaded map and the others borrow it, so it must outlive them.
 */
#include "one_row.h"

#include <vector>

namespace nexapi::bench {
namespace {

constexpr char kMapFile[] = "orders.map";
constexpr char kTraceFile[] = "orders.trace";
constexpr char kScratchFile[] = "orders.tmp";

MapParms Parms() {
  MapParms parms{};
  parms.szWorkDir = "";
  parms.szTraceFile = kTraceFile;
  parms.szTempFile = kScratchFile;
  parms.hAudit = -1;
  parms.wPages = 16;
  return parms;
}

}  // namespace

OneRow::OneRow() : orders_(MakeOrders(1)), compiled_(OrderMap().Bytes()), ownsMap_(true) {
  host_.files[kMapFile] = compiled_;
  MapParms parms = Parms();
  uint16_t status = NEX_OK;
  map_ = LoadVorlMap(kMapFile, nullptr, &parms, host_.io(), nullptr, &status);
  if (!map_) Refuse("the order map would not load", status);
  OpenInstance();
}

OneRow::OneRow(const OneRow& loader)
    : orders_(loader.orders_), compiled_(loader.compiled_), map_(loader.map_) {
  // The loaded map is shared, but GetCardInfo reads the map file through this object's own host.
  host_.files[kMapFile] = compiled_;
  OpenInstance();
}

OneRow::~OneRow() {
  // The instance goes before the map it was taken from.
  if (instance_) FreeInstance(instance_, host_.io());
  if (ownsMap_) UnLoadVorlMap(map_, host_.io());
}

void OneRow::OpenInstance() {
  instance_ = GetInstance(map_, host_.io());
  if (!instance_) Refuse("no instance of the order map", 0);
  // Each card's command names its file.
  uint16_t count = 0;
  uint16_t status = NEX_OK;
  CardInfo* cards = GetCardInfo(kMapFile, &count, host_.io(), nullptr, &status);
  for (const CardInfo& card : std::vector<CardInfo>(cards, cards + count)) {
    if (card.byFlags & NEX_CARD_INPUT) {
      host_.files[card.szCommand] = orders_.input;
    } else {
      // Elements of a std::map do not move when others are added, so this pointer holds from run
      // to run.
      output_ = &host_.files[card.szCommand];
    }
  }
  std::free(cards);
  if (!output_ || count != 2) Refuse("the order map has other cards than one input and one output", status);
  Check();
}

void OneRow::Run(uint64_t times) {
  for (uint64_t i = 0; i < times; ++i) {
    MapParms parms = Parms();
    FAILTEXT fail{};
    const uint16_t code = RunInstance(instance_, nullptr, 0, "", -1, host_.io(), &fail, &parms);
    // Freed after each run so that repeated runs do not pile up memory; it is null if no text was
    // set.
    std::free(fail.lpText);
    if (code != NEX_OK) Refuse("a run of the one-row map failed", code);
  }
  // Compared once, after the last run, which keeps the comparison out of each run's cost.
  if (*output_ != orders_.output) {
    std::fprintf(stderr, "the one-row map wrote [%s], not [%s]\n", output_->c_str(), orders_.output.c_str());
    std::exit(1);
  }
}

void OneRow::Refuse(const char* what, unsigned code) {
  std::fprintf(stderr, "%s: code %u\n", what, code);
  std::exit(1);
}

}  // namespace nexapi::bench
