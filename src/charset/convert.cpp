#include "charset/convert.h"

#include <array>
#include <utility>

#include "charset/codec.h"
#include "charset/descriptor.h"
#include "charset/transcode.h"
#include "charset/western.h"

namespace nexapi {
namespace {

using enum CharSet;

constexpr size_t kLongestRun = 254;
constexpr uint8_t kCiiAlphanumericRow = 0x23;

struct Cell {
  CharSet from;
  CharSet to;
  Cnv_Rtn routine;
};

// clang-format off
constexpr Cell kWesternCells[] = {
    {ASCII, EBCDIC, west_a2e},      {ASCII, UNICODE, west_a2u},
    {ASCII, UNICODEL, west_a2ul},   {ASCII, UTF8, west_a2u8},
    {LATIN1, EBCDIC, west_a2e},     {LATIN1, UNICODE, west_a2u},
    {LATIN1, UNICODEL, west_a2ul},  {LATIN1, UTF8, west_a2u8},
    {EBCDIC, ASCII, west_e2a},      {EBCDIC, LATIN1, west_e2a},     {EBCDIC, UTF8, west_e2a},
    {EBCDIC, UNICODE, west_e2u},    {EBCDIC, UNICODEL, west_e2ul},
    {UNICODE, ASCII, west_u2a},     {UNICODE, LATIN1, west_u2a},    {UNICODE, EBCDIC, west_u2e},
    {UNICODEL, ASCII, west_ul2a},   {UNICODEL, LATIN1, west_ul2a},  {UNICODEL, EBCDIC, west_ul2e},
    {UTF8, ASCII, west_u82a},       {UTF8, LATIN1, west_u82a},      {UTF8, EBCDIC, west_a2e},
    {SJIS, EBCDIC, west_a2e},
};
// clang-format on

constexpr size_t CellIndex(CharSet from, CharSet to) {
  return static_cast<size_t>(from) * kBuiltInCharSets + static_cast<size_t>(to);
}

template <size_t kIndex>
constexpr Cnv_Rtn MultiByteRoutine() {
  constexpr auto kFrom = static_cast<CharSet>(kIndex / kBuiltInCharSets);
  constexpr auto kTo = static_cast<CharSet>(kIndex % kBuiltInCharSets);
  if constexpr (kFrom != kTo && IsMultiByte(kFrom) && IsMultiByte(kTo)) {
    return [](ByteView text, Buffer& out) { Transcode(kFrom, kTo, text, out); };
  }
  return nullptr;
}

template <size_t... kIndexes>
constexpr auto MakeMatrix(std::index_sequence<kIndexes...>) {
  std::array matrix = {MultiByteRoutine<kIndexes>()...};
  for (const Cell& cell : kWesternCells) matrix[CellIndex(cell.from, cell.to)] = cell.routine;
  return matrix;
}

constexpr auto kMatrix = MakeMatrix(std::make_index_sequence<kBuiltInCharSets * kBuiltInCharSets>());

// The longest front of `text` that holds whole units and fits one run.
size_t RunLength(CharSet set, ByteView text, ShiftState& state) {
  size_t length = 0;
  for (ShiftState next = state; length < text.size();) {
    const TextUnit unit = NextUnit(set, text.subspan(length), next);
    if (length + unit.length > kLongestRun) break;
    length += unit.length;
    state = next;
  }
  return length;
}

// A text that needs several runs ends with the remainder, even an empty one. No run ends inside a character,
// so that a run can be read on its own.
void AppendRuns(CharSet set, ByteView text, Buffer& out) {
  if (text.size() > kLongestRun) {
    for (ShiftState state = ShiftState::Single; text.size() >= kLongestRun;) {
      const size_t length = RunLength(set, text, state);
      AppendRun(text.first(length), out);
      text = text.subspan(length);
    }
  }
  AppendRun(text, out);
}

}  // namespace

Cnv_Rtn Cnv_Rtns(CharSet from, CharSet to) {
  return IsBuiltIn(from) && IsBuiltIn(to) ? kMatrix[CellIndex(from, to)] : nullptr;
}

bool ConvertCharSet(CharSet from, CharSet to, ByteView text, Buffer& out) {
  const Cnv_Rtn convert = Cnv_Rtns(from, to);
  if (convert) convert(text, out);
  return convert != nullptr;
}

bool ConvertCharSetLD(CharSet from, CharSet to, BStr literal, Buffer& out) {
  const Cnv_Rtn convert = Cnv_Rtns(from, to);
  if (!convert) return false;
  const auto convertRun = [convert, to](ByteView text, Buffer& runs) {
    Buffer converted = runs.Sibling();
    convert(text, converted);
    AppendRuns(to, converted, runs);
  };
  RewriteRuns(literal, convertRun, out);
  return true;
}

ByteView InCharSet(CharSet from, CharSet to, ByteView text, Buffer& scratch) {
  const Cnv_Rtn convert = Cnv_Rtns(from, to);
  if (!convert) return text;
  scratch.Clear();
  convert(text, scratch);
  return scratch;
}

void SetUData(ByteView text, Buffer& out) { west_a2u(text, out); }
void SetULData(ByteView text, Buffer& out) { west_a2ul(text, out); }

void SetCIINumber(ByteView text, Buffer& out) {
  for (const uint8_t byte : text) out.Append(std::array{kCiiAlphanumericRow, byte});
}

}  // namespace nexapi
