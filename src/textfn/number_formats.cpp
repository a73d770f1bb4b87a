// Numbers written and read by a number format that a rule gives as text.
#include <optional>

#include "build/number_layout.h"
#include "functions/arguments.h"
#include "textfn/format_arguments.h"
#include "textfn/number_operands.h"
#include "textfn/text_arguments.h"
#include "textfn/text_functions.h"
#include "unicode/conversion.h"
#include "validate/text_number.h"
#include "value/format_conversion.h"
#include "value/number_format_compiler.h"

namespace nexapi {
namespace {

// A number format compiled from a rule's argument, in the map's set.
struct CompiledNumberFormat {
  explicit CompiledNumberFormat(IS& is) : bytes(is.NewBuffer()) {}

  Buffer bytes;
  std::optional<FormatLimits> limits;  // nothing when there is no format that compiles
};

CompiledNumberFormat CompileNumberFormat(IS& is, Value format) {
  CompiledNumberFormat compiled(is);
  if (!IsFormatText(*format)) return compiled;
  Buffer scratch = is.NewBuffer();
  compiled.limits = ExtToNString(FormatInMapSet(is, *format, scratch), compiled.bytes);
  return compiled;
}

// The default format of a text that is read without one of its own.
NEStr DefaultReadingFormat(CharSet set) {
  if (WeShouldUseICU(set)) return ToNumberESL;
  return ToNumberStrings(set).value_or(ToNumberESA);
}

}  // namespace

Value FromNumber(Arguments& args) {
  IS& is = args.is;
  Value number = args.Next();
  if (!number->isNumeric()) {
    number->MakeNone();
  } else if (!number->isMP()) {
    MakeOperandMP(is, *number);
  }
  if (TreatLikeNone(*number)) {
    args.Skip();
    return number;
  }
  const CompiledNumberFormat format = CompileNumberFormat(is, args.Next());
  // A rule has no item: the number is written by a scratch type of the map's set.
  TypeRec type;
  if (format.limits) {
    type.digitLimits.minInteger = format.limits->minIntegerDigits;
    type.digitLimits.maxInteger = format.limits->maxIntegerDigits;
    type.digitLimits.minPlaces = format.limits->minPlaces;
    type.digitLimits.maxPlaces = format.limits->maxPlaces;
    number->format = InternEditString(is, format.bytes.view());
    type.editString = number->format;
    is.values.currentES = is.editStrings.Entry(number->format);
  } else {
    // Without a format the number keeps its sign and places.
    number->format = 0;
    is.values.currentES = FConstantES.bytes();
  }
  NumberLayout layout = BuildANumberObject(is, type, *number);
  is.values.currentES = {};
  if (!layout.valid) return None(std::move(number));
  StoreAsText(*number, std::move(layout));
  number->presentation = Presentation::Plain;
  number->form = Form::Text;
  number->flags.Clear({OperandFlag::FromCard, OperandFlag::Numeric, OperandFlag::Negative});
  number->flags.Set(OperandFlag::Value);
  number->itemClass = {};
  number->charset = is.map().mapCharset;
  number->literal = {};
  number->diaddr = {};
  number->offset = 0;
  return number;
}

Value ToNumber(Arguments& args) {
  IS& is = args.is;
  Value text = args.Next();
  if (!ReadableText(args, *text)) return text;
  if (text->isMP() || text->isNumeric()) {
    args.Skip();
    return text;
  }
  CharSet set = WorkingSet(is, *text, NativeId::MapsSet);
  // The text is held in place, in bytes of its own, while the format is evaluated.
  if (text->isInline()) text->Own(is.NewBuffer(text->bytes()));
  text->charset = set;
  is.GetDataPtr(*text);
  const CompiledNumberFormat compiled = CompileNumberFormat(is, args.Next());

  // ICU sets are read as native UTF-16, which the text then is.
  if (WeShouldUseICU(set)) {
    const Encoding from = is.EncodingOf(set);
    if (!from.usable()) return None(std::move(text));
    if (set != kNativeUnicode) {
      Buffer utf16 = is.NewBuffer();
      if (!ConvertText(from, is.EncodingOf(kNativeUnicode), is.GetDataPtr(*text), utf16)) {
        return None(std::move(text));
      }
      text->Own(std::move(utf16));
    }
    set = kNativeUnicode;
    text->charset = set;
  }
  const Encoding encoding = is.EncodingOf(set).OrderedLike(text->bytes());

  NEStr format = DefaultReadingFormat(set);
  Buffer converted = is.NewBuffer();
  PoolId formatId = 0;
  if (compiled.limits) {
    format = is.AsNumberFormat(compiled.bytes.view());
    if (set != is.map().mapCharset) {
      const std::optional<NEStr> inSet =
          FixNEStrCS(format, encoding, is.EncodingOf(CharSet::NATIVE), converted);
      if (!inSet) return None(std::move(text));
      format = *inSet;
    }
    formatId = InternEditString(is, format.bytes());
  }
  text->format = formatId;

  const TextNumber verdict = ValidateNumber(is, &format, text->bytes(), UntypedNumber{.charset = set});
  switch (verdict.verdict) {
    case TextNumber::Verdict::DefaultOrZeroText:
      text->SetInteger(0);
      text->flags.Set(OperandFlag::Value);
      MakeNumberMP(is, *text);
      return text;
    case TextNumber::Verdict::Invalid:
      return None(std::move(text));
    case TextNumber::Verdict::Valid:
    case TextNumber::Verdict::ValidWithoutPlaces:
      break;
  }
  if (compiled.limits && !WithinLimits(verdict, *compiled.limits)) return None(std::move(text));
  ReadNumberText(is, *text, encoding, format);
  return text;
}

}  // namespace nexapi
