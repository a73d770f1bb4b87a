// REFORMAT of one value into an object of any type. A value of an item is written by the writer of the
// target item's presentation, between the item's initiator and terminator; one that is no item value (a
// group, say) can become only a text item, and is handed back as text for the rule's own output step.
#include "textfn/reformat.h"

#include <algorithm>

#include "build/date_value.h"
#include "build/item_writers.h"
#include "build/number_layout.h"
#include "functions/arguments.h"
#include "mapping/output_position.h"
#include "mapping/syntax_writers.h"
#include "textfn/number_codes.h"
#include "textfn/number_operands.h"
#include "textfn/number_text.h"
#include "textfn/text_functions.h"
#include "value/date_format.h"
#include "value/number_format.h"

namespace nexapi {
namespace {

constexpr uint8_t kOverflowMark = 0x23;  // "#"

void MarkWritten(IS& is) { is.output.MapLS.byBuild.Set({BuildBit::BUILD_VALUE, BuildBit::BUILD_WRITTEN}); }

// A number as the text of its own format, or else of the plain one, which keeps its sign and places. There is
// no item here: the text is written by a scratch type of the map's set.
void WriteNumberAsText(IS& is, Operand& number) {
  if (number.format == 0 || number.isInline()) is.values.currentES = FConstantES.bytes();
  TypeRec scratch;
  scratch.charset = is.map().mapCharset;
  NumberLayout layout = BuildANumberObject(is, scratch, number);
  is.values.currentES = {};
  StoreAsText(number, std::move(layout));
  number.charset = is.map().mapCharset;
}

// A value that is no item value, made the text that a text item of the rule is then written from. A number
// or a date becomes its text in the map's set, by its own format or else the plain one; other bytes stay as
// they are.
class ValueAsText {
 public:
  ValueAsText(IS& is, Operand& value) : is_(is), value_(value) {}

  void Make() {
    if (value_.isNone()) return;
    if (value_.isText()) {
      value_.charset = CharSet::NATIVE;
      ForgetFormat();
      value_.flags.Set(OperandFlag::Value);
    } else {
      if (value_.isMP() || value_.isNumeric()) {
        NumberText();
      } else if (value_.isDateTime()) {
        DateText();
      } else {
        value_.charset = CharSet::NATIVE;
      }
      ForgetFormat();
      if (!value_.isInline()) {
        is_.GetDataPtr(value_);
        value_.DropLock();
        value_.itemClass = ItemClass::Text;
      }
      value_.form = Form::Text;
      value_.flags.Set(OperandFlag::Value);
    }
    MarkWritten(is_);
  }

 private:
  void ForgetFormat() {
    value_.presentation = Presentation::Plain;
    value_.itemClass = {};
    value_.format = 0;
  }

  void NumberText() { WriteNumberAsText(is_, value_); }

  void DateText() {
    if (value_.format == 0) is_.values.currentES = CurrentDTES.bytes();
    TypeRec scratch;
    scratch.charset = is_.map().mapCharset;
    Buffer text = is_.NewBuffer();
    BuildADTObject(is_, scratch, value_, DateTarget::Operand, text);
    is_.values.currentES = {};
    if (value_.isNone()) return;
    PutDateText(value_, std::move(text));
    value_.charset = is_.map().mapCharset;
  }

  IS& is_;
  Operand& value_;
};

// A number written into a BCD item through its digit text, as TEXTTOBCD turns text into BCD: so a value
// with a sign or places, or one that overflowed, has no BCD form. The item is then sized by its pads or its
// fixed size; a value that does not fit, and one without a BCD form, fill the item with "#".
class BcdItemWriter {
 public:
  BcdItemWriter(IS& is, const TypeRec& type, Operand& number) : is_(is), type_(type), number_(number) {}

  void Write() {
    const bool convertible = ToBcd();
    const Field field = Sized(convertible ? is_.GetDataPtr(number_) : ByteView());
    if (!field.valid) is_.error.WarnIfClear(RunCode::OutputInvalid);
    is_.WriteToMsgFile(Trace::Building, type_);
    if (!field.bytes.empty()) {
      const std::optional<MutableBytes> place =
          SetTypeBuilt(is_, {.typePlus1 = type_.id + 1u,
                             .size = static_cast<uint32_t>(field.bytes.size()),
                             .flags = field.valid ? Flags<BuiltFlag>() : BuiltFlag::Invalid});
      if (place) CopyBytes(place->data(), Take(field.bytes.view(), place->size()));
    }
    is_.WriteToMsgFile(Trace::Built, type_);
  }

 private:
  struct Field {
    Buffer bytes;
    bool valid = true;
  };

  bool ToBcd() {
    MakeOperandMP(is_, number_);
    if (!number_.isMP()) {
      number_.MakeNone();
      return false;
    }
    MPNumberToText(is_, number_);
    // The digits are written in ASCII, whatever the map's set.
    number_.charset = CharSet::ASCII;
    TextToBCD(is_, number_);
    return !number_.isNone() && number_.length != 0;
  }

  Field Sized(ByteView bcd) {
    Field field{.bytes = is_.NewBuffer()};
    if (PadsInForce(is_, type_)) {
      const size_t target = type_.padFlags.Has(Pad::ToMinimum) ? type_.minSize : type_.maxSize;
      if (bcd.empty() || bcd.size() > target) return Overflowed(std::move(field), target);
      field.bytes.Append(bcd);
      const ByteView pad = PadText();
      const size_t copies = pad.empty() ? 0 : (target - bcd.size()) / pad.size();
      field.bytes.AppendCopies(copies, pad);
      field.bytes.AppendCopies(target - field.bytes.size(), uint8_t{0});
      return field;
    }
    const size_t fixed = type_.fixedSize;
    if (bcd.empty() || (fixed != 0 && bcd.size() > fixed)) return Overflowed(std::move(field), fixed);
    // An item of fixed size keeps its size, or every field behind it in the record would move: fewer digits
    // are led by zero bytes, as the number writer leads them.
    if (fixed > bcd.size()) field.bytes.AppendCopies(fixed - bcd.size(), uint8_t{0});
    field.bytes.Append(bcd);
    return field;
  }

  static Field Overflowed(Field field, size_t size) {
    field.bytes.AppendCopies(size, kOverflowMark);
    field.valid = false;
    return field;
  }

  // The pad literal's text, which follows the entry's two bytes of header.
  ByteView PadText() const {
    if (type_.padLiteral == 0) return {};
    return Drop(is_.Literal(type_.padLiteral).bytes(), 2);
  }

  IS& is_;
  const TypeRec& type_;
  Operand& number_;
};

// An item value written as an item of the target type, by the writer that the type's presentation asks for.
void WriteItem(IS& is, TypeId typeId, Operand& value) {
  const TypeRec& type = is.type(typeId);
  CopyInitiator(is, type);
  // Every item is traced before and after it is built; the writers of texts, dates and character numbers add
  // a line with the item's data in between.
  const auto framed = [&](auto write) {
    is.WriteToMsgFile(Trace::Building, type);
    write();
    is.WriteToMsgFile(Trace::Built, type);
  };
  const bool textType = type.isText() || type.presentation.Has(ItemClass::Syntax);
  if (textType && !type.isNumber() && (value.isNumeric() || value.isMP())) {
    // A number goes into a text item as its text, with its sign and places.
    WriteNumberAsText(is, value);
    value.form = Form::Text;
    value.itemClass = ItemClass::Text;
    value.presentation = Presentation::Plain;
    value.format = 0;
    value.flags.Clear({OperandFlag::Numeric, OperandFlag::Negative, OperandFlag::FromCard});
    framed([&] { (void)WriteTextItem(is, typeId, &value); });
  } else if (type.isNumber() || value.isNumeric()) {
    if (type.isBinary() && type.binaryKind() == BinaryKind::BCD) {
      BcdItemWriter(is, type, value).Write();
    } else {
      framed([&] { (void)WriteNumberItem(is, typeId, value); });
    }
  } else if (textType) {
    framed([&] { (void)WriteTextItem(is, typeId, &value); });
  } else if (type.isDateTime()) {
    framed([&] { (void)WriteDateItem(is, typeId, value); });
  }
  CopyTerminator(is, type);
  is.output.MapLS.dwCommit = is.output.MapLS.dwPos;
  MarkWritten(is);
}

}  // namespace

Value ReformatInto(IS& is, Value value, TypeId typeId) {
  if (TreatLikeNone(*value) || typeId == 0) {
    if (value->length == 0 && !value->isNone()) value->MakeNone();
    return value;
  }
  const TypeRec& type = is.type(typeId);
  if (type.isGroup()) {
    if (type.isPartitioned()) return None(std::move(value));
    value = ReformatGroup(is, std::move(value), typeId);
    // A group that closes with something in it is traced as built by the group stack.
    if (value->isNone()) {
      is.WriteToMsgFile(Trace::RuleGaveNone, type);
    } else {
      MarkWritten(is);
    }
    return value;
  }
  if (!type.isItem() || (!value->holdsValue() && !type.isText())) {
    value->form = Form::Built;
    return value;
  }
  if (!value->holdsValue()) {
    ValueAsText(is, *value).Make();
    return value;
  }
  WriteItem(is, typeId, *value);
  value->form = Form::Built;
  return value;
}

bool PadsInForce(const IS& is, const TypeRec& type) {
  return type.isPadded() &&
         (!type.padFlags.Has(Pad::OnlyInFixedGroup) || is.output.MapLS.byBuild.Has(BuildBit::BUILD_PADGROUP));
}

Value Reformat(Arguments& args) { return ReformatInto(args.is, args.Next(), args.is.output.wOutType); }

}  // namespace nexapi
