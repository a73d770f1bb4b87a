// Rule functions on arguments of any kind and character set. The input describes a map whose one output rule
// applies a function to argument values, each a literal in a chosen set, a number, NONE, an item of the input
// card (whose items are in a chosen set and whose data the input also gives), or another such call. The run
// ends with a value or a run code; nothing is kept that the run took.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "fuzz_support.h"
#include "mapbuilder/functions.h"
#include "mapbuilder/mapbuilder.h"

using namespace nexapi;
using namespace mapbuilder;

namespace {

struct Function {
  Op op;
  bool condition = false;  // gives true or false, not a value
};

const Function kFunctions[] = {
    {Op::FIND},
    {Op::INT},
    {Op::MID},
    {Op::RIGHT_OP},
    {Op::ROUND},
    {Op::SQRT},
    {Op::LEFT_OP},
    {Op::MOD},
    {Op::TRUNCATE},
    {Op::SIZE_OP},
    {Op::OFFSET_OP},
    {Op::CSIZE_OP},
    {Op::TEXT_OP},
    {Op::CTEXT_OP},
    {Op::NUMBERTOTEXT},
    {Op::UPPERCASE},
    {Op::LOWERCASE},
    {Op::PACK},
    {Op::UNPACK},
    {Op::ZONE},
    {Op::UNZONE},
    {Op::TEXTTONUMBER},
    {Op::TEXTTODATE},
    {Op::TEXTTOTIME},
    {Op::DATETOTEXT},
    {Op::TIMETOTEXT},
    {Op::FROMBASETEN},
    {Op::TOBASETEN},
    {Op::BCDTOINT},
    {Op::BCDTOTEXT},
    {Op::BCDTOHEX},
    {Op::TEXTTOBCD},
    {Op::SYMBOL},
    {Op::SQUEEZE},
    {Op::SUBSTITUTE},
    {Op::COUNTSTRING},
    {Op::LEAVEALPHA},
    {Op::LEAVENUM},
    {Op::LEAVEALPHANUM},
    {Op::LEAVEPRINT},
    {Op::TRIMLEFT},
    {Op::TRIMRIGHT},
    {Op::WORD_OP},
    {Op::PACKAGE},
    {Op::CPACKAGE},
    {Op::FILLLEFT},
    {Op::FILLRIGHT},
    {Op::CONVERT_OP},
    {Op::NUMBERTODATE},
    {Op::DATETONUMBER},
    {Op::HEXTEXTTOSTREAM},
    {Op::STREAMTOHEXTEXT},
    {Op::BASE64TOTEXT},
    {Op::TEXTTOBASE64},
    {Op::QUTOEDTOTEXT},
    {Op::TEXTTOQUOTED},
    {Op::REFORMAT},
    {Op::FROMDATETIME},
    {Op::TODATETIME},
    {Op::FROMNUMBER},
    {Op::TONUMBER},
    {Op::PROPERCASE},
    {Op::SETLOGICALORDER},
    {Op::SETVISUALORDER},
    {Op::SETORIENTATIONLTR},
    {Op::SETORIENTATIONRTL},
    {Op::SETTEXTSHAPING},
    {Op::SETTEXTSHAPINGOFF},
    {Op::NORMWS},
    {Op::ADDDAYS},
    {Op::ADDHOURS},
    {Op::ADDMINUTES},
    {Op::REVERSEBYTE},
    {Op::ABS},
    {Op::EXP},
    {Op::LN},
    {Op::CHOOSE},
    {Op::COUNT},
    {Op::SUM},
    {Op::MIN_OP},
    {Op::MAX_OP},
    {Op::SERIESTOTEXT},
    {Op::CSERIESTOTEXT},
    {Op::EXTRACT},
    {Op::LOOKUP},
    {Op::UNIQUE},
    {Op::SORTUP},
    {Op::SORTDOWN},
    {Op::INDEX},
    {Op::INDEXABS},
    {Op::CLONE},
    {Op::GETANDSET},
    {Op::ADD_OP},
    {Op::SUB_OP},
    {Op::MULT_OP},
    {Op::DIV_OP},
    {Op::EXP_OP},
    {Op::NEGATE_OP},
    {Op::OR_OP},
    {Op::GETFILENAME},
    {Op::GETDIRECTORY},
    {Op::GETRESOURCENAME},
    {Op::LASTERRORCODE},
    {Op::LASTERRORMSG},
    {Op::GETPARTITIONNAME},
    {Op::ISALPHA, true},
    {Op::ISLOWER, true},
    {Op::ISUPPER, true},
    {Op::ISNUMBER, true},
    {Op::TESTON, true},
    {Op::TESTOFF, true},
    {Op::MEMBER_OP, true},
    {Op::PRESENT, true},
    {Op::ONERROR, true},
    {Op::EQ_OP, true},
    {Op::NE_OP, true},
    {Op::LT_OP, true},
    {Op::GT_OP, true},
    {Op::LE_OP, true},
    {Op::GE_OP, true},
    {Op::BOOL_NOT_OP, true},
    {Op::ISERROR, true},
    {Op::CONTAINSERRORS, true},
    {Op::VALID, true},
    {Op::EITHER, true},
};

// The number of arguments that the opcode takes, as the map writer knows it.
size_t ArgumentsOf(Op op) {
  for (size_t count = 0; count <= 4; ++count) {
    try {
      CallWith(op, std::vector<Expr>(count, Int(1)));
      return count;
    } catch (const std::invalid_argument&) {
    }
  }
  return SIZE_MAX;
}

struct Callable {
  Function function;
  size_t arguments;
};

const std::vector<Callable>& Callables() {
  static const std::vector<Callable> callables = [] {
    std::vector<Callable> found;
    for (const Function& function : kFunctions) {
      const size_t count = ArgumentsOf(function.op);
      if (count != SIZE_MAX) found.push_back({function, count});
    }
    return found;
  }();
  return callables;
}

constexpr size_t kCharsets = static_cast<size_t>(Charset::IcuUtf32) + 1;

Charset PickCharset(fuzz::FuzzInput& input) { return static_cast<Charset>(input.Pick(kCharsets)); }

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

// Texts that mean something to some function: formats, separators, names of sets.
const char* const kWords[] = {"{CCYY-MM-DD}",
                              "{HH24:MM:SS.1-3}",
                              "L-'('3#','###10'.'2##4T-')'",
                              "#,###.##",
                              "{MMM DD, CCYY}",
                              "UTF-8",
                              "EBCDIC",
                              "-",
                              ",",
                              "",
                              "=?%#*{}[]ZZ9.99-",
                              "0x",
                              "<CR><LF>",
                              "<<2F>>",
                              "V2",
                              "T-Z'zero'"};

class RuleWriter {
 public:
  RuleWriter(fuzz::FuzzInput& input, const std::vector<Expr>& items) : input_(input), items_(items) {}

  Expr Call(int depth) {
    const Callable& callable = Callables()[input_.Pick(Callables().size())];
    std::vector<Expr> arguments;
    for (size_t index = 0; index < callable.arguments; ++index) arguments.push_back(Argument(depth));
    const Expr call = CallWith(callable.function.op, arguments);
    if (callable.function.condition) return If(call, Text("yes"), Text("no"));
    // A fill of some megabytes is right, but it only slows the search.
    return Left(call, Int(4096));
  }

 private:
  Expr Argument(int depth) {
    switch (input_.Pick(9)) {
      case 0:
        return None();
      case 1: {
        const Charset charset = PickCharset(input_);
        return Text(input_.Text(), charset);
      }
      case 2:
        return Int(static_cast<int32_t>(input_.Word()));
      case 3:
        return Int(static_cast<int8_t>(input_.Byte()));
      case 4:
        return Decimal(Digits(input_));
      case 5:
        return items_[input_.Pick(items_.size())];
      case 6:
        return Text(kWords[input_.Pick(std::size(kWords))], PickCharset(input_));
      case 7:
        return depth < 3 ? Call(depth + 1) : Omitted();
      default:
        return Omitted();
    }
  }

  fuzz::FuzzInput& input_;
  const std::vector<Expr>& items_;
};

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
  const Card row = map.Input("Row", map.Delimited("Row", ";", {text, number, packed, integer, date}));
  if (flags & 4) row.OpenForUpdate();
  const std::vector<Expr> items = {row[text], row[number], row[packed], row[integer], row[date]};
  const std::string cardData = input.Text();

  Expr rule = None();
  try {
    rule = RuleWriter(input, items).Call(0);
    map.Output("Out", map.TextItem("Value"), rule);
  } catch (const std::exception&) {
    return 0;  // a literal that the map cannot carry in that set
  }

  fuzz::StatusBudget budget{.limit = 200};
  test::RunOptions options;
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
