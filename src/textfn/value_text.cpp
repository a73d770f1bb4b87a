#include "textfn/value_text.h"

#include "build/date_value.h"
#include "build/number_layout.h"
#include "functions/arguments.h"
#include "functions/rule_functions.h"
#include "storage/navigation.h"
#include "textfn/number_text.h"
#include "value/date_format.h"
#include "value/number_format.h"

namespace nexapi {
namespace {

// A rule has no item: what a builder writes for it is in the map's set.
TypeRec RuleType(const IS& is) {
  TypeRec type;
  type.charset = is.map().mapCharset;
  return type;
}

// A computed text, which no longer shows the presentation or format of an item.
void Plain(IS& is, Operand& value) {
  if (value.isInline()) return;
  value.presentation = Presentation::Plain;
  value.format = 0;
  value.itemClass = ItemClass::Text;
  value.charset = is.map().mapCharset;
}

// The value's own bytes, as text.
void OwnBytes(IS& is, Operand& value) {
  if (value.isMP()) return MPNumberToText(is, value);
  is.GetDataPtr(value);
  Buffer bytes = is.NewBuffer(value.bytes());
  if (!value.isInline()) value.Own(std::move(bytes));
  value.itemClass = ItemClass::Text;
}

void NumberByFormat(IS& is, Operand& value) {
  if (value.format == 0 || value.isInline()) is.values.currentES = FConstantES.bytes();
  NumberLayout layout = BuildANumberObject(is, RuleType(is), value);
  if (!layout.valid) {
    // A number that its format cannot show is written plainly; it must still be a number for that.
    MakeValueText(is, value);
    return Plain(is, value);
  }
  value.flags.Clear({OperandFlag::MP, OperandFlag::Numeric});
  StoreAsText(value, std::move(layout));
  Plain(is, value);
}

void DateByFormat(IS& is, Operand& value) {
  if (value.format == 0 || value.isInline()) is.values.currentES = CurrentDTES.bytes();
  Buffer text = is.NewBuffer();
  if (!BuildADTObject(is, RuleType(is), value, DateTarget::Operand, text).read) {
    OwnBytes(is, value);
    return;
  }
  PutDateText(value, std::move(text));
  Plain(is, value);
}

}  // namespace

void MakeText(IS& is, Operand& value) {
  if (value.isText() && !value.holdsValue()) {
    // A group or a card as the text of its bytes, in the set of its item.
    if (value.wf && value.diaddr) {
      const ItemRef item = GethpDI(*value.wf, value.diaddr);
      value.charset = item ? is.map().FindCharSet(item->wType) : is.map().mapCharset;
    } else {
      value.charset = is.map().mapCharset;
    }
    value.presentation = Presentation::Plain;
    value.itemClass = {};
    value.format = 0;
  } else if (value.isText()) {
    if (!value.isInline()) value.itemClass = ItemClass::Text;
  } else if (value.isMP() || value.isNumeric()) {
    NumberByFormat(is, value);
  } else if (value.isDateTime()) {
    DateByFormat(is, value);
  } else {
    is.GetDataPtr(value);
    if (!value.isInline()) {
      value.presentation = Presentation::Plain;
      value.charset = CharSet::NATIVE;
      value.format = 0;
    }
    value.itemClass = ItemClass::Text;
  }
  if (value.isNone()) return;
  value.form = Form::Text;
  value.flags.Set(OperandFlag::Value);
}

void Relabel(IS& is, Operand& text, CharSet set) {
  // Inline bytes are in the map's set, whatever the label says.
  if (text.isInline() && set != CharSet::NATIVE && set != is.map().mapCharset) {
    text.Own(is.NewBuffer(text.bytes()));
  }
  text.charset = set;
  text.itemClass = ItemClass::Text;
}

void NumberText(IS& is, Operand& number, bool cameAsText) {
  if (cameAsText && number.wf && number.diaddr) {
    const ItemRef item = GethpDI(*number.wf, number.diaddr);
    const TypeRec* type = item ? &is.type(item->wType) : nullptr;
    if (type && !type->isBinary()) {
      if (type->numberKind.Has(NumberKind::ContentWithoutPads)) {
        // The card's bytes of the item, pads and all, not the content kept without them.
        CardBytes bytes = is.storage.GetDPC(*number.wf, item->dwOffset, item->dwLength);
        number.Lock(std::move(bytes));
        number.Narrow(0, std::min<size_t>(number.length, item->dwLength));
        number.offset = item->dwOffset;
        number.charset = is.map().Resolve(type->charset);
      }
      return;
    }
  }
  MakeValueText(is, number);
}

Value ConvertOther(Arguments& args) {
  IS& is = args.is;
  switch (args.opcode()) {
    case Opcode::NUMBERTOTEXT: {
      const bool typeName = args.Peek().opcode() == Opcode::TYPE_NAME;
      Value number;
      if (typeName) {
        // A number item arrives as the text that it has in its card.
        is.rules.byRuleFlags.Set(RuleFlag::NumbersAsText);
        number = args.Next();
        is.rules.byRuleFlags.Clear(RuleFlag::NumbersAsText);
      } else {
        number = args.Next();
      }
      if (number.IsNone()) return None(std::move(number));
      NumberText(is, *number, typeName);
      number->form = Form::Text;
      number->itemClass = ItemClass::Text;
      number->flags.Clear({OperandFlag::MP, OperandFlag::Numeric});
      return number;
    }
    case Opcode::TEXT_OP:
    case Opcode::CTEXT_OP: {
      Value value = args.Next();
      if (value.IsNone() || value->form.Has(Form::Built)) {
        if (args.opcode() == Opcode::CTEXT_OP) GetCharSet(args);
        value->DropLock();
        value->MakeNone();
        return value;
      }
      MakeText(is, *value);
      if (args.opcode() == Opcode::CTEXT_OP && !value->isNone()) Relabel(is, *value, GetCharSet(args));
      return value;
    }
    default:
      return is.NewNone();
  }
}

}  // namespace nexapi
