/*
 * Finds a month by comparing the low bytes of the leading characters with each name of the set in
 * turn.
 */
#include "value/month_name.h"

#include <algorithm>
#include <array>

namespace nexapi {
namespace {

constexpr size_t kShortNameLength = 3;
constexpr size_t kLongestName = 9;

}  // namespace

uint16_t GetMonthNoFromName(ByteView text, const CSDESC& set, uint8_t stop, bool shortNames) {
  const size_t width = IsUcs2(set.id) ? 2 : 1;
  const size_t lowByte = set.id == CharSet::UNICODE ? 1 : 0;
  std::array<uint8_t, kLongestName> word;
  size_t length = 0;
  // Half a character at the end is ignored.
  for (; length < word.size() && text.size() >= width && text[lowByte] != stop; text = text.subspan(width)) {
    word[length++] = text[lowByte];
  }

  const auto upper = [&set](uint8_t letter) { return set.charTypes.ToUpper(letter); };
  const auto& names = set.westNames.monthNames;
  for (uint16_t month = 1; month < names.size(); ++month) {
    const ByteView name = Take(names[month], shortNames ? kShortNameLength : kLongestName);
    // Compares as many letters as the name has, so "MAY2024" gives 5, while "MA" is too short and
    // gives 0.
    if (std::ranges::equal(Take({word.data(), length}, name.size()), name, {}, upper, upper)) return month;
  }
  return 0;
}

}  // namespace nexapi
