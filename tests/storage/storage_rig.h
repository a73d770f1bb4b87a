// A Storage over an in-memory host, with pages so small that everything crosses their edges.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/navigation.h"
#include "storage/storage.h"
#include "support/memory_host.h"

namespace nexapi {

inline constexpr uint16_t kTypes = 6;
inline constexpr uint32_t kTinyPage = 176;
inline constexpr int kItemsPerTinyPage = 7;
inline constexpr const char* kWorkDirectory = "work/";

// Text in which a misplaced stretch shows.
inline std::string Pattern(size_t size, size_t from = 0) {
  std::string text;
  for (size_t i = from; i < from + size; ++i) text += static_cast<char>('!' + (i + i / 89 * 7) % 89);
  return text;
}

inline std::string Text(const CardBytes& found) { return std::string(AsText(found.bytes)); }

inline DI Item(uint16_t type, uint32_t offset, uint32_t length, uint8_t level = 1) {
  return {.byLevel = level, .wType = type, .dwOffset = offset, .dwLength = length};
}

// Items of type 2, one for each byte from offset 0 on.
inline void RecordMany(DS& ds, uint32_t count) {
  for (uint32_t offset = 0; offset < count; ++offset) ds.Record(Item(2, offset, 1));
}

// The item and those of its type that follow.
inline std::vector<DIADDR> Follow(ItemRef item, DIADDR bound = {}) {
  std::vector<DIADDR> addresses;
  for (; item; item = GetNextDI(std::move(item), bound)) addresses.push_back(item.address());
  return addresses;
}

inline void PrintTo(DIADDR address, std::ostream* out) { *out << address.page() << ':' << address.slot(); }

struct RigOptions {
  uint32_t pageSize = kTinyPage;
  const char* workDirectory = "";
  uint16_t pageLimit = UINT16_MAX;
  StatusProc statusProc = nullptr;
};

class StorageRig : public ::testing::Test {
 protected:
  // Two cards, and budgets of two.
  void BeginRun(const RigOptions& options = {}) {
    PageGeometry geometry = *PageGeometry::For(options.pageSize, kTypes, true);
    geometry.wPageLimit = options.pageLimit;
    storage_.BeginRun({host_.io(), options.statusProc, geometry, 2, 2, 2, options.workDirectory});
    error_ = {};
    if (!storage_.CreateSideFile()) error_.Raise(RunCode::WorkFileNotCreated);
  }

  DS& OpenInput(const std::string& data, CardSource source = {}) {
    source.name = "in";
    File(source.name) = data;
    return Open(source);
  }

  DS& Open(const CardSource& source) {
    DS* ds = storage_.OpenDS(source);
    if (!ds) throw FatalError{};
    return *ds;
  }

  template <typename Action>
  RunCode CodeOf(Action action) {
    try {
      action();
    } catch (const FatalError&) {
      EXPECT_TRUE(error_.failed());
    }
    return error_.wError;
  }

  std::string& File(const std::string& name) { return host_.files[name]; }
  bool Exists(const std::string& name) const { return host_.files.contains(name); }

  test::MemoryHost host_;
  ErrorRecord error_;
  RUNSTATUS status_{};
  Storage storage_{error_, status_};
};

}  // namespace nexapi
