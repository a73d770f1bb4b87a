// What the two kinds of edit string, compiled number formats and compiled date formats, have in common: each
// is a sequence of elements of varying length that a zero byte ends.
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>

#include "base/bytes.h"

namespace nexapi {

// The edit string without elements.
inline constexpr uint8_t dwZero[] = {0};

// Copies a compiled edit string, final zero byte included, into room of a fixed size and returns its size. A
// compiler asks for one byte more than it writes: when the room is no larger than the edit string, nothing is
// copied and the result is minus the size of the edit string.
inline int32_t CopyIntoRoom(ByteView editString, MutableBytes room) {
  const auto size = static_cast<int32_t>(editString.size());
  if (room.size() <= editString.size()) return -size;
  CopyBytes(room.data(), editString);
  return size;
}

// Steps over the elements of an edit string, and stops before one that is cut short. A copy looks ahead.
template <typename EditString>
class ElementIterator {
 public:
  using value_type = typename EditString::Element;
  using difference_type = std::ptrdiff_t;

  constexpr explicit ElementIterator(EditString format) : rest_(format) { Advance(); }

  constexpr const value_type& operator*() const { return element_; }
  constexpr const value_type* operator->() const { return &element_; }
  constexpr ElementIterator& operator++() {
    Advance();
    return *this;
  }
  constexpr void operator++(int) { ++*this; }
  constexpr bool atEnd() const { return atEnd_; }
  constexpr bool operator==(std::default_sentinel_t) const { return atEnd(); }

  // The element after this one.
  constexpr std::optional<value_type> Peek() const { return EditString(rest_).TakeElement(); }

 private:
  constexpr void Advance() {
    const std::optional<value_type> next = rest_.TakeElement();
    atEnd_ = !next;
    if (next) element_ = *next;
  }

  EditString rest_;
  value_type element_{};
  bool atEnd_ = false;
};

// Whether every element is whole and the zero byte follows the last. Bytes after that are not looked at.
template <typename EditString>
constexpr bool IsWellFormed(EditString format) {
  while (format.TakeElement()) {
  }
  return !format.bytes().empty() && format.bytes().front() == 0;
}

}  // namespace nexapi
