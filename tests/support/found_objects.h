// The objects that a validation trace says were found, in the order of its lines.
//
//   EXPECT_THAT(FoundObjects(result.trace), IsSupersetOf({Found{13, "Oslo", city}}));
#pragma once

#include <cstdint>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "mapbuilder/type.h"

namespace nexapi::test {

struct Found {
  Found(uint32_t at, std::string shown, uint16_t typeNumber)
      : offset(at), excerpt(std::move(shown)), type(typeNumber) {}
  Found(uint32_t at, std::string shown, mapbuilder::Type of) : Found(at, std::move(shown), of.number()) {}

  bool operator==(const Found&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Found& found) {
    return out << "{" << found.offset << ", '" << found.excerpt << "', " << found.type << "}";
  }

  uint32_t offset;
  std::string excerpt;  // as the trace shows the data
  uint16_t type;
};

inline std::vector<Found> FoundObjects(const std::string& trace, const char* verb = "was found to be of") {
  const std::regex line(std::string("\nData at offset ([0-9]+) \\('([^\n]*?)'\\) ") + verb +
                        " TYPE\n   X'([0-9A-F]{4})'");
  std::vector<Found> found;
  for (auto it = std::sregex_iterator(trace.begin(), trace.end(), line); it != std::sregex_iterator(); ++it) {
    found.emplace_back(static_cast<uint32_t>(std::stoul((*it)[1])), (*it)[2],
                       static_cast<uint16_t>(std::stoul((*it)[3], nullptr, 16)));
  }
  return found;
}

// Data as the trace shows it for a type that is not a syntax item.
inline std::string Shown(std::string_view bytes) {
  std::string shown;
  for (const char byte : bytes) {
    switch (byte) {
      case '\r':
        shown += "<CR>";
        break;
      case '\n':
        shown += "<LF>";
        break;
      case '\0':
        shown += "<NULL>";
        break;
      case '\x05':
        shown += "<QUOTE>";
        break;
      default:
        shown += byte;
    }
  }
  return shown;
}

// The found objects of one type.
inline std::vector<Found> FoundOf(const std::string& trace, mapbuilder::Type type) {
  std::vector<Found> all = FoundObjects(trace);
  std::erase_if(all, [&](const Found& found) { return found.type != type.number(); });
  return all;
}

}  // namespace nexapi::test
