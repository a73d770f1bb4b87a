// Turning an operand into a number in place: an exact decimal or a binary integer or double, from any of the
// forms that a value takes (text by a number format, binary, packed, BCD, zoned or float data, an MP). Each
// gives back the window of card data that the operand held, since the number no longer lies there.
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/instance.h"
#include "unicode/encoding.h"
#include "value/number_format.h"

namespace nexapi {

// Makes the operand an MP. Returns the places of the source: those of an MP or a text, 18 for a float, and 0
// for binary, packed and BCD data and for NONE.
uint16_t MakeOperandMP(IS& is, Operand& operand);

// Makes the operand, a number written as text, an MP by its format. Returns the scale of the result: 0 after
// the default or zero text, and when no converter for its set can be had.
uint16_t MakeNumberMP(IS& is, Operand& operand);
// Makes a text operand an MP by the format given, its texts in `encoding`, which is the text's set.
uint16_t ReadNumberText(IS& is, Operand& operand, Encoding encoding, NEStr format);

enum class BinaryWanted : bool { Integer, Double };
// Makes the operand a binary integer or a double. Returns the places of that form: 0 for an integer, 18 for a
// double.
uint16_t MakeOperandBinary(IS& is, Operand& operand, BinaryWanted wanted);

// Makes an MP or a text the binary integer of all its digits, modulo 2^32, or a double when it has places. A
// text is read by `format` in `encoding`, whatever its own set and format say. Binary and float operands
// (packed and BCD digits too) stay as they are, and so do NONE and a text that the encoding cannot read.
void MakeNumberBinary(IS& is, Encoding encoding, NEStr format, Operand& operand);

// The letters A to R and the braces stand for a last zoned digit with its sign.
struct Overpunch {
  uint8_t digit;
  bool negative;
};
std::optional<Overpunch> OverpunchOf(char32_t codePoint);

void BCDToMP(IS& is, Operand& operand);
void ZonedToMP(IS& is, Operand& operand);

// Turns an operand of packed data (an item's value, inline bytes or a buffer) into an MP, or NONE when the
// data is not packed decimal.
void UnPack(IS& is, Operand& operand);

}  // namespace nexapi
