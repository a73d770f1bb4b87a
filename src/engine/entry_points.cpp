// The sixteen functions that the library exports. No exception gets past them.
#include "engine/registry.h"
#include "engine/run_driver.h"
#include "external/parser_block.h"
#include "functions/profiler.h"
#include "mapfile/card_info.h"
#include "nexapi/nexapi.h"
#include "runtime/instance.h"

using namespace nexapi;

namespace {

constexpr uint16_t kUnloaded = 1;

// Runs an action outside any run, and tells how it went.
template <typename Action>
uint16_t StatusOf(Action action) noexcept {
  try {
    action();
    return NEX_OK;
  } catch (const MapRefused& refusal) {
    return static_cast<uint16_t>(refusal.status);
  } catch (const std::bad_alloc& failure) {
    ErrorRecord().SetOutOfMemory(failure);
    return NEX_OUT_OF_MEMORY;
  }
}

template <typename T>
void Report(T* where, std::type_identity_t<T> what) {
  if (where) *where = what;
}

}  // namespace

int32_t LibMain(uint32_t) { return 1; }

XMH LoadVorlMap(const char* mapFile, StatusProc statusProc, MapParms* parms, HOSTIO* host, ExitProc exitProc,
                uint16_t* status) {
  XMH handle = nullptr;
  Report(status, StatusOf([&] {
           if (!parms) throw MapRefused{RunCode::BadOptions};
           if (!host) throw MapRefused{RunCode::MapNotOpened};
           std::unique_ptr<MS> map = MS::Load(TextOrEmpty(mapFile), *parms, *host);
           map->statusProc = statusProc;
           map->exitProc = exitProc;
           handle = List(std::move(map), *host);
         }));
  return handle;
}

uint16_t UnLoadVorlMap(XMH map, HOSTIO* host) {
  const std::unique_ptr<MS> unlisted = map && host ? Unlist(map, *host) : nullptr;
  if (!unlisted) return NEX_BAD_MAP_HANDLE;
  while (const std::unique_ptr<IS> instance = UnlistAnInstanceOf(*unlisted, *host)) {
    StatusOf([&] { EndProfile(*instance, *host); });
    StatusOf([&] { HandleFreeInstance(*instance, *host); });
  }
  NoteUnloadedMap(*unlisted);
  return kUnloaded;
}

XIH GetInstance(XMH map, HOSTIO* host) {
  XIH handle = nullptr;
  if (const MS* loaded = host ? Find(map, *host) : nullptr) {
    StatusOf([&] { handle = List(std::make_unique<IS>(*loaded), *host); });
  }
  return handle;
}

uint16_t RunInstance(XIH instance, CardInfo* overrides, uint16_t overrideCount, const char* workDir,
                     int32_t audit, HOSTIO* host, FAILTEXT* failText, MapParms* parms) {
  IS* is = host ? Find(instance, *host) : nullptr;
  if (!is) return NEX_BAD_INSTANCE_HANDLE;
  return static_cast<uint16_t>(Run(*is, {.host = *host,
                                         .overrides = {overrides, overrides ? overrideCount : 0u},
                                         .workDir = workDir,
                                         .audit = audit,
                                         .failText = failText,
                                         .parms = parms}));
}

int32_t FreeInstance(XIH instance, HOSTIO* host) {
  const std::unique_ptr<IS> unlisted = instance && host ? Unlist(instance, *host) : nullptr;
  if (unlisted) {
    StatusOf([&] { EndProfile(*unlisted, *host); });
    StatusOf([&] { HandleFreeInstance(*unlisted, *host); });
  }
  return unlisted != nullptr;
}

uint16_t RunVorlMap(XMH map, CardInfo* overrides, uint16_t overrideCount, const char* workDir, int32_t audit,
                    HOSTIO* host, FAILTEXT* failText, MapParms* parms) {
  const XIH instance = GetInstance(map, host);
  if (!instance) return NEX_BAD_MAP_HANDLE;
  const uint16_t code =
      RunInstance(instance, overrides, overrideCount, workDir, audit, host, failText, parms);
  FreeInstance(instance, host);
  return code;
}

uint16_t PerformMapping(const char* mapFile, StatusProc statusProc, MapParms* parms, HOSTIO* host,
                        ExitProc exitProc, FAILTEXT* failText) {
  if (!parms) return NEX_BAD_OPTIONS;
  MapParms withoutOverrides = *parms;
  withoutOverrides.dwOverrides = 0;
  uint16_t code = NEX_OK;
  const XMH map = LoadVorlMap(mapFile, statusProc, &withoutOverrides, host, exitProc, &code);
  if (!map) return code;
  code = RunVorlMap(map, parms->lpOverrides, static_cast<uint16_t>(parms->dwOverrides), nullptr,
                    parms->hAudit, host, failText, parms);
  UnLoadVorlMap(map, host);
  return code;
}

int32_t SetCardCharset(XMH map, HOSTIO* host, uint16_t card, uint8_t charset) {
  MS* loaded = host ? Find(map, *host) : nullptr;
  if (!loaded || card >= loaded->cards.size()) return 0;
  const TypeId root = loaded->cards[card].rootType;
  return StatusOf([&] { loaded->SetTypeCharset(root, static_cast<CharSet>(charset)); }) == NEX_OK;
}

uint16_t SetBreakPoint(XMH map, HOSTIO* host, const BreakPoint* breakPoint, uint32_t add) {
  MS* loaded = host ? Find(map, *host) : nullptr;
  if (!loaded) return NEX_BAD_MAP_HANDLE;
  if (static_cast<uint8_t>(add) == 0) loaded->breakPoints.clear();
  return StatusOf([&] {
    if (breakPoint && !loaded->AddBreakPoint(*breakPoint))
      throw OutOfMemory(Allocation::Buffer, sizeof(BreakPoint));
  });
}

CardInfo* GetCardInfo(const char* mapFile, uint16_t* count, HOSTIO* host, MapInfo* mapInfo,
                      uint16_t* status) {
  CardList list;
  Report(status, StatusOf([&] {
           if (!host) throw MapRefused{RunCode::MapNotOpened};
           list = ReadCardInfo(*host, std::string(TextOrEmpty(mapFile)), mapInfo);
         }));
  Report(count, list.count);
  return list.cards.release();
}

void* GetDBInfo(const char* reference) {
  HeapPtr<uint8_t[]> copy;
  if (const auto parsed = DatabaseReference::Parse(TextOrEmpty(reference))) {
    StatusOf([&] { copy = CopyDBInfo(*parsed); });
  }
  return copy.release();
}

void* GetDBInfoFromXCF(const char* mapFile, const char* reference, HOSTIO* host) {
  HeapPtr<uint8_t[]> copy;
  const auto entry = DatabaseReference::ParseEntry(TextOrEmpty(reference));
  if (host && entry) {
    StatusOf([&] { copy = ReadDBInfo(*host, std::string(TextOrEmpty(mapFile)), *entry); });
  }
  return copy.release();
}

XMH CheckXMH(XMH map, HOSTIO* host) { return host && Find(map, *host) ? map : nullptr; }

XIH CheckXIH(XIH instance, HOSTIO* host) { return host && Find(instance, *host) ? instance : nullptr; }

void VorlAbort() {
  AbandonProfile();
  ClearLists();
}
