#include "textfn/letter_case.h"

#include "charset/descriptor.h"
#include "charset/multibyte_text.h"
#include "textfn/number_text.h"

namespace nexapi {
namespace {

// By the set's table of characters, whose two cases differ in one bit.
void ConvertByTable(const CHARTYPES& types, LetterCase to, MutableBytes text) {
  for (uint8_t& byte : text) byte = to == LetterCase::Upper ? types.ToUpper(byte) : types.ToLower(byte);
}

// As the C library maps case in the C locale: only the letters of ASCII.
void ConvertAsciiLetters(LetterCase to, MutableBytes text) {
  for (uint8_t& byte : text) {
    if (to == LetterCase::Upper && byte >= 'a' && byte <= 'z') byte = static_cast<uint8_t>(byte - 0x20);
    if (to == LetterCase::Lower && byte >= 'A' && byte <= 'Z') byte = static_cast<uint8_t>(byte + 0x20);
  }
}

}  // namespace

void ConvertCase(IS& is, Operand& text, LetterCase to) {
  MakeValueText(is, text);
  CharSet set = text.isInline() ? CharSet::NATIVE : text.charset;
  if (set > CharSet::MIXED) set = CharSet::NATIVE;
  const Encoding encoding = is.EncodingOf(set);
  set = encoding.set();
  const ByteView bytes = is.GetDataPtr(text);
  Buffer out = is.NewBuffer();

  if (encoding.usesIcu()) {
    out.Reserve(2 * bytes.size() + 2);
    ICUCaseConvert(encoding, bytes, to, text.language, out);
    text.Own(std::move(out));
    text.charset = kNativeUnicode;
  } else {
    const CSDESC& chars = DescriptorOf(set);
    if (chars.hasRoutines()) {
      to == LetterCase::Upper ? multibyte::UpperCase(set, bytes, out) : multibyte::LowerCase(set, bytes, out);
    } else {
      out.Append(bytes);
      const MutableBytes rewritten(out.data(), out.size());
      if (set == CharSet::ASCII || set == CharSet::EBCDIC || set == CharSet::LATIN1) {
        ConvertByTable(chars.charTypes, to, rewritten);
      } else {
        ConvertAsciiLetters(to, rewritten);
      }
    }
    // An inline text stays inline, in the map's set.
    if (text.isInline() && out.size() <= Operand::kInlineSize) {
      text.SetInline(out.view());
      return;
    }
    text.Own(std::move(out));
    text.charset = set;
  }
  text.literal = {};
  text.diaddr = {};
  text.offset = 0;
}

}  // namespace nexapi
