#include "base/buffer.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gmock/gmock.h>

#include "base/error_record.h"

namespace nexapi {
namespace {

TEST(Buffer, MovesFromItsSlotToTheHeapWithItsContents) {
  BufferPool pool;
  Buffer buffer(pool);
  EXPECT_EQ(pool.blocks(), 0u);
  buffer.AppendCopies(128, AsBytes("ab"));
  EXPECT_EQ(pool.slotsInUse(), 1u);

  buffer.Insert(1, AsBytes("-"));
  EXPECT_EQ(pool.slotsInUse(), 0u);
  buffer.Erase(4, 251);
  EXPECT_EQ(AsText(buffer), "a-baab");
  buffer.Assign(buffer.view().subspan(1, 3));
  buffer.Resize(4);
  EXPECT_EQ(AsText(buffer), std::string_view("-ba\0", 4));
}

TEST(BufferPool, AddsBlocksAndReusesTheirSlots) {
  BufferPool pool;
  std::vector<Buffer> buffers;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 33; ++i) buffers.emplace_back(pool, AsBytes(std::to_string(i)));
    EXPECT_EQ(pool.blocks(), 2u);
    EXPECT_EQ(pool.slotsInUse(), 33u);
    for (int i = 0; i < 33; ++i) EXPECT_EQ(AsText(buffers[i]), std::to_string(i));

    buffers[0] = std::move(buffers[1]);
    buffers[2].Release();
    buffers[2].Release();
    EXPECT_EQ(pool.slotsInUse(), 31u);
    buffers.clear();
    EXPECT_EQ(pool.slotsInUse(), 0u);
  }
}

TEST(Buffer, RefusesALengthBeyond32Bits) {
  ErrorRecord error;
  try {
    Buffer(AsBytes("x")).Extend(UINT32_MAX);
  } catch (const std::bad_alloc& failure) {
    error.SetOutOfMemory(failure);
  }
  EXPECT_EQ(error.wError, RunCode::OutOfMemory);
  EXPECT_EQ(error.wErrorDetail, 15);
}

TEST(AbortLog, AppendsDatedRecords) {
  std::string directory = testing::TempDir() + "abort_log_XXXXXX";
  ASSERT_TRUE(mkdtemp(directory.data()));
  setenv("PYM_TMP_DIR", directory.c_str(), 1);
  LogFailedAllocation();
  DoAbortLog("second");
  unsetenv("PYM_TMP_DIR");

  std::ostringstream log;
  log << std::ifstream(directory + "/pymAbort.log").rdbuf();
  EXPECT_THAT(log.str(), testing::MatchesRegex(
                             ".{24}\nError: malloc\\(\\) - Unable To Retrieve Additional New Memory.\n\n"
                             ".{24}\nsecond\n\n"));
  std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace nexapi
