#include "trace_text.h"

#include <regex>

namespace nexapi::test {

std::string WithoutTimes(const std::string& trace) {
  static const std::regex time(R"(\n\d\d:\d\d:\d\d\.\d+  [A-Z][a-z]{2} \d+ \d{4})");
  return std::regex_replace(trace, time, "\n(time)");
}

std::string ComparableTrace(const std::string& trace) {
  static const std::regex place(R"(DI [0-9A-F]{8}:)");
  static const std::regex budget(
      R"(\nInsufficent (workfile|datafile) pages for [a-z]+: \d+ pages allocated\.\n)");
  return std::regex_replace(std::regex_replace(WithoutTimes(trace), place, "DI (place):"), budget, "");
}

}  // namespace nexapi::test
