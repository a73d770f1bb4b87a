#include "textfn/comparison.h"

#include <functional>

#include "textfn/operand_rig.h"

namespace nexapi {
namespace {

class Comparison : public OperandRig {
 protected:
  Value Integer(uint32_t magnitude, bool negative = false) {
    Value operand = is().GetOperand();
    operand->SetInteger(magnitude, negative);
    return operand;
  }
  Value Double(double value) {
    Value operand = is().GetOperand();
    operand->SetDouble(value);
    return operand;
  }
  Value NumericText(std::string text, CharSet set = CharSet::ASCII) {
    Value operand = Text(std::move(text), set);
    operand->flags.Set(OperandFlag::Numeric);
    return operand;
  }
  // A compiled literal of the map's set.
  Value Literal(const std::string& hex) {
    Value operand = is().GetOperand();
    const ByteView bytes = KeepHex(hex);
    operand->Borrow(bytes);
    operand->literal = BStr(bytes);
    operand->form = Form::Text;
    operand->flags.Set(OperandFlag::Value);
    return operand;
  }
  Value Date(const DT& date, PoolId format = 0) {
    Value operand = is().GetOperand();
    operand->SetDate(date, is().pool);
    operand->flags.Set(OperandFlag::Value);
    operand->itemClass = ItemClass::DateTime;
    operand->format = format;
    return operand;
  }

  Order Compare(const Value& first, const Value& second) { return DoCompare(is(), *first, *second); }

  // The bytes of UCS-2 text in the set's byte order.
  static std::string Ucs2(std::u16string_view text, CharSet set) {
    std::string bytes;
    for (const char16_t unit : text) {
      const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
      bytes += set == CharSet::UNICODEL ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
  }
};

using Make = std::function<Value()>;

TEST_F(Comparison, OrdersValuesOfEveryKind) {
  const struct {
    const char* what;
    Make first;
    Make second;
    Order order;
  } cases[] = {
      {"NONE, NONE", [&] { return is().NewNone(); }, [&] { return is().NewNone(); }, Order::Equal},
      {"NONE, empty", [&] { return is().NewNone(); }, [&] { return Text(""); }, Order::Equal},
      {"NONE, text", [&] { return is().NewNone(); }, [&] { return Text("a"); }, Order::Less},
      {"text, NONE", [&] { return Text("a"); }, [&] { return is().NewNone(); }, Order::Greater},
      // An integer and a double are equal within half a unit; two doubles almost exactly.
      {"3, 3.4", [&] { return Integer(3); }, [&] { return Double(3.4); }, Order::Equal},
      {"3, 3.6", [&] { return Integer(3); }, [&] { return Double(3.6); }, Order::Less},
      {"3.4, 3", [&] { return Double(3.4); }, [&] { return Integer(3); }, Order::Equal},
      {"3.4, 3.40000001", [&] { return Double(3.4); }, [&] { return Double(3.40000001); }, Order::Less},
      // Two doubles differ by their signed values, even across zero.
      {"-1e-19, 1e-19", [&] { return Double(-1e-19); }, [&] { return Double(1e-19); }, Order::Equal},
      {"1e-19, -1e-18", [&] { return Double(1e-19); }, [&] { return Double(-1e-18); }, Order::Greater},
      {"-5, -3", [&] { return Integer(5, true); }, [&] { return Integer(3, true); }, Order::Less},
      {"-5, 3", [&] { return Integer(5, true); }, [&] { return Integer(3); }, Order::Less},
      {"3, -5", [&] { return Integer(3); }, [&] { return Integer(5, true); }, Order::Greater},
      {"0, -0.5", [&] { return Integer(0); }, [&] { return Double(-0.5); }, Order::Greater},
      {"-5.5, -3", [&] { return Double(-5.5); }, [&] { return Integer(3, true); }, Order::Less},
      {"-3, -5.5", [&] { return Integer(3, true); }, [&] { return Double(-5.5); }, Order::Greater},
      {"4294967295, 1", [&] { return Integer(4294967295u); }, [&] { return Integer(1); }, Order::Greater},
      // Numbers written as text compare as exact decimals.
      {"'3', '3.4'", [&] { return NumericText("3"); }, [&] { return NumericText("3.4"); }, Order::Less},
      {"'10', '9'", [&] { return NumericText("10"); }, [&] { return NumericText("9"); }, Order::Greater},
      {"12, '12.0'", [&] { return Number("12"); }, [&] { return NumericText("12.0"); }, Order::Equal},
      {"'-1', -0.5", [&] { return NumericText("-1"); }, [&] { return Number("-.5"); }, Order::Less},
      {"packed 123, 124", [&] { return Bytes("12 3C", Form::Binary, Presentation::Packed); },
       [&] { return Number("124"); }, Order::Less},
      // A value that is no number counts as zero against a number.
      {"?, 0", [&] { return NumericText("12", static_cast<CharSet>(240)); }, [&] { return Number("0"); },
       Order::Equal},
      {"?, 5", [&] { return NumericText("12", static_cast<CharSet>(240)); }, [&] { return Number("5"); },
       Order::Less},
      {"?, -5", [&] { return NumericText("12", static_cast<CharSet>(240)); }, [&] { return Number("-5"); },
       Order::Greater},
      // So does an empty text, or one that no converter reads, on either side of a number.
      {"0, ?", [&] { return Number("0"); }, [&] { return NumericText("12", static_cast<CharSet>(240)); },
       Order::Equal},
      {"5, ?", [&] { return Number("5"); }, [&] { return NumericText("12", static_cast<CharSet>(240)); },
       Order::Greater},
      {"-5, ?", [&] { return Number("-5"); }, [&] { return NumericText("12", static_cast<CharSet>(240)); },
       Order::Less},
      {"-5, empty", [&] { return Number("-5"); }, [&] { return Text(""); }, Order::Less},
      {"0, empty", [&] { return Number("0"); }, [&] { return Text(""); }, Order::Equal},
      {"'-5', empty", [&] { return NumericText("-5"); }, [&] { return Text(""); }, Order::Less},
      {"'5', empty", [&] { return NumericText("5"); }, [&] { return Text(""); }, Order::Greater},
      {"empty, -5", [&] { return NumericText(""); }, [&] { return Number("-5"); }, Order::Greater},
      // Texts that no converter reads are below everything but an empty text.
      {"?, ?", [&] { return Text("ab", static_cast<CharSet>(240)); },
       [&] { return Text("ab", static_cast<CharSet>(240)); }, Order::Less},
      {"?, literal", [&] { return Text("AB", static_cast<CharSet>(240)); },
       [&] { return Literal("01 02 41 42 00"); }, Order::Less},
      {"?, empty", [&] { return Text("ab", static_cast<CharSet>(240)); }, [&] { return Text(""); },
       Order::Greater},
      {"empty, ?", [&] { return Text(""); }, [&] { return Text("ab", static_cast<CharSet>(240)); },
       Order::Less},
      {"empty ?, empty", [&] { return Text("", static_cast<CharSet>(240)); }, [&] { return Text(""); },
       Order::Equal},
      // Texts, the second brought into the first's set; a literal by its elements.
      {"ABC, AB", [&] { return Text("ABC"); }, [&] { return Text("AB"); }, Order::Greater},
      {"ABC, ABD", [&] { return Text("ABC"); }, [&] { return Text("ABD"); }, Order::Less},
      {"ABC, literal AB", [&] { return Text("ABC"); }, [&] { return Literal("01 02 41 42 00"); },
       Order::Greater},
      {"AB, literal ABC", [&] { return Text("AB"); }, [&] { return Literal("01 03 41 42 43 00"); },
       Order::Less},
      {"AB, literal AB", [&] { return Text("AB"); }, [&] { return Literal("01 02 41 42 00"); }, Order::Equal},
      {"EBCDIC ABC, ABC", [&] { return Text("\xC1\xC2\xC3", CharSet::EBCDIC); }, [&] { return Text("ABC"); },
       Order::Equal},
      {"EBCDIC ABC, ABD", [&] { return Text("\xC1\xC2\xC3", CharSet::EBCDIC); }, [&] { return Text("ABD"); },
       Order::Less},
      {"UTF-16 ABC, ABC", [&] { return Text(std::string("\0A\0B\0C", 6), CharSet::IcuUtf16BE); },
       [&] { return Text("ABC"); }, Order::Equal},
      {"ABC, UCS-2 ABC", [&] { return Text("ABC"); },
       [&] { return Text(std::string("A\0B\0C\0", 6), CharSet::UNICODEL); }, Order::Equal},
      // The spaces of a literal are those of the data's set.
      {"EBCDIC A B, literal A B", [&] { return Text("\xC1\x40\xC2", CharSet::EBCDIC); },
       [&] { return Literal("01 01 41 02 01 01 42 00"); }, Order::Equal},
      {"UCS-2 A B, literal A B", [&] { return Text(std::string("\0A\0 \0B", 6), CharSet::UNICODE); },
       [&] { return Literal("01 01 41 02 01 01 42 00"); }, Order::Equal},
      // A date is above anything that is not one, on either side.
      {"date, text", [&] { return Date(DT{.century = 20}); }, [&] { return Text("20"); }, Order::Greater},
      {"text, date", [&] { return Text("20"); }, [&] { return Date(DT{.century = 20}); }, Order::Greater},
  };
  for (const auto& test : cases) {
    const Value first = test.first();
    const Value second = test.second();
    EXPECT_EQ(Compare(first, second), test.order) << test.what;
  }
}

TEST_F(Comparison, GivesTheSameOrderWithTheSameFirstOperand) {
  const Value first = Double(-5.5);
  for (int round = 0; round < 3; ++round) {
    const Value second = Integer(3, true);
    EXPECT_EQ(Compare(first, second), Order::Less) << round;
  }
}

TEST_F(Comparison, LeavesTheSecondTextWhereItLies) {
  const Value first = Text("\xC1\xC2", CharSet::EBCDIC);
  const Value second = Text("AB");
  EXPECT_EQ(Compare(first, second), Order::Equal);
  EXPECT_EQ(TextOf(*second), "AB");
  EXPECT_EQ(second->charset, CharSet::ASCII);
  EXPECT_EQ(Compare(first, second), Order::Equal);
}

TEST_F(Comparison, OrdersDatesByThePartsOfTheFirstOnesFormat) {
  const PoolId hourMinute = is().editStrings.FindString(KeepHex("0D 81 3A 0F 00"));  // HH24:MI
  const PoolId dateOnly = is().editStrings.FindString(KeepHex("02 06 09 00"));       // CCYYMMDD
  auto at = [](uint16_t hour, bool pm, uint16_t day = 1) {
    return DT{.pm = pm,
              .century = 20,
              .yy = 24,
              .month = 5,
              .day = day,
              .hour = hour,
              .timeFlags = {TimePart::Hour, TimePart::Minute},
              .dateFlags = {DatePart::Century, DatePart::Day}};
  };
  const struct {
    const char* what;
    DT first;
    DT second;
    PoolId format;
    Order order;
  } cases[] = {
      {"11:00, 12:00", at(11, false), at(12, true), hourMinute, Order::Less},
      // A 24-hour 13 carries the afternoon flag as well, and means 1 PM.
      {"13:00, 1 PM", at(13, true), at(1, true), hourMinute, Order::Equal},
      {"noon, 1 PM", at(12, true), at(1, true), hourMinute, Order::Less},
      {"midnight, 1 AM", at(12, false), at(1, false), hourMinute, Order::Less},
      {"11 PM, 1 AM", at(11, true), at(1, false), hourMinute, Order::Greater},
      {"times, date only", at(11, false), at(12, true), dateOnly, Order::Equal},
      {"days, date only", at(11, false, 2), at(12, true, 1), dateOnly, Order::Greater},
      {"days, times only", at(11, false, 2), at(12, true, 1), hourMinute, Order::Less},
      // Without a format, the parts that the first record has.
      {"no format", at(11, false), at(12, true), 0, Order::Less},
      {"no format, date",
       {.century = 20, .dateFlags = DatePart::Century},
       {.century = 20, .hour = 5, .timeFlags = TimePart::Hour},
       0,
       Order::Equal},
  };
  for (const auto& test : cases) {
    const Value first = Date(test.first, test.format);
    const Value second = Date(test.second);
    EXPECT_EQ(DoDTCompare(is(), *first, *second), test.order) << test.what;
    EXPECT_EQ(Compare(first, second), test.order) << test.what;
  }
}

// Texts of a set whose order is that of its bytes compare by their bytes alone; elsewhere only the full
// comparison can tell.
TEST_F(Comparison, TellsTheSetsWhoseTextsOrderByTheirBytes) {
  const auto byteOrdered = [&](const Value& value) { return ByteOrderedSet(is(), *value, value->bytes()); };
  for (const CharSet set : {CharSet::ASCII, CharSet::EBCDIC, CharSet::UTF8, CharSet::LATIN1}) {
    EXPECT_EQ(byteOrdered(Text("a", set)), set) << static_cast<int>(set);
  }
  for (const CharSet set :
       {CharSet::SJIS, CharSet::EUC, CharSet::QEL, CharSet::JIS, static_cast<CharSet>(13)}) {
    EXPECT_EQ(byteOrdered(Text("a", set)), std::nullopt) << static_cast<int>(set);
  }
  EXPECT_EQ(byteOrdered(NumericText("1")), std::nullopt);
  EXPECT_EQ(byteOrdered(Number("1")), std::nullopt);
  EXPECT_EQ(byteOrdered(Literal("61")), std::nullopt);
  EXPECT_EQ(byteOrdered(Date(DT{.century = 20, .yy = 24, .month = 5, .day = 1})), std::nullopt);
  EXPECT_EQ(byteOrdered(is().NewNone()), std::nullopt);
  // UCS-2 text qualifies only as whole characters without an equivalent: the ideographic space and the
  // full-width forms order as the characters they stand for.
  const struct {
    std::u16string text;
    bool qualifies;
  } ucs2[] = {
      {u"", true},         {u"ab\u00E9", true}, {u"\uFF00\uFF5F\u3001", true},
      {u"a\uFF21", false}, {u"\u3000", false},  {u"x\uFF61", false},
      {u"\uFF64", false},
  };
  for (const CharSet set : {CharSet::UNICODE, CharSet::UNICODEL}) {
    for (const auto& c : ucs2) {
      EXPECT_EQ(byteOrdered(Text(Ucs2(c.text, set), set)), c.qualifies ? std::optional(set) : std::nullopt)
          << static_cast<int>(set) << " " << c.text.size();
    }
    EXPECT_EQ(byteOrdered(Text("a", set)), std::nullopt) << "cut short";
  }
}

// Wherever the byte order, or the heads of the texts, give an answer it is the full comparison's, in both
// modes; where a byte of the second may be a code in the mode, they give none.
TEST_F(Comparison, OrdersByBytesAsTheFullComparisonDoes) {
  const struct {
    const char* first;
    const char* second;
    bool codesDecide;  // with codes, only the full comparison can tell
  } cases[] = {
      {"", "", false},
      {"", "a", false},
      {"a", "", false},
      {"", "\xFD", false},
      {"abc", "abc", false},
      {"abc", "abd", false},
      {"abd", "abc", false},
      {"ab", "abc", false},
      {"abc", "ab", false},
      {"a\x80", "a\x7F", false},
      {"Z", "a", false},
      {"a ", "a\xFE", true},
      {"a b",
       "a\xFE"
       "b",
       true},
      {"a", "a\xFD", true},
      {"a", "a\xFD\xFD", true},
      {"a",
       "a\xFD"
       "b",
       true},
      {"ab", "a\xFA", true},
      {"a'", "a\xFB", true},
      {"a\xFE", "a ", false},
      {"a\xFD", "a", false},
      {"\xFA\xFB", "\xFA\xFB", false},
      // Longer than the eight bytes that a head holds.
      {"abcdefghij", "abcdefghik", false},
      {"abcdefgh", "abcdefghi", false},
      {"abcdefgh", "abcdefgh", false},
      {"abcdefghi", "abcdefghi", false},
      {"abcdefgXzz", "abcdefgYaa", false},
      {"abcdefgh", "abcdefgh\xFD", true},
  };
  for (const CharSet set : {CharSet::ASCII, CharSet::EBCDIC, CharSet::UTF8, CharSet::LATIN1}) {
    for (const CompareMode mode : {CompareMode::WithCodes, CompareMode::Plain}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "'" << c.first << "' '" << c.second << "' set " << static_cast<int>(set) << " plain "
                     << (mode == CompareMode::Plain));
        const Value first = Text(c.first, set);
        const Value second = Text(c.second, set);
        const std::optional<Order> byBytes = CompareByteOrdered(first->bytes(), second->bytes(), set, mode);
        const std::optional<Order> byHeads =
            CompareHeads(HeadOf(first->bytes(), set), first->length, HeadOf(second->bytes(), set),
                         second->length, set, mode);
        is().values.match.byCompareMode = mode;
        const Order full = Compare(first, second);
        is().values.match.byCompareMode = CompareMode::WithCodes;
        if (c.codesDecide && mode == CompareMode::WithCodes) {
          EXPECT_EQ(byBytes, std::nullopt);
          EXPECT_EQ(byHeads, std::nullopt);
        } else {
          EXPECT_EQ(byBytes, full);
          if (byHeads) {
            EXPECT_EQ(*byHeads, full);
          }
        }
      }
    }
  }
}

// In UCS-2, of either byte order, texts of whole characters without equivalents order by the values of their
// characters, in both modes: none of their bytes is a code.
TEST_F(Comparison, OrdersUcs2ByItsCharactersAsTheFullComparisonDoes) {
  const std::u16string cases[][2] = {
      {u"", u""},
      {u"", u"a"},
      {u"ab", u"abc"},
      {u"abc", u"abd"},
      {u"\u0100", u"\u00FF"},
      {u"a\u00FF\u0001", u"a\u0100"},
      {u"\u4100", u"A"},
      {u"a", u"a\u00FD"},
      {u"a ", u"a\u00FE"},
      {u"a\uFDFD", u"a\uFEFE"},
      {u"a\u00FA", u"ab"},
      {u"\uFF00", u"\uFEFF"},
      {u"\u3001", u"\u2FFF"},
      {u"\uFF5F", u"~"},
      {u"abcde", u"abcdf"},
      {u"abcd", u"abcde"},
      {u"abc\u0201", u"abc\u0102"},
      {u"abcd\u0201", u"abcd\u0102"},
  };
  for (const CharSet set : {CharSet::UNICODE, CharSet::UNICODEL}) {
    for (const CompareMode mode : {CompareMode::WithCodes, CompareMode::Plain}) {
      for (const auto& c : cases) {
        for (const auto& [one, other] : {std::pair(c[0], c[1]), std::pair(c[1], c[0])}) {
          SCOPED_TRACE(testing::Message() << "set " << static_cast<int>(set) << " plain "
                                          << (mode == CompareMode::Plain) << " sizes " << one.size() << " "
                                          << other.size() << " first unit " << (one.empty() ? 0 : one[0]));
          const Value first = Text(Ucs2(one, set), set);
          const Value second = Text(Ucs2(other, set), set);
          ASSERT_EQ(ByteOrderedSet(is(), *first, first->bytes()), set);
          ASSERT_EQ(ByteOrderedSet(is(), *second, second->bytes()), set);
          const std::optional<Order> byBytes = CompareByteOrdered(first->bytes(), second->bytes(), set, mode);
          const std::optional<Order> byHeads =
              CompareHeads(HeadOf(first->bytes(), set), first->length, HeadOf(second->bytes(), set),
                           second->length, set, mode);
          is().values.match.byCompareMode = mode;
          const Order full = Compare(first, second);
          is().values.match.byCompareMode = CompareMode::WithCodes;
          EXPECT_EQ(byBytes, full);
          if (byHeads) {
            EXPECT_EQ(*byHeads, full);
          }
        }
      }
    }
  }
}

// The bytes of code points in a set that ICU serves; a code point above 0x10FFFF stands for the byte of its
// low eight bits, which need not decode.
std::string IcuBytes(std::u32string_view text, CharSet set) {
  std::string bytes;
  const auto unit16 = [&](char16_t unit) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += set == CharSet::IcuUtf16LE ? std::string{low, high} : std::string{high, low};
  };
  for (const char32_t c : text) {
    if (c > 0x10FFFF) {
      bytes += static_cast<char>(c & 0xFF);
    } else if (set == CharSet::IcuUtf8) {
      if (c < 0x80) {
        bytes += static_cast<char>(c);
      } else if (c < 0x800) {
        bytes += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
      } else if (c < 0x10000) {
        bytes += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                  static_cast<char>(0x80 | (c & 0x3F))};
      } else {
        bytes += {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
                  static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
      }
    } else if (set == CharSet::IcuUtf32BE) {
      for (const int shift : {24, 16, 8, 0}) bytes += static_cast<char>(c >> shift & 0xFF);
    } else if (c < 0x10000) {
      unit16(static_cast<char16_t>(c));
    } else {
      unit16(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      unit16(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
  }
  return bytes;
}

// Texts of the sets that ICU serves, without a language, order by their code points: where both have a key,
// the keys give the full comparison's order, in both modes and both ways round. Texts that do not decode
// have none, and neither, where codes count, have texts with a byte that could be one.
TEST_F(Comparison, OrdersIcuTextsByCodePointKeysAsTheFullComparisonDoes) {
  constexpr char32_t kStray = 0x110000 | 0xFF;  // a byte that begins no character in any of the sets
  const std::u32string cases[][2] = {
      {U"", U""},
      {U"", U"a"},
      {U"ab", U"abc"},
      {U"abc", U"abd"},
      {U"a b", U"ab"},
      {U"a", U"a "},
      {U"Z", U"a"},
      {U"\u00E9", U"ab"},
      {U"\u00E9", U"e\u0301"},
      {U"\u0100", U"\u00FF"},
      {U"\uFF61", U"\U00010000"},
      {U"a\U0001F600", U"a\uFFFD"},
      {U"\u4E00x", U"\u4E00"},
      {U"abcdefghij", U"abcdefghik"},
      {U"abc\u00FE", U"abc\u00FD"},
      {U"\u00FA\u00FB", U"\u00FA\u00FB"},
      {U"A", U"a"},
  };
  const std::u32string undecodable[] = {{U'a', kStray}, {kStray}, {kStray, U'a'}};
  for (const CharSet set :
       {CharSet::IcuUtf8, CharSet::IcuUtf16BE, CharSet::IcuUtf16LE, CharSet::IcuUtf32BE}) {
    const auto keyOf = [&](const Value& value, bool codesCount) {
      std::vector<uint8_t> key;
      const std::optional<CharSet> keyed = OrderKey(is(), *value, value->bytes(), codesCount, key);
      EXPECT_LE(key.size(), kMostKeyBytes * value->length);
      return keyed ? std::optional(key) : std::nullopt;
    };
    for (const CompareMode mode : {CompareMode::WithCodes, CompareMode::Plain}) {
      const bool codesCount = mode == CompareMode::WithCodes;
      for (const auto& c : cases) {
        for (const auto& [one, other] : {std::pair(c[0], c[1]), std::pair(c[1], c[0])}) {
          SCOPED_TRACE(testing::Message() << "set " << static_cast<int>(set) << " plain " << !codesCount
                                          << " sizes " << one.size() << " " << other.size() << " first "
                                          << (one.empty() ? 0 : static_cast<uint32_t>(one[0])));
          const Value first = Text(IcuBytes(one, set), set);
          const Value second = Text(IcuBytes(other, set), set);
          const auto firstKey = keyOf(first, codesCount), secondKey = keyOf(second, codesCount);
          const auto hasCode = [](const Value& value) {
            return std::ranges::any_of(value->bytes(), [](uint8_t byte) { return byte >= 250; });
          };
          EXPECT_EQ(firstKey.has_value(), !codesCount || !hasCode(first));
          if (!firstKey || !secondKey) continue;
          is().values.match.byCompareMode = mode;
          const Order full = Compare(first, second);
          is().values.match.byCompareMode = CompareMode::WithCodes;
          EXPECT_EQ(CompareByteOrdered(*firstKey, *secondKey, set, CompareMode::Plain), full);
          const std::optional<Order> byHeads =
              CompareHeads(HeadOf(*firstKey, set), firstKey->size(), HeadOf(*secondKey, set),
                           secondKey->size(), set, CompareMode::Plain);
          if (byHeads) {
            EXPECT_EQ(*byHeads, full);
          }
        }
      }
      for (const auto& text : undecodable) {
        EXPECT_EQ(keyOf(Text(IcuBytes(text, set), set), codesCount), std::nullopt) << static_cast<int>(set);
      }
    }
  }
  // A type's language may collate: its texts have no key, and neither do those of the other built-in sets.
  Value french = Text("abc", CharSet::IcuUtf8);
  french->language = 2;
  std::vector<uint8_t> key;
  EXPECT_EQ(OrderKey(is(), *french, french->bytes(), false, key), std::nullopt);
  for (const CharSet set : {CharSet::ASCII, CharSet::UNICODE, CharSet::JIS, CharSet::QEL}) {
    const Value text = Text("ab", set);
    EXPECT_EQ(OrderKey(is(), *text, text->bytes(), false, key), std::nullopt) << static_cast<int>(set);
  }
  EXPECT_TRUE(key.empty());
}

// In Shift_JIS and EUC a full-width form orders as the character that it stands for, and other double-byte
// characters by their bytes: the keys fold the same, in both modes and both ways round. A text cut short
// inside a character, or with a zero behind a first byte, has no key.
TEST_F(Comparison, OrdersJapaneseTextsByRankKeysAsTheFullComparisonDoes) {
  // The characters beyond ASCII that the cases use, in each set. Shift_JIS lacks the three-byte EUC one, and
  // has two characters for it.
  const struct {
    std::string_view name;
    std::string sjis, euc;
  } wide[] = {
      {"Ａ", "\x82\x60", "\xA3\xC1"},         {"ａ", "\x82\x81", "\xA3\xE1"}, {"Ｚ", "\x82\x79", "\xA3\xDA"},
      {"ア", "\x83\x41", "\xA5\xA2"},         {"ｱ", "\xB1", "\x8E\xB1"},      {"ｲ", "\xB2", "\x8E\xB2"},
      {"東", "\x93\x8C", "\xC5\xEC"},         {"　", "\x81\x40", "\xA1\xA1"}, {"ー", "\x81\x5B", "\xA1\xBC"},
      {"丂", "\x93\x8C\x40", "\x8F\xB0\xA1"},
  };
  const auto encoded = [&](std::string_view text, CharSet set) {
    std::string bytes;
    while (!text.empty()) {
      const auto found = std::ranges::find_if(wide, [&](const auto& c) { return text.starts_with(c.name); });
      if (found == std::end(wide)) {
        bytes += text[0];
        text.remove_prefix(1);
      } else {
        bytes += set == CharSet::SJIS ? found->sjis : found->euc;
        text.remove_prefix(found->name.size());
      }
    }
    return bytes;
  };
  const std::string_view cases[][2] = {
      {"", ""},
      {"", "a"},
      {"A", "Ａ"},
      {"Ａ", "B"},
      {"@", "Ａ"},
      {"ＡＡ", "AA"},
      {"ＡB", "Aa"},
      {"ａ", "a"},
      {"ａ", "A"},
      {"Ｚ", "z"},
      {"ア", "ｱ"},
      {"ア", "ｲ"},
      {"東", "ア"},
      {"東", "\x7F"},
      {"東a", "東"},
      {"東", "東b"},
      {"a　b", "a b"},
      {"a　", "a"},
      {"ーx", "東"},
      {"abcdefghA", "abcdefghＡ"},
      {"abcdefghi", "abcdefghＡ"},
      {"丂", "東"},
      {"丂a", "丂"},
      {"a東", "aア"},
  };
  for (const CharSet set : {CharSet::SJIS, CharSet::EUC}) {
    const auto keyOf = [&](const Value& value) {
      std::vector<uint8_t> key;
      const std::optional<CharSet> keyed = OrderKey(is(), *value, value->bytes(), false, key);
      EXPECT_LE(key.size(), kMostKeyBytes * value->length);
      return keyed ? std::optional(key) : std::nullopt;
    };
    for (const CompareMode mode : {CompareMode::WithCodes, CompareMode::Plain}) {
      for (const auto& c : cases) {
        for (const auto& [one, other] : {std::pair(c[0], c[1]), std::pair(c[1], c[0])}) {
          SCOPED_TRACE(testing::Message()
                       << "set " << static_cast<int>(set) << " plain " << (mode == CompareMode::Plain) << " '"
                       << one << "' '" << other << "'");
          const Value first = Text(encoded(one, set), set);
          const Value second = Text(encoded(other, set), set);
          const auto firstKey = keyOf(first), secondKey = keyOf(second);
          ASSERT_TRUE(firstKey && secondKey);
          is().values.match.byCompareMode = mode;
          const Order full = Compare(first, second);
          is().values.match.byCompareMode = CompareMode::WithCodes;
          EXPECT_EQ(CompareByteOrdered(*firstKey, *secondKey, set, CompareMode::Plain), full);
          const std::optional<Order> byHeads =
              CompareHeads(HeadOf(*firstKey, set), firstKey->size(), HeadOf(*secondKey, set),
                           secondKey->size(), set, CompareMode::Plain);
          if (byHeads) {
            EXPECT_EQ(*byHeads, full);
          }
        }
      }
    }
    for (const std::string& bytes : {encoded("a東", set).substr(0, 2), std::string("a\x8E\0b", 4)}) {
      std::vector<uint8_t> key{7};
      const Value text = Text(bytes, set);
      EXPECT_EQ(OrderKey(is(), *text, text->bytes(), false, key), std::nullopt) << static_cast<int>(set);
      EXPECT_EQ(key, std::vector<uint8_t>{7});
    }
  }
}

// The heads of two numbers, where they tell, give the order of the full comparison; they tell unless both
// numbers have digits that count beyond the head and agree up to there.
TEST_F(Comparison, OrdersNumbersByTheirHeadsAsTheFullComparisonDoes) {
  // Digits as they may be held before they are normalised: leading and trailing zeros, and zero digits
  // without the flag.
  const auto held = [](std::initializer_list<uint8_t> integer, std::initializer_list<uint8_t> places,
                       Flags<MPFlag> flags) {
    MP number;
    number.Clear();
    for (const uint8_t digit : integer) number.AppendDigit(digit);
    for (const uint8_t digit : places) number.AppendPlace(digit);
    number.SetFlags(flags);
    return number;
  };
  MP negativeZero;
  negativeZero.SetNegative(true);
  const struct {
    MP number;
    int twins;  // numbers of one group agree in their first 14 digits, and have more
  } numbers[] = {
      {MPConvertString("0"), 0},
      {negativeZero, 0},
      {held({0}, {}, {}), 0},
      {held({0, 0}, {0}, {MPFlag::Overflow}), 0},
      {MPConvertString("5"), 0},
      {held({0, 0, 5}, {}, {}), 0},
      {held({5}, {0, 0}, {}), 0},
      {MPConvertString("-5"), 0},
      {MPConvertString("5.5"), 0},
      {MPConvertString("-5.5"), 0},
      {MPConvertString("0.05"), 0},
      {held({0}, {0, 5, 0}, {}), 0},
      {MPConvertString("0.5"), 0},
      {MPConvertString("-0.05"), 0},
      {MPConvertString("12"), 0},
      {MPConvertString("120"), 0},
      {MPConvertString("99999999999999"), 0},
      {MPConvertString("99999999999999.00"), 0},
      {MPConvertString("100000000000000"), 0},
      {MPConvertString("123456789012345678"), 1},
      {MPConvertString("123456789012345679"), 1},
      {MPConvertString("-123456789012345679"), 2},
      {MPConvertString("-123456789012345678"), 2},
      {MPConvertString("1234567890123.456"), 3},
      {MPConvertString("1234567890123.457"), 3},
      {MPConvertString(".1000000000000001"), 4},
      {MPConvertString(".1000000000000002"), 4},
  };
  for (size_t i = 0; i < std::size(numbers); ++i) {
    for (size_t j = 0; j < std::size(numbers); ++j) {
      SCOPED_TRACE(testing::Message() << "numbers " << i << " and " << j);
      const MP& a = numbers[i].number;
      const MP& b = numbers[j].number;
      const std::optional<Order> byHeads = CompareHeads(HeadOf(a), HeadOf(b));
      const bool twins = numbers[i].twins != 0 && numbers[i].twins == numbers[j].twins;
      if (twins) {
        EXPECT_EQ(byHeads, std::nullopt);
      } else {
        EXPECT_EQ(byHeads, static_cast<Order>(MPCompare(a, b)));
      }
    }
  }
}

}  // namespace
}  // namespace nexapi
