// Comparing two values of any kinds: numbers by value, texts by their characters in their own sets, dates by
// the moments they name.
#pragma once

#include <optional>

#include "mapfile/opcodes.h"
#include "runtime/instance.h"

namespace nexapi {

enum class Order : int8_t { Less = -1, Equal = 0, Greater = 1 };

// The order of the first value against the second.
Order DoCompare(IS& is, Operand& first, Operand& second);

// The order of two texts. The second may be converted into a copy in the first's set; it is never converted
// where it lies. Either may have its bytes fetched from its card.
Order CompBOP(IS& is, Operand& first, Operand& second);

// The set of a value that DoCompare orders by its bytes alone against any other value of the same set: a text
// that is no number, date or literal, in a set whose characters have neither equivalents nor shifts. Nothing
// for any other value.
std::optional<CharSet> ByteOrderedSet(IS& is, const Operand& value);

// The order of the bytes of two values of one ByteOrderedSet, as DoCompare gives it in this mode; nothing
// where a byte of the second would count as a pattern code, which only DoCompare can weigh.
std::optional<Order> CompareByteOrdered(ByteView first, ByteView second, CompareMode mode);

// The first eight bytes of a text, the first of them highest, and zeros for those that it lacks: two such
// heads give CompareHeads what it needs to order most pairs of texts without reading their bytes.
uint64_t HeadOf(ByteView text);

// CompareByteOrdered for two texts of the given sizes by their heads; nothing where the heads do not tell.
std::optional<Order> CompareHeads(uint64_t first, size_t firstSize, uint64_t second, size_t secondSize,
                                  CompareMode mode);

// The order of two dates and times, by the parts that the first one's format has. A text is read by its own
// format first.
Order DoDTCompare(IS& is, Operand& first, Operand& second);

}  // namespace nexapi
