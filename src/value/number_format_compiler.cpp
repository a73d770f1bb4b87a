/*
 * Turns the text of a number format into stored elements in a single pass, and gathers the digit
 * limits on the way, which are returned rather than stored. Run takes one token at a time; a sign
 * or a `#` hands over to the methods that read the rest of that part. Elements are written as soon
 * as they are read, so a format refused halfway may have left some behind, and ExtToNString cuts
 * them off again.
 */
#include "value/number_format_compiler.h"

#include "value/format_scanner.h"
#include "value/number_format.h"

namespace nexapi {
namespace {

using enum NumberCode;

// Appends a quoted text whose opening quote has been read. False when it is not closed.
bool GetValue(FormatScanner& in, Buffer& out) {
  while (!in.Accept("'")) {
    if (in.atEnd()) return false;
    // A slash escapes only a quote or another slash: 'a/'b' gives a'b, and before anything else
    // the slash is kept.
    if (in.rest().starts_with("/'") || in.rest().starts_with("//")) in.Skip(1);
    out.Append(in.Next());
  }
  return true;
}

// Every method that returns a bool returns false for a format that is not valid.
class NumberFormatCompiler {
 public:
  NumberFormatCompiler(ByteView format, Buffer& out) : in_(format), out_(out) {}

  std::optional<FormatLimits> Run() {
    while (!in_.atEnd()) {
      if (!Token()) return std::nullopt;
    }
    if (inGroup_) return std::nullopt;
    out_.Append(dwZero);
    return limits_;
  }

 private:
  enum class Side { None, Leading, Trailing };

  struct Sign {
    NumberCode leading;
    NumberCode trailing;
    NumberCode closing;  // trailing, after a leading sign of the same case
    std::string_view defaultText;
    bool hasLeading = false;
  };

  bool Token() {
    // The digits after ### and ## are used up by IntegerPart and Places, so a number met here is
    // the minimum: 3####9 asks for 3 to 9 integer digits.
    if (in_.atDigit()) return Limit(limits_.minIntegerDigits);
    switch (in_.Next()) {
      case '{':
        hasNumber_ = false;
        return !std::exchange(inGroup_, true);
      case '}':
        // Refuses a brace that was never opened, and a group without a `#` since its opening.
        return std::exchange(inGroup_, false) && hasNumber_;
      case '[':
        ++openBrackets_;
        return true;
      case ']':
        // The count is signed so that a stray bracket takes it to -1 and is refused.
        return --openBrackets_ >= 0;
      case 'L':
      case 'l':
        side_ = Side::Leading;
        return true;
      case 'T':
      case 't':
        side_ = Side::Trailing;
        return true;
      case '-':
        return CompileSign(negative_);
      case '+':
        return CompileSign(positive_);
      case 'Z':
        return in_.peek() == '\'' && CompileSign(zero_);
      case '#':
        hasNumber_ = true;
        return IntegerPart() && Places();
      default:
        return false;
    }
  }

  bool CompileSign(Sign& sign) {
    const bool leading = side_ == Side::Leading;
    // Outside brackets a sign is required, so a mark goes before it and L or T must have said
    // which side it is on. Inside brackets there is no mark, and without L the sign counts as
    // trailing.
    if (openBrackets_ == 0) {
      if (side_ == Side::None) return false;
      Emit({.code = leading ? MarkLeading : MarkTrailing});
    }
    sign.hasLeading |= leading;
    // After L-'(' the sign T-')' becomes ClosingNegative; without the leading one it would be
    // TrailingNegative.
    const NumberCode trailing = sign.hasLeading ? sign.closing : sign.trailing;
    return CodeWithText(leading ? sign.leading : trailing, sign.defaultText);
  }

  bool IntegerPart() {
    const bool bracketed = in_.Accept("[");
    return Separator(bracketed, OptionalGroup, RequiredGroup) && (!bracketed || in_.Accept("]")) &&
           in_.Accept("###") && Limit(limits_.maxIntegerDigits);
  }

  bool Places() {
    if (in_.atEnd() || in_.peek() == '}' || in_.peek() == 'T') return true;
    if (in_.Accept("V")) return Implied();
    // This bracket closes after the last limit and so spans the whole fraction, unlike the one in
    // IntegerPart, which holds the separator alone: #[',']###9['.'2##4].
    const bool bracketed = in_.Accept("[");
    return Separator(bracketed, OptionalDecimal, RequiredDecimal) && Limit(limits_.minPlaces) &&
           in_.Accept("##") && Limit(limits_.maxPlaces) && (!bracketed || in_.Accept("]"));
  }

  bool Implied() {
    uint8_t places = 0;
    // Limit accepts a missing number, so the digit is checked for first.
    if (!in_.atDigit() || !Limit(places)) return false;
    Emit({.code = ImpliedPlaces, .places = places});
    return true;
  }

  bool Separator(bool bracketed, NumberCode optional, NumberCode required) {
    return in_.peek() != '\'' || CodeWithText(bracketed || openBrackets_ > 0 ? optional : required, "");
  }

  // Emits the code with the quoted text that follows, or with `defaultText` when that is missing or empty.
  bool CodeWithText(NumberCode code, std::string_view defaultText) {
    // Gathered apart because the length is stored in front of the text.
    Buffer text = out_.Sibling();
    if (in_.Accept("'") && !GetValue(in_, text)) return false;
    if (text.size() > kMaxFormatText) return false;
    if (text.empty()) text.Append(defaultText);
    Emit({.code = code, .text = text.view()});
    return true;
  }

  // Reads a number into `limit`, if one follows.
  bool Limit(uint8_t& limit) {
    if (!in_.atDigit()) return true;
    const std::optional<uint8_t> number = in_.Number();
    limit = number.value_or(0);
    return number.has_value();
  }

  // DefaultText is never emitted here, and the other codes have one-byte lengths whatever is
  // passed.
  void Emit(const NumberElement& element) { AppendElement(element, DefaultTextLength::OneByte, out_); }

  FormatScanner in_;
  Buffer& out_;
  FormatLimits limits_;
  Side side_ = Side::None;
  Sign negative_{LeadingNegative, TrailingNegative, ClosingNegative, "-"};
  Sign positive_{LeadingPositive, TrailingPositive, ClosingPositive, "+"};
  Sign zero_{LeadingZeroSign, TrailingZeroSign, TrailingZeroSign, ""};
  std::ptrdiff_t openBrackets_ = 0;
  bool inGroup_ = false;
  bool hasNumber_ = false;
};

}  // namespace

std::optional<FormatLimits> ExtToNString(ByteView format, Buffer& out) {
  // The buffer may already hold other data, which a refused format must leave as it was.
  const size_t start = out.size();
  const std::optional<FormatLimits> limits = NumberFormatCompiler(format, out).Run();
  if (!limits) out.Truncate(start);
  return limits;
}

std::optional<CompiledIntoRoom> ExtToNString(ByteView format, MutableBytes room) {
  Buffer out;
  const std::optional<FormatLimits> limits = ExtToNString(format, out);
  if (!limits) return std::nullopt;
  return CompiledIntoRoom{CopyIntoRoom(out.view(), room), *limits};
}

}  // namespace nexapi
