/*
 * Tests whole texts against a regular expression compiled once, converting each text to UTF-16 in
 * a reused buffer.
 */
#include "unicode/char_range.h"

#include <string>

#include <unicode/uregex.h>

#include "unicode/icu_output.h"

namespace nexapi {

void ICUCharRange::Close::operator()(URegularExpression* expression) const { uregex_close(expression); }

ICUCharRange::ICUCharRange(Utf16View expression) {
  expression = expression.substr(0, expression.find(u'\0'));
  UErrorCode status = U_ZERO_ERROR;
  // A failed compilation leaves the pointer null, which Allows checks first.
  expression_.reset(uregex_open(expression.data(), IcuLength(expression), 0, nullptr, &status));
}

ICUCharRange ICUCharRange::FromBigEndian(ByteView expression) {
  std::u16string units;
  for (; expression.size() >= sizeof(char16_t); expression = expression.subspan(sizeof(char16_t))) {
    // The high byte comes first. An odd last byte is ignored: 00 41 00 gives just "A".
    units += static_cast<char16_t>(expression[0] << 8 | expression[1]);
  }
  return ICUCharRange(units);
}

bool ICUCharRange::Allows(Encoding encoding, ByteView text) {
  utf16_.Clear();
  if (!expression_ || !encoding.ToUtf16(text, utf16_)) return false;
  const Utf16View input = utf16_.empty() ? u"" : AsUtf16(utf16_);  // ICU refuses a null pointer
  UErrorCode status = U_ZERO_ERROR;
  // ICU keeps a reference to the text, not a copy, so utf16_ must stay unchanged until the match
  // is done.
  uregex_setText(expression_.get(), input.data(), IcuLength(input), &status);
  return uregex_matches(expression_.get(), 0, &status) && U_SUCCESS(status);
}

}  // namespace nexapi
