// ISNUMBER, PRESENT and ABSENT: what kind of value an argument is.
#include <algorithm>

#include "functions/rule_functions.h"
#include "unicode/encoding.h"

namespace nexapi {
namespace {

// Whether every character is a decimal digit. ICU knows the digits of every script; a built-in set has its
// own ten, which in its two-byte sets stand beside one fixed byte.
bool IsDigitText(Encoding encoding, ByteView text) {
  if (encoding.usesIcu()) {
    // Nothing can be said of a text without a converter.
    if (!encoding.usable()) return true;
    for (CharReader reader(encoding, text); reader.NextChar();) {
      if (!reader.DigitValue() || reader.length() == 0) return false;
    }
    return true;
  }
  const CSCLASS& codes = encoding.descriptor().classTable;
  const auto isDigit = [&](uint8_t byte) { return byte >= codes.digits[0] && byte <= codes.digits[9]; };
  size_t digitAt = 0;
  uint8_t other = 0;
  switch (encoding.set()) {
    case CharSet::UNICODE:
      digitAt = 1;
      break;
    case CharSet::UNICODEL:
      break;
    case CharSet::CII:
      digitAt = 1;
      other = encoding.descriptor().langTable->digits[0][0];
      break;
    default:
      return std::ranges::all_of(text, isDigit);
  }
  if (text.size() % 2 != 0) return false;
  for (size_t at = 0; at < text.size(); at += 2) {
    if (!isDigit(text[at + digitAt]) || text[at + 1 - digitAt] != other) return false;
  }
  return true;
}

}  // namespace

bool IsNumber(Arguments& args) {
  const Value value = args.Next();
  if (value->isMP()) return true;
  if (value.IsNone()) return false;
  if (value->length == 0) return true;
  return IsDigitText(EncodingOf(args.is, *value), args.is.GetDataPtr(*value));
}

bool IsPresent(Arguments& args) {
  const Value value = args.Next();
  return !value->isNone() && value->length != 0;
}

}  // namespace nexapi
