// Cutting a text into fields at the occurrences of a separator.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/buffer.h"
#include "charset/codec.h"

namespace nexapi {

// Where the separator matched, and the shift state behind it.
struct Separation {
  size_t start;
  size_t end;
  ShiftState shiftAfter;
};

// The bytes of the separator at the front of `data`, read in `shift`; 0 for no match.
using SeparatorMatcher = std::function<size_t(ByteView data, ShiftState shift)>;

// The separations from the front, up to `limit` of them. Units are `width` bytes each, or those of `chopMap`
// when `width` is 0. `minimumLength` is what the separator takes at least. With `followShifts`, the one-byte
// units SO and SI switch between single and double bytes.
std::vector<Separation> FindSeparations(ByteView text, const SeparatorMatcher& match, size_t minimumLength,
                                        size_t width, ByteView chopMap, bool followShifts,
                                        size_t limit = SIZE_MAX);

struct Field {
  size_t start;
  size_t end;
  ShiftState startShift;
};

// Field `magnitude` from the front, or from the back; nothing when there is no such field or it is empty.
std::optional<Field> NthField(const std::vector<Separation>& separations, size_t textLength,
                              uint32_t magnitude, bool fromBack);

// Appends a QEL field with the SO in front that a field inside a double-byte run needs, and the SI behind
// it that one ending in such a run needs.
void AppendStandaloneQel(ByteView text, const Field& field, Buffer& out);

}  // namespace nexapi
