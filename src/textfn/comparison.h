// Comparing two values of any kinds: numbers by value, texts by their characters in their own sets, dates by
// the moments they name.
#pragma once

#include <optional>
#include <vector>

#include "mapfile/opcodes.h"
#include "runtime/instance.h"

namespace nexapi {

enum class Order : int8_t { Less = -1, Equal = 0, Greater = 1 };

// The order of the first value against the second.
Order DoCompare(IS& is, Operand& first, Operand& second);

// The order of two texts. The second may be converted into a copy in the first's set; it is never converted
// where it lies. Either may have its bytes fetched from its card.
Order CompBOP(IS& is, Operand& first, Operand& second);

// The set of a value that DoCompare orders by its code units alone against any other such value of the
// same set: a text that is no number, date or literal, in a set whose characters have neither shifts nor
// equivalents; in UCS-2, whole characters none of which has an equivalent. `bytes` are the value's. Nothing
// for any other value.
std::optional<CharSet> ByteOrderedSet(IS& is, const Operand& value, ByteView bytes);

// The set of a text that DoCompare orders, against any other of the same set, by a key made once for each:
// then `key` receives it, and two such keys order by their bytes, without codes, as the texts do. In a set
// that ICU serves, where the type has no language, the key is the code points of the characters, three bytes
// each, the highest first; in Shift_JIS and EUC it is the value of each character, its full-width forms
// folded into the characters they stand for, with the bytes that follow the value. Nothing, and `key`
// unchanged, for any other value, where a character does not decode or is cut short, or (`codesCount`) where
// a byte could count as a pattern code.
// A key takes at most so many bytes for each byte of the text.
inline constexpr size_t kMostKeyBytes = 3;
std::optional<CharSet> OrderKey(IS& is, const Operand& value, ByteView bytes, bool codesCount,
                                std::vector<uint8_t>& key);

// The order of two texts of one ByteOrderedSet, as DoCompare gives it in this mode; nothing where a byte of
// the second would count as a pattern code, which only DoCompare can weigh.
std::optional<Order> CompareByteOrdered(ByteView first, ByteView second, CharSet set, CompareMode mode);

// The first eight bytes of a text of the set, in the order of its code units, the first of them highest, and
// zeros for those that it lacks: two such heads give CompareHeads what it needs to order most pairs of texts
// without reading their bytes.
uint64_t HeadOf(ByteView text, CharSet set);

// CompareByteOrdered for two texts of the given sizes by their heads; nothing where the heads do not tell. A
// size above 8 may stand for any size above 8.
std::optional<Order> CompareHeads(uint64_t first, size_t firstSize, uint64_t second, size_t secondSize,
                                  CharSet set, CompareMode mode);

// Of a number that is not NONE: its sign, whether it is zero, and the length of its integer part followed by
// its first digits from the first that counts, so that two such heads order most pairs of numbers as
// DoCompare does without reading their digits.
struct NumberHead {
  uint64_t magnitude = 0;  // the length, then 14 digits of 4 bits each, zeros where the number has none
  bool negative = false;
  bool zero = false;
  bool whole = false;  // no digit that counts lies beyond the magnitude
};
NumberHead HeadOf(const MP& number);

// The order of two numbers by their heads; nothing where the heads do not tell.
std::optional<Order> CompareHeads(const NumberHead& first, const NumberHead& second);

// The order of two dates and times, by the parts that the first one's format has. A text is read by its own
// format first.
Order DoDTCompare(IS& is, Operand& first, Operand& second);

}  // namespace nexapi
