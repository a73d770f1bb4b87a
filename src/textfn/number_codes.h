// Numbers in and out of their hardware forms: packed decimal and binary-coded decimal. Each routine rewrites
// the operand it is given, and makes it NONE when its data does not have the form.
#pragma once

#include <cstdint>

#include "runtime/instance.h"

namespace nexapi {

// The number rounded half up to an integer, as packed decimal with sign C or D in its last low nibble.
void Pack(IS& is, Operand& number);

// The digits of BCD data, two a byte and high nibble first, as text in the data's set. The filler nibbles D
// and F are passed over; A, B, C and E make the data invalid.
void BCDToText(IS& is, Operand& bcd);

// Digit text as BCD data, an odd count led by the filler nibble F.
void TextToBCD(IS& is, Operand& text);

// The digits of BCD data as an unsigned integer of `width` bytes (1, 2 or 4), kept modulo 2^32 and cut to the
// width; in the engine's byte order, or most significant byte first.
enum class ByteOrder : bool { Engine, BigEndian };
void BCDToInteger(IS& is, Operand& bcd, uint16_t width, ByteOrder order);

}  // namespace nexapi
