// Finding the objects that a component rule names by a path of types.
#pragma once

#include <cstdint>
#include <span>

#include "base/endian.h"
#include "runtime/instance.h"

namespace nexapi {

// The words of a path of types that are not type numbers.
enum class PathMarker : uint16_t {
  AnyLevel = 0,  // the type that follows is taken at whatever level it lies
  AnyOccurrence = 0xFFFC,
  NthOccurrence = 0xFFFD,  // followed by n, counting from 1
  FirstValid = 0xFFFE,
  PreviousValid = 0xFFFF,
};

constexpr uint16_t WordOf(PathMarker marker) { return static_cast<uint16_t>(marker); }
constexpr bool IsTypeNumber(uint16_t word) {
  return word != WordOf(PathMarker::AnyLevel) && word < WordOf(PathMarker::AnyOccurrence);
}

// Reads the big-endian words of a path in rule code, which need not be aligned.
class PathWords {
 public:
  explicit PathWords(ByteView path) : path_(path) {}

  bool done() const { return path_.size() < 2; }
  // The next word, or `otherwise` at the end.
  uint16_t Next(uint16_t otherwise = 0) {
    if (done()) return otherwise;
    const uint16_t word = LoadBE16(path_.data());
    path_ = path_.subspan(2);
    return word;
  }

 private:
  ByteView path_;
};

// The words of a path that a caller has built itself, in the engine's own order.
class DecodedPathWords {
 public:
  explicit DecodedPathWords(std::span<const uint16_t> path) : path_(path) {}

  bool done() const { return path_.empty(); }
  uint16_t Next(uint16_t otherwise = 0) {
    if (done()) return otherwise;
    const uint16_t word = path_.front();
    path_ = path_.subspan(1);
    return word;
  }

 private:
  std::span<const uint16_t> path_;
};

// The item of the object that the path designates among those recorded so far in the card, as seen from the
// top level; none when there is none. The path is the compiled map's array of big-endian words.
//
// The first type names its last object at the top level, and each further type the last of its objects
// inside the one found. The markers go back from the object found to an earlier valid occurrence of its type
// at the same level: the previous one, the first, or the n-th. The marker of any occurrence names nothing
// here and is passed over.
DIADDR GTDDI(IS& is, DS& ds, ByteView path);
// The same for a path already decoded, such as the one type that a caller asks for.
DIADDR GTDDI(IS& is, DS& ds, std::span<const uint16_t> path);

}  // namespace nexapi
