#include "base/heap.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <initializer_list>

#include <fcntl.h>
#include <unistd.h>

namespace nexapi {

void DoAbortLog(std::string_view message) noexcept {
  const char* directory = std::getenv("PYM_TMP_DIR");
  std::array<char, 260> path;
  const int length = std::snprintf(path.data(), path.size(), "%s/pymAbort.log", directory ? directory : "./");
  if (length < 0 || static_cast<size_t>(length) >= path.size()) return;

  const int file = open(path.data(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (file < 0) return;
  const std::time_t now = std::time(nullptr);
  std::array<char, 26> date{};
  ctime_r(&now, date.data());
  for (const std::string_view part : {std::string_view(date.data()), message, std::string_view("\n\n")}) {
    if (write(file, part.data(), part.size()) < 0) break;
  }
  close(file);
}

void LogFailedAllocation() noexcept {
  DoAbortLog("Error: malloc() - Unable To Retrieve Additional New Memory.");
}

void LogFailedReallocation() noexcept {
  DoAbortLog("Error: realloc() - Unable To Retrieve Additional New Memory.");
}

void* GlobalAllocPtr(size_t size) noexcept {
  void* memory = std::calloc(std::max<size_t>(size, 1), 1);
  if (!memory && size != 0) LogFailedAllocation();
  return memory;
}

}  // namespace nexapi
