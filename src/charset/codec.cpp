#include "charset/codec.h"

#include <algorithm>
#include <array>

#include "charset/code_points.h"

namespace nexapi {
namespace {

// In a set without shifts the length of a unit is told by its first byte alone.
//
// The walk over the units need not start at the start. It passes through every offset that no unit can reach
// across: one that each byte in reach before it, were a unit to begin there, would end at or before. Whatever
// units the walk took up to there, the last one before the offset ends on it. Well-formed text has such an
// offset at every character, so the walk starts at one near the end, and at the start only if none is there.
template <CharSet kSet>
size_t WholeUnitsLengthByLead(ByteView text) {
  static constexpr auto kLengths = [] {
    std::array<uint8_t, 256> lengths{};
    for (size_t lead = 0; lead < lengths.size(); ++lead) {
      const std::array<uint8_t, 8> unit = {static_cast<uint8_t>(lead)};
      ShiftState state = ShiftState::Single;
      lengths[lead] = NextUnit(kSet, unit, state).length;
    }
    return lengths;
  }();
  static constexpr size_t kLongest = *std::ranges::max_element(kLengths);
  constexpr size_t kSearched = 64;

  const auto isCrossed = [&](size_t offset) {
    for (size_t before = offset - std::min(offset, kLongest - 1); before < offset; ++before) {
      if (before + kLengths[text[before]] > offset) return true;
    }
    return false;
  };
  size_t length = text.size() - std::min(text.size(), kSearched);
  while (length < text.size() && isCrossed(length)) ++length;
  if (isCrossed(length)) length = 0;

  while (length < text.size()) {
    const size_t next = length + kLengths[text[length]];
    if (next > text.size()) break;
    length = next;
  }
  return length;
}

// Compiled for each set, so that the unit lengths are worked out inline.
template <CharSet kSet>
size_t WholeUnitsLengthIn(ByteView text) {
  size_t length = 0;
  for (ShiftState state = ShiftState::Single; length < text.size();) {
    const TextUnit unit = NextUnit(kSet, text.subspan(length), state);
    if (unit.isCut) break;
    length += unit.length;
  }
  return length;
}

}  // namespace

size_t WholeUnitsLength(CharSet set, ByteView text) {
  switch (set) {
    case CharSet::UNICODE:
    case CharSet::UNICODEL:
      return text.size() - text.size() % 2;
    case CharSet::UTF8:
      return WholeUnitsLengthByLead<CharSet::UTF8>(text);
    case CharSet::EUC:
      return WholeUnitsLengthByLead<CharSet::EUC>(text);
    case CharSet::SJIS:
      return WholeUnitsLengthByLead<CharSet::SJIS>(text);
    case CharSet::CII:
      return WholeUnitsLengthByLead<CharSet::CII>(text);
    case CharSet::QEL:
      return WholeUnitsLengthIn<CharSet::QEL>(text);
    case CharSet::JIS:
      return WholeUnitsLengthIn<CharSet::JIS>(text);
    default:
      return text.size();
  }
}

char32_t CodePointOf(CharSet set, ByteView unit, ShiftState state) {
  if (unit.empty()) return kNoCodePoint;
  const TextUnit read = NextUnit(set, unit, state);
  if (read.isCut || read.isShift) return kNoCodePoint;
  return WithCodec(set, [&](const auto& codec) { return codec.Decode(unit.first(read.length), state); });
}

bool TextWriter::AppendCodePoint(char32_t codePoint) {
  const Encoded encoded = WithCodec(set_, [&](const auto& codec) { return codec.Encode(codePoint); });
  if (encoded.length == 0) return false;
  Append(Take(ImageOf(encoded.bytes), encoded.length), encoded.state);
  return true;
}

}  // namespace nexapi
