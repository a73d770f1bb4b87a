// The rule functions that turn bytes into printable text and back: hexadecimal digits, Base64 and
// quoted-printable.
#include "functions/arguments.h"
#include "textfn/base64.h"
#include "textfn/hex_text.h"
#include "textfn/quoted_printable.h"
#include "textfn/text_arguments.h"
#include "textfn/text_functions.h"
#include "unicode/conversion.h"

namespace nexapi {
namespace {

// The bytes of a text in the map's set, where a converter takes them there: the text itself or the new
// contents of `scratch`. Base64 and quoted-printable text is read by its ASCII codes in that set.
ByteView InMapsSet(IS& is, Operand& text, Buffer& scratch) {
  const ByteView bytes = is.GetDataPtr(text);
  const CharSet mapCharset = is.map().mapCharset;
  const CharSet declared = DeclaredSet(is, text);
  // Inline text counts as being in the map's set already, as does text whose declared set resolves
  // to it; neither touches `scratch`.
  if (text.isInline() || Resolve(declared, mapCharset) == mapCharset) return bytes;
  // When the conversion fails, the bytes are used as they stand. The view returned points into the
  // operand's data or into `scratch`, so callers must leave both alone until the codec has run.
  if (!ICUConvertCharSetToCharSet(is.icu, declared, mapCharset, bytes, scratch)) return bytes;
  return scratch.view();
}

// The set in which an operand's digits are read and written.
CharSet DigitSet(const IS& is, const Operand& text) {
  return text.isInline() ? is.map().mapCharset : Resolve(DeclaredSet(is, text), is.map().mapCharset);
}

}  // namespace

Value HexTextToStream(Arguments& args) {
  Value text = ReadText(args);
  if (text.IsNone()) return text;
  IS& is = args.is;
  const CharSet set = DigitSet(is, *text);
  const Encoding encoding = is.EncodingOf(set);
  if (encoding.usesIcu()) {
    // `encoding` was fixed from the old set above, so this new mark does not change which set the
    // digits are read in.
    text->charset = is.map().mapCharset;
    if (!encoding.usable()) return text;
  }
  Buffer bytes = is.NewBuffer();
  // The digits are read from `text` while `bytes` fills, so the operand takes the new buffer only
  // afterwards. Digits that do not decode give NONE.
  if (!AppendHexDecoded(encoding, TablesOf(is, set), is.GetDataPtr(*text), bytes))
    return None(std::move(text));
  text = WithText(std::move(text), std::move(bytes));
  text->form = Form::Binary;
  return text;
}

Value StreamToHexText(Arguments& args) {
  Value text = ReadText(args);
  if (text.IsNone()) return text;
  IS& is = args.is;
  const CharSet set = DigitSet(is, *text);
  const Encoding encoding = is.EncodingOf(set);
  if (!encoding.usable()) return text;
  Buffer digits = is.NewBuffer();
  AppendHexDigits(encoding, TablesOf(is, set), is.GetDataPtr(*text), digits);
  text = WithText(std::move(text), std::move(digits));
  // The digits were written in `set`, which for inline text is the map's set, so the mark has to
  // agree with it.
  text->charset = set;
  text->form = Form::Text;
  text->flags = {OperandFlag::Value, OperandFlag::OwnsBuffer};
  return text;
}

Value TextToBase64(Arguments& args) {
  Value text = ReadText(args);
  if (text.IsNone()) return Unchanged(std::move(text));
  IS& is = args.is;
  Buffer encoded = is.NewBuffer();
  // The bytes are encoded as they stand, without InMapsSet; only the resulting Base64 characters
  // are marked with the map's set.
  AppendBase64(is.GetDataPtr(*text), encoded);
  text = WithText(std::move(text), std::move(encoded));
  text->charset = is.map().mapCharset;
  return text;
}

Value Base64ToText(Arguments& args) {
  Value text = ReadText(args);
  if (text.IsNone()) return Unchanged(std::move(text));
  IS& is = args.is;
  // Taken before the operand is replaced: the decoded bytes are not converted and get the mark
  // that the Base64 text had.
  const CharSet charset = text->isInline() ? is.map().mapCharset : text->charset;
  Buffer scratch = is.NewBuffer();
  Buffer decoded = is.NewBuffer();
  AppendBase64Decoded(InMapsSet(is, *text, scratch), decoded);
  text = WithText(std::move(text), std::move(decoded));
  text->charset = charset;
  return text;
}

Value TextToQuoted(Arguments& args) {
  Value text = ReadText(args);
  if (text.IsNone()) return Unchanged(std::move(text));
  IS& is = args.is;
  Buffer scratch = is.NewBuffer();
  Buffer encoded = is.NewBuffer();
  // Bytes to escape are picked by ASCII code, hence the conversion first. In ASCII, "a=b" becomes
  // "a=3Db" and then the closing "=" CR LF.
  AppendQuoted(InMapsSet(is, *text, scratch), encoded);
  text = WithText(std::move(text), std::move(encoded));
  text->charset = is.map().mapCharset;
  return text;
}

Value QuotedToText(Arguments& args) {
  Value text = ReadText(args);
  if (text.IsNone()) return Unchanged(std::move(text));
  IS& is = args.is;
  Buffer scratch = is.NewBuffer();
  Buffer decoded = is.NewBuffer();
  switch (AppendUnquoted(InMapsSet(is, *text, scratch), decoded)) {
    case Unquoted::Text:
      text = WithText(std::move(text), std::move(decoded));
      break;
    case Unquoted::Empty:
      // Drops what was decoded before the stray "=": "ab= c" gives an empty text, not "ab",
      // whereas "ab=4" gives NONE.
      text = WithText(std::move(text), Buffer());
      break;
    case Unquoted::None:
      return None(std::move(text));
  }
  text->charset = is.map().mapCharset;
  return text;
}

}  // namespace nexapi
