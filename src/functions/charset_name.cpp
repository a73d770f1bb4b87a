// The character set that a rule names, as CTEXT, CPACKAGE and CSERIESTOTEXT are given it.
#include "functions/rule_functions.h"
#include "textfn/number_text.h"
#include "unicode/conversion.h"

namespace nexapi {

CharSet GetCharSet(Arguments& args) {
  IS& is = args.is;
  Value name = args.Next();
  if (name.IsNone()) return is.EncodingOf(CharSet::NATIVE).set();
  MakeValueText(is, *name);
  // Names are short: the first thirty characters decide.
  constexpr size_t kLooked = 30;
  const Encoding from = EncodingOf(is, *name);
  ByteView bytes = is.GetDataPtr(*name);
  if (!from.usesIcu()) bytes = Take(bytes, kLooked);
  return GetCharSet(from, bytes);
}

}  // namespace nexapi
