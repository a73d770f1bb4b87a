/*
 * Makes a chosen allocation fail while the engine is running, and counts the allocations made
 * there. The wrapped entry points mark the engine as active and put shields in place of the host's
 * callbacks, which mark the time spent in host code. The replaced allocation functions for C, C++
 * and ICU all ask Refuse, which reads those marks from one shared counter. A test calls
 * FailAllocation before the run it examines, and HasFailed or Counted after it.
 */
#include "engine/counting_heap.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <type_traits>

#include "nexapi/nexapi.h"
#include "unicode/uclean.h"

// The linker sends the program's calls of these to the __wrap_ forms below, and the __real_ forms to the C
// library's.
extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* memory, size_t size);
}

namespace nexapi::test::heap {
namespace {

// Shared by the whole program without locking, so the count is exact only while one thread
// allocates.
struct Counter {
  // Counts from 1. Zero refuses nothing, because the count is raised before it is compared.
  size_t failAt = 0;
  size_t counted = 0;
  bool failed = false;
  int engine = 0;  // entry points under way
  int host = 0;    // callbacks of the host under way, and Uncounted scopes
};

// Plain data, so that it is there before the first allocation of the program.
constinit Counter counter;

// Counts one allocation and tells whether it is to fail.
bool Refuse() {
  if (counter.engine == 0 || counter.host != 0) return false;
  // Equality refuses a single allocation and lets later ones through, so the engine can still
  // allocate while it handles the failure. With failAt 3, the first two succeed, the third fails
  // and the fourth succeeds.
  if (++counter.counted != counter.failAt) return false;
  counter.failed = true;
  return true;
}

// A depth rather than a flag, so nested entries keep counting until the outermost returns. The
// destructor also lowers it when an exception leaves the call.
struct EngineScope {
  EngineScope() { ++counter.engine; }
  ~EngineScope() { --counter.engine; }
};

// The host's callbacks as they were before ShieldHost replaced them. Every MemoryHost has the same ones.
HOSTIO originals{};
// Held once for the program: every shielded call reaches the callback of the latest load that gave
// one.
StatusProc originalStatus = nullptr;
ExitProc originalExit = nullptr;

template <auto kSlot, typename Function>
struct Shielded;

// A C function pointer carries no state, so the slot is a template argument: each slot gets a
// function of its own that knows which original to call.
template <auto kSlot, typename Result, typename... Arguments>
struct Shielded<kSlot, Result (*)(Arguments...)> {
  static Result Call(Arguments... arguments) {
    Uncounted host;
    return (originals.*kSlot)(arguments...);
  }
};

template <auto kSlot>
void Shield(HOSTIO& io) {
  using Function = std::remove_reference_t<decltype(io.*kSlot)>;
  constexpr Function shielded = &Shielded<kSlot, Function>::Call;
  // A null slot stays null, so the engine still sees that the host offers no such callback. A slot
  // already shielded is skipped, or the shield would be stored as its own original and call itself
  // without end.
  if (io.*kSlot == nullptr || io.*kSlot == shielded) return;
  originals.*kSlot = io.*kSlot;
  io.*kSlot = shielded;
}

int32_t ShieldedStatus(void* arg, const char* text, const RUNSTATUS* status) {
  Uncounted host;
  return originalStatus(arg, text, status);
}

int32_t ShieldedExit(void* arg, uint16_t kind, const char* text1, const char* text2, ExitParms* parms) {
  Uncounted host;
  return originalExit(arg, kind, text1, text2, parms);
}

void* Allocate(size_t size, bool nothrow) {
  // Calls the C library directly, since malloc would pass through the wrapper and count the same
  // allocation twice. A size of 0 becomes 1 because malloc may answer 0 with null, which would
  // look like a failure.
  void* memory = Refuse() ? nullptr : __real_malloc(size == 0 ? 1 : size);
  if (memory == nullptr && !nothrow) throw std::bad_alloc();
  return memory;
}

void* AllocateAligned(size_t size, std::align_val_t alignment, bool nothrow) {
  const auto align = static_cast<size_t>(alignment);
  // aligned_alloc wants a multiple of the alignment, so the size is rounded up: 20 bytes aligned
  // to 16 become 32, and 0 bytes become 16.
  const size_t rounded = (std::max<size_t>(size, 1) + align - 1) / align * align;
  void* memory = Refuse() ? nullptr : std::aligned_alloc(align, rounded);
  if (memory == nullptr && !nothrow) throw std::bad_alloc();
  return memory;
}

// ICU takes its memory from these, counted as the engine's own: ICU allocates only when the engine calls it.
void* IcuAllocate(const void*, size_t size) { return Refuse() ? nullptr : __real_malloc(size); }
// A refusal leaves the old block untouched, as a failed realloc does, so the caller still owns it.
void* IcuReallocate(const void*, void* memory, size_t size) {
  return Refuse() ? nullptr : __real_realloc(memory, size);
}
void IcuFree(const void*, void* memory) { std::free(memory); }

// Before anything uses ICU.
const bool icuCounted = [] {
  UErrorCode status = U_ZERO_ERROR;
  u_setMemoryFunctions(nullptr, IcuAllocate, IcuReallocate, IcuFree, &status);
  return U_SUCCESS(status);
}();

}  // namespace

void* New(size_t size, bool nothrow) { return Allocate(size, nothrow); }
void* NewAligned(size_t size, std::align_val_t alignment, bool nothrow) {
  return AllocateAligned(size, alignment, nothrow);
}

// Restarts the count and clears the failure flag, so n is relative to this call. With 0 nothing
// fails but counting goes on, which gives the number of allocations a run makes.
void FailAllocation(size_t n) {
  counter.failAt = n;
  counter.counted = 0;
  counter.failed = false;
}

// False after a run means that it made fewer than n counted allocations.
bool HasFailed() { return counter.failed; }

// Includes the refused allocation and those after it.
size_t Counted() { return counter.counted; }

// Changes the host's structure in place and may be repeated on it. A callback slot not listed here
// would have its allocations counted as the engine's.
void ShieldHost(HOSTIO& io) {
  Shield<&HOSTIO::lpfnOpen>(io);
  Shield<&HOSTIO::lpfnCreate>(io);
  Shield<&HOSTIO::lpfnSeek>(io);
  Shield<&HOSTIO::lpfnRead>(io);
  Shield<&HOSTIO::lpfnWrite>(io);
  Shield<&HOSTIO::lpfnClose>(io);
  Shield<&HOSTIO::lpfnDelete>(io);
  Shield<&HOSTIO::lpfnCardDone>(io);
  Shield<&HOSTIO::lpfnPassDone>(io);
  Shield<&HOSTIO::lpfnLock>(io);
  Shield<&HOSTIO::lpfnUnlock>(io);
  Shield<&HOSTIO::lpfnSeek64>(io);
  Shield<&HOSTIO::lpfnRuleStart>(io);
  Shield<&HOSTIO::lpfnRuleEnd>(io);
  Shield<&HOSTIO::lpfnFuncStart>(io);
  Shield<&HOSTIO::lpfnFuncEnd>(io);
  Shield<&HOSTIO::lpfnParamData>(io);
  Shield<&HOSTIO::lpfnGetMessage>(io);
}

// While a scope is open nothing is counted, even if the host code calls back into an entry point.
Uncounted::Uncounted() { ++counter.host; }
Uncounted::~Uncounted() { --counter.host; }

// The entry points that the harnesses call, counted while they run.
extern "C" {
XMH __real_LoadVorlMap(const char*, StatusProc, MapParms*, HOSTIO*, ExitProc, uint16_t*);
XMH __wrap_LoadVorlMap(const char* mapFile, StatusProc statusProc, MapParms* parms, HOSTIO* host,
                       ExitProc exitProc, uint16_t* status) {
  if (host != nullptr) ShieldHost(*host);
  if (statusProc != nullptr) originalStatus = statusProc;
  if (exitProc != nullptr) originalExit = exitProc;
  EngineScope engine;
  // Shields are passed only for callbacks that were given, so a null remains visible to the
  // engine.
  return __real_LoadVorlMap(mapFile, statusProc ? ShieldedStatus : nullptr, parms, host,
                            exitProc ? ShieldedExit : nullptr, status);
}

uint16_t __real_UnLoadVorlMap(XMH, HOSTIO*);
uint16_t __wrap_UnLoadVorlMap(XMH map, HOSTIO* host) {
  if (host != nullptr) ShieldHost(*host);
  EngineScope engine;
  return __real_UnLoadVorlMap(map, host);
}

XIH __real_GetInstance(XMH, HOSTIO*);
XIH __wrap_GetInstance(XMH map, HOSTIO* host) {
  if (host != nullptr) ShieldHost(*host);
  EngineScope engine;
  return __real_GetInstance(map, host);
}

uint16_t __real_RunInstance(XIH, CardInfo*, uint16_t, const char*, int32_t, HOSTIO*, FAILTEXT*, MapParms*);
uint16_t __wrap_RunInstance(XIH instance, CardInfo* overrides, uint16_t overrideCount, const char* workDir,
                            int32_t audit, HOSTIO* host, FAILTEXT* failText, MapParms* parms) {
  // Shielded again on each entry, because the caller may pass another structure or have changed
  // its slots since the last call.
  if (host != nullptr) ShieldHost(*host);
  EngineScope engine;
  return __real_RunInstance(instance, overrides, overrideCount, workDir, audit, host, failText, parms);
}

int32_t __real_FreeInstance(XIH, HOSTIO*);
int32_t __wrap_FreeInstance(XIH instance, HOSTIO* host) {
  if (host != nullptr) ShieldHost(*host);
  EngineScope engine;
  return __real_FreeInstance(instance, host);
}

CardInfo* __real_GetCardInfo(const char*, uint16_t*, HOSTIO*, MapInfo*, uint16_t*);
CardInfo* __wrap_GetCardInfo(const char* mapFile, uint16_t* count, HOSTIO* host, MapInfo* mapInfo,
                             uint16_t* status) {
  if (host != nullptr) ShieldHost(*host);
  EngineScope engine;
  return __real_GetCardInfo(mapFile, count, host, mapInfo, status);
}
}  // extern "C"

}  // namespace nexapi::test::heap

extern "C" {
void* __wrap_malloc(size_t size) { return nexapi::test::heap::Refuse() ? nullptr : __real_malloc(size); }
void* __wrap_calloc(size_t count, size_t size) {
  return nexapi::test::heap::Refuse() ? nullptr : __real_calloc(count, size);
}
void* __wrap_realloc(void* memory, size_t size) {
  return nexapi::test::heap::Refuse() ? nullptr : __real_realloc(memory, size);
}
}

using nexapi::test::heap::New;
using nexapi::test::heap::NewAligned;

// Replaced as well as malloc, because a shared C++ library's own operator new calls malloc where
// the linker's redirection doesn't reach.
void* operator new(size_t size) { return New(size, false); }
void* operator new[](size_t size) { return New(size, false); }
// The nothrow forms must get null back: an exception leaving a noexcept function ends the program.
void* operator new(size_t size, const std::nothrow_t&) noexcept { return New(size, true); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return New(size, true); }
void* operator new(size_t size, std::align_val_t alignment) { return NewAligned(size, alignment, false); }
void* operator new[](size_t size, std::align_val_t alignment) { return NewAligned(size, alignment, false); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return NewAligned(size, alignment, true);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return NewAligned(size, alignment, true);
}

// Blocks from malloc and from aligned_alloc both go back through free, so the forms below can
// ignore size and alignment.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
