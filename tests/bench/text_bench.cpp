// Times one text or date function, run through the C interface on a text of the given size or on so many
// values:
//
//   text_bench <find|find-utf8|left-utf8|mid-utf8|left-sjis|mid-sjis|substitute|squeeze|countstring|word>
//   <bytes> text_bench <numbertodate|todatetime|fromdatetime|fromnumber|tonumber> <values>
//
// It prints the seconds that the run took, its code, and the size and a hash of the output, by which two
// builds can be shown to give the same result.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "mapbuilder/functions.h"
#include "mapbuilder/text.h"
#include "support/run_map.h"

namespace {

using namespace mapbuilder;
using nexapi::test::RunMap;

// Takes whole units only, so that no character is cut: 10 bytes of a 3-byte unit give 9. A unit
// longer than `bytes` gives an empty text; an empty unit would never end the loop.
std::string Repeated(std::string_view unit, size_t bytes) {
  std::string text;
  while (text.size() + unit.size() <= bytes) text += unit;
  return text;
}

// A function timed on one long text. `unit` is written in UTF-8 whatever the set, and main
// converts the repeated text by `encoding`. `rule` gets the input card and the size from the
// command line.
struct TextCase {
  Charset charset;
  const char* encoding;  // for iconv; none for the native set
  std::string_view unit;
  std::function<Expr(const Expr&, size_t)> rule;
};

// A search that fails late at every position, as a search for a long target does over a text that is all
// but made of it.
const std::string kNearMiss = std::string(64, 'a') + "b";

const std::map<std::string, TextCase> kTextCases = {
    {"find",
     {Charset::Native, nullptr, "a", [](const Expr& t, size_t) { return Find(Text(kNearMiss), t, Int(1)); }}},
    {"find-utf8",
     {Charset::Utf8, "UTF-8", "a", [](const Expr& t, size_t) { return Find(Text(kNearMiss), t, Int(1)); }}},
    {"left-utf8",
     {Charset::Utf8, "UTF-8", "\xC3\xA9z", [](const Expr& t, size_t) { return Left(t, Int(3)); }}},
    {"mid-utf8",
     {Charset::Utf8, "UTF-8", "\xC3\xA9z", [](const Expr& t, size_t) { return Mid(t, Int(5), Int(3)); }}},
    {"left-sjis",
     {Charset::Sjis, "SHIFT_JIS", "\xE6\x9D\xB1z", [](const Expr& t, size_t) { return Left(t, Int(3)); }}},
    {"mid-sjis",
     {Charset::Sjis, "SHIFT_JIS", "\xE6\x9D\xB1z",
      [](const Expr& t, size_t) { return Mid(t, Int(5), Int(3)); }}},
    {"substitute",
     {Charset::Native, nullptr, "aab,",
      [](const Expr& t, size_t) { return Substitute(t, Text("ab"), Text("x")); }}},
    {"squeeze",
     {Charset::Native, nullptr, "aab,",
      [](const Expr& t, size_t) { return Call(Op::SQUEEZE, t, Text("ab")); }}},
    {"countstring",
     {Charset::Native, nullptr, "aab,",
      [](const Expr& t, size_t) { return Call(Op::COUNTSTRING, t, Text("ab")); }}},
    {"word",
     {Charset::Native, nullptr, "aab,", [](const Expr& t, size_t) { return Word(t, Text(",,"), Int(-1)); }}},
};

// A function timed on many short values. `number` makes the input items numbers rather than text,
// `value` turns a draw into text for the input, and `rule` gets the item on the card.
struct ValueCase {
  bool number;
  std::function<std::string(uint32_t)> value;
  std::function<Expr(const Expr&)> rule;
};

// Draws go up to 2^28 - 1, more than each range here takes. The two date cases count plainly from
// 19000101 to 20000100, so they also give texts that are no dates, such as 19001399.
const std::map<std::string, ValueCase> kValueCases = {
    {"numbertodate",
     {true, [](uint32_t draw) { return std::to_string(draw % 2900000 + 1); },
      [](const Expr& v) { return Call(Op::NUMBERTODATE, v); }}},
    {"todatetime",
     {false, [](uint32_t draw) { return std::to_string(19000101 + draw % 1000000); },
      [](const Expr& v) { return ToDateTime(v, Text("{CCYYMMDD}")); }}},
    {"fromdatetime",
     {false, [](uint32_t draw) { return std::to_string(19000101 + draw % 1000000); },
      [](const Expr& v) { return FromDateTime(ToDateTime(v, Text("{CCYYMMDD}")), Text("{DD MON CCYY}")); }}},
    {"fromnumber",
     {true, [](uint32_t draw) { return std::to_string(draw % 2000000) + ".25"; },
      [](const Expr& v) { return FromNumber(v, Text("{#,##0.00}")); }}},
    {"tonumber",
     {false, [](uint32_t draw) { return std::to_string(draw % 2000000) + ",25"; },
      [](const Expr& v) { return ToNumber(v, Text("{#0,00}")); }}},
};

}  // namespace

// Looks the name up among the text cases, then among the value cases, and last compares it with
// `package`, which needs a map of its own. The branch taken leaves a map with its input and output
// cards and the matching text in `input`. A wrong call ends with 2.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s case size\n", argv[0]);
    return 2;
  }
  const std::string name = argv[1];
  // Text that is no number gives 0. Each branch asks for a size above 0, so such a call ends in
  // the message for an unknown case or size.
  const long size = std::atol(argv[2]);
  Map map;
  std::string input;
  if (const auto found = kTextCases.find(name); found != kTextCases.end() && size > 0) {
    const TextCase& c = found->second;
    const Item text = map.TextItem("Text").In(c.charset);
    const Card card = map.Input("In", text);
    map.Output("Out", map.TextItem("Result").In(c.charset), c.rule(card, size));
    input = Repeated(c.unit, static_cast<size_t>(size));
    // The size was counted in UTF-8, so the run may get another number of bytes: the 4-byte unit
    // of the Shift-JIS cases shrinks to 3.
    if (c.encoding) input = Encoded(input, c.encoding);
  } else if (const auto value = kValueCases.find(name); value != kValueCases.end() && size > 0) {
    const ValueCase& c = value->second;
    const Item item = c.number ? map.NumberItem("Value") : map.TextItem("Value");
    const Card card = map.Input("In", map.Delimited("Row", ",", {Many(item)}));
    const Item result = map.TextItem("Result");
    map.Output("Out", map.Delimited("Results", ",", {Many(result)}), {{result, c.rule(card[item])}});
    // The start value is fixed, so runs of one case and size get the same input and their hashes
    // can be compared.
    uint32_t seed = 20261229;
    for (long i = 0; i < size; ++i) {
      seed = seed * 1103515245u + 12345u;
      // The lowest bits of such a generator repeat after a few steps, so the draw leaves out 4 of
      // them.
      input += (i ? "," : "") + c.value(seed >> 4);
    }
  } else if (name == "package" && size > 0) {
    // The header carries the separator and the terminator as data, and the lines take them from
    // there: ISA*ABCD~ sets * and ~, by which PO1*0*b~ is then split.
    const Type separator = map.SyntaxItem("Separator").Size(1);
    const Type terminator = map.SyntaxItem("Terminator").Size(1);
    const Type header =
        map.Sequence("Header", {separator, map.TextItem("Sender").Size(4), terminator}).Initiator("ISA");
    // As a prefix, the separator also stands before the first item, right after PO1.
    const Type line =
        map.Delimited("Line", LastValueOf(separator, "*"), {map.TextItem("A"), map.TextItem("B")})
            .Prefix()
            .Initiator("PO1")
            .Terminator(LastValueOf(terminator, "~"));
    const Card card = map.Input("In", map.Sequence("File", {header, Component(OneOrMore(line))}));
    const Item result = map.TextItem("Result");
    map.Output("Out", map.Delimited("Results", ",", {Many(result)}), {{result, Package(card[line])}});
    input = "ISA*ABCD~";
    for (long i = 0; i < size; ++i) input += "PO1*" + std::to_string(i) + "*b~";
  } else {
    std::fprintf(stderr, "unknown case or size\n");
    return 2;
  }

  // Only RunMap is timed; the map and the input are complete by now.
  const auto start = std::chrono::steady_clock::now();
  const nexapi::test::RunResult result = RunMap(map, {input});
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

  uint64_t hash = 1469598103934665603u;
  const std::string output = result.outputs.empty() ? "" : result.output();
  // As an unsigned char a byte above 0x7F stays below 256; a plain char could be negative and
  // change the high bits of the hash as well. The product wraps at 64 bits.
  for (const unsigned char byte : output) hash = (hash ^ byte) * 1099511628211u;
  std::printf("%s %ld: %.3f s, code %u, output %zu bytes, hash %016llx\n", argv[1], size, took.count(),
              result.code, output.size(), static_cast<unsigned long long>(hash));
  // A run that failed also ends here with 0: its code stands only in the printed line.
  return 0;
}
