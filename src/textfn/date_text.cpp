// A date record written as the text of its format.
#include "build/date_value.h"
#include "textfn/number_text.h"

namespace nexapi {

void MakeDateText(IS& is, Operand& operand) {
  // A rule has no item: the text is in the map's set.
  TypeRec type;
  type.charset = is.map().mapCharset;
  Buffer text = is.NewBuffer();
  if (!BuildADTObject(is, type, operand, DateTarget::Operand, text).read) return;
  PutDateText(operand, std::move(text));
  if (operand.isNone()) return;
  operand.itemClass = ItemClass::Text;
  operand.presentation = Presentation::Plain;
  operand.offset = 0;
  operand.literal = {};
  operand.diaddr = {};
}

}  // namespace nexapi
