// The functions that report on the run: file names, the clock, value numbers and the last failed exit.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "mapbuilder/functions.h"
#include "rule_rig.h"
#include "support/run_map.h"
#include "value/date_format.h"
#include "value/date_format_compiler.h"

namespace nexapi {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

std::string Bytes(ByteView bytes) { return std::string(AsText(bytes)); }

class EnvironmentRule : public RuleRig {
 protected:
  // The rule of the latest evaluation once more, on the same instance.
  Value EvaluateAgain() {
    is().rules.lpRule = RuleNode(is().map().rules.Entry(1).data());
    return FindOperand(is());
  }
};

TEST_F(EnvironmentRule, LastErrorCodeInDecimalDigits) {
  const Value none = Evaluate(Call(Op::LASTERRORCODE));
  EXPECT_TRUE(none.IsNone());
  EXPECT_TRUE(none->isText());
  const struct {
    int32_t code;
    const char* text;
  } cases[] = {{-12, "-12"}, {7, "7"}, {1000000000, "1000000000"}, {INT32_MIN, "-2147483648"}};
  for (const auto& c : cases) {
    is().Status.iExitCode = c.code;
    const Value text = EvaluateAgain();
    EXPECT_EQ(Shown(text), c.text);
    EXPECT_TRUE(text->isText());
  }
}

TEST_F(EnvironmentRule, LastErrorMessageWithoutItsEnd) {
  EXPECT_TRUE(Evaluate(Call(Op::LASTERRORMSG)).IsNone());
  std::strcpy(is().Status.szExitError, "no such table");
  EXPECT_EQ(Shown(EvaluateAgain()), "no such table");
  // A message that fills the field is not read beyond it.
  std::memset(is().Status.szExitError, 'x', sizeof is().Status.szExitError);
  EXPECT_EQ(Shown(EvaluateAgain()), std::string(sizeof is().Status.szExitError, 'x'));
}

TEST_F(EnvironmentRule, CurrentDateAndTimeFromTheClock) {
  const Value date = Evaluate(Call(Op::CURRENTDATE));
  ASSERT_TRUE(date->isDateTime());
  const DT day = date->date();
  EXPECT_GE(day.century * 100 + day.yy, 2024);
  EXPECT_TRUE(day.month >= 1 && day.month <= 12);
  EXPECT_TRUE(day.day >= 1 && day.day <= 31);
  EXPECT_NE(date->format, 0);
  EXPECT_EQ(Bytes(is().editStrings.Entry(date->format)), Bytes(CurrentDateES.bytes()));
  // A second CURRENTDATE finds its edit string interned already.
  const uint16_t references = is().editStrings.References(date->format);
  EXPECT_EQ(EvaluateAgain()->format, date->format);
  EXPECT_EQ(is().editStrings.References(date->format), references);

  const Value time = Evaluate(Call(Op::CURRENTTIME));
  const DT clock = time->date();
  EXPECT_EQ(Bytes(is().editStrings.Entry(time->format)), Bytes(CurrentTimeES.bytes()));
  EXPECT_LT(clock.hour, 24);
  EXPECT_TRUE(clock.timeFlags.Has(TimePart::Fraction) && clock.timeFlags.Has(TimePart::ZoneNumber));
  EXPECT_EQ(clock.fraction[3], 0);
  for (int digit = 0; digit < 3; ++digit)
    EXPECT_TRUE(clock.fraction[digit] >= '0' && clock.fraction[digit] <= '9');
  EXPECT_FALSE(clock.hasDate());
}

// The zone is the clock's offset as signed hhmm, east of Greenwich positive.
TEST_F(EnvironmentRule, CurrentTimeCarriesTheZone) {
  const char* saved = std::getenv("TZ");
  const std::string before = saved ? saved : "";
  const struct {
    const char* tz;
    int16_t zone;
  } cases[] = {{"EST5", -500}, {"IST-5:30", 530}, {"NST3:30", -330}, {"UTC0", 0}};
  for (const auto& c : cases) {
    setenv("TZ", c.tz, 1);
    const DT time = Evaluate(Call(Op::CURRENTTIME))->date();
    EXPECT_EQ(time.zone, c.zone) << c.tz;
    EXPECT_FALSE(time.dateFlags.Has(DatePart::DaylightSaving)) << c.tz;
  }
  saved ? setenv("TZ", before.c_str(), 1) : unsetenv("TZ");
  tzset();
}

TEST_F(EnvironmentRule, CurrentDateTimeTakesAFormat) {
  const Value standard = Evaluate(Call(Op::CURRENTDATETIME, None()));
  EXPECT_EQ(Bytes(is().editStrings.Entry(standard->format)), Bytes(CurrentDTES.bytes()));
  EXPECT_TRUE(standard->date().hasDate() && standard->date().hasTime());
  EXPECT_EQ(Bytes(is().editStrings.Entry(Evaluate(Call(Op::CURRENTDATETIME, Int(5)))->format)),
            Bytes(CurrentDTES.bytes()));

  const Value custom = Evaluate(Call(Op::CURRENTDATETIME, Text("{CCYY-MM-DD}")));
  Buffer expected;
  ASSERT_TRUE(ExtToDTString(AsBytes(std::string_view("{CCYY-MM-DD}")), expected));
  EXPECT_EQ(Bytes(is().editStrings.Entry(custom->format)), Bytes(expected.view()));
  // A format in another set than the map's is read in its own.
  for (const Expr& format :
       {Text(Ebcdic("{CCYY-MM-DD}"), Charset::Ebcdic), Text(Utf16Be("{CCYY-MM-DD}"), Charset::Ucs2Be),
        Text(Utf16Le("{CCYY-MM-DD}"), Charset::IcuUtf16Le)}) {
    const Value date =
        Evaluate(Call(Op::CURRENTDATETIME, format), {mapbuilder::MapFlag::LiteralsCarryCharset});
    ASSERT_NE(date->format, 0);
    EXPECT_EQ(Bytes(is().editStrings.Entry(date->format)), Bytes(expected.view()));
  }
  // A text that is no format leaves the date without one.
  EXPECT_EQ(Evaluate(Call(Op::CURRENTDATETIME, Text("{QQQ")))->format, 0);
}

TEST_F(EnvironmentRule, ValueNumberWhileValidatingCountsTheOccurrence) {
  const Value first = Evaluate(Call(Op::DOLLARNAME));
  EXPECT_EQ(first->magnitude(), 1u);
  EXPECT_TRUE(first->isNumeric() && first->isInline());
  is().parser.levels.top().dwOccurs = 4;
  EXPECT_EQ(EvaluateAgain()->magnitude(), 5u);
}

// While validating, only a constant stands for the card being validated, and GETDIRECTORY looks at the map.
TEST_F(EnvironmentRule, FileNamesWhileValidating) {
  EXPECT_TRUE(Evaluate(Call(Op::GETFILENAME, Text("x"))).IsNone());
  EXPECT_TRUE(Evaluate(Call(Op::GETRESOURCENAME, Text("x"))).IsNone());
  is().lpCurDS = nullptr;
  EXPECT_TRUE(EvaluateAgain().IsNone());
}

}  // namespace
}  // namespace nexapi

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

// While output cards are built, a path names the card whose file is asked about, and DOLLARNAME counts the
// values that the rule has given.
TEST(EnvironmentOutput, FileNamesAndValueNumbers) {
  Map map;
  const Item value = map.TextItem("Value");
  const Card in = map.Input("In", map.Delimited("Row", ",", {Many(value)}));
  const Item word = map.TextItem("Word");
  map.Output("Out", map.Delimited("Words", ",", {Many(word)}),
             {{word, Call(Op::GETFILENAME, in[value]) + Text("|") + Call(Op::GETDIRECTORY, in[value]) +
                         Text("|") + Call(Op::DOLLARNAME)}});
  RunResult result = RunMap(map, {"a,b"});
  EXPECT_EQ(result.code, NEX_OK);
  // Without a slash in the name, there is no directory.
  EXPECT_EQ(result.output(), "In||1,In||2");

  RunOptions options;
  options.overrides = [](std::vector<CardInfo>& cards) { std::strcpy(cards[0].szCommand, "data/orders/In"); };
  result = RunMap(map, {"a,b,c"}, options);
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(),
            "data/orders/In|data/orders/|1,data/orders/In|data/orders/|2,data/orders/In|data/orders/|3");
}

// While a card is validated, a constant argument names its file, and GETDIRECTORY of any other argument names
// its directory: each rule holds for both values.
TEST(EnvironmentOutput, FileNamesOfTheCardBeingValidated) {
  const Expr rules[] = {
      Eq(Call(Op::GETFILENAME, Int(0)), Text("data/orders/In")),
      Eq(Call(Op::GETRESOURCENAME, Decimal("1.5")), Text("data/orders/In")),
      Eq(Call(Op::GETDIRECTORY, Text("x")), Text("data/orders/")),
  };
  for (const Expr& rule : rules) {
    Map map;
    const Item value = map.TextItem("Value");
    const Card in = map.Input("In", map.Delimited("Row", ",", {Many(value).Where(rule)}));
    const Item word = map.TextItem("Word");
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, in[value]}});
    RunOptions options;
    options.overrides = [](std::vector<CardInfo>& cards) {
      std::strcpy(cards[0].szCommand, "data/orders/In");
    };
    const RunResult result = RunMap(map, {"a,b"}, options);
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), "a,b");
  }
}

}  // namespace
}  // namespace nexapi::test
