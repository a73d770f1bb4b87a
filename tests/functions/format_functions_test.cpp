// FROMNUMBER, TONUMBER, FROMDATETIME and TODATETIME: numbers and dates written and read by formats that the
// rule gives as text, in the map's set or another.
#include "mapbuilder/functions.h"
#include "mapbuilder/text.h"
#include "rule_rig.h"
#include "support/run_map.h"

namespace nexapi {
namespace {

using namespace mapbuilder;

const std::vector<mapbuilder::MapFlag> kOwnSets = {mapbuilder::MapFlag::LiteralsCarryCharset};
const Charset kUnserved = static_cast<Charset>(119);  // an ICU id that names no converter

Expr TextToTime(const Expr& text) { return Call(Op::TEXTTOTIME, text); }
Expr TextToDate(const Expr& text) { return Call(Op::TEXTTODATE, text); }

// A date record shown by the parts that it holds.
std::string DateShown(const Value& value) {
  if (!value || value->isNone() || value->isText() || value->length != sizeof(DT)) return Shown(value);
  const DT dt = value->date();
  std::string shown;
  if (dt.hasDate()) {
    shown += std::to_string(dt.century * 100 + dt.yy) + "-" + std::to_string(dt.month) + "-" +
             std::to_string(dt.day);
  }
  if (dt.hasTime()) {
    if (!shown.empty()) shown += " ";
    shown += std::to_string(dt.hour) + ":" + std::to_string(dt.minute) + ":" + std::to_string(dt.second);
  }
  return shown.empty() ? "no parts" : shown;
}

class FormatRule : public RuleRig {
 protected:
  void ExpectDates(const std::vector<RuleCase>& cases, std::vector<mapbuilder::MapFlag> flags = {}) {
    for (size_t index = 0; index < cases.size(); ++index) {
      EXPECT_EQ(DateShown(Evaluate(cases[index].rule, flags)), cases[index].value) << "rule " << index;
    }
  }
};

TEST_F(FormatRule, FromNumberWritesByTheFormat) {
  EXPECT_RULES({
      {FromNumber(Decimal("1234.5"), Text("#','###'.'2##2")), "1,234.50"},
      {FromNumber(Int(-7), Text("L-'('#','###T-')'")), "(7)"},
      {FromNumber(Int(7), Text("L-'('#','###T-')'")), "7"},
      // No format, or one that does not compile: the sign and the places stay.
      {FromNumber(Decimal("-12.5"), None()), "-12.5"},
      {FromNumber(Decimal("-12.5"), Text("{}")), "-12.5"},
      {FromNumber(Decimal("-12.5"), Int(3)), "-12.5"},
      // Too many digits for the format.
      {FromNumber(Int(1234), Text("#''###3##")), kNone},
      {FromNumber(Text("12"), Text("#','###")), kNone},
      {FromNumber(None(), Text("#','###")), kNone},
  });
}

TEST_F(FormatRule, ToNumberReadsByTheFormatOrTheSetsDefault) {
  EXPECT_RULES({
      {ToNumber(Text("+12.5"), None()), "12.5"},
      {ToNumber(Text("-3"), None()), "-3"},
      {ToNumber(Text("1,234.50"), Text("#','###'.'2##2")), "1234.5"},
      {ToNumber(Text("1,234.5"), Text("#','###'.'2##2")), kNone},
      {ToNumber(Text("123"), Text("#''###3##")), "123"},
      {ToNumber(Text("1234"), Text("#''###3##")), kNone},
      // A format that does not compile counts as none.
      {ToNumber(Text("-3"), Text("{}")), "-3"},
      {ToNumber(Text("12x"), None()), kNone},
      {ToNumber(Int(5), Text("#','###")), "5"},
      {ToNumber(None(), Text("#','###")), kNone},
  });
}

TEST_F(FormatRule, NumbersInOtherSets) {
  EXPECT_RULES(
      {
          {ToNumber(Text(Ebcdic("+12.5"), Charset::Ebcdic), None()), "12.5"},
          {ToNumber(Text(Utf16Be("-3.25"), Charset::Ucs2Be), None()), "-3.25"},
          {ToNumber(Text(Utf16Le("-3.25"), Charset::Ucs2Le), None()), "-3.25"},
          {ToNumber(Text("1,234", Charset::IcuUtf8), Text("#','###")), "1234"},
          {ToNumber(Text(Utf16Be("1,234"), Charset::IcuUtf16Be), Text("#','###")), "1234"},
          {ToNumber(Text(Ebcdic("1,234"), Charset::Ebcdic), Text("#','###")), "1234"},
          {ToNumber(Text(Utf16Be("1,234"), Charset::Ucs2Be), Text(Ebcdic("#','###"), Charset::Ebcdic)),
           "1234"},
          {ToNumber(Text("-3.25", Charset::Sjis), None()), "-3.25"},
          {ToNumber(Text("-3.25", Charset::Euc), None()), "-3.25"},
          {ToNumber(Text("-3.25", Charset::Utf8), None()), "-3.25"},
          {ToNumber(Text("-3.25", Charset::Latin1), None()), "-3.25"},
          {ToNumber(Text(Ebcdic("-3.25"), Charset::Qel), None()), "-3.25"},
          {ToNumber(Text("-7", Charset::IcuUtf16Le), None()), kNone},
          {ToNumber(Text(Utf16Le("-7"), Charset::IcuUtf16Le), None()), "-7"},
          // An ICU id that names no converter reads nothing, not zero.
          {ToNumber(Text("5", kUnserved), None()), kNone},
          {ToNumber(Text("5", kUnserved), Text("#")), kNone},
      },
      kOwnSets);
}

// Formats whose compiled form is larger than a small fixed buffer would hold.
TEST_F(FormatRule, LongFormatsCompile) {
  const std::string left(120, '<'), right(120, '>'), plus(120, 'p');
  const std::string format = "L-'" + left + "'+'" + plus + "'#','###'.'2##2T-'" + right + "'";
  const std::string dashes(100, '-');
  EXPECT_RULES({
      {FromNumber(Int(-1), Text(format)), left + "1.00" + right},
      {FromNumber(Int(1), Text(format)), plus + "1.00"},
      {ToNumber(Text(left + "2.50" + right), Text(format)), "-2.5"},
      {FromDateTime(TextToDate(Text("20020314")),
                    Text("{CCYY" + dashes + "MM" + dashes + "DD" + dashes + "YY}")),
       "2002" + dashes + "03" + dashes + "14" + dashes + "02"},
  });
}

TEST_F(FormatRule, ToDateTimeReadsTheWholeText) {
  ExpectDates(
      {
          {ToDateTime(Text("20020314150926"), None()), "2002-3-14 15:9:26"},
          {ToDateTime(Text("20020314150926x"), None()), kNone},
          {ToDateTime(Text("2002031415092"), None()), "2002-3-14 15:9:2"},
          {ToDateTime(Text("20020314150926"), Text("{MM")), "2002-3-14 15:9:26"},
          {ToDateTime(Text("03/14/02"), Text("{MM/DD/YY}")), "2002-3-14"},
          {ToDateTime(Text(Hex("FF FE") + Utf16Le("03/14/02"), Charset::IcuUtf16), Text("{MM/DD/YY}")),
           "2002-3-14"},
          {ToDateTime(Text(Utf16Be("20020314150926"), Charset::IcuUtf16), None()), "2002-3-14 15:9:26"},
          {ToDateTime(Text(Ebcdic("20020314150926"), Charset::Ebcdic), Text(Ebcdic("{MM"), Charset::Ebcdic)),
           "2002-3-14 15:9:26"},
          {ToDateTime(Text("3/14/02"), Text("{MM/DD/YY}")), kNone},
          {ToDateTime(Text("03/14/02 "), Text("{MM/DD/YY}")), kNone},
          {ToDateTime(None(), Text("{MM/DD/YY}")), kNone},
          {ToDateTime(Text("20020314150926", kUnserved), None()), kNone},
      },
      kOwnSets);
}

TEST_F(FormatRule, FromDateTimeWritesByTheFormatOrTheValuesOwn) {
  const Expr read = ToDateTime(Text("03/14/02"), Text("{MM/DD/YY}"));
  const Expr time = TextToTime(Text("150926"));
  EXPECT_RULES({
      {FromDateTime(read, Text("{CCYY-MM-DD}")), "2002-03-14"},
      {FromDateTime(read, None()), "03/14/02"},
      {FromDateTime(TextToDate(Text("20020314")), Text("{MM}")), "03"},
      // A time alone: a leading month becomes the minutes, and the missing parts are marks.
      {FromDateTime(time, Text("{MM}")), "09"},
      {FromDateTime(time, Text("{MMDD}")), "09##"},
      {FromDateTime(time, Text("{CCYY-MM-DD}")), "####-##-##"},
      {FromDateTime(time, Text("{MMSS}x")), "0926"},
      {FromDateTime(time, Text("{SS}.")), "26"},
      // The minutes of a time take nothing from the format that a date of the same rule is written by.
      {FromDateTime(time, Text("{MMDD}")) + FromDateTime(TextToDate(Text("20020314")), Text("{MMDD}")),
       "09##0314"},
      // A format that does not compile leaves no edit string, not the one that the reading left current.
      {FromDateTime(ToDateTime(Text("20020314150926"), None()), Text("{CCYY")), kNone},
      {FromDateTime(ToDateTime(Text("20020314150926"), None()), Int(3)), "20020314150926"},
      {FromDateTime(Text("20020314"), Text("{CCYY}")), kNone},
      {FromDateTime(None(), Text("{CCYY}")), kNone},
  });
}

TEST_F(FormatRule, DateFormatsInOtherSets) {
  const Charset kUtf32 = static_cast<Charset>(16);  // UTF-32 with a byte-order mark
  const Expr read = ToDateTime(Text(Ebcdic("03/14/02"), Charset::Ebcdic), Text("{MM/DD/YY}"));
  EXPECT_RULES(
      {
          {FromDateTime(ToDateTime(Text("03/14/02", Charset::Ascii), None()), None()), kNone},
          {FromDateTime(TextToDate(Text("20020314")), Text(Ebcdic("{CCYY-MM-DD}"), Charset::Ebcdic)),
           "2002-03-14"},
          {FromDateTime(read, Text("{CCYY-MM-DD}")), Ebcdic("2002-03-14")},
          {FromDateTime(ToDateTime(Text(Utf16Be("03/14/02"), Charset::Ucs2Be), Text("{MM/DD/YY}")),
                        Text("{CCYY.MM.DD}")),
           Utf16Be("2002.03.14")},
          {FromDateTime(ToDateTime(Text("03/14/02", Charset::IcuUtf8), Text("{MM/DD/YY}")), Text("{DD-MM}")),
           "14-03"},
          {FromDateTime(
               ToDateTime(Text(Hex("FF FE") + Utf16Le("03/14/02"), Charset::IcuUtf16), Text("{MM/DD/YY}")),
               Text("{DD-MM}")),
           Utf16Be("14-03")},
          // Read in the order that its mark names, a text keeps its format as its set is written: big-endian.
          {FromDateTime(
               ToDateTime(Text(Hex("FF FE") + Utf16Le("03/14/02"), Charset::IcuUtf16), Text("{MM/DD/YY}")),
               None()),
           Utf16Be("03/14/02")},
          {FromDateTime(
               ToDateTime(Text(Hex("FF FE 00 00 33 00 00 00 2F 00 00 00 31 00 00 00 34 00 00 00"), kUtf32),
                          Text("{M/DD}")),
               None()),
           Hex("00 00 00 33 00 00 00 2F 00 00 00 31 00 00 00 34")},
      },
      kOwnSets);
}

}  // namespace
}  // namespace nexapi

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

// The functions over the items of an input card, whose values are written into the words of the output.
TEST(FormatOutput, ItemsOfACardWrittenAndReadByFormats) {
  Map map;
  const Item day = map.DateItem("Day", {date::MM, "/", date::DD, "/", date::YY});
  const Item amount = map.NumberItem("Amount");
  const Item note = map.TextItem("Note");
  const Item empty = map.TextItem("Empty");
  const Group row = map.Delimited("Row", "|", {day, amount, note, Optional(empty)});
  const Card in = map.Input("In", row);
  const std::vector<Expr> rules = {
      FromDateTime(in[day], Text("{CCYY-MM-DD}")),
      FromDateTime(in[day], None()),
      FromNumber(in[amount], None()),
      FromNumber(in[amount], Text("L-'('#','###'.'2##2T-')'")),
      ToNumber(in[note], Text("#','###")) + Int(1),
      // A text is no date, and a number read from a text is written by no format of its own.
      FromDateTime(in[note], None()),
      FromNumber(ToNumber(in[note], Text("#','###")), None()),
      // A group has no text to read.
      FromDateTime(ToDateTime(in[row], None()), Text("{CCYY}")),
      FromDateTime(ToDateTime(in[empty], None()), Text("{CCYY}")),
  };
  std::vector<Item> words;
  std::vector<Rule> outputs;
  for (size_t index = 0; index < rules.size(); ++index) {
    words.push_back(map.TextItem("W" + std::to_string(index)));
    outputs.push_back({words.back(), rules[index]});
  }
  std::vector<Component> components;
  for (const Item& word : words) components.push_back(Optional(word));
  map.Output("Out", map.Delimited("Words", ",", components), outputs);
  const RunResult result = RunMap(map, {"03/14/02|-1234.5|1,234|"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "2002-03-14,03/14/02,-1234.5,(1,234.50),1235,,1234");
}

// A date read from a little-endian text of a set that marks its order, and written back by its own format
// into an item of that set, which carries no mark.
TEST(FormatOutput, DatesKeepTheByteOrderOfTheirSet) {
  Map map;
  map.Flag(mapbuilder::MapFlag::LiteralsCarryCharset);
  map.Input("In", map.TextItem("Note"));
  const Item day = map.TextItem("Day").In(Charset::IcuUtf16);
  const Expr read =
      ToDateTime(Text(Hex("FF FE") + Utf16Le("03/14/02"), Charset::IcuUtf16), Text("{MM/DD/YY}"));
  map.Output("Out", day, FromDateTime(read, None()));
  const RunResult result = RunMap(map, {""});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), Utf16Be("03/14/02"));
}

}  // namespace
}  // namespace nexapi::test
