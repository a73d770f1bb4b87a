// The text functions give the same characters for the same text whatever its set: single-byte, EBCDIC,
// UTF-8, UCS-2 of either order, Shift_JIS and the sets that ICU serves. Every argument of a case is written
// in the set under test; the result is compared in the set it comes back in.
#include <string>
#include <vector>

#include "mapbuilder/functions.h"
#include "mapbuilder/text.h"
#include "rule_rig.h"

namespace nexapi {
namespace {

using namespace mapbuilder;

// Ties the set a literal is tagged with to the encoding its bytes are made in. The two must agree,
// because the test encodes with one and tags with the other.
struct Set {
  Charset set;
  const char* iconvName;
};

// Some encodings stand here twice, under a plain set and under an Icu one, so the same bytes are
// tried under both tags.
const Set kSets[] = {
    {Charset::Ascii, "ASCII"},     {Charset::Ebcdic, "IBM037"},       {Charset::Utf8, "UTF-8"},
    {Charset::Ucs2Be, "UTF-16BE"}, {Charset::Ucs2Le, "UTF-16LE"},     {Charset::Sjis, "SHIFT_JIS"},
    {Charset::IcuUtf8, "UTF-8"},   {Charset::IcuUtf16Be, "UTF-16BE"}, {Charset::IcuUtf16Le, "UTF-16LE"},
};

// The encoding of a result's set, for those that the cases can give.
const char* IconvNameOf(CharSet set) {
  // Sets that share an encoding share a name, since only the bytes matter to the comparison.
  // NATIVE is read as ASCII.
  switch (set) {
    case CharSet::ASCII:
    case CharSet::NATIVE:
      return "ASCII";
    case CharSet::EBCDIC:
      return "IBM037";
    case CharSet::UNICODE:
    case CharSet::IcuUtf16BE:
      return "UTF-16BE";
    case CharSet::UNICODEL:
    case CharSet::IcuUtf16LE:
      return "UTF-16LE";
    case CharSet::SJIS:
      return "SHIFT_JIS";
    case CharSet::UTF8:
    case CharSet::IcuUtf8:
      return "UTF-8";
    // Null makes the test stop with the set's number instead of comparing in a guessed encoding.
    default:
      return nullptr;
  }
}

using Build = Expr (*)(const std::vector<Expr>& texts);

// A rule indexes its texts without a check, so a case must list as many as its rule reads, and at
// least one, because the failure message quotes the first.
struct Case {
  const char* function;
  Build rule;
  std::vector<std::string> texts;  // the arguments that are texts, in the set under test
  // Written in plain characters and encoded only when compared. A text function's case must not
  // expect "yes" or "no", which the test takes for a condition and compares unencoded.
  std::string result;              // in the set of the result; "yes" and "no" for conditions
};

// Turns a condition into a text that can be compared. Its two literals name no set, so the answer
// is not encoded for the comparison.
Expr Condition(Op op, const Expr& text) { return If(Call(op, text), Text("yes"), Text("no")); }

// Lengths and positions count characters, not bytes: LEFT of 3 from "abcdef" is "abc", which takes
// six bytes in UTF-16. A negative WORD number counts from the end, so -1 of "one;two;three" is
// "three". The lambdas capture nothing, which lets them convert to the plain function pointer
// Build.
const Case kCases[] = {
    {"UPPERCASE", [](const auto& t) { return UpperCase(t[0]); }, {"Hello, World 1!"}, "HELLO, WORLD 1!"},
    {"LOWERCASE", [](const auto& t) { return LowerCase(t[0]); }, {"Hello, World 1!"}, "hello, world 1!"},
    {"PROPERCASE", [](const auto& t) { return Call(Op::PROPERCASE, t[0]); }, {"hELLO wORLD"}, "Hello World"},
    {"ISALPHA", [](const auto& t) { return Condition(Op::ISALPHA, t[0]); }, {"aBc"}, "yes"},
    {"ISALPHA", [](const auto& t) { return Condition(Op::ISALPHA, t[0]); }, {"aB1"}, "no"},
    {"ISUPPER", [](const auto& t) { return Condition(Op::ISUPPER, t[0]); }, {"ABC"}, "yes"},
    {"ISUPPER", [](const auto& t) { return Condition(Op::ISUPPER, t[0]); }, {"ABc"}, "no"},
    {"ISLOWER", [](const auto& t) { return Condition(Op::ISLOWER, t[0]); }, {"abc"}, "yes"},
    {"ISLOWER", [](const auto& t) { return Condition(Op::ISLOWER, t[0]); }, {"aBc"}, "no"},
    {"LEFT", [](const auto& t) { return Left(t[0], Int(3)); }, {"abcdef"}, "abc"},
    {"RIGHT", [](const auto& t) { return Right(t[0], Int(2)); }, {"abcdef"}, "ef"},
    {"MID", [](const auto& t) { return Mid(t[0], Int(2), Int(3)); }, {"abcdef"}, "bcd"},
    {"TRIMLEFT", [](const auto& t) { return Call(Op::TRIMLEFT, t[0], t[1]); }, {"xxab x", "x"}, "ab x"},
    {"TRIMRIGHT", [](const auto& t) { return Call(Op::TRIMRIGHT, t[0], t[1]); }, {"x abxx", "x"}, "x ab"},
    {"TRIMLEFT", [](const auto& t) { return Call(Op::TRIMLEFT, t[0], None()); }, {"  ab "}, "ab "},
    {"LEAVEALPHA", [](const auto& t) { return Call(Op::LEAVEALPHA, t[0]); }, {"a1-B 2c"}, "aBc"},
    {"LEAVENUM", [](const auto& t) { return Call(Op::LEAVENUM, t[0]); }, {"a1-B 2c"}, "12"},
    {"LEAVEALPHANUM", [](const auto& t) { return Call(Op::LEAVEALPHANUM, t[0]); }, {"a1-B 2c"}, "a1B2c"},
    {"FILLLEFT", [](const auto& t) { return FillLeft(t[0], t[1], Int(5)); }, {"42", "0"}, "00042"},
    {"FILLRIGHT", [](const auto& t) { return FillRight(t[0], t[1], Int(4)); }, {"ab", "-"}, "ab--"},
    {"WORD", [](const auto& t) { return Word(t[0], t[1], Int(2)); }, {"one;two;three", ";"}, "two"},
    {"WORD", [](const auto& t) { return Word(t[0], t[1], Int(-1)); }, {"one;two;three", ";"}, "three"},
    {"SQUEEZE", [](const auto& t) { return Call(Op::SQUEEZE, t[0], t[1]); }, {"a  b   c", " "}, "a b c"},
    {"SUBSTITUTE", [](const auto& t) { return Substitute(t[0], t[1], t[2]); }, {"a-b-", "-", "+="}, "a+=b+="},
};

class TextInEverySet : public RuleRig {};

TEST_F(TextInEverySet, SameCharactersForTheSameText) {
  for (const Set& set : kSets) {
    for (const Case& c : kCases) {
      std::vector<Expr> texts;
      // Patterns and fills are encoded like the text itself, so the arguments of a case never
      // differ in set.
      for (const std::string& text : c.texts) texts.push_back(Text(Encoded(text, set.iconvName), set.set));
      const Value value = Evaluate(c.rule(texts), {mapbuilder::MapFlag::LiteralsCarryCharset});
      const std::string what = std::string(set.iconvName) + " " + c.function + " \"" + c.texts[0] + '"';
      // Ends the whole test, later sets included, because the lines below dereference the value.
      ASSERT_TRUE(value && !value->isNone()) << what;
      if (c.result == "yes" || c.result == "no") {
        EXPECT_EQ(Shown(value), c.result) << what;
        continue;
      }
      // Taken from the value and not from the set under test, as a function may answer in another
      // set.
      const char* resultSet = IconvNameOf(value->charset);
      ASSERT_NE(resultSet, nullptr) << what << ": set " << static_cast<int>(value->charset);
      EXPECT_EQ(Shown(value), Encoded(c.result, resultSet)) << what << " in " << resultSet;
    }
  }
}

}  // namespace
}  // namespace nexapi
