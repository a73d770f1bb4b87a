#include "trace_text.h"

#include <cctype>
#include <string_view>

namespace nexapi::test {
namespace {

bool Matches(std::string_view text, size_t at, std::string_view shape) {
  if (at + shape.size() > text.size()) return false;
  for (size_t index = 0; index < shape.size(); ++index) {
    const unsigned char c = text[at + index];
    const bool fits = shape[index] == '9'   ? std::isdigit(c) != 0
                      : shape[index] == 'X' ? std::isxdigit(c) != 0
                                            : c == shape[index];
    if (!fits) return false;
  }
  return true;
}

// Each place where `shape` begins, after `lead`, is given to `replace`, which returns how many bytes to drop
// there and what to put in their place.
template <typename Replace>
std::string Rewrite(const std::string& text, std::string_view lead, Replace replace) {
  std::string out;
  size_t done = 0;
  for (size_t at = text.find(lead); at != std::string::npos; at = text.find(lead, at + 1)) {
    if (at < done) continue;
    const auto [length, with] = replace(std::string_view(text), at);
    if (length == 0) continue;
    out.append(text, done, at - done).append(with);
    done = at + length;
  }
  return out.append(text, done);
}

// The trace without the clock's times, which no two runs share.
std::string WithoutTimes(const std::string& trace) {
  // "\n14:03:59.7  Dec 29 2026", with one to three digits of milliseconds and one or two of the day.
  return Rewrite(trace, "\n", [](std::string_view text, size_t at) -> std::pair<size_t, std::string_view> {
    if (!Matches(text, at, "\n99:99:99.")) return {0, {}};
    const size_t end = text.find('\n', at + 1);
    const std::string_view line = text.substr(at, end == std::string_view::npos ? text.npos : end - at);
    return line.find("  ") != line.npos && Matches(line, line.size() - 5, " 9999")
               ? std::pair{line.size(), "\n(time)"}
               : std::pair{size_t{0}, ""};
  });
}

}  // namespace

std::string ComparableTrace(const std::string& trace) {
  const std::string placeless =
      Rewrite(WithoutTimes(trace), "DI ",
              [](std::string_view text, size_t at) -> std::pair<size_t, std::string_view> {
                return Matches(text, at, "DI XXXXXXXX:") ? std::pair{size_t{12}, "DI (place):"}
                                                         : std::pair{size_t{0}, ""};
              });
  return Rewrite(placeless, "\nInsufficent ",
                 [](std::string_view text, size_t at) -> std::pair<size_t, std::string_view> {
                   static constexpr std::string_view kEnd = " pages allocated.\n";
                   const size_t end = text.find('\n', at + 1);
                   if (end == text.npos || text.substr(0, end + 1).substr(end + 1 - kEnd.size()) != kEnd)
                     return {0, {}};
                   return {end + 1 - at, ""};
                 });
}

}  // namespace nexapi::test
