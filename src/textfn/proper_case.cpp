// PROPERCASE: the first letter of every word in upper case, the other letters in lower case. A word begins
// at the start of the text and after a space.
#include <bit>
#include <cstring>

#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include "charset/descriptor.h"
#include "charset/multibyte_text.h"
#include "functions/rule_functions.h"
#include "textfn/text_arguments.h"

namespace nexapi {
namespace {

// The text in UTF-16 of this machine's byte order; nothing when the set has no converter or the text does
// not convert.
std::optional<Buffer> ProperCaseByICU(IS& is, CharSet set, ByteView text) {
  UConverter* converter = is.icu.GetConverter(set);
  if (!converter) return std::nullopt;
  std::vector<UChar> units(std::max<size_t>(text.size(), 1));
  UChar* target = units.data();
  const char* source = reinterpret_cast<const char*>(text.data());
  UErrorCode status = U_ZERO_ERROR;
  ucnv_toUnicode(converter, &target, units.data() + units.size(), &source, source + text.size(), nullptr,
                 true, &status);
  ucnv_reset(converter);
  if (U_FAILURE(status)) return std::nullopt;
  bool atWordStart = true;
  for (UChar* unit = units.data(); unit != target; ++unit) {
    if (u_isUAlphabetic(*unit)) {
      if (std::exchange(atWordStart, false)) {
        if (u_isULowercase(*unit)) *unit = static_cast<UChar>(u_toupper(*unit));
      } else if (u_isUUppercase(*unit)) {
        *unit = static_cast<UChar>(u_tolower(*unit));
      }
    } else if (u_isspace(*unit)) {
      atWordStart = true;
    }
  }
  Buffer out = is.NewBuffer();
  out.Append(
      ByteView(reinterpret_cast<const uint8_t*>(units.data()), (target - units.data()) * sizeof(UChar)));
  return out;
}

// Byte by byte by the set's table of characters. Only the set's space begins a word; a tab or a digit does
// not.
void ProperCaseByTable(const CSDESC& chars, MutableBytes text) {
  bool atWordStart = true;
  for (uint8_t& byte : text) {
    const CHARTYPES& types = chars.charTypes;
    if (types.IsAlpha(byte)) {
      byte = std::exchange(atWordStart, false) ? types.ToUpper(byte) : types.ToLower(byte);
    } else if (byte == chars.classTable.space) {
      atWordStart = true;
    }
  }
}

}  // namespace

Value ProperCase(Arguments& args) {
  IS& is = args.is;
  Value text = ReadText(args);
  if (text.IsNone()) return Unchanged(std::move(text));
  CharSet set = text->isInline() ? CharSet::NATIVE : text->charset;
  if (set > CharSet::MIXED) set = is.map().mapCharset;
  const ByteView bytes = is.GetDataPtr(*text);

  if (WeShouldUseICU(set)) {
    std::optional<Buffer> units = ProperCaseByICU(is, set, bytes);
    if (!units) return text;
    // No longer the bytes of its item, whose type would name another set.
    text = WithText(std::move(text), std::move(*units));
    text->charset = kNativeUnicode;
    return text;
  }
  const CSDESC& chars = DescriptorOf(set);
  Buffer out = is.NewBuffer();
  if (chars.hasRoutines()) {
    multibyte::ProperCase(set, bytes, out);
  } else {
    out.Append(bytes);
    ProperCaseByTable(chars, {out.data(), out.size()});
  }
  return WithText(std::move(text), std::move(out));
}

}  // namespace nexapi
