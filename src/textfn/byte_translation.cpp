// CONVERT: a text whose bytes are looked up in a table given as a second text, in the map's set.
#include "textfn/byte_translation.h"

#include <algorithm>

#include "textfn/number_text.h"
#include "textfn/text_arguments.h"
#include "textfn/text_functions.h"
#include "unicode/conversion.h"

namespace nexapi {

std::optional<Buffer> TranslateBytes(ByteView text, ByteView table, Buffer out) {
  const size_t entries = std::min<size_t>(table.size(), 256);
  MutableBytes translated = out.Extend(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] >= entries) return std::nullopt;
    translated[i] = table[text[i]];
  }
  return out;
}

Value ConvertOp(Arguments& args) {
  IS& is = args.is;
  Value text = ReadText(args);
  if (text.IsNone()) return Unchanged(std::move(text));
  const ByteView bytes = is.GetDataPtr(*text);
  Value table = args.Next();
  if (table.IsNone()) return text;

  MakeValueText(is, *table);
  ByteView entries = is.GetDataPtr(*table);
  // A table in a set of ICU's is read in the map's set.
  Buffer converted = is.NewBuffer();
  const CharSet tableSet = DeclaredSet(is, *table);
  if (WeShouldUseICU(tableSet) &&
      ICUConvertCharSetToCharSet(is.icu, tableSet, is.map().mapCharset, entries, converted)) {
    entries = converted.view();
  }

  std::optional<Buffer> translated = TranslateBytes(bytes, entries, is.NewBuffer());
  if (!translated) return None(std::move(text));
  text->Own(std::move(*translated));
  text->literal = {};
  text->diaddr = {};
  return text;
}

}  // namespace nexapi
