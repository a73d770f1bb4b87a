/*
 * Compiles a date format in one pass from left to right. Run takes one token after another, and
 * each element goes straight into the caller's buffer in the form that DTEStr reads back. What a
 * token means depends on flags and a time state that earlier tokens left behind. One choice is
 * revised later: a month already written is changed in place when seconds show it to be minutes. A
 * format that fails midway leaves partial output, which ExtToDTString cuts off.
 */
#include "value/date_format_compiler.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "value/date_format.h"
#include "value/format_scanner.h"

namespace nexapi {
namespace {

using enum DateCode;

struct Keyword {
  std::string_view word;
  DateCode code;
};

// Where one word begins with another, the longer comes first.
// clang-format off
constexpr Keyword kKeywords[] = {
    {"CCYY", FullYear},       {"YY", Year},
    {"EEYY", EraNameAndYear}, {"EY", EraLetterAndYear},
    {"MONTH", MonthName},     {"MON", MonthAbbreviation},  {"MM", Month},    {"M", ShortMonth},
    {"DAY", WeekdayName},     {"DY", WeekdayAbbreviation},
    {"DDD", DayOfYear},       {"DD", Day},                 {"D", ShortDay},
    {"WW", Week},             {"W", ShortWeek},            {"Q", Quarter},
    {"HH24", Hour24},         {"H24", ShortHour24},        {"HH12", Hour12}, {"H12", ShortHour12},
    {"SS", Second},           {"S", ShortSecond},          {"AM/PM", Meridian},
    {"+/-ZZZZ", ZoneNumber},  {"+/-ZZ:ZZ", ZoneWithColon}, {"ZZZ", ZoneName},
};
// clang-format on

// The names of the bytes 0x00 to 0x20, and then those of kNamedTexts.
constexpr std::string_view SymbolNames2[] = {
    "NULL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BELL", "BS",  "HT",  "LF",   "VT",
    "FF",   "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3",  "DC4", "NAK", "SYNI", "ETB",
    "CAN",  "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US",   "SP",  "NL",  "WSP",  "KSP"};
constexpr std::string_view kNamedTexts[] = {"\r\n", " ", " "};
// 36 names less 3 texts leave 33, so row 32, SP, is the last that stands for its own number.
constexpr size_t kNamedBytes = std::size(SymbolNames2) - std::size(kNamedTexts);

// Appends what the escape stands for whose "<" has been read; a "<" that begins no escape stands for itself.
void InterpretSyntaxString(FormatScanner& in, Buffer& out) {
  for (size_t row = 0; row < std::size(SymbolNames2); ++row) {
    FormatScanner attempt = in;
    if (!attempt.Accept(SymbolNames2[row]) || !attempt.Accept(">")) continue;
    in = attempt;
    return row < kNamedBytes ? out.Append(static_cast<uint8_t>(row))
                             : out.Append(kNamedTexts[row - kNamedBytes]);
  }

  // The first "<" is gone, so "<<2F>>" is seen here as "<2F>>". Both digits must be hexadecimal:
  // in "<2G>>" the conversion stops after one, and the text stays literal.
  constexpr std::string_view kShape = "<00>>";
  const std::string_view hex = in.rest().substr(0, kShape.size());
  uint8_t byte = 0;
  if (hex.size() == kShape.size() && hex.starts_with('<') && hex.ends_with(">>") &&
      std::from_chars(&hex[1], &hex[3], byte, 16).ptr == &hex[3]) {
    in.Skip(hex.size());
    return out.Append(byte);
  }
  // What follows is still unread, so a second "<" may begin an escape of its own: "<<CR>" gives
  // "<" and a carriage return.
  out.Append("<");
}

// How far the time of a group has got. AM/PM moves it on by one, wherever it stands.
enum TimeState { kNoTime, kMeridianFirst, kAfterHour, kAfterMinute, kAfterSecond, kAfterFraction };

// Every method that returns a bool returns false for a format that is not valid.
class DateFormatCompiler {
 public:
  DateFormatCompiler(ByteView format, Buffer& out) : in_(format), out_(out) {}

  bool Run() {
    while (!in_.atEnd()) {
      if (!Token()) return false;
    }
    out_.Append(dwZero);
    return !inGroup_;
  }

 private:
  bool Token() {
    if (in_.Accept("{")) return OpenGroup();
    if (in_.Accept("}")) return CloseGroup();
    if (in_.Accept("]")) return --openBrackets_ >= 0;
    if (in_.Accept("[")) {
      ++openBrackets_;
      // The flag waits for the next Emit, past any literal text: in "[:SS" the colon is stored
      // without the optional bit and SS takes it.
      nextIsOptional_ = true;
      return true;
    }
    if (in_.atDigit()) return CompileFraction();
    for (const Keyword& keyword : kKeywords) {
      if (in_.Accept(keyword.word)) return CompileKeyword(keyword.code);
    }
    // A literal needs an element emitted since the last one, so "YY-[-MM" fails at the second "-".
    // A letter that begins no keyword fails too.
    return std::exchange(afterElement_, false) && AtLiteral() && CompileText([this] { return AtLiteral(); });
  }

  bool OpenGroup() {
    time_ = kNoTime;
    afterElement_ = groupHasElement_ = false;
    return !std::exchange(inGroup_, true);
  }

  bool CloseGroup() {
    inGroup_ = false;
    if (!std::exchange(groupHasElement_, false)) return false;
    if (std::exchange(pastFirstGroup_, true) || in_.atEnd()) return true;

    // Up to the next "{" everything is text, closing brackets included, and a second group has to
    // follow. For "}[ {" this writes 0x5D, then 0x81 0x20.
    const bool optional = in_.Accept("[");
    if (optional) ++openBrackets_;
    out_.Append(DateElement{SecondGroup, optional}.head());
    return CompileText([this] { return !in_.atEnd() && in_.peek() != '{'; }) && !in_.atEnd();
  }

  bool CompileKeyword(DateCode code) {
    switch (code) {
      case Hour12:
      case ShortHour12:
      case Hour24:
      case ShortHour24:
        // An hour comes once in a group, and of the other parts of a time only AM/PM may precede
        // it.
        if (std::exchange(time_, kAfterHour) > kMeridianFirst) return false;
        // Months before an hour stay months. If they were kept here, the SS of "MM/DD/YY
        // HH24:MM:SS" would turn the first MM into minutes.
        months_.clear();
        shortMonths_.clear();
        break;
      case Month:
        return CompileMonthOrMinute(Month, Minute, months_);
      case ShortMonth:
        return CompileMonthOrMinute(ShortMonth, ShortMinute, shortMonths_);
      case Second:
      case ShortSecond:
        // With an hour but no minutes, as in "HH24:SS", the state is kAfterHour and seconds are
        // refused.
        if (time_ != kNoTime && time_ != kAfterMinute) return false;
        time_ = kAfterSecond;
        TurnMonthIntoMinute();
        break;
      case Meridian:
        // After HH12 this gives kAfterMinute, so an MM that follows AM/PM is refused.
        ++time_;
        break;
      default:
        break;
    }
    Emit(code);
    return true;
  }

  bool CompileMonthOrMinute(DateCode month, DateCode minute, std::vector<size_t>& monthPositions) {
    if (time_ == kAfterHour) {
      time_ = kAfterMinute;
      Emit(minute);
      return true;
    }
    monthPositions.push_back(out_.size());
    Emit(month);
    return time_ == kNoTime;
  }

  // The newest month of two digits, or else of one, stops being a month: each seconds element takes one.
  void TurnMonthIntoMinute() {
    const bool twoDigits = !months_.empty();
    std::vector<size_t>& positions = twoDigits ? months_ : shortMonths_;
    if (positions.empty()) return;
    uint8_t& head = out_[positions.back()];
    positions.pop_back();
    // One byte replaces another, so the other positions stay right, and the optional bit is kept:
    // 0x46 becomes 0x4F. "{MM:SS}" thus ends as 0F 81 3A 11 00.
    head = DateElement{twoDigits ? Minute : ShortMinute, (head & DateElement::kOptionalBit) != 0}.head();
  }

  bool CompileFraction() {
    if (time_ != kAfterSecond) return false;
    time_ = kAfterFraction;  // a second has one fraction
    // The text "1-3" becomes the bytes 0x13 0x31 0x33, the first with 0x40 added when optional.
    Emit(Fraction);
    return CompileDigitCount() && in_.Accept("-") && CompileDigitCount();
  }

  bool CompileDigitCount() {
    const std::optional<uint8_t> count = in_.Number(DateElement::kMaxFractionDigits);
    if (count) out_.Append(static_cast<uint8_t>('0' + *count));
    return count.has_value();
  }

  // Closing braces and brackets do not end literal text.
  bool AtLiteral() const {
    const char next = in_.peek();
    const bool ascii = next != 0 && static_cast<uint8_t>(next) < 0x80;
    // Only the whole "+/-" ends the text, as the zone keywords begin with it; a "+" or "-" alone
    // is literal.
    return ascii && !IsAlpha(next) && !in_.atDigit() && next != '{' && next != '[' &&
           !in_.rest().starts_with("+/-");
  }

  // Gathers the text with its escapes resolved, then writes it in runs of at most 63 bytes: 100
  // bytes become 63 and 37. The limit counts resolved bytes, so <CR> is one. Empty text writes no
  // element.
  bool CompileText(auto goesOn) {
    Buffer text = out_.Sibling();
    while (goesOn()) in_.Accept("<") ? InterpretSyntaxString(in_, text) : text.Append(in_.Next());
    for (ByteView rest = text.view(); !rest.empty();) {
      const ByteView run = Take(rest, DateElement::kMaxLiteralLength);
      AppendElement({.code = Literal, .text = run}, out_);
      rest = rest.subspan(run.size());
    }
    return text.size() <= kMaxFormatText;
  }

  void Emit(DateCode code) {
    out_.Append(DateElement{code, std::exchange(nextIsOptional_, false)}.head());
    afterElement_ = groupHasElement_ = true;
  }

  FormatScanner in_;
  Buffer& out_;
  int time_ = kNoTime;
  // Where the months were emitted that no hour has followed, oldest first.
  std::vector<size_t> months_;
  std::vector<size_t> shortMonths_;
  std::ptrdiff_t openBrackets_ = 0;
  bool nextIsOptional_ = false;
  bool afterElement_ = false;
  bool inGroup_ = false;
  bool groupHasElement_ = false;
  bool pastFirstGroup_ = false;
};

}  // namespace

bool ExtToDTString(ByteView format, Buffer& out) {
  const size_t start = out.size();
  const bool valid = DateFormatCompiler(format, out).Run();
  if (!valid) out.Truncate(start);
  return valid;
}

// Compiles into a growing buffer first, so the size is known even when the room is too small.
std::optional<int32_t> ExtToDTString(ByteView format, MutableBytes room) {
  Buffer out;
  if (!ExtToDTString(format, out)) return std::nullopt;
  return CopyIntoRoom(out.view(), room);
}

}  // namespace nexapi
