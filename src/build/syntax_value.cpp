#include "build/syntax_value.h"

#include "charset/literal.h"
#include "validate/found_syntax.h"

namespace nexapi {

bool RegisterSyntaxValue(IS& is, const TypeRec& item, ByteView text) {
  DelimiterTable& table = is.delims;
  const DelimId id = SyntaxItemRecord(is, item);
  Delim& record = table[id];
  Buffer literal = is.NewBuffer();
  for (size_t at = 0; at < text.size(); at += Delim::kLongestRun) {
    AppendRun(text.subspan(at, std::min(Delim::kLongestRun, text.size() - at)), literal);
  }
  literal.Append(static_cast<uint8_t>(LiteralCode::End));
  // The record keeps the literal without its end code. An empty text leaves the item without a value.
  bool fits = true;
  if (text.empty()) {
    record.ClearValue();
  } else {
    fits = literal.size() <= Delim::kValueRoom && record.SetLiteral(BStr(literal.view()));
    if (!fits) record.ClearValue();
  }
  record.byFlags.Set(DelimFlag::Fixed);
  if (fits) table.RaiseLookAhead(literal.size());
  table.Relink(id);
  return fits;
}

}  // namespace nexapi
