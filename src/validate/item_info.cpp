#include "validate/item_info.h"

#include "validate/date_item.h"

namespace nexapi {
namespace {

// What the type tells of its values, for an operand whose value is still the object's own bytes.
void CopyDescription(const TypeRec& type, Operand& operand) {
  operand.itemClass = type.presentation;
  operand.format = type.editString;
  operand.presentation = static_cast<Presentation>(type.syntaxCharset);
  operand.charset = type.charset;
  operand.language = type.language;
  operand.bidiAttrs = type.bidiAttrs;
}

Flags<Form> FormOfBinary(const TypeRec& type) {
  return type.isNumber() && type.binaryKind() == BinaryKind::Float ? Form::Float : Form::Binary;
}

// Dates travel as their records, whatever their text read as.
void TextToDateRecord(IS& is, Operand& operand) {
  const ByteView text = is.GetDataPtr(operand);
  is.values.dt = DT::Blank();
  ValidateDateTime(is, operand.format, operand.charset, text, nullptr, operand.language);
  operand.DropLock();
  operand.SetDate(is.values.dt, is.pool);
}

}  // namespace

void SetItemInfo(IS& is, const TypeRec* type, Operand& operand) {
  const bool ownBytes = !operand.isMP() && !operand.isInline();
  if (type && ownBytes) CopyDescription(*type, operand);

  if (type && type->isBinary()) {
    operand.form = FormOfBinary(*type);
  } else if (ownBytes) {
    if (!type && operand.itemClass.empty()) operand.itemClass = ItemClass::Text;
    if (!operand.isDateTime()) operand.form = Form::Text;
  }

  if (type && type->isNumber()) {
    operand.flags.Set(OperandFlag::Numeric);
    if (type->isZoned()) operand.itemClass.Set(ItemClass::Zoned);
  }

  if (operand.isDateTime() && operand.isText()) TextToDateRecord(is, operand);
}

}  // namespace nexapi
