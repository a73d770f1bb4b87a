#include "engine/registry.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "base/host.h"
#include "runtime/instance.h"

namespace nexapi {
namespace {

template <typename Entry>
using Owned = std::vector<std::unique_ptr<Entry>>;

Owned<MS> lpMSBase;
Owned<IS> lpISBase;

// Counts the changes to the list of instances. It changes only under the host's lock, and it has a line of
// its own so that the threads that read it read it from their own caches.
alignas(64) std::atomic<uint64_t> instanceListVersion = 0;

void NoteInstanceListChanged() { instanceListVersion.fetch_add(1, std::memory_order_release); }

// The instance that this thread found last, as the list stood then. A host runs an instance again and again,
// and finding it again need not take the host's lock, which every thread of the host shares. Any change to
// the list of instances drops it.
struct FoundInstance {
  const void* handle = nullptr;
  uint64_t version = 0;
  IS* instance = nullptr;
};
thread_local FoundInstance lastFoundInstance;

// A database adapter names an instance by a serial number. Numbers are given in turn, so that one goes to
// another instance only after four billion more.
struct {
  std::mutex lock;
  uint32_t last = 0;
  std::map<uint32_t, const MS*> mapOf;
} serials;

// Once the numbers wrap around, those of instances that still exist are passed over, and so is 0.
uint32_t NewSerial(const MS& map) {
  const std::lock_guard lock(serials.lock);
  while (++serials.last == 0 || !serials.mapOf.emplace(serials.last, &map).second) continue;
  return serials.last;
}

std::unique_ptr<IS> WithoutSerial(std::unique_ptr<IS> instance) {
  const std::lock_guard lock(serials.lock);
  if (instance) serials.mapOf.erase(instance->serial);
  return instance;
}

auto Is(const void* handle) {
  return [handle](const auto& entry) { return entry.get() == handle; };
}

template <typename Entry>
Entry* FindIn(const Owned<Entry>& list, const void* handle, const HOSTIO& host) {
  if (!handle) return nullptr;
  const HostLock lock(host);
  const auto found = std::find_if(list.rbegin(), list.rend(), Is(handle));
  return found == list.rend() ? nullptr : found->get();
}

// `taken` is called under the lock once an entry has left the list.
template <typename Entry, typename Test>
std::unique_ptr<Entry> TakeFrom(
    Owned<Entry>& list, Test test, const HOSTIO& host, void (*taken)() = [] {}) {
  const HostLock lock(host);
  const auto found = std::find_if(list.rbegin(), list.rend(), test);
  if (found == list.rend()) return nullptr;
  std::unique_ptr<Entry> entry = std::move(*found);
  list.erase(std::next(found).base());
  taken();
  return entry;
}

}  // namespace

XMH List(std::unique_ptr<MS> map, const HOSTIO& host) {
  const HostLock lock(host);
  return HandleOf(*lpMSBase.emplace_back(std::move(map)));
}

XIH List(std::unique_ptr<IS> instance, const HOSTIO& host) {
  const HostLock lock(host);
  Reserve(lpISBase, lpISBase.size() + 1, Allocation::Buffer);
  instance->serial = NewSerial(instance->map());
  NoteInstanceListChanged();
  return HandleOf(*lpISBase.emplace_back(std::move(instance)));
}

MS* Find(XMH map, const HOSTIO& host) { return FindIn(lpMSBase, map, host); }

IS* Find(XIH instance, const HOSTIO& host) {
  FoundInstance& last = lastFoundInstance;
  const uint64_t version = instanceListVersion.load(std::memory_order_acquire);
  if (instance && last.handle == instance && last.version == version) return last.instance;
  IS* const found = FindIn(lpISBase, instance, host);
  if (found) last = {.handle = instance, .version = version, .instance = found};
  return found;
}

std::unique_ptr<MS> Unlist(XMH map, const HOSTIO& host) { return TakeFrom(lpMSBase, Is(map), host); }

std::unique_ptr<IS> Unlist(XIH instance, const HOSTIO& host) {
  return WithoutSerial(TakeFrom(lpISBase, Is(instance), host, NoteInstanceListChanged));
}

std::unique_ptr<IS> UnlistAnInstanceOf(const MS& map, const HOSTIO& host) {
  return WithoutSerial(TakeFrom(
      lpISBase, [&](const auto& instance) { return instance->lpMS == &map; }, host, NoteInstanceListChanged));
}

void ClearLists() {
  const std::lock_guard lock(serials.lock);
  serials.mapOf.clear();
  NoteInstanceListChanged();
  lpISBase = Owned<IS>();
  lpMSBase = Owned<MS>();
}

HeapPtr<uint8_t[]> CopyDBInfo(DatabaseReference reference) {
  const std::lock_guard lock(serials.lock);
  const auto found = serials.mapOf.find(reference.instance);
  return found == serials.mapOf.end() ? nullptr : CopyDBInfo(found->second->dbInfo, reference.entry);
}

}  // namespace nexapi
