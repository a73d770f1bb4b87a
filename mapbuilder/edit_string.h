// The formats of character numbers and of dates, as lists of elements:
//
//   {number::Minus(), number::Thousands(","), number::Point(".")}
//   {date::CCYY, "-", date::MM, "-", date::DD}
//
// Texts are in the character set of the item.
#pragma once

#include <string>
#include <string_view>

#include "mapbuilder/type.h"

namespace mapbuilder {
namespace number {

struct Element {
  std::string code;
  bool isDefaultText = false;  // the code is the bare text: its length is written as the map's flags say
};

// Comes first: stands for a missing value.
Element DefaultText(std::string_view text);
// Comes next: stands for zero.
Element ZeroText(std::string_view text);

// An optional sign is accepted, but never written.
enum class Need { Required, Optional };

Element Minus(std::string_view text = "-", Need need = Need::Required);
Element Plus(std::string_view text = "+", Need need = Need::Required);
Element ZeroSign(std::string_view text, Need need = Need::Required);
Element TrailingMinus(std::string_view text = "-", Need need = Need::Required);
Element TrailingPlus(std::string_view text = "+", Need need = Need::Required);
Element TrailingZeroSign(std::string_view text, Need need = Need::Required);
// The second half of a sign on both sides, such as ")".
Element ClosingMinus(std::string_view text, Need need = Need::Required);
Element ClosingPlus(std::string_view text, Need need = Need::Required);

// A variable separator is the value last found for an item, or any member of that item's restriction list.
enum class From { LastValue, RestrictionList };

Element Thousands(std::string_view text = ",", Need need = Need::Optional);
Element Thousands(From from, Type item, std::string_view fallback, Need need = Need::Optional);
Element Point(std::string_view text = ".", Need need = Need::Optional);
Element Point(From from, Type item, std::string_view fallback, Need need = Need::Optional);

// "0.5" for ".5".
Element ZeroBeforePoint();
// "5.0" for "5.".
Element ZeroAfterPoint();
Element ImpliedPlaces(unsigned places);

}  // namespace number

namespace date {

enum Field : uint8_t {
  CCYY = 0x02,
  YY,
  MONTH,
  MON,
  MM,
  M,
  DDD,
  DD,
  D,
  HH12,
  H12,
  HH24,
  H24,
  MI,  // minutes in two digits
  I,   // minutes without a leading zero
  SS,
  S,
  AMPM = 0x14,
  ZoneHHMM,
  ZoneName,
  DAY,
  DY,
  Q,
  W,
  EEYY,
  EY,
  SecondGroup,
  WW = 0x1F,
  ZoneHHColonMM,
  ZoneHHOptionalColonMM,
  ZoneHHOptionalMM,
};

struct Element {
  Element() = default;
  Element(Field field) : code(1, static_cast<char>(field)) {}
  Element(const std::string& literal);
  Element(const char* literal) : Element(std::string(literal)) {}

  std::string code;
};

// Comes first: stands for a missing value.
Element DefaultText(std::string_view text);
// Comes next: stands for the zero date.
Element ZeroText(std::string_view text);
Element Fraction(unsigned minDigits, unsigned maxDigits);
// The element may be missing from the data.
Element Maybe(Element element);

}  // namespace date
}  // namespace mapbuilder
