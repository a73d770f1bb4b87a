// The EQUIVTAB of each double-byte set, for its descriptor.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "charset/descriptor.h"
#include "charset/ebcdic_tables.h"

namespace nexapi::equivalents {

using Block = EQUIVTAB::Block;

struct Entry {
  uint8_t position;
  uint8_t equivalent;
};

constexpr Block MakeBlock(uint8_t lead, std::initializer_list<Entry> entries) {
  Block block{.lead = lead};
  for (const Entry& entry : entries) block.equivalents[entry.position] = entry.equivalent;
  return block;
}

constexpr void AddRange(Block& block, uint8_t position, uint8_t first, uint8_t last) {
  for (uint8_t equivalent = first; equivalent <= last; ++equivalent)
    block.equivalents[position++] = equivalent;
}

// Rows 1 and 3 of JIS X 0208, by cell. The sets disagree on the circumflex and the backslash.
constexpr Block SymbolRow(std::initializer_list<Entry> ownCells) {
  Block row =
      MakeBlock(1, {{1, ' '},  {4, ','},  {5, '.'},  {7, ':'},  {8, ';'},   {9, '?'},  {10, '!'}, {18, '_'},
                    {31, '/'}, {33, '~'}, {35, '|'}, {38, '`'}, {39, '\''}, {41, '"'}, {42, '('}, {43, ')'},
                    {46, '['}, {47, ']'}, {48, '{'}, {49, '}'}, {60, '+'},  {61, '-'}, {65, '='}, {67, '<'},
                    {68, '>'}, {80, '$'}, {83, '%'}, {84, '#'}, {85, '&'},  {86, '*'}, {87, '@'}});
  for (const Entry& cell : ownCells) row.equivalents[cell.position] = cell.equivalent;
  return row;
}

constexpr Block AlphanumericRow() {
  Block row{.lead = 3};
  AddRange(row, 16, '0', '9');
  AddRange(row, 33, 'A', 'Z');
  AddRange(row, 65, 'a', 'z');
  return row;
}

inline constexpr size_t kCellsPerRow = 94;

// JIS and EUC add one offset to row and cell.
constexpr Block OffsetBy(uint8_t offset, const Block& row) {
  Block block{.lead = static_cast<uint8_t>(row.lead + offset)};
  for (size_t cell = 1; cell <= kCellsPerRow; ++cell)
    block.equivalents[cell + offset] = row.equivalents[cell];
  return block;
}

// In Shift_JIS the trail bytes of an odd row begin at 0x40 and leave out 0x7F.
constexpr Block InSjis(const Block& row) {
  Block block{.lead = static_cast<uint8_t>(0x81 + row.lead / 2)};
  for (size_t cell = 1; cell <= kCellsPerRow; ++cell) {
    block.equivalents[cell + (cell < 64 ? 0x3F : 0x40)] = row.equivalents[cell];
  }
  return block;
}

constexpr Block FullWidthForms() {
  Block block = MakeBlock(0xFF, {{0x61, '.'}, {0x64, ','}});
  AddRange(block, 0x01, '!', '~');
  return block;
}

// In QEL most full-width forms are 0x42 and the single byte; the yen sign stands for the backslash. Its
// single bytes have the brackets of code page 1047 and the circumflex of 037.
constexpr Block QelFullWidthForms() {
  Block block{.lead = 0x42};
  for (uint8_t trail = 0x4B; trail <= 0xF9; ++trail) {
    if (EtoUTable[trail] < 0x80) block.equivalents[trail] = trail;
  }
  for (const int trail : {0x79, 0x7D, 0x7F, 0xA1, 0xB0, 0xBA, 0xBB, 0xE0}) block.equivalents[trail] = 0;
  block.equivalents[0x5B] = AtoETable['\\'];
  return block;
}

inline constexpr Block kHalfWidthPeriod = MakeBlock(0xA1, {{0, '.'}});
inline constexpr Block kHalfWidthComma = MakeBlock(0xA4, {{0, ','}});

inline constexpr Block kUnicode[] = {MakeBlock(0x30, {{0x00, ' '}}), FullWidthForms()};
inline constexpr Block kSjis[] = {InSjis(SymbolRow({{79, '\\'}})), InSjis(AlphanumericRow()),
                                  kHalfWidthPeriod, kHalfWidthComma};
inline constexpr Block kEuc[] = {OffsetBy(0xA0, SymbolRow({{16, '^'}, {71, '\\'}})),
                                 OffsetBy(0xA0, AlphanumericRow()),
                                 MakeBlock(0x8E, {{0xA1, '.'}, {0xA4, ','}})};
inline constexpr Block kJis[] = {OffsetBy(0x20, SymbolRow({{16, '^'}, {79, '\\'}})),
                                 OffsetBy(0x20, AlphanumericRow()), kHalfWidthPeriod, kHalfWidthComma};
inline constexpr Block kQel[] = {
    MakeBlock(0x40, {{0x40, AtoETable[' ']}}),
    QelFullWidthForms(),
    MakeBlock(0x43, {{0xA1, AtoETable['~']}}),
    MakeBlock(0x44, {{0x44, AtoETable['[']},
                     {0x45, AtoETable[']']},
                     {0x61, AtoETable['`']},
                     {0x70, UtoETable['^']},
                     {0x71, AtoETable['\'']},
                     {0x72, AtoETable['"']}}),
};

inline constexpr EQUIVTAB UNICODE_E{kUnicode};
inline constexpr EQUIVTAB SJIS_E{kSjis};
inline constexpr EQUIVTAB EUC_E{kEuc};
inline constexpr EQUIVTAB JIS_E{kJis};
inline constexpr EQUIVTAB QEL_E{kQel};

}  // namespace nexapi::equivalents
