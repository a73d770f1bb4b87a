/*
 * Turns a number into digits whose last character can carry the sign, and reads such text back
 * into a number, each in place on its operand.
 */
#include "textfn/zoned_text.h"

#include <optional>

#include "build/number_chars.h"
#include "textfn/converted_bytes.h"
#include "textfn/number_operands.h"

namespace nexapi {

void Zone(IS& is, Operand& number, CharSet set, ZoneSigns signs) {
  MakeOperandMP(is, number);
  if (!number.isMP() || number.mp.isError()) return number.MakeNone();
  MP normalised = number.mp;
  MPRemoveTrailingZeros(normalised);
  const ByteView digits = normalised.digits();
  // A zero with a minus sign counts as positive.
  const bool negative = normalised.isNegative() && !normalised.isZero();
  const bool overpunched = negative || signs == ZoneSigns::Both;

  // A set that is not built in gives way to NATIVE, and the result is labelled with the set really
  // written.
  const Encoding encoding = is.EncodingOf(IsBuiltIn(set) ? set : CharSet::NATIVE);
  const NumberChars chars(encoding, false);
  if (!chars.usable() || digits.empty()) return number.MakeNone();
  Buffer text = is.NewBuffer();
  // Taking one off the size relies on the empty check above, since it would wrap at zero.
  for (const uint8_t digit : digits.first(digits.size() - 1)) chars.AppendDigit(digit, text);
  if (overpunched) {
    chars.AppendSignedDigit(digits.back(), negative, text);
  } else {
    chars.AppendDigit(digits.back(), text);
  }
  TakeConverted(number, std::move(text), Presentation::Plain, encoding.set());
}

void UnZone(IS& is, Operand& text) {
  const Encoding encoding = is.EncodingOf(text.isInline() ? CharSet::NATIVE : text.charset);
  // A set that no converter serves leaves the text as it is.
  if (!encoding.usable()) return;
  MP number;
  number.Clear();
  std::optional<Overpunch> last;
  for (CharReader reader(encoding, is.GetDataPtr(text)); reader.NextChar();) {
    // Only the last character may be a sign; one before it is no digit.
    if (last) return text.MakeNone();
    if (const std::optional<uint8_t> digit = reader.DigitValue()) {
      number.AppendSignificantDigit(*digit);
      continue;
    }
    char32_t codePoint = reader.codePoint();
    // Lower case is folded first: 'j' (0x6A) less 0x20 is looked up as 'J' (0x4A).
    if (codePoint >= U'a' && codePoint <= U'z') codePoint -= U'a' - U'A';
    last = OverpunchOf(codePoint);
    if (!last) return text.MakeNone();
    // The sign character is also the number's last digit.
    number.AppendSignificantDigit(last->digit);
  }
  if (number.flags().Has(MPFlag::Overflow)) {
    number = MP::Overflowed();
  } else if (number.length() == 0) {
    // An empty text ends here as zero, not as none; a sign is dropped.
    number.SetZero();
  } else {
    number.SetNegative(last && last->negative);
  }
  // The form is saved so that it outlasts BecomeMP.
  const Flags<Form> form = text.form;
  text.mp = number;
  text.BecomeMP();
  text.form = form;
  text.offset = 0;
  text.diaddr = {};
}

}  // namespace nexapi
