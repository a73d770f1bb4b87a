#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace nexrun {

// The exit status of a command that makes no sense.
inline constexpr int kUsageStatus = 64;

// Ends the program with one line on standard error.
class Error : public std::runtime_error {
 public:
  Error(int exitStatus, const std::string& message) : std::runtime_error(message), status(exitStatus) {}

  int status;
};

struct CardFile {
  size_t number;  // from 1, among the inputs or among the outputs
  std::string file;
};

// An empty text is an option that was not given.
struct Options {
  std::string map;
  bool listCards = false;
  std::vector<CardFile> inputs;
  std::vector<CardFile> outputs;
  std::string workDir;
  std::string trace;
  std::string audit;
  std::string profile;
  // A work file has at most 65535 pages, and an object takes 16 bytes in one. This size leaves room for a
  // thousand million objects.
  uint32_t pageSize = 256 * 1024;
  uint16_t pages = 64;
};

// Nothing when the command only asked for help, which has then been printed. Throws Error.
std::optional<Options> ParseOptions(int argc, char** argv);

}  // namespace nexrun
