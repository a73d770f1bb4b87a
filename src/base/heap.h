// Heap memory whose failure is reported by name and size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <string_view>

namespace nexapi {

// What was being allocated: the detail of RunCode::OutOfMemory, as the trace file shows it.
enum class Allocation : uint16_t {
  StringPool = 1,
  SeriesCursor = 2,
  DataSource = 3,
  AuditEntries = 3,
  OutputWindow = 4,
  Page = 7,
  GroupStack = 8,
  LevelStack = 9,
  AuditBuffer = 9,
  OperandTable = 10,
  RuleParameters = 12,
  ItemList = 13,
  IndexPositions = 14,
  Buffer = 15,
  PageControls = 17,
  DataPage = 18,
  FirstLastTables = 19,
  DelimiterTable = 20,
  PageBitmap = 22,
  CurrentWindow = 23,
  ActualContent = 25,
  UserMessages = 25,
  MainBlock = 26,
  BuildCode = 27,
  OpenScopes = 29,
  ScopePositions = 30,
  AuditSteps = 31,
  LastChain = 32,
  DatabaseInfo = 33,
  PageMap = 35,
};

// Thrown when the heap refuses, and when a table has reached a limit of its own.
class OutOfMemory : public std::bad_alloc {
 public:
  OutOfMemory(Allocation allocation, size_t size)
      : allocation_(allocation),
        size_(static_cast<uint32_t>(std::min<size_t>(size, std::numeric_limits<uint32_t>::max()))) {}

  Allocation allocation() const { return allocation_; }
  uint32_t size() const { return size_; }

 private:
  Allocation allocation_;
  uint32_t size_;
};

// Appends a dated record to "pymAbort.log" in the directory that PYM_TMP_DIR names, or in the current one.
// Allocates nothing and reports no failure of its own.
void DoAbortLog(std::string_view message) noexcept;
void LogFailedAllocation() noexcept;
void LogFailedReallocation() noexcept;

// Zeroed memory to be released with free(), as a host does; null, and a record in the abort log, on failure.
void* GlobalAllocPtr(size_t size) noexcept;

struct Free {
  void operator()(void* memory) const { std::free(memory); }
};
template <typename T>
using HeapPtr = std::unique_ptr<T, Free>;

// GlobalAllocPtr for `count` plain records, throwing on failure.
template <typename T>
HeapPtr<T[]> AllocateZeroed(size_t count, Allocation allocation) {
  if (count > std::numeric_limits<size_t>::max() / sizeof(T)) throw OutOfMemory(allocation, SIZE_MAX);
  HeapPtr<T[]> memory(static_cast<T*>(GlobalAllocPtr(count * sizeof(T))));
  if (!memory) throw OutOfMemory(allocation, count * sizeof(T));
  return memory;
}

// Makes room in a vector for `count` elements, growing it geometrically.
template <typename Vector>
void Reserve(Vector& table, size_t count, Allocation allocation) {
  if (count <= table.capacity()) [[likely]]
    return;
  const size_t capacity = std::max(count, 2 * table.capacity());
  try {
    table.reserve(capacity);
  } catch (const std::bad_alloc&) {
    table.capacity() == 0 ? LogFailedAllocation() : LogFailedReallocation();
    throw OutOfMemory(allocation, capacity * sizeof(typename Vector::value_type));
  }
}

template <typename Vector>
void Resize(Vector& table, size_t count, Allocation allocation) {
  Reserve(table, count, allocation);
  table.resize(count);
}

// Appends an element and returns it.
template <typename Vector>
auto& Push(Vector& table, typename Vector::value_type element, Allocation allocation) {
  Reserve(table, table.size() + 1, allocation);
  return table.emplace_back(std::move(element));
}

}  // namespace nexapi
