// The integers of a compiled map, as bytes to join or to place in a record.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace mapbuilder {

// The top byte goes first: 0x1234 in a width of 2 becomes 0x12, 0x34. A value that needs more
// bytes throws instead of being cut, so 256 is refused for a width of 1.
inline std::string BigEndian(uint64_t value, unsigned width) {
  if (value >> (8 * width) != 0) {
    throw std::length_error(std::to_string(value) + " does not fit " + std::to_string(width) + " bytes");
  }
  std::string bytes;
  while (width-- > 0) bytes += static_cast<char>(value >> (8 * width));
  return bytes;
}

inline std::string U8(uint64_t value) { return BigEndian(value, 1); }
inline std::string U16(uint64_t value) { return BigEndian(value, 2); }
inline std::string U32(uint64_t value) { return BigEndian(value, 4); }

// The count covers the text but not itself, and U8 throws once the text is longer than 255 bytes.
inline std::string Counted8(std::string_view bytes) { return U8(bytes.size()).append(bytes); }
inline std::string Counted16(std::string_view bytes) { return U16(bytes.size()).append(bytes); }

inline std::string PaddedToEven(std::string bytes) {
  if (bytes.size() % 2 != 0) bytes += '\0';
  return bytes;
}

// Overwrites in place, so the record keeps its length and the offsets of its other fields hold.
inline void Put(std::string& record, size_t offset, std::string_view bytes) {
  if (offset + bytes.size() > record.size()) throw std::out_of_range("bytes beyond the end of a record");
  record.replace(offset, bytes.size(), bytes);
}

constexpr unsigned BitIf(bool condition, unsigned bit) { return condition ? bit : 0; }

}  // namespace mapbuilder
