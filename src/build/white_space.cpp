/*
 * Turns the literal of an open group or of a type into bytes and hands them to
 * WriteAnonymousSyntax, whose result the two bool functions return.
 */
#include "build/white_space.h"

#include "build/anonymous_syntax.h"

namespace nexapi {

bool BuildAWhiteSpace(IS& is, uint32_t gsIndex) {
  const BStr literal = is.Literal(is.output.lpGS[gsIndex].whiteSpace);
  Buffer text = is.NewBuffer();
  is.EncodingOf(is.map().mapCharset).InterpretLiteral(literal, is.match.byOpenQuote, text);
  return WriteAnonymousSyntax(is, text.view());
}

void BuildInnermostWhiteSpace(IS& is) {
  // Open groups are numbered from 1, the innermost last. The search ends at the first literal
  // found, even if its write fails.
  for (uint32_t index = is.output.wGSDepth; index > 0; --index) {
    if (is.output.lpGS[index].whiteSpace != 0) {
      BuildAWhiteSpace(is, index);
      return;
    }
  }
}

bool BuildEmptySyntax(IS& is, TypeId type) {
  const NoneLiteral& none = is.type(type).noneLiteral;
  const Buffer text = ExpandedLiteral(is, is.Literal(none.value), none.charset());
  return WriteAnonymousSyntax(is, text.view(), ShiftsAtSeams(is, none.charset()));
}

}  // namespace nexapi
