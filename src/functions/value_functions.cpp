// The functions that measure, cut or round a value. Texts are cut and measured in characters of their set.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "functions/rule_functions.h"
#include "numfn/decimal_places.h"
#include "storage/navigation.h"
#include "textfn/character_cuts.h"
#include "textfn/number_operands.h"
#include "textfn/number_text.h"
#include "textfn/text_arguments.h"
#include "unicode/conversion.h"

namespace nexapi {
namespace {

// A count argument: a whole number of things, or negative. A fraction is cut off, a count past 32 bits is
// the largest there is, and NONE is 0.
struct Count {
  uint32_t value = 0;
  bool negative = false;
};

Count CountOf(IS& is, Operand& argument) {
  if (TreatLikeNone(argument)) return {};
  MakeOperandMP(is, argument);
  if (!argument.isMP()) return {};
  if (argument.mp.isError()) {
    // Too large for any number is as large as a count can be; a quotient by zero is no count.
    if (argument.mp.flags().Has(MPFlag::DivisionByZero)) return {};
    return {std::numeric_limits<uint32_t>::max(), argument.mp.isNegative()};
  }
  MP number = argument.mp;
  number.Truncate(0);
  const ByteView digits = WithoutLeadingZeros(number.integerDigits());
  constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
  const uint64_t value = digits.size() > kMaxWordDigits ? kMax : std::min(DigitsToWord(digits), kMax);
  return {static_cast<uint32_t>(value), number.isNegative() && !number.isZero()};
}

// A count of characters, which must be 1 or more.
std::optional<size_t> CharactersOf(IS& is, Value argument) {
  const Count count = CountOf(is, *argument);
  if (count.negative || count.value == 0) return std::nullopt;
  return count.value;
}

// Places to round or cut to. Negative places are none.
size_t PlacesOf(IS& is, Value argument) {
  const Count places = CountOf(is, *argument);
  return places.negative ? 0 : std::min<size_t>(places.value, kMaxPlaces);
}

// A binary integer that stands for no object.
Value BinaryResult(Value value, uint32_t magnitude) {
  value->SetInteger(magnitude);
  value->diaddr = {};
  value->wf = nullptr;
  value->literal = {};
  return value;
}

Value MakeMP(IS& is, Value number) {
  if (number->isText() && !number->isMP()) {
    MakeNumberMP(is, *number);
  } else {
    MakeOperandMP(is, *number);
  }
  return number;
}

Value IntegerOf(Arguments& args) {
  Value number = args.Next();
  if (number->isNone()) return number;
  if (number->isText() || number->form.Has(Form::Float)) number = MakeMP(args.is, std::move(number));
  if (!number->isMP()) return number;
  IntegerPart(number->mp);
  number->BecomeMP();
  return number;
}

Value Rounded(Arguments& args) {
  Value number = args.NextOrNothing();
  if (number.IsNone()) {
    args.Skip();
    return number ? None(std::move(number)) : args.is.NewNone();
  }
  const size_t places = PlacesOf(args.is, args.Next());
  if (number->isNumeric() && !number->isMP()) MakeOperandMP(args.is, *number);
  if (!number->isMP()) return number;
  RoundToPlaces(number->mp, places);
  number->BecomeMP();
  return number;
}

Value Truncated(Arguments& args) {
  Value number = args.NextOrNothing();
  if (number.IsNone()) {
    if (!number) number = args.is.GetOperand();
    number->Clear();
    number->mp = MP();
    number->BecomeMP();
  }
  const size_t places = PlacesOf(args.is, args.Next());
  number = MakeMP(args.is, std::move(number));
  if (!number->isMP()) return number;
  TruncateToPlaces(number->mp, places);
  number->BecomeMP();
  return number;
}

Value Remainder(Arguments& args) {
  Value number = args.Next();
  if (number->isNone()) {
    args.Skip();
    return number;
  }
  Value divisor = args.Next();
  MakeOperandMP(args.is, *number);
  const MP dividend = number->isMP() ? number->mp : MP();
  MP by;
  if (!divisor.IsNone()) {
    MakeOperandMP(args.is, *divisor);
    if (divisor->isMP()) by = divisor->mp;
  }
  const std::optional<MP> remainder = RemainderWithDivisorSign(dividend, by);
  if (!remainder) return None(std::move(number));
  number->mp = *remainder;
  number->BecomeMP();
  number->diaddr = {};
  return number;
}

Value SquareRoot(Arguments& args) {
  Value number = args.Next();
  if (number.IsNone()) return None(std::move(number));
  MakeOperandBinary(args.is, *number, BinaryWanted::Double);
  double value = 0;
  if (number->form.Has(Form::Float)) {
    value = number->real();
  } else if (number->form.Has(Form::Binary)) {
    value = static_cast<double>(number->magnitude());
    if (number->isNegative()) value = -value;
  } else {
    return None(std::move(number));
  }
  if (value < 0) return {};
  number->SetDouble(std::sqrt(value));
  number->diaddr = {};
  return number;
}

// A text argument made ready to be cut: its bytes fetched, and its set.
struct TextBytes {
  Encoding encoding;
  ByteView bytes;
};

CharSet SetOfText(const IS& is, const Operand& text) { return WorkingSet(is, text, NativeId::MapsSet); }

TextBytes FetchText(IS& is, Operand& text) {
  MakeValueText(is, text);
  const Encoding encoding = is.EncodingOf(SetOfText(is, text));
  return {encoding, is.GetDataPtr(text)};
}

// The text cut to `part`: in place when the part lies in it, else as the new bytes in `out`.
Value CutTo(IS& is, Value text, const TextBytes& whole, ByteView part, Buffer out) {
  if (part.data() == whole.bytes.data() && part.size() == whole.bytes.size()) return text;
  const uint8_t* const start = whole.bytes.data();
  if (!part.empty() && part.data() >= start && part.data() + part.size() <= start + whole.bytes.size()) {
    const auto skipped = static_cast<size_t>(part.data() - start);
    text->Narrow(skipped, part.size());
    text->offset += static_cast<uint32_t>(skipped);
  } else {
    const CharSet set = SetOfText(is, *text);
    text->Own(std::move(out));
    text->charset = set;
    text->flags.Set(OperandFlag::Value);
  }
  if (!text->isInline()) text->format = 0;
  text->literal = {};
  return text;
}

Value LeftOrRight(Arguments& args) {
  IS& is = args.is;
  // The text is held in place while the count is evaluated.
  Value text = ReadText(args);
  if (text.IsNone()) return None(std::move(text));
  const std::optional<size_t> count = CharactersOf(is, args.Next());
  if (!count) return None(std::move(text));
  const TextBytes whole = FetchText(is, *text);
  Buffer out = is.NewBuffer();
  const ByteView part = args.opcode() == Opcode::LEFT_OP
                            ? FirstCharsOf(whole.encoding, whole.bytes, *count, out)
                            : LastCharsOf(whole.encoding, whole.bytes, *count, out);
  return CutTo(is, std::move(text), whole, part, std::move(out));
}

Value Middle(Arguments& args) {
  IS& is = args.is;
  Value text = ReadText(args);
  if (text.IsNone()) return None(std::move(text));
  const std::optional<size_t> start = CharactersOf(is, args.Next());
  const std::optional<size_t> count = CharactersOf(is, args.Next());
  if (!start || !count) return None(std::move(text));
  const TextBytes whole = FetchText(is, *text);
  Buffer out = is.NewBuffer();
  const ByteView part = MiddleCharsOf(whole.encoding, whole.bytes, *start - 1, *count, out);
  if (part.empty()) return None(std::move(text));
  return CutTo(is, std::move(text), whole, part, std::move(out));
}

// FIND(target, text, start): the character position of the target, as the start argument's operand.
Value Position(Arguments& args) {
  IS& is = args.is;
  // Each text is held in place while the next argument is evaluated.
  Value target = args.Next();
  std::optional<TextBytes> wantedText;
  if (!target.IsNone()) wantedText = FetchText(is, *target);
  Value text = args.Next();
  std::optional<TextBytes> searched;
  if (!text.IsNone()) searched = FetchText(is, *text);
  Value start = args.Next();
  const Count from = CountOf(is, *start);
  size_t position = 0;
  if (wantedText && searched) {
    const TextBytes& haystack = *searched;
    const TextBytes& needle = *wantedText;
    Buffer converted = is.NewBuffer();
    std::optional<ByteView> wanted = needle.bytes;
    if (needle.encoding.set() != haystack.encoding.set()) {
      const Encoding to = haystack.encoding.OrderedLike(haystack.bytes);
      if (ConvertFragment(needle.encoding, to, needle.bytes, converted)) {
        wanted = converted.view();
      } else {
        wanted.reset();
      }
    }
    if (wanted && !(wanted->empty() && !needle.bytes.empty())) {
      position = PositionOf(haystack.encoding, *wanted, haystack.bytes, from.negative ? 1 : from.value);
    }
  }
  return BinaryResult(std::move(start), static_cast<uint32_t>(position));
}

// The length of a value in characters of its set.
Value CharacterSizeOf(Arguments& args) {
  IS& is = args.is;
  Value value = args.Next();
  if (value->isNone()) return value;
  uint32_t size = value->length;
  if (!value->isMP()) {
    const Encoding encoding = is.EncodingOf(SetOfText(is, *value));
    size = static_cast<uint32_t>(CharacterCount(encoding, is.GetDataPtr(*value)));
  }
  return BinaryResult(std::move(value), size);
}

// The length in bytes of a value, for an object not fetched yet that of its content where that is kept apart.
Value SizeOf(Arguments& args) {
  Value value = args.Next();
  if (value->isNone()) return value;
  uint32_t size = value->length;
  if (!value->ownsBuffer() && !value->isMP() && !value->hasData() && value->wf && value->diaddr) {
    if (const ItemRef item = GethpDI(*value->wf, value->diaddr); item && item->hasActualContent()) {
      const std::optional<CardBytes> content = value->wf->actualContent.Find(value->diaddr);
      size = content ? static_cast<uint32_t>(content->bytes.size()) : 0;
    }
  }
  return BinaryResult(std::move(value), size);
}

Value OffsetOf(Arguments& args) {
  Value object = args.Next();
  if (object.IsNone()) return None(std::move(object));
  const uint32_t offset = object->offset;
  return BinaryResult(std::move(object), offset);
}

}  // namespace

Value EvaluateValueFunc(Arguments& args) {
  switch (args.opcode()) {
    case Opcode::INT:
      return IntegerOf(args);
    case Opcode::ROUND:
      return Rounded(args);
    case Opcode::TRUNCATE:
      return Truncated(args);
    case Opcode::MOD:
      return Remainder(args);
    case Opcode::SQRT:
      return SquareRoot(args);
    case Opcode::SIZE_OP:
      return SizeOf(args);
    case Opcode::OFFSET_OP:
      return OffsetOf(args);
    case Opcode::FIND:
      return Position(args);
    case Opcode::LEFT_OP:
    case Opcode::RIGHT_OP:
      return LeftOrRight(args);
    case Opcode::MID:
      return Middle(args);
    case Opcode::CSIZE_OP:
      return CharacterSizeOf(args);
    default:
      return {};
  }
}

}  // namespace nexapi
