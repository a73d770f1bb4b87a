// Times SORTUP, SORTDOWN, UNIQUE and EXTRACT over one long series, run through the C interface:
//
//   selection_bench <sortup|sortdown|unique|extract> <text|number|ebcdic|ucs2be|ucs2le|utf8|sjis|icu16>
//                   <members>
//
// It prints the seconds that the run took, its code, and the size and a hash of the output, by which two
// builds can be shown to give the same result.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace {

using namespace mapbuilder;
using nexapi::test::RunMap;

struct Set {
  const char* name;
  Charset charset;
  const char* encoding;  // for iconv; none for the native set and numbers
  const char* extra;     // a character beyond ASCII that some members end in
};

constexpr Set kSets[] = {
    {"text", Charset::Native, nullptr, ""},
    {"number", Charset::Native, nullptr, ""},
    {"ebcdic", Charset::Ebcdic, "IBM037", ""},
    {"ucs2be", Charset::Ucs2Be, "UTF-16BE", "\xC3\xA9"},
    {"ucs2le", Charset::Ucs2Le, "UTF-16LE", "\xC3\xA9"},
    {"utf8", Charset::Utf8, "UTF-8", "\xC3\xA9"},
    {"sjis", Charset::Sjis, "SHIFT_JIS", "\xE6\x9D\xB1"},
    {"icu16", Charset::IcuUtf16Le, "UTF-16LE", "\xC3\xA9"},
};

// Words with many repeats, so that equal keys meet; numbers with scales that differ.
std::string Member(uint32_t& seed, bool number, const char* extra) {
  seed = seed * 1103515245u + 12345u;
  const uint32_t draw = seed >> 8;
  if (number) return std::to_string(static_cast<int>(draw % 200000) - 100000) + (draw & 1 ? ".5" : "");
  std::string word;
  for (uint32_t rest = draw % 531441; word.size() < 4; rest /= 27)
    word += "abcdefghijklmnopqrstuvwxyz "[rest % 27];
  if (draw % 7 == 0) word += extra;
  return word + std::to_string(draw % 13);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s function set members\n", argv[0]);
    return 2;
  }
  const std::string function = argv[1];
  const Set* set = nullptr;
  for (const Set& candidate : kSets) {
    if (std::strcmp(candidate.name, argv[2]) == 0) set = &candidate;
  }
  const long members = std::atol(argv[3]);
  if (!set || members <= 0) {
    std::fprintf(stderr, "unknown set or count\n");
    return 2;
  }
  const bool number = std::strcmp(set->name, "number") == 0;
  const auto in = [set](std::string_view text) {
    return set->encoding ? Encoded(text, set->encoding) : std::string(text);
  };

  Map map;
  const Item value = number ? map.NumberItem("Value") : map.TextItem("Value").In(set->charset);
  const Card card =
      map.Input("In", map.Delimited("Row", in(","), {Many(value)}).In(set->charset).SyntaxIn(set->charset));
  const Item word = map.TextItem("Word").In(set->charset);
  const Expr v = card[value];
  const Expr rule = function == "sortup"     ? SortUp(v)
                    : function == "sortdown" ? SortDown(v)
                    : function == "unique"   ? Unique(v)
                                             : Extract(v, Gt(v, number ? Int(0) : Text("m")));
  map.Output("Out", map.Delimited("Words", in(","), {Many(word)}).In(set->charset).SyntaxIn(set->charset),
             {{word, rule}});

  uint32_t seed = 20261229;
  std::string input;
  for (long i = 0; i < members; ++i) input += (i ? "," : "") + Member(seed, number, set->extra);
  input = in(input);

  const auto start = std::chrono::steady_clock::now();
  const nexapi::test::RunResult result = RunMap(map, {input});
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

  uint64_t hash = 1469598103934665603u;
  const std::string output = result.outputs.empty() ? "" : result.output();
  for (const unsigned char byte : output) hash = (hash ^ byte) * 1099511628211u;
  std::printf("%s %s %ld: %.2f s, code %u, output %zu bytes, hash %016llx\n", argv[1], argv[2], members,
              took.count(), result.code, output.size(), static_cast<unsigned long long>(hash));
  return 0;
}
