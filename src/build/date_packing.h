// Dates of binary items, whose digits are packed two to a byte: packed decimal (with an F sign nibble) and
// BCD. The reader of dates takes such digits back as ASCII text.
#pragma once

#include <cstdint>
#include <optional>

#include "base/buffer.h"
#include "base/bytes.h"
#include "charset/descriptor.h"
#include "mapfile/type_record.h"

namespace nexapi {

// Packs the date text that `text` holds in place, each character standing for its low four bits; the kinds
// other than Packed and BCD are left as they are. False when a character is not one of the set's digits:
// the text then becomes half its length plus one "#" bytes (0x23), which the object is invalid with.
bool PackDateDigits(Buffer& text, BinaryKind kind, const CSCLASS& chars);

// The digits of a BCD value, high nibble first, as ASCII text, keeping the last `fixedSize` of them (all
// when 0). A sign nibble C or F may end the value, and a leading F nibble stands for 0. Nothing when
// another nibble is not a digit.
std::optional<Buffer> UnpackBcdDate(ByteView bcd, uint16_t fixedSize);

}  // namespace nexapi
