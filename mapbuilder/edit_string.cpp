/*
 * Encodes the elements of number and date formats as short byte strings: as a rule a code byte,
 * then whatever that code needs, such as a counted text, an item number or digit counts. Number
 * elements express their variants through a byte in front or a neighbouring code, date elements
 * through the high bits of the code byte. Each element is built on its own, so their order is up
 * to whoever lists them.
 */
#include "mapbuilder/edit_string.h"

#include "mapbuilder/big_endian.h"

namespace mapbuilder {
namespace number {
namespace {

// The gaps are taken by derived codes: 8 and 15 are the required separators, 10 to 12 and 17 to 19
// the other forms of the variable ones. Sign also relies on the order, with all leading codes
// below kTrailingRequired.
enum Code {
  kZeroText = 2,
  kLeadingRequired,
  kLeadingZero,
  kLeadingMinus,
  kLeadingPlus,
  kThousands,
  kVariableThousands = 9,
  kZeroBeforePoint = 13,
  kPoint,
  kVariablePoint = 16,
  kImpliedPlaces = 20,
  kZeroAfterPoint,
  kTrailingRequired,
  kTrailingZero,
  kTrailingMinus,
  kTrailingPlus,
  kClosingMinus,
  kClosingPlus,
};

// A required sign gets a mark byte in front, an optional one does not: Minus() gives 3, 5, 1, '-',
// and with Need::Optional just 5, 1, '-'. Closing signs share the mark of the trailing ones.
Element Sign(Code code, std::string_view text, Need need) {
  const Code mark = code < kTrailingRequired ? kLeadingRequired : kTrailingRequired;
  return {(need == Need::Required ? U8(mark) : "") + U8(code) + Counted8(text)};
}

// The required form of a separator has the next code.
Element Separator(Code optional, std::string_view text, Need need) {
  return {U8(optional + BitIf(need == Need::Required, 1)) + Counted8(text)};
}

// A variable separator has four codes: last value and list member, first optional, then required.
Element VariableSeparator(Code first, From from, Type item, std::string_view fallback, Need need) {
  // A required point taken from a restriction list has code 16 + 1 + 2 = 19.
  const unsigned code = first + BitIf(from == From::RestrictionList, 1) + BitIf(need == Need::Required, 2);
  return {U8(code) + U16(item.number()) + Counted8(fallback)};
}

}  // namespace

Element DefaultText(std::string_view text) { return {.code = std::string(text), .isDefaultText = true}; }
Element ZeroText(std::string_view text) { return {U8(kZeroText) + Counted8(text)}; }

Element Minus(std::string_view text, Need need) { return Sign(kLeadingMinus, text, need); }
Element Plus(std::string_view text, Need need) { return Sign(kLeadingPlus, text, need); }
Element ZeroSign(std::string_view text, Need need) { return Sign(kLeadingZero, text, need); }
Element TrailingMinus(std::string_view text, Need need) { return Sign(kTrailingMinus, text, need); }
Element TrailingPlus(std::string_view text, Need need) { return Sign(kTrailingPlus, text, need); }
Element TrailingZeroSign(std::string_view text, Need need) { return Sign(kTrailingZero, text, need); }
Element ClosingMinus(std::string_view text, Need need) { return Sign(kClosingMinus, text, need); }
Element ClosingPlus(std::string_view text, Need need) { return Sign(kClosingPlus, text, need); }

Element Thousands(std::string_view text, Need need) { return Separator(kThousands, text, need); }
Element Point(std::string_view text, Need need) { return Separator(kPoint, text, need); }

Element Thousands(From from, Type item, std::string_view fallback, Need need) {
  return VariableSeparator(kVariableThousands, from, item, fallback, need);
}

Element Point(From from, Type item, std::string_view fallback, Need need) {
  return VariableSeparator(kVariablePoint, from, item, fallback, need);
}

Element ZeroBeforePoint() { return {U8(kZeroBeforePoint)}; }
Element ZeroAfterPoint() { return {U8(kZeroAfterPoint)}; }
Element ImpliedPlaces(unsigned places) { return {U8(kImpliedPlaces) + U8(places)}; }

}  // namespace number

namespace date {
namespace {

enum Code { kDefaultText = 0x01, kFraction = 0x13, kZeroText = 0x1E, kOptionalBit = 0x40, kRunBit = 0x80 };

// The length shares its byte with kRunBit and kOptionalBit, which leaves six bits for it.
constexpr size_t kLongestRun = 63;

// Sets the code directly, because the constructor from a string would treat the bytes as literal
// text and put a run byte before them.
Element Coded(std::string code) {
  Element element;
  element.code = std::move(code);
  return element;
}

}  // namespace

Element::Element(const std::string& literal) {
  if (literal.size() > kLongestRun) throw std::length_error("too long for a date format: " + literal);
  // "-" becomes 0x81, '-'.
  code = U8(kRunBit | literal.size()) + literal;
}

Element DefaultText(std::string_view text) { return Coded(U8(kDefaultText) + Counted8(text)); }
Element ZeroText(std::string_view text) { return Coded(U8(kZeroText) + Counted8(text)); }

Element Fraction(unsigned minDigits, unsigned maxDigits) {
  return Coded(U8(kFraction) + U8('0' + minDigits) + U8('0' + maxDigits));
}

Element Maybe(Element element) {
  // Field codes and run lengths stay below 0x40, so the bit is free in the first byte: MM turns
  // from 0x06 into 0x46, a run of one character from 0x81 into 0xC1. An element without code makes
  // at() throw.
  element.code.at(0) |= kOptionalBit;
  return element;
}

}  // namespace date
}  // namespace mapbuilder
