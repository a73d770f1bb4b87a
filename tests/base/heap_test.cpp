/*
 * Checks that zeroed memory is zero or refused with OutOfMemory, and that the abort log appends
 * dated records to pymAbort.log. The log goes to the directory in PYM_TMP_DIR, or to the current
 * one when that is not set. The variable, the umask and the current directory belong to the whole
 * process, so the fixture or the test puts them back.
 */
#include "base/heap.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nexapi {
namespace {

namespace fs = std::filesystem;

// A directory of its own for each test, named in PYM_TMP_DIR while the test runs.
class AbortLog : public testing::Test {
 protected:
  AbortLog() {
    // mkdtemp writes the name it picks over the six X, so it is given the string's own bytes.
    directory_ = testing::TempDir() + "abort_log_XXXXXX";
    EXPECT_TRUE(mkdtemp(directory_.data()));
  }
  ~AbortLog() override {
    unsetenv("PYM_TMP_DIR");
    fs::remove_all(directory_);
  }

  static std::string Read(const fs::path& file) {
    std::ostringstream log;
    log << std::ifstream(file).rdbuf();
    return log.str();
  }

  std::string directory_;
};

TEST(AllocateZeroed, GivesZerosAndRefusesACountWhoseBytesOverflow) {
  const HeapPtr<uint32_t[]> memory = AllocateZeroed<uint32_t>(300, Allocation::Page);
  EXPECT_TRUE(std::all_of(memory.get(), memory.get() + 300, [](uint32_t word) { return word == 0; }));
  try {
    // Its bytes would wrap around to 4.
    AllocateZeroed<uint32_t>(SIZE_MAX / 4 + 2, Allocation::Page);
    ADD_FAILURE() << "no failure";
  } catch (const OutOfMemory& failure) {
    EXPECT_EQ(failure.allocation(), Allocation::Page);
    // The size is told in 32 bits, and a count of bytes too great for them as the highest value.
    EXPECT_EQ(failure.size(), UINT32_MAX);
  }
}

TEST_F(AbortLog, AppendsDatedRecords) {
  const std::string& directory = directory_;
  setenv("PYM_TMP_DIR", directory.c_str(), 1);
  LogFailedAllocation();
  DoAbortLog("second");
  // The 24 characters are the date and time. Both records stand in the file, so the second call
  // added to it.
  EXPECT_THAT(
      Read(directory + "/pymAbort.log"),
      testing::MatchesRegex(".{24}\nError: malloc\\(\\) - Unable To Retrieve Additional New Memory.\n\n"
                            ".{24}\nsecond\n\n"));
}

TEST_F(AbortLog, IsWrittenOnlyWhereItCanBe) {
  // The path has room for 246 characters of directory, a slash and the file's name.
  std::string longest = directory_ + "/";
  // 246 characters, the slash and the 12 of pymAbort.log make 259, or 260 bytes with a final zero.
  longest += std::string(246 - longest.size(), 'd');
  ASSERT_TRUE(fs::create_directory(longest));
  const std::string tooLong = longest + "e";
  ASSERT_TRUE(fs::create_directory(tooLong));
  const struct {
    std::string directory;
    bool written;
  } cases[] = {
      {longest, true},
      {tooLong, false},
      {directory_ + "/absent", false},
  };
  for (const auto& c : cases) {
    setenv("PYM_TMP_DIR", c.directory.c_str(), 1);
    DoAbortLog("message");
    EXPECT_EQ(fs::exists(c.directory + "/pymAbort.log"), c.written) << c.directory.size();
  }
  EXPECT_FALSE(fs::exists(directory_ + "/absent"));
}

TEST_F(AbortLog, GoesToTheCurrentDirectoryWithPermissionsForAll) {
  const fs::path before = fs::current_path();
  fs::current_path(directory_);
  const mode_t mask = umask(0);
  DoAbortLog("here");
  // Under this mask a new file would get 0640 at most. The file is already there, and the second
  // call must leave its 0666 alone.
  umask(027);
  DoAbortLog("again");
  umask(mask);
  fs::current_path(before);

  const std::string file = directory_ + "/pymAbort.log";
  EXPECT_THAT(Read(file), testing::MatchesRegex(".{24}\nhere\n\n.{24}\nagain\n\n"));
  struct stat status {};
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0666u);
}

}  // namespace
}  // namespace nexapi
