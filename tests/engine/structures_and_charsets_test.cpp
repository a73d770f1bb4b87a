// A payment batch made of partitions, a choice, an unordered group and a floating comment; one layout in
// several character sets; and a card read a few records at a time over several passes. All through the C
// interface, with the run code and the objects that the validation trace says were found.
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "support/found_objects.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using testing::AllOf;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsSupersetOf;

// A header, credits and debits, and a trailer whose total and count may come in either order; a comment may
// stand between any two of them.
struct Batch {
  Batch() {
    bank = map.TextItem("Bank");
    account = map.TextItem("Account");
    amount = map.NumberItem("Amount");
    card = map.TextItem("Card").Initiator("CARD:");
    iban = map.TextItem("Iban").Initiator("IBAN:");
    method = map.Choice("Method", {card, iban});
    const Group header = map.Delimited("Header", ";", {bank}).Initiator("HDR;").Terminator("\n");
    credit = map.Delimited("Credit", ";", {account, amount}).Initiator("CR;").Terminator("\n");
    debit = map.Delimited("Debit", ";", {account, amount, method}).Initiator("DB;").Terminator("\n");
    entry = map.Sequence("Entry").Partitions({credit, debit});
    total = map.NumberItem("Total").Initiator("T=").Terminator(";");
    count = map.NumberItem("Count").Initiator("N=").Terminator(";");
    trailer = map.Unordered("Trailer", {total, count}).Initiator("TRL;").Terminator("\n");
    comment = map.TextItem("Comment").Initiator("#").Terminator("\n");
    batch = map.Sequence("Batch", {header, OneOrMore(entry), trailer}).Floating(comment);
    map.Input("In", batch);
  }

  Map map;
  Type bank, account, amount, card, iban, method, credit, debit, entry, total, count, trailer, comment, batch;
};

TEST(Structures, APaymentBatchOfPartitionsChoicesAnUnorderedTrailerAndComments) {
  const Batch layout;
  //  0           11               26         35                       58
  const std::string data = "HDR;BANK01\nCR;1001;250.00\n#checked\nDB;1002;75.5;CARD:4111\nTRL;T=325.5;N=2;\n";
  const RunResult result = ValidateCard(layout.map, data);
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_THAT(result.trace, HasSubstr("\n   INPUT 1 was valid.\n"));
  EXPECT_THAT(FoundObjects(result.trace),
              IsSupersetOf({Found{4, "BANK01", layout.bank}, Found{14, "1001", layout.account},
                            Found{19, "250.00", layout.amount}, Found{14, "1001;250.00", layout.credit},
                            Found{27, "checked", layout.comment}, Found{38, "1002", layout.account},
                            Found{43, "75.5", layout.amount}, Found{53, "4111", layout.card},
                            Found{38, "1002;75.5;CARD:4...", layout.debit}, Found{64, "325.5", layout.total},
                            Found{72, "2", layout.count}}));
  // An entry is recorded as the partition that it is, and the trace names it under the partitioned type.
  EXPECT_THAT(result.trace,
              HasSubstr("\nData at offset 14 ('1001;250.00') was found to be of TYPE\n   X'0008' "
                        "(Credit Entry).\n"));
  EXPECT_THAT(FoundOf(result.trace, layout.iban), testing::IsEmpty());

  // The trailer in the other order, the debit paid by transfer.
  const std::string other = "HDR;BANK01\nDB;1002;75.5;IBAN:NO9386011117947\nTRL;N=1;T=75.5;\n";
  const RunResult swapped = ValidateCard(layout.map, other);
  EXPECT_EQ(swapped.code, NEX_OK);
  EXPECT_THAT(FoundObjects(swapped.trace),
              IsSupersetOf({Found{29, "NO9386011117947", layout.iban}, Found{51, "1", layout.count},
                            Found{55, "75.5", layout.total}}));
}

TEST(Structures, ABatchThatBreaksItsStructureIsInError) {
  const Batch layout;
  const std::string head = "HDR;BANK01\nCR;1001;250.00\n";
  const struct {
    std::string rest;
    std::string says;
  } cases[] = {
      // Neither a credit nor a debit where the trailer does not begin either.
      {"XX;1002;75.5\nTRL;T=1;N=1;\n",
       "\nData at offset 26 ('XX;1002;75.5<LF>TRL...') failed PARTITIONing for TYPE\n   X'000A' (Entry).\n"},
      // Neither way of paying.
      {"DB;1002;75.5;CASH\nTRL;T=1;N=1;\n", "\n   INPUT 1 exists, but its type is in error.\n"},
      // The trailer lacks its count.
      {"TRL;T=250.00;\n", "\n   INPUT 1 exists, but its type is in error.\n"},
      // A second total is one too many.
      {"TRL;T=1;N=1;T=2;\n", "\n   INPUT 1 exists, but its type is in error.\n"},
  };
  for (const auto& c : cases) {
    const RunResult result = ValidateCard(layout.map, head + c.rest);
    EXPECT_EQ(result.code, NEX_INPUT_TYPE_IN_ERROR) << c.rest;
    EXPECT_THAT(result.trace, HasSubstr(c.says)) << c.rest;
  }
}

// Structures that consume nothing, or nest without end, still come to a verdict or to an error of the run.
TEST(Structures, EmptyRepeatsAndDeepNestingEndTheParse) {
  Map map;
  const Type mark = map.TextItem("Mark").Initiator("X:").Terminator(";");
  const Type hollow = map.Sequence("Hollow", {Optional(mark)});
  const Type rest = map.TextItem("Rest");
  map.Input("In", map.Sequence("File", {Many(hollow), rest}));
  // Every round of the hollow group consumes nothing: the walk moves on to the text.
  const RunResult repeated = ValidateCard(map, "abc");
  EXPECT_EQ(repeated.code, NEX_OK);
  EXPECT_THAT(FoundOf(repeated.trace, rest), ElementsAreArray({Found{0, "abc", rest}}));

  Map nesting;
  const Group nest = nesting.Sequence("Nest").Initiator("(").Terminator(")");
  nest.Components({Optional(nest)});
  nesting.Input("In", nesting.Sequence("File", {nest}));
  EXPECT_EQ(ValidateCard(nesting, "((()))").code, NEX_OK);
  const size_t depth = 200000;
  EXPECT_EQ(ValidateCard(nesting, std::string(depth, '(') + std::string(depth, ')')).code, NEX_OUT_OF_MEMORY);
}

// Rows of two fields, every byte of whose syntax is in the character set of the data. The second field of
// each row holds a released comma.
struct Rows {
  Rows(Charset charset, const char* name) : set(charset), encoding(name) {
    first = map.TextItem("First").In(charset);
    second = map.TextItem("Second").In(charset);
    row = map.Delimited("Row", In(","), {first, second})
              .Release(In("\\"))
              .Terminator(In("\n"))
              .In(charset)
              .SyntaxIn(charset);
    file = map.Sequence("File", {OneOrMore(row)}).In(charset);
    map.Input("In", file);
  }

  std::string In(std::string_view text) const { return Encoded(text, encoding); }

  Charset set;
  const char* encoding;
  Map map;
  Type first, second, row, file;
};

TEST(Charsets, TheSameTextGivesTheSameObjectsInEverySet) {
  // In Shift_JIS the second byte of ソ is a backslash and stands before a comma: it releases nothing.
  const std::string firstField = "表示ソ";
  const std::string secondField = "東京\\,大阪";
  const struct {
    Charset set;
    const char* encoding;
  } sets[] = {
      {Charset::Utf8, "UTF-8"},
      {Charset::Ucs2Be, "UTF-16BE"},
      {Charset::Sjis, "SHIFT_JIS"},
      {Charset::IcuUtf16Le, "UTF-16LE"},
      {static_cast<Charset>(43), "SHIFT_JIS"},  // Shift_JIS through ICU
  };
  for (const auto& s : sets) {
    const Rows layout(s.set, s.encoding);
    SCOPED_TRACE(s.encoding);
    const std::string a = layout.In(firstField);
    const std::string b = layout.In(secondField);
    const std::string comma = layout.In(",");
    const std::string newline = layout.In("\n");
    const std::string data = a + comma + b + newline + b + comma + a + newline;
    const RunResult result = ValidateCard(layout.map, data);
    EXPECT_EQ(result.code, NEX_OK);
    const size_t secondStart = a.size() + comma.size();
    const size_t nextRow = secondStart + b.size() + newline.size();
    EXPECT_THAT(FoundOf(result.trace, layout.first),
                ElementsAreArray(
                    {Found{0, Shown(a), layout.first}, Found{uint32_t(nextRow), Shown(b), layout.first}}));
    EXPECT_THAT(
        FoundOf(result.trace, layout.second),
        ElementsAreArray({Found{uint32_t(secondStart), Shown(b), layout.second},
                          Found{uint32_t(nextRow + b.size() + comma.size()), Shown(a), layout.second}}));
  }
}

// White space before a row is passed over a whole character at a time, in any set, and past the end of a
// window.
TEST(Charsets, WhiteSpaceIsSkippedByCharacters) {
  const struct {
    Charset set;
    const char* encoding;
  } sets[] = {{Charset::Ucs2Le, "UTF-16LE"}, {Charset::Ucs2Be, "UTF-16BE"}, {Charset::Utf8, "UTF-8"}};
  for (const auto& [set, encoding] : sets) {
    const char* name = encoding;
    const auto in = [name](std::string_view text) { return Encoded(text, name); };
    Map map;
    const Type first = map.TextItem("First").In(set);
    const Type second = map.TextItem("Second").In(set);
    const Type row = map.Delimited("Row", in(","), {first, second})
                         .Terminator(in(";"))
                         .SkipsWhiteSpace()
                         .In(set)
                         .SyntaxIn(set);
    map.Input("In", map.Sequence("File", {OneOrMore(row)}).In(set));
    for (const size_t blanks : {2, 300}) {
      const std::string lead = in(std::string(blanks, ' '));
      const std::string data = lead + in("東京,大阪;");
      const RunResult result = ValidateCard(map, data, 256);
      SCOPED_TRACE(std::string(encoding) + " " + std::to_string(blanks));
      EXPECT_EQ(result.code, NEX_OK);
      EXPECT_THAT(FoundOf(result.trace, first),
                  ElementsAreArray({Found{uint32_t(lead.size()), Shown(in("東京")), first}}));
      EXPECT_THAT(
          FoundOf(result.trace, second),
          ElementsAreArray({Found{uint32_t((lead + in("東京,")).size()), Shown(in("大阪")), second}}));
    }
  }
}

// A card read three records at a time: each pass validates one fetch unit, from its own offset 0. The unit is
// the largest number of records that the card's type allows.
TEST(FetchUnits, ACardIsReadAUnitAtATimeOverSeveralPasses) {
  Map map;
  const Type key = map.TextItem("Key");
  const Type value = map.TextItem("Value");
  const Type record = map.Delimited("Record", ",", {key, value}).Terminator("\n");
  map.Input("In", map.Sequence("File", {Occurs(record, 1, 3)})).InFetchUnits(3);
  std::string data;
  for (int i = 1; i <= 7; ++i) data += "K" + std::to_string(i) + ",v" + std::to_string(i) + "\n";

  MapRunner runner(map, {.trace = NEX_TRACE_VALIDATION});
  const RunResult result = runner.Run({data});
  EXPECT_EQ(result.code, NEX_OK);
  std::vector<Found> expected;
  for (int i = 1; i <= 7; ++i) {
    expected.emplace_back(((i - 1) % 3) * 6, "K" + std::to_string(i), key);
  }
  EXPECT_THAT(FoundOf(result.trace, key), ElementsAreArray(expected));
  // The passes report what each consumed: three records, three more, and the last.
  std::vector<uint64_t> consumed;
  for (const RecordedCall& call : runner.host().Calls(HostCall::CardDone, "In"))
    consumed.push_back(call.amount);
  ASSERT_GE(consumed.size(), 3u);
  EXPECT_THAT(std::vector<uint64_t>(consumed.begin(), consumed.begin() + 3),
              ElementsAreArray({18u, 18u, 6u}));
  EXPECT_GE(runner.host().Calls(HostCall::PassDone).size(), 3u);
}

}  // namespace
}  // namespace nexapi::test
