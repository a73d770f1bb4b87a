// How the bytes of a binary or float operand are read as a number. The engine's byte order is little-endian,
// so 1, 2 and 4 bytes read as an unsigned integer of their own width.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/bytes.h"

namespace nexapi {

// Of any other length, the first four bytes, filled up with zeros.
inline uint32_t UnsignedValue(ByteView bytes) {
  uint32_t value = 0;
  if (!bytes.empty())
    std::memcpy(&value, bytes.data(), bytes.size() < sizeof value ? bytes.size() : sizeof value);
  return value;
}

// A single of 4 bytes widened; else the double in the first 8 bytes, as of a 10-byte float, filled up with
// zeros.
inline double FloatValue(ByteView bytes) {
  if (bytes.size() == sizeof(float)) {
    float single;
    std::memcpy(&single, bytes.data(), sizeof single);
    return single;
  }
  double value = 0;
  if (!bytes.empty())
    std::memcpy(&value, bytes.data(), bytes.size() < sizeof value ? bytes.size() : sizeof value);
  return value;
}

}  // namespace nexapi
