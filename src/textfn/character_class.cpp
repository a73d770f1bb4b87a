#include "textfn/character_class.h"

#include "functions/rule_functions.h"
#include "textfn/number_text.h"

namespace nexapi {
namespace {

bool ByteIsOfClass(const CHARTYPES& types, uint8_t byte, CharClass required) {
  switch (required) {
    case CharClass::UpperCase:
      return types.IsUpper(byte);
    case CharClass::LowerCase:
      return types.IsAlpha(byte) && !types.IsUpper(byte);
    default:
      return types.IsAlpha(byte);
  }
}

// The byte of a two-byte character that the table classifies, and the other one.
struct TwoByteChar {
  uint8_t tested;
  uint8_t other;
};

TwoByteChar SplitTwoByteChar(CharSet set, const uint8_t* character) {
  return set == CharSet::UNICODEL ? TwoByteChar{character[0], character[1]}
                                  : TwoByteChar{character[1], character[0]};
}

}  // namespace

bool AllOfClass(Encoding encoding, ByteView text, CharClass required) {
  if (encoding.usesIcu()) return ICUIsUpLowMix(encoding, text, required);
  const CharSet set = encoding.set();
  const CHARTYPES& types = encoding.descriptor().charTypes;
  if (IsUcs2(set) || set == CharSet::CII) {
    // A byte left over at the end is no character.
    for (size_t at = 0; at + 1 < text.size(); at += 2) {
      const TwoByteChar character = SplitTwoByteChar(set, text.data() + at);
      const bool passes =
          IsUcs2(set) && character.other != 0
              ? IsOfClass(static_cast<char32_t>(character.other) << 8 | character.tested, required)
              : ByteIsOfClass(types, character.tested, required);
      if (!passes) return false;
    }
    return true;
  }
  if (set == CharSet::UTF8) {
    // The table knows ASCII; a longer sequence is one character, which goes by the properties of Unicode.
    for (CharReader reader(encoding, text); reader.Next();) {
      const bool passes = reader.length() == 1 ? ByteIsOfClass(types, reader.bytes()[0], required)
                                               : IsOfClass(reader.codePoint(), required);
      if (!passes) return false;
    }
    return true;
  }
  for (const uint8_t byte : text) {
    if (!ByteIsOfClass(types, byte, required)) return false;
  }
  return true;
}

bool IsUpLowMix(Arguments& args) {
  const CharClass required = args.opcode() == Opcode::ISUPPER   ? CharClass::UpperCase
                             : args.opcode() == Opcode::ISLOWER ? CharClass::LowerCase
                                                                : CharClass::Letter;
  Value text = args.Next();
  if (text.IsNone()) return false;
  MakeValueText(args.is, *text);
  return AllOfClass(EncodingOf(args.is, *text), args.is.GetDataPtr(*text), required);
}

}  // namespace nexapi
