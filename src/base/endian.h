// Integers of a given byte order at any alignment.
#pragma once

#include <bit>
#include <cstdint>

namespace nexapi {

static_assert(std::endian::native == std::endian::little, "work files and native UTF-16 are little-endian");

constexpr uint16_t LoadBE16(const uint8_t* at) { return static_cast<uint16_t>(at[0] << 8 | at[1]); }
constexpr uint16_t LoadLE16(const uint8_t* at) { return static_cast<uint16_t>(at[1] << 8 | at[0]); }
constexpr uint32_t LoadBE32(const uint8_t* at) { return uint32_t{LoadBE16(at)} << 16 | LoadBE16(at + 2); }
constexpr uint32_t LoadLE32(const uint8_t* at) { return uint32_t{LoadLE16(at + 2)} << 16 | LoadLE16(at); }

constexpr void StoreBE16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value >> 8);
  at[1] = static_cast<uint8_t>(value);
}

constexpr void StoreLE16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

constexpr void StoreBE32(uint8_t* at, uint32_t value) {
  StoreBE16(at, static_cast<uint16_t>(value >> 16));
  StoreBE16(at + 2, static_cast<uint16_t>(value));
}

constexpr void StoreLE32(uint8_t* at, uint32_t value) {
  StoreLE16(at, static_cast<uint16_t>(value));
  StoreLE16(at + 2, static_cast<uint16_t>(value >> 16));
}

}  // namespace nexapi
