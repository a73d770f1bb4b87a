// Rule functions on arguments of any kind and character set. The input describes a map whose one output rule
// applies a function to argument values, each a literal in a chosen set, a number, NONE, a list, an item of
// the input card (whose items are in a chosen set and whose data the input also gives), another such call, or
// a call of a functional map; where a function reads a condition, the argument may be a test. The card is one
// row, or rows of more kinds of item that give the functions of series their series; the value is written as
// a text, a number, a date or a group; the run may be profiled. The run ends with a value or a run code;
// nothing is kept that the run took.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "fuzz_support.h"
#include "mapbuilder/functions.h"
#include "mapbuilder/mapbuilder.h"
#include "rule_calls.h"

using namespace nexapi;
using namespace mapbuilder;

namespace {

// The sets that the map writer names, and past them the engine's other converters, up to the last id.
constexpr size_t kNamedCharsets = static_cast<size_t>(Charset::IcuUtf32) + 1;
constexpr size_t kLastCharset = 237;

// Mostly one of the named sets.
Charset PickCharset(fuzz::FuzzInput& input) {
  const uint8_t byte = input.Byte();
  if (byte < 0x80) return static_cast<Charset>(byte % kNamedCharsets);
  return static_cast<Charset>(kNamedCharsets + byte % (kLastCharset + 1 - kNamedCharsets));
}

// The items of the input card, read from data that the input gives.
struct InputItems {
  std::vector<Expr> all;
};

std::string Digits(fuzz::FuzzInput& input) {
  static constexpr char kChars[] = "0123456789999-.+E";
  std::string digits = input.Text();
  for (char& c : digits) c = kChars[static_cast<uint8_t>(c) % (sizeof kChars - 1)];
  return digits.empty() ? "0" : digits;
}

class RuleWriter {
 public:
  RuleWriter(fuzz::FuzzInput& input, const std::vector<Expr>& items, const FunctionalMap& echo)
      : input_(input), items_(items), echo_(echo) {}

  Expr Call(int depth) {
    const fuzz::Callable& callable = fuzz::Callables()[input_.Pick(fuzz::Callables().size())];
    const Expr call = Apply(callable, depth);
    if (callable.function.condition) return If(call, Text("yes"), Text("no"));
    // A fill of some megabytes is right, but it only slows the search.
    return Left(call, Int(4096));
  }

 private:
  Expr Apply(const fuzz::Callable& callable, int depth) {
    std::vector<Expr> arguments;
    for (size_t index = 0; index < callable.arguments; ++index) {
      const bool condition = (callable.function.conditions >> index & 1) != 0;
      arguments.push_back(condition && depth < 3 && input_.Byte() == fuzz::kConditionCall
                              ? Condition(depth + 1)
                              : Argument(depth));
    }
    return CallWith(callable.function.op, arguments);
  }

  // Where a condition is read, a test; a value there is only ever false.
  Expr Condition(int depth) {
    return Apply(fuzz::Conditions()[input_.Pick(fuzz::Conditions().size())], depth);
  }

  Expr Argument(int depth) {
    switch (input_.Pick(fuzz::kArgumentKinds)) {
      case fuzz::kNoneArgument:
        return None();
      case fuzz::kLiteral: {
        const Charset charset = PickCharset(input_);
        return Text(input_.Text(), charset);
      }
      case fuzz::kIntWord:
        return Int(static_cast<int32_t>(input_.Word()));
      case fuzz::kIntByte:
        return Int(static_cast<int8_t>(input_.Byte()));
      case fuzz::kDecimal:
        return Decimal(Digits(input_));
      case fuzz::kItem:
        return items_[input_.Pick(items_.size())];
      case fuzz::kWord: {
        const char* word = fuzz::kWords[input_.Pick(std::size(fuzz::kWords))];
        return Text(word, PickCharset(input_));
      }
      case fuzz::kNestedCall:
        return depth < 3 ? Call(depth + 1) : Omitted();
      case fuzz::kList: {
        std::vector<Expr> members(1 + input_.Pick(4), None());
        for (Expr& member : members) member = Text(fuzz::kWords[input_.Pick(std::size(fuzz::kWords))]);
        return List(members);
      }
      case fuzz::kMapCall:
        return depth < 3 ? echo_(Argument(depth + 1)) : Omitted();
      default:
        return Omitted();
    }
  }

  fuzz::FuzzInput& input_;
  const std::vector<Expr>& items_;
  const FunctionalMap& echo_;
};

// What the rule's value is written as: a text, a number of some kind, a date, or a group.
Type OutputType(Map& map, uint8_t kind) {
  switch (kind) {
    case 1:
      return map.NumberItem("Value");
    case 2:
      return map.PackedItem("Value", 6, 2);
    case 3:
      return map.BcdItem("Value", 4, 1);
    case 4:
      return map.ZonedItem("Value", 7, 3);
    case 5:
      return map.DateItem("Value", {date::DD, ".", date::MM, ".", date::YY});
    case 6:
      return map.Delimited("Value", ",", {map.TextItem("First"), Occurs(map.NumberItem("Second"), 0, 1)});
    case 7:
      return map.FloatItem("Value", 8);
    default:
      return map.TextItem("Value");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const uint8_t flags = input.Byte();
  Map map;
  map.Flag(MapFlag::LiteralsCarryCharset);
  if (flags & 1) map.Flag(MapFlag::DoubleByte);
  if (flags & 2) map.Flag(MapFlag::LongDefaultTexts);

  const Item text = map.TextItem("Text").In(PickCharset(input));
  const Item number = map.NumberItem("Number");
  const Item packed = map.PackedItem("Packed", 4);
  const Item integer = map.IntegerItem("Integer", 4);
  const Item date = map.DateItem("Date", {date::CCYY, "-", date::MM, "-", date::DD});
  std::vector<Expr> items;
  if (flags & 8) {
    // Rows of more kinds of item, so that the functions of series have series to work on.
    const Item zoned = map.ZonedItem("Zoned", 5, 2);
    const Item bcd = map.BcdItem("Bcd", 3, 1);
    const Item real = map.FloatItem("Float", 8);
    const Item time = map.DateItem("Time", {date::HH24, ":", date::MI, ":", date::SS});
    const Item other = map.TextItem("Other").In(PickCharset(input));
    const Group row =
        map.Delimited("Row", ";",
                      {text, number, packed, integer, date, Occurs(zoned, 0, 1), Occurs(bcd, 0, 1),
                       Occurs(real, 0, 1), Occurs(time, 0, 1), Occurs(other, 0, 1)});
    const Card rows = map.Input("Rows", map.Delimited("Rows", "|", {Occurs(row, 1, 9)}));
    if (flags & 4) rows.OpenForUpdate();
    items = {rows[row][text],
             rows[row][number],
             rows[row][packed],
             rows[row][integer],
             rows[row][date],
             rows[row][zoned],
             rows[row][bcd],
             rows[row][real],
             rows[row][time],
             rows[row][other],
             rows[row],
             rows[row].Nth(2)[number],
             rows[row].First(),
             rows[row].Nth(3)[text],
             rows};
  } else {
    const Card row = map.Input("Row", map.Delimited("Row", ";", {text, number, packed, integer, date}));
    if (flags & 4) row.OpenForUpdate();
    items = {row[text], row[number], row[packed], row[integer], row[date]};
  }
  const std::string cardData = input.Text();
  // A functional map that gives back the text it is called on.
  const Item given = map.TextItem("Given");
  const Item back = map.TextItem("Back");
  const FunctionalMap echo = map.Function("Echo");
  const Card passed = echo.Input("Passed", given);
  echo.Output("Echoed", map.Sequence("Echoed", {back}), {{back, passed}});

  Expr rule = None();
  try {
    rule = RuleWriter(input, items, echo).Call(0);
    map.Output("Out", OutputType(map, flags >> 5), rule);
  } catch (const std::exception&) {
    return 0;  // a literal that the map cannot carry in that set
  }

  fuzz::StatusBudget budget{.limit = 200};
  test::RunOptions options;
  // The profile of the run, which is written when the instance is freed.
  PROFOPTS profile{.wFnBreakdown = 1, .wFnSummary = 1, .wTypeSummary = 1, .lpszReportFile = "profile.txt"};
  if (flags & 16) options.adjust = [&profile](MapParms& parms) { parms.lpProfOpts = &profile; };
  options.onStatus = [&budget](const char*, const RUNSTATUS&) { return budget.Spend(); };
  std::string compiled;
  try {
    compiled = map.Bytes();
  } catch (const std::exception&) {
    return 0;
  }
  test::MapRunner runner(compiled, options);
  if (runner.instance() == nullptr) {
    std::fprintf(stderr, "a map that the writer made does not load\n");
    std::abort();
  }
  const test::RunResult result = runner.Run({cardData});
  fuzz::ExpectSound(runner, result, "rule");
  return 0;
}
