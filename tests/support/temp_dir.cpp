/*
 * Makes a uniquely named directory under the system's temporary path and removes it with its
 * contents on destruction.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace nexapi::test {

TempDir::TempDir() : path_(std::filesystem::temp_directory_path() / "nexapi-test-XXXXXX") {
  if (mkdtemp(path_.data()) == nullptr) throw std::runtime_error("cannot create " + path_);
}

TempDir::~TempDir() { std::filesystem::remove_all(path_); }

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  // The unnamed stream closes at the end of this statement, so the bytes are written out before
  // the path is returned.
  std::ofstream(Path(name), std::ios::binary) << bytes;
  return Path(name);
}

std::string TempDir::Read(const std::string& name) const {
  std::ostringstream bytes;
  bytes << std::ifstream(Path(name), std::ios::binary).rdbuf();
  return bytes.str();
}

}  // namespace nexapi::test
