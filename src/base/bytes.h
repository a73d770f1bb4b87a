// Bytes, always with their length.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace nexapi {

using ByteView = std::span<const uint8_t>;
using MutableBytes = std::span<uint8_t>;

inline ByteView AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

inline std::string_view AsText(ByteView bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The memory image of a plain record.
template <typename Record>
ByteView ImageOf(const Record& record) {
  static_assert(std::is_trivially_copyable_v<Record>);
  return {reinterpret_cast<const uint8_t*>(&record), sizeof record};
}

// Unlike the members of span, these two accept a count beyond the end.
constexpr ByteView Take(ByteView bytes, size_t count) { return bytes.first(std::min(count, bytes.size())); }
constexpr ByteView Drop(ByteView bytes, size_t count) { return bytes.subspan(std::min(count, bytes.size())); }

inline bool Equal(ByteView a, ByteView b) { return AsText(a) == AsText(b); }
inline bool StartsWith(ByteView bytes, ByteView prefix) { return AsText(bytes).starts_with(AsText(prefix)); }
inline bool EndsWith(ByteView bytes, ByteView suffix) { return AsText(bytes).ends_with(AsText(suffix)); }

// Orders by unsigned bytes, a prefix first: -1, 0 or 1.
inline int CompareBytes(ByteView a, ByteView b) {
  const int order = AsText(a).compare(AsText(b));
  return (order > 0) - (order < 0);
}

// The areas may overlap. Returns the end of what was written.
inline uint8_t* CopyBytes(uint8_t* to, ByteView from) {
  if (!from.empty()) std::memmove(to, from.data(), from.size());
  return to + from.size();
}

// The text of a fixed field: up to its NUL, or all of it.
template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return {field, static_cast<size_t>(std::find(field, field + N, '\0') - field)};
}

// Fills a fixed field with as much of the text as leaves room for the NUL.
template <size_t N>
void SetFieldText(char (&field)[N], std::string_view text) {
  field[text.copy(field, N - 1)] = '\0';
}

// A text from the host, for which NULL means empty.
inline std::string_view TextOrEmpty(const char* text) { return text ? text : ""; }

}  // namespace nexapi
