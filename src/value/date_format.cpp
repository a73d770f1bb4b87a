/*
 * Encodes date format elements as bytes, a head byte and then any text, and defines fixed formats
 * as zero-terminated strings of the same codes.
 */
#include "value/date_format.h"

namespace nexapi {
namespace {

using enum DateCode;

// The low bits of a literal's code hold its length, so a slash takes two bytes: this one and the
// character.
constexpr uint8_t kOneByteLiteral = static_cast<uint8_t>(Literal) | 1;

template <auto... kParts>
constexpr uint8_t kFormat[sizeof...(kParts) + 1] = {static_cast<uint8_t>(kParts)..., 0};

}  // namespace

void AppendElement(const DateElement& element, Buffer& out) {
  const auto length = static_cast<uint8_t>(element.text.size());
  // A literal's length shares the head byte, so it must fit the bits that the code leaves free.
  out.Append(static_cast<uint8_t>(element.code == Literal ? element.head() | length : element.head()));
  if (element.hasCountedText()) out.Append(length);
  out.Append(element.text);
  if (element.code != Fraction) return;
  // A fraction of 1 to 6 digits ends in the characters 1 and 6.
  out.Append(static_cast<uint8_t>('0' + element.minDigits));
  out.Append(static_cast<uint8_t>('0' + element.maxDigits));
}

constexpr DTEStr CurrentDateES(kFormat<Month, kOneByteLiteral, '/', Day, kOneByteLiteral, '/', Year>);
constexpr DTEStr CurrentTimeES(kFormat<Hour24, kOneByteLiteral, ':', Minute, kOneByteLiteral, ':', Second>);
constexpr DTEStr CurrentDTES(kFormat<FullYear, Month, Day, Hour24, Minute, Second>);
constexpr DTEStr STextToDateES(kFormat<Year, Month, Day>);
constexpr DTEStr LTextToDateES(kFormat<FullYear, Month, Day>);
constexpr DTEStr STextToTimeES(kFormat<Hour24, Minute>);
constexpr DTEStr LTextToTimeES(kFormat<Hour24, Minute, Second>);

}  // namespace nexapi
