// The rule functions that set how a right-to-left text is stored and convert it to match, and NORMWS.
#include "functions/arguments.h"
#include "functions/rule_functions.h"
#include "textfn/text_arguments.h"
#include "unicode/bidi.h"
#include "unicode/markup_space.h"

namespace nexapi {
namespace {

BidiSetting SettingOf(Opcode opcode) {
  switch (opcode) {
    case Opcode::SETLOGICALORDER:
      return BidiSetting::LogicalOrder;
    case Opcode::SETVISUALORDER:
      return BidiSetting::VisualOrder;
    case Opcode::SETORIENTATIONLTR:
      return BidiSetting::LeftToRight;
    case Opcode::SETORIENTATIONRTL:
      return BidiSetting::RightToLeft;
    case Opcode::SETTEXTSHAPING:
      return BidiSetting::ShapingOn;
    default:
      return BidiSetting::ShapingOff;
  }
}

bool TakesMirroring(BidiSetting setting) {
  return setting != BidiSetting::ShapingOn && setting != BidiSetting::ShapingOff;
}

// The value's text, rewritten as native UTF-16 that no card holds any more.
Value WithUtf16(Value text, Buffer utf16) {
  text = WithText(std::move(text), std::move(utf16));
  text->charset = kNativeUnicode;
  return text;
}

Value NormalizeWhiteSpace(Arguments& args) {
  Value text = ReadText(args);
  if (text.IsNone()) return Unchanged(std::move(text));
  IS& is = args.is;
  Buffer normalized = is.NewBuffer();
  if (!icuNormWS(EncodingOf(is, *text), is.GetDataPtr(*text), normalized)) return text;
  text = WithUtf16(std::move(text), std::move(normalized));
  text->flags.Set(OperandFlag::Value);
  text->flags.Clear({OperandFlag::MP, OperandFlag::Numeric});
  return text;
}

}  // namespace

Value BidiFunction(Arguments& args) {
  if (args.opcode() == Opcode::NORMWS) return NormalizeWhiteSpace(args);
  IS& is = args.is;
  const BidiSetting setting = SettingOf(args.opcode());
  Value text = ReadText(args);
  const bool mirror = TakesMirroring(setting) && GetTrueFalse(args);
  if (!text) return is.NewNone();
  const Encoding encoding = EncodingOf(is, *text);
  const ByteView bytes = text->isNone() ? ByteView() : is.GetDataPtr(*text);
  Buffer converted = is.NewBuffer();
  if (!icuBiDiFunction(setting, mirror, text->bidiAttrs, encoding, bytes, converted)) return text;
  return WithUtf16(std::move(text), std::move(converted));
}

}  // namespace nexapi
