/*
 * Runs ValidateNumber over short texts and checks the verdict it gives and how many digits it
 * counts before and after the point. A test lists format elements, Compiled turns them into the
 * bytes of a compiled format, and Read or ReadTyped passes these on with either an UntypedNumber
 * or a TypeRec. ExpectNumber then compares the result with an Expected. The instance behind is()
 * is started afresh for each test, but the reads within one test share it, including the state
 * flags of the parser's top level.
 */
#include "validate/text_number.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapbuilder/edit_string.h"
#include "mapbuilder/text.h"
#include "validate_rig.h"

namespace nexapi {
namespace {

using namespace mapbuilder::number;
using mapbuilder::Charset;
using mapbuilder::Encoded;
using Verdict = TextNumber::Verdict;

constexpr Need kOptional = Need::Optional;
constexpr Need kRequired = Need::Required;

// Joins the codes of the elements in order and ends them with a zero byte. A default text is
// stored as the byte 01, one length byte and its code, so a code of three bytes gets 01 03 in
// front. The single length byte matches the DefaultTextLength::OneByte that both readers give to
// NEStr, and limits a default text to 255 bytes.
std::string Compiled(const std::vector<Element>& format) {
  std::string bytes;
  for (const Element& element : format) {
    bytes += element.isDefaultText
                 ? std::string(1, '\x01') + static_cast<char>(element.code.size()) + element.code
                 : element.code;
  }
  return bytes + '\0';
}

// The zero defaults let a case name the verdict alone where the digit counts are not compared.
struct Expected {
  Verdict verdict;
  uint32_t integerDigits = 0;
  uint32_t places = 0;
};

class NumberReading : public ValidateRig {
 protected:
  // Both readers go through is(), which has no instance to return until Start has made the runner.
  void SetUp() override { Start(); }

  TextNumber Read(const std::vector<Element>& format, const std::string& text, UntypedNumber how = {}) {
    // The plain literals of the tests are ASCII, so NATIVE is replaced to make the result
    // independent of the platform's own set.
    if (how.charset == CharSet::NATIVE) how.charset = CharSet::ASCII;
    const std::string bytes = Compiled(format);
    const NEStr compiled(AsBytes(bytes), DefaultTextLength::OneByte);
    // An empty list means no format at all and goes in as a null pointer, not as a compiled format
    // holding only its zero byte. ReadTyped differs here: it passes a compiled format every time.
    return ValidateNumber(is(), format.empty() ? nullptr : &compiled, AsBytes(text), how);
  }
  TextNumber ReadTyped(const std::vector<Element>& format, const std::string& text, const TypeRec& item) {
    const std::string bytes = Compiled(format);
    const NEStr compiled(AsBytes(bytes), DefaultTextLength::OneByte);
    return ValidateNumber(is(), &compiled, AsBytes(text), item);
  }
};

void ExpectNumber(const TextNumber& number, Expected expected, const std::string& text) {
  EXPECT_EQ(number.verdict, expected.verdict) << text;
  // The counts carry no expectation for a text that is not a number or that matched a default or
  // zero text. ValidWithoutPlaces does not return here, so its cases must still state their
  // integer digits.
  if (expected.verdict == Verdict::Invalid || expected.verdict == Verdict::DefaultOrZeroText) return;
  EXPECT_EQ(number.integerDigits, expected.integerDigits) << text;
  EXPECT_EQ(number.places, expected.places) << text;
}

struct Case {
  std::vector<Element> format;
  std::string text;
  Expected expected;
};

TEST_F(NumberReading, SignsSeparatorsAndPlaces) {
  // With both signs required, "12" fails for want of one, yet "0" passes because zero needs
  // neither sign.
  const std::vector<Element> alternatives = {Minus("-", kRequired), Plus("+", kRequired)};
  // Grouping may be left out altogether, as in "1234567", but once a separator appears the groups
  // count: "1234,567" fails on its four leading digits, while the group of two in "1,23,456" is
  // accepted.
  const std::vector<Element> grouped = {Thousands(","), Point(".")};
  const std::vector<Element> parentheses = {Minus("(", kOptional), ClosingMinus(")", kOptional)};
  // Implied places are taken from the right end of the digits: "12345" with two gives 3 integer
  // digits and 2 places, and "5" gives 0 and still 2. An optional point with no digit after it
  // gives ValidWithoutPlaces, whether the point is there ("12.") or not ("12").
  const std::vector<Case> cases = {
      {{}, "123", {Verdict::Valid, 3, 0}},
      {{}, "-5", {Verdict::Invalid}},
      {{}, "12a", {Verdict::Invalid}},
      {alternatives, "12", {Verdict::Invalid}},
      {alternatives, "-12", {Verdict::Valid, 2, 0}},
      {alternatives, "+12", {Verdict::Valid, 2, 0}},
      {alternatives, "0", {Verdict::Valid, 1, 0}},
      {{Minus("-", kOptional), Plus("+", kOptional)}, "-+5", {Verdict::Invalid}},
      {grouped, "1,234,567.89", {Verdict::Valid, 7, 2}},
      {grouped, "1234,567", {Verdict::Invalid}},
      {grouped, "123,456", {Verdict::ValidWithoutPlaces, 6, 0}},
      {grouped, "1,23,456", {Verdict::ValidWithoutPlaces, 6, 0}},
      {grouped, "1234567", {Verdict::ValidWithoutPlaces, 7, 0}},
      {{Point(".")}, "12", {Verdict::ValidWithoutPlaces, 2, 0}},
      {{Point(".")}, "12.", {Verdict::ValidWithoutPlaces, 2, 0}},
      {{Point("."), ZeroAfterPoint()}, "12.", {Verdict::Invalid}},
      {{Point("."), ZeroAfterPoint()}, "12.0", {Verdict::Valid, 2, 1}},
      {{Point(".", kRequired)}, "12", {Verdict::Invalid}},
      {{Point(".", kRequired)}, "12.5", {Verdict::Valid, 2, 1}},
      {{ImpliedPlaces(2)}, "12345", {Verdict::Valid, 3, 2}},
      {{ImpliedPlaces(2)}, "5", {Verdict::Valid, 0, 2}},
      {parentheses, "(12)", {Verdict::Valid, 2, 0}},
      {parentheses, "(12", {Verdict::Invalid}},
      {parentheses, "12)", {Verdict::Invalid}},
      {{ZeroSign("-", kOptional), Minus("-", kOptional)}, "-5", {Verdict::Valid, 1, 0}},
      {{ZeroSign("Z", kOptional), Minus("-", kOptional)}, "Z5", {Verdict::Invalid}},
      {{TrailingMinus("-", kOptional)}, "5-", {Verdict::Valid, 1, 0}},
      {{TrailingMinus("-", kOptional)}, "5--", {Verdict::Invalid}},
      {{TrailingMinus("CR", kRequired), TrailingPlus("DB", kRequired)}, "5", {Verdict::Invalid}},
      {{TrailingMinus("CR", kRequired), TrailingPlus("DB", kRequired)}, "5CR", {Verdict::Valid, 1, 0}},
      {{Minus("-", kOptional)}, "-", {Verdict::Valid, 0, 0}},
      {{TrailingZeroSign("Z", kOptional)}, "0Z", {Verdict::Valid, 1, 0}},
      {{TrailingZeroSign("Z", kOptional)}, "5Z", {Verdict::Invalid}},
      {{TrailingZeroSign("Z", kRequired)}, "0", {Verdict::Invalid}},
      {{TrailingZeroSign("Z", kRequired)}, "5", {Verdict::Valid, 1, 0}},
      {{ZeroSign("Z", kRequired), Minus("-", kRequired), Plus("+", kRequired)}, "0", {Verdict::Invalid}},
      {{ZeroSign("Z", kRequired), Minus("-", kRequired), Plus("+", kRequired)}, "Z0", {Verdict::Valid, 1, 0}},
      {{ZeroSign("Z", kRequired), Minus("-", kRequired), Plus("+", kRequired)}, "Z5", {Verdict::Invalid}},
      {{Minus("-", kOptional), TrailingMinus("-", kOptional)}, "-5-", {Verdict::Invalid}},
      {{Plus("(", kOptional), ClosingPlus(")", kOptional)}, "(5)", {Verdict::Valid, 1, 0}},
      // An empty group separator is none.
      {{Thousands(""), Point(".")}, "12.5", {Verdict::Valid, 2, 1}},
      {{ImpliedPlaces(2), Point(".")}, "1.5", {Verdict::Valid, 0, 2}},
  };
  for (const Case& c : cases) ExpectNumber(Read(c.format, c.text), c.expected, c.text);
}

TEST_F(NumberReading, DefaultAndZeroTexts) {
  const std::vector<Element> format = {DefaultText("N/A"), ZeroText("NIL"), Point(".")};
  // Cleared so that a DefaultMatched flag seen after the read can only come from that read.
  is().parser.levels.top().byState = {};
  EXPECT_EQ(Read(format, "N/A").verdict, Verdict::DefaultOrZeroText);
  EXPECT_TRUE(is().parser.levels.top().byState.Has(LevelState::DefaultMatched));
  // Without this second reset the flag left by "N/A" would still be set and the check after "NIL"
  // would fail.
  is().parser.levels.top().byState = {};
  EXPECT_EQ(Read(format, "NIL").verdict, Verdict::DefaultOrZeroText);
  EXPECT_FALSE(is().parser.levels.top().byState.Has(LevelState::DefaultMatched));
  // A default text has to match the whole value; a longer value that merely starts with it is read
  // as a number and fails.
  EXPECT_EQ(Read(format, "N/A1").verdict, Verdict::Invalid);
}

TEST_F(NumberReading, PadsAroundTheDigits) {
  // Right-justified values have their pads on the left, so the three zeros of "00012" are dropped
  // and 2 digits remain. Without the option the same zeros count as digits, giving 5.
  const UntypedNumber right{.pad = '0', .options = UntypedNumber::kRightJustified};
  ExpectNumber(Read({}, "00012", right), {Verdict::Valid, 2, 0}, "right");
  ExpectNumber(Read({}, "00012", {.pad = '0'}), {Verdict::Valid, 5, 0}, "left");
  ExpectNumber(Read({}, "12  ", {.pad = ' '}), {Verdict::Valid, 2, 0}, "trailing");
  // Blanks between the sign and the digits are accepted only with this option; the same text and
  // pad fail without it.
  const UntypedNumber afterSign{.pad = ' ', .options = UntypedNumber::kPadsAfterSign};
  ExpectNumber(Read({Minus("-", kOptional)}, "-  12", afterSign), {Verdict::Valid, 2, 0}, "after sign");
  ExpectNumber(Read({Minus("-", kOptional)}, "-  12", {.pad = ' '}), {Verdict::Invalid}, "not after sign");
  // In UCS-2 the pad is given as a digit's low byte.
  const UntypedNumber wide{
      .charset = CharSet::UNICODE, .pad = '0', .options = UntypedNumber::kRightJustified};
  ExpectNumber(Read({}, Encoded("0012", Charset::Ucs2Be), wide), {Verdict::Valid, 2, 0}, "UCS-2");
}

TEST_F(NumberReading, MinimumPlacesOfTheType) {
  TypeRec item;
  item.charset = CharSet::ASCII;
  EXPECT_EQ(ReadTyped({Point(".")}, "12.", item).verdict, Verdict::ValidWithoutPlaces);
  // With a minimum of one place, "12." changes from ValidWithoutPlaces to Valid. "12", which has
  // no point, keeps its verdict.
  item.digitLimits.minPlaces = 1;
  EXPECT_EQ(ReadTyped({Point(".")}, "12.", item).verdict, Verdict::Valid);
  EXPECT_EQ(ReadTyped({Point(".")}, "12", item).verdict, Verdict::ValidWithoutPlaces);
}

TEST_F(NumberReading, ReadsInEveryKindOfSet) {
  struct InSet {
    CharSet set;
    Charset encoding;
  };
  for (const InSet in :
       {InSet{CharSet::EBCDIC, Charset::Ebcdic}, InSet{CharSet::UNICODE, Charset::Ucs2Be},
        InSet{CharSet::UNICODEL, Charset::Ucs2Le}, InSet{CharSet::IcuUtf16BE, Charset::IcuUtf16Be},
        InSet{CharSet::SJIS, Charset::Sjis}}) {
    // Signs, separators and point are encoded in the same set as the value, since the format is
    // matched against the value's own bytes.
    const auto text = [&](std::string_view ascii) { return Encoded(ascii, in.encoding); };
    const std::vector<Element> format = {Minus(text("-"), kOptional), Thousands(text(",")), Point(text("."))};
    const UntypedNumber how{.charset = in.set};
    // The counts are digits, not bytes: 4 and 2 also in the sets that use two bytes for each
    // character.
    ExpectNumber(Read(format, text("-1,234.50"), how), {Verdict::Valid, 4, 2}, "in set");
    ExpectNumber(Read(format, text("12,34"), how), {Verdict::Invalid}, "misplaced group");
  }
  // Without a converter nothing can be read.
  EXPECT_EQ(Read({}, "12", {.charset = static_cast<CharSet>(119)}).verdict, Verdict::Invalid);
  // Full-width digits are the digits of CII.
  ExpectNumber(Read({}, Hex("2331 2332"), {.charset = CharSet::CII}), {Verdict::Valid, 2, 0}, "CII");
  ExpectNumber(Read({}, "12", {.charset = CharSet::CII}), {Verdict::Invalid}, "CII single bytes");
}

}  // namespace
}  // namespace nexapi
