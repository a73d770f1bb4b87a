// The reading of a rule's text as a switch.
#include <algorithm>

#include "functions/rule_functions.h"
#include "textfn/number_text.h"
#include "unicode/conversion.h"

namespace nexapi {

bool GetTrueFalse(Arguments& args) {
  IS& is = args.is;
  Value text = args.Next();
  if (text.IsNone()) return false;
  MakeValueText(is, *text);
  constexpr size_t kLooked = 30;
  ByteView bytes = Take(is.GetDataPtr(*text), kLooked);
  // Read in the map's set, whatever set the text is in.
  Buffer scratch = is.NewBuffer();
  bytes =
      InEncoding(EncodingOf(is, *text), is.EncodingOf(CharSet::NATIVE), bytes, scratch).value_or(ByteView());
  const CSDESC& chars = is.EncodingOf(CharSet::NATIVE).descriptor();
  Buffer word = is.NewBuffer();
  is.EncodingOf(CharSet::NATIVE).AppendAscii("TRUE", word);
  if (bytes.size() < word.size()) return false;
  return std::equal(word.view().begin(), word.view().end(), bytes.begin(),
                    [&](uint8_t expected, uint8_t got) { return chars.charTypes.ToUpper(got) == expected; });
}

}  // namespace nexapi
