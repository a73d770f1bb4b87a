/*
 * Calls a FileHost through its HOSTIO table, against real files in a temporary folder. A count
 * given to lpfnCardDone with its flag set takes effect at lpfnPassDone: from then on offsets start
 * behind the bytes consumed. The fixture's helpers fill in the arguments that stay the same,
 * io.lpArg first.
 */
#include "host/file_host.h"

#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "nexapi/run_codes.h"
#include "support/temp_dir.h"

namespace filehost {
namespace {

constexpr FileClass kData = 4;

class FileHostTest : public testing::Test {
 protected:
  int32_t Open(const std::string& path, uint16_t share) {
    return io.lpfnOpen(io.lpArg, path.c_str(), kData, share);
  }
  int32_t Create(const std::string& path) { return io.lpfnCreate(io.lpArg, path.c_str(), kData, 0); }
  uint32_t Seek(int32_t file, uint32_t offset, int32_t whence) {
    return io.lpfnSeek(io.lpArg, file, offset, whence);
  }
  int32_t Write(int32_t file, std::string_view text) {
    return io.lpfnWrite(io.lpArg, file, text.data(), text.size());
  }
  int32_t Done(int32_t file, uint32_t count, uint32_t flag) {
    return io.lpfnCardDone(io.lpArg, file, count, flag, 0);
  }
  void EndPass() { EXPECT_EQ(io.lpfnPassDone(io.lpArg, NEX_OK, 0), NEX_OK); }

  // Reads at most 16 bytes, so an expected text must be shorter to show that the data ends there
  // too. It moves the file's position.
  std::string ReadAt(int32_t file, uint32_t offset) {
    char bytes[16];
    Seek(file, offset, NEX_SEEK_SET);
    return std::string(bytes, io.lpfnRead(io.lpArg, file, bytes, sizeof bytes));
  }

  // The order matters: io refers into host and must follow it, and dir, being first, is destroyed
  // after the host.
  nexapi::test::TempDir dir;
  FileHost host;
  const HOSTIO& io = *host.io();
};

TEST_F(FileHostTest, CreatesWritesReadsBackAndDeletes) {
  const std::string path = dir.Write("data", "older and longer");
  const int32_t file = Create(path);
  EXPECT_EQ(Write(file, "abcdef"), 6);
  // Six bytes were written, so two back is offset 4 and the X replaces the "e".
  EXPECT_EQ(Seek(file, -2, NEX_SEEK_CUR), 4u);
  EXPECT_EQ(Write(file, "X"), 1);
  EXPECT_EQ(ReadAt(file, 2), "cdXf");
  EXPECT_EQ(io.lpfnClose(io.lpArg, file, 0), 0);
  EXPECT_EQ(io.lpfnClose(io.lpArg, file, 0), -1);
  EXPECT_EQ(dir.Read("data"), "abcdXf");
  io.lpfnDelete(io.lpArg, path.c_str(), kData);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(FileHostTest, OnlyTheWideSeekReachesPastFourGigabytes) {
  const int32_t file = Create(dir.Path("sparse"));
  EXPECT_EQ(Seek(file, 0x9000'0000, NEX_SEEK_SET), 0x9000'0000u);
  // The offset comes as a high and a low word: 1 and 5 make 0x1'0000'0005, and the byte written
  // there ends the file at 6.
  EXPECT_EQ(io.lpfnSeek64(io.lpArg, file, 1, 5, NEX_SEEK_SET), 0x1'0000'0005);
  EXPECT_EQ(Write(file, "x"), 1);
  EXPECT_EQ(io.lpfnSeek64(io.lpArg, file, 0, 0, NEX_SEEK_END), 0x1'0000'0006);
  EXPECT_EQ(Seek(file, 0, NEX_SEEK_END), UINT32_MAX);
}

TEST_F(FileHostTest, AnInputInFetchUnitsStartsAgainBehindWhatWasConsumed) {
  for (const uint16_t share : {NEX_OPEN_READ, NEX_OPEN_UPDATE}) {
    const int32_t file = Open(dir.Write("in", "one two"), share);
    EXPECT_EQ(ReadAt(file, 0), "one two");
    EXPECT_EQ(Done(file, 7, 0), 0);  // read whole: the offsets stay
    EXPECT_EQ(Done(file, 4, 1), 0);
    EXPECT_EQ(ReadAt(file, 1), "ne two");  // for the rules of this pass
    EndPass();
    EXPECT_EQ(ReadAt(file, 1), "wo");
    // Seven bytes less the four consumed leave three, so consuming all three below returns 1 as
    // well.
    EXPECT_EQ(Seek(file, 0, NEX_SEEK_END), 3u);
    EXPECT_EQ(Done(file, 0, 1), 1);  // stuck
    EXPECT_EQ(Done(file, 3, 1), 1);
  }
}

TEST_F(FileHostTest, EachPassOfAnOutputFollowsTheLast) {
  const int32_t file = Open(dir.Write("out", "old "), NEX_OPEN_UPDATE);
  const uint32_t base = Seek(file, 0, NEX_SEEK_END);
  EXPECT_EQ(Done(file, 0, 1), 0);
  for (const std::string_view pass : {"one ", "two"}) {
    // The same base serves both passes: "one " lands at 4, and once its four bytes are consumed,
    // base 4 means byte 8 of the file.
    Seek(file, base, NEX_SEEK_SET);
    Write(file, pass);
    EXPECT_EQ(Done(file, pass.size(), 1), 0);
    EndPass();
  }
  EXPECT_EQ(dir.Read("out"), "old one two");
}

TEST_F(FileHostTest, RemembersWhatFailedAndWhy) {
  EXPECT_EQ(Open(dir.Path("missing"), NEX_OPEN_UPDATE), -1);
  EXPECT_EQ(Write(Create("/dev/full"), "x"), -1);
  const std::vector<Failure>& failures = host.failures();
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].file, dir.Path("missing"));
  EXPECT_EQ(failures[0].error, std::errc::no_such_file_or_directory);
  EXPECT_EQ(failures[1].error, std::errc::no_space_on_device);
}

TEST_F(FileHostTest, AllHostsShareOneLock) {
  FileHost other;
  bool released = false;
  io.lpfnLock(io.lpArg);
  std::thread rival([&] {
    other.io()->lpfnLock(&other);
    EXPECT_TRUE(released);
    other.io()->lpfnUnlock(&other);
  });
  // Gives the rival time to reach its lock call; without the wait it might start late and find
  // released set even if the locks were separate.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  released = true;
  io.lpfnUnlock(io.lpArg);
  rival.join();
}

TEST_F(FileHostTest, LabelsFitTheirBuffer) {
  char buffer[8];
  EXPECT_STREQ(io.lpfnGetMessage(io.lpArg, "Depth", buffer, sizeof buffer), "Depth");
  // Eight bytes hold seven characters and the closing null, so the label is cut short.
  EXPECT_STREQ(io.lpfnGetMessage(io.lpArg, "TotalEntries", buffer, sizeof buffer), "Total e");
}

}  // namespace
}  // namespace filehost
