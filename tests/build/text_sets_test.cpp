// Text items written through compiled maps in every character set: padded, justified, cut, restricted and
// released. Expected bytes are Python's codecs (ascii, latin-1, cp037, utf-16-be, utf-16-le, utf-8, euc-jp,
// shift_jis, iso2022_jp) and iconv's IBM939 for QEL, of the texts noted at each table.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "mapbuilder/mapbuilder.h"
#include "support/run_map.h"

namespace mapbuilder {
namespace {

using nexapi::test::RunMap;
using nexapi::test::RunResult;

struct Set {
  const char* name;
  Charset charset;
  uint16_t unit;  // bytes of a blank
};

// 'ab' padded behind and 'cd' in front to six characters, and 'wxyz' cut to three characters, all read as
// UTF-8, from which every set has a conversion.
TEST(TextInEverySet, IsPaddedJustifiedAndCut) {
  const struct {
    Set set;
    std::string left, right, cut;
  } rows[] = {
      {{"ASCII", Charset::Ascii, 1}, "616220202020", "202020206364", "777879"},
      {{"Latin-1", Charset::Latin1, 1}, "616220202020", "202020206364", "777879"},
      {{"EBCDIC", Charset::Ebcdic, 1}, "818240404040", "404040408384", "a6a7a8"},
      {{"UCS-2", Charset::Ucs2Be, 2}, "006100620020002000200020", "002000200020002000630064", "007700780079"},
      {{"UCS-2 little-endian", Charset::Ucs2Le, 2},
       "610062002000200020002000",
       "200020002000200063006400",
       "770078007900"},
      {{"UTF-8", Charset::Utf8, 1}, "616220202020", "202020206364", "777879"},
      {{"EUC", Charset::Euc, 1}, "616220202020", "202020206364", "777879"},
      {{"Shift_JIS", Charset::Sjis, 1}, "616220202020", "202020206364", "777879"},
      {{"JIS", Charset::Jis, 1}, "616220202020", "202020206364", "777879"},
      {{"QEL", Charset::Qel, 1}, "818240404040", "404040408384", "a6a7a8"},
      {{"ICU UTF-8", Charset::IcuUtf8, 1}, "616220202020", "202020206364", "777879"},
      {{"ICU UTF-16BE", Charset::IcuUtf16Be, 2},
       "006100620020002000200020",
       "002000200020002000630064",
       "007700780079"},
      {{"ICU UTF-16LE", Charset::IcuUtf16Le, 2},
       "610062002000200020002000",
       "200020002000200063006400",
       "770078007900"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.set.name);
    Map map;
    const Type a = map.TextItem("A").In(Charset::Utf8);
    const Type b = map.TextItem("B").In(Charset::Utf8);
    const Type c = map.TextItem("C").In(Charset::Utf8);
    const Card in = map.Input("In", map.Delimited("Row", ",", {a, b, c}));
    const uint16_t width = 6 * row.set.unit;
    const Type left = map.TextItem("Left").In(row.set.charset).PadRight(width);
    const Type right = map.TextItem("Right").In(row.set.charset).PadLeft(width);
    const Type cut = map.TextItem("Cut").In(row.set.charset).Characters(0, 3);
    map.Output("Out", map.Sequence("Rec", {left, right, cut}), {{left, in[a]}, {right, in[b]}, {cut, in[c]}});
    const RunResult result = RunMap(map, {"ab,cd,wxyz"});
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), Hex(row.left) + Hex(row.right) + Hex(row.cut));
  }
}

// 'a日b' cut to a size that ends inside 日: the cut falls before it, and a padded item pads the rest, with
// zeros where no whole blank fits.
TEST(TextInEverySet, IsCutBetweenCharacters) {
  const struct {
    Set set;
    uint16_t size;
    std::string cut, padded;
  } rows[] = {
      {{"UTF-8", Charset::Utf8, 1}, 3, "61", "612020"},
      {{"ICU UTF-8", Charset::IcuUtf8, 1}, 3, "61", "612020"},
      {{"EUC", Charset::Euc, 1}, 2, "61", "6120"},
      {{"Shift_JIS", Charset::Sjis, 1}, 2, "61", "6120"},
      {{"UCS-2", Charset::Ucs2Be, 2}, 3, "0061", "006100"},
      {{"ICU UTF-16BE", Charset::IcuUtf16Be, 2}, 3, "0061", "006100"},
      {{"UCS-2 little-endian", Charset::Ucs2Le, 2}, 3, "6100", "610000"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.set.name);
    Map map;
    const Type word = map.TextItem("Word").In(Charset::IcuUtf8);
    const Card in = map.Input("In", map.Sequence("In", {word}));
    const Type cut = map.TextItem("Cut").In(row.set.charset).Size(0, row.size);
    const Type padded = map.TextItem("Padded").In(row.set.charset).PadRight(row.size).Size(0, row.size);
    map.Output("Out", map.Sequence("Rec", {cut, padded}), {{cut, in[word]}, {padded, in[word]}});
    const RunResult result = RunMap(map, {"a\xe6\x97\xa5"
                                          "b"});
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), Hex(row.cut) + Hex(row.padded));
  }
}

// Only a and b are allowed: 'ab' is valid, 'abc' is written all the same and makes the output invalid.
TEST(TextInEverySet, IsRestrictedToItsCharacters) {
  const struct {
    Set set;
    std::string abc;  // 'abc' encoded
  } rows[] = {
      {{"ASCII", Charset::Ascii, 1}, "616263"},
      {{"EBCDIC", Charset::Ebcdic, 1}, "818283"},
      {{"UCS-2", Charset::Ucs2Be, 2}, "006100620063"},
      {{"UCS-2 little-endian", Charset::Ucs2Le, 2}, "610062006300"},
      {{"Shift_JIS", Charset::Sjis, 1}, "616263"},
      {{"UTF-8", Charset::Utf8, 1}, "616263"},
      {{"ICU UTF-8", Charset::IcuUtf8, 1}, "616263"},
      {{"ICU UTF-16BE", Charset::IcuUtf16Be, 2}, "006100620063"},
  };
  for (const auto& row : rows) {
    for (const char* value : {"ab", "abc"}) {
      SCOPED_TRACE(std::string(row.set.name) + ": " + value);
      Map map;
      const Type word = map.TextItem("Word");
      const Card in = map.Input("In", map.Sequence("In", {word}));
      const Type out = map.TextItem("Out").In(row.set.charset).AllowedCharacters("ab", "ab");
      map.Output("Out", out, in[word]);
      const RunResult result = RunMap(map, {value});
      const bool allowed = std::string(value) == "ab";
      EXPECT_EQ(result.code, allowed ? NEX_OK : NEX_OUTPUT_INVALID);
      EXPECT_EQ(result.output(), allowed ? Hex(row.abc).substr(0, 2 * row.set.unit) : Hex(row.abc));
    }
  }
}

// The fields 'a,b' and 'c?' of a row delimited by commas, with '?' as the release character: written as
// 'a?,b,c??' in the set of the row, and read back from there as the same fields.
TEST(TextInEverySet, ReleasesItsSyntaxAndReadsBack) {
  const struct {
    Set set;
    const char* encoding;  // iconv's name
    std::string written;
  } rows[] = {
      {{"EBCDIC", Charset::Ebcdic, 1}, "CP037", "816f6b826b836f6f"},
      {{"UCS-2", Charset::Ucs2Be, 2}, "UTF-16BE", "0061003f002c0062002c0063003f003f"},
      {{"UCS-2 little-endian", Charset::Ucs2Le, 2}, "UTF-16LE", "61003f002c0062002c0063003f003f00"},
      {{"Shift_JIS", Charset::Sjis, 1}, "SHIFT_JIS", "613f2c622c633f3f"},
      {{"ICU UTF-16BE", Charset::IcuUtf16Be, 2}, "UTF-16BE", "0061003f002c0062002c0063003f003f"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.set.name);
    const auto rowType = [&](Map& map, Type& p, Type& q) {
      p = map.TextItem("P").In(row.set.charset);
      q = map.TextItem("Q").In(row.set.charset);
      return map.Delimited("Row", Syntax(Encoded(",", row.encoding)).In(row.set.charset), {p, q})
          .Release(Syntax(Encoded("?", row.encoding)).In(row.set.charset))
          .SyntaxIn(row.set.charset);
    };
    Map writer;
    const Type x = writer.TextItem("X").Size(3);
    const Type y = writer.TextItem("Y").Size(2);
    const Card in = writer.Input("In", writer.Fixed("In", {x, y}));
    Type p, q;
    const Type out = rowType(writer, p, q);
    writer.Output("Out", out, {{p, in[x]}, {q, in[y]}});
    const RunResult written = RunMap(writer, {"a,bc?"});
    ASSERT_EQ(written.code, NEX_OK);
    EXPECT_EQ(written.output(), Hex(row.written));

    Map reader;
    Type p2, q2;
    const Card back = reader.Input("In", rowType(reader, p2, q2));
    const Type f = reader.TextItem("F");
    const Type g = reader.TextItem("G");
    reader.Output("Out", reader.Delimited("Out", "|", {f, g}), {{f, back[p2]}, {g, back[q2]}});
    const RunResult read = RunMap(reader, {written.output()});
    EXPECT_EQ(read.code, NEX_OK);
    EXPECT_EQ(read.output(), "a,b|c?");
  }
}

}  // namespace
}  // namespace mapbuilder
