#include "build/date_value.h"

#include <string>

#include <gtest/gtest.h>

#include "mapbuilder/edit_string.h"
#include "mapbuilder/text.h"
#include "validate/item_tests.h"
#include "validate/validate_rig.h"
#include "value/date_format_compiler.h"

namespace nexapi {
namespace {

// Date items of a map, written from operands and read back by the item tests.
class DateItemRig : public ValidateRig {
 protected:
  DateItemRig() {
    dashed = map.DateItem("Dashed", {date::CCYY, "-", date::MM, "-", date::DD});
    ebcdicDay = map.DateItem("EbcdicDay", {date::DY, Ebcdic(" "), date::DD}).In(Charset::Ebcdic);
    packedDate = map.PackedDateItem("PackedDate", 8, {date::CCYY, date::MM, date::DD});
    bcdDate = map.BcdDateItem("BcdDate", 8, {date::CCYY, date::MM, date::DD});
    shortBcd = map.BcdDateItem("ShortBcd", 7, {date::CCYY, date::MM, date::D});
    holder = map.Sequence("Holder", {Optional(dashed), Optional(ebcdicDay), Optional(packedDate),
                                     Optional(bcdDate), Optional(shortBcd)});
    map.Input("Holder", holder);
  }
  void SetUp() override { Start(); }

  const TypeRec& type(Type item) { return is().type(item.number()); }

  // A text operand that its format reads, {CCYYMMDD} unless another is given.
  Value TextDate(const std::string& text, const std::string& format = "{CCYYMMDD}") {
    Value operand = is().GetOperand();
    kept_.push_back(text);
    operand->Borrow(AsBytes(kept_.back()));
    operand->form = Form::Text;
    operand->flags.Set(OperandFlag::Value);
    operand->itemClass = ItemClass::DateTime;
    operand->charset = CharSet::ASCII;
    Buffer compiled;
    EXPECT_TRUE(ExtToDTString(AsBytes(format), compiled));
    operand->format = is().editStrings.FindString(compiled.view());
    return operand;
  }
  Value Bytes(const std::string& bytes) {
    Value operand = is().GetOperand();
    kept_.push_back(bytes);
    operand->Borrow(AsBytes(kept_.back()));
    operand->form = Form::Binary;
    operand->flags.Set(OperandFlag::Value);
    operand->itemClass = ItemClass::DateTime;
    return operand;
  }

  std::pair<std::string, DateBuild> Build(Type item, Operand& operand) {
    Buffer out;
    const DateBuild result = BuildADTObject(is(), type(item), operand, DateTarget::Item, out);
    return {std::string(out.view().begin(), out.view().end()), result};
  }

  // Whether the item tests take the bytes for a date of the item, which then stands in is().values.dt.
  bool ReadsBack(Type item, const std::string& bytes) {
    Describe(0, static_cast<uint32_t>(bytes.size()));
    return CheckItemRepresentation(is(), type(item), AsBytes(bytes));
  }

  std::deque<std::string> kept_;
  Type dashed, ebcdicDay, packedDate, bcdDate, shortBcd, holder;
};

TEST_F(DateItemRig, ItemsReadBackToTheSameDate) {
  const struct {
    Type* item;
    std::string bytes;
  } cases[] = {
      {&dashed, "2024-01-31"},
      {&ebcdicDay, Ebcdic("Wed 31")},
      {&packedDate, Hex("02 02 40 13 1F")},
      {&bcdDate, Hex("20 24 01 31")},
  };
  for (const auto& c : cases) {
    Value operand = TextDate("20240131");
    const auto [bytes, result] = Build(*c.item, *operand);
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_TRUE(result.read && result.valid);
    ASSERT_TRUE(ReadsBack(*c.item, bytes)) << type(*c.item).nameId;
    EXPECT_EQ(is().values.dt.day, 31);
  }
  // Seven BCD digits begin with an F nibble, which the reader takes for 0.
  Value operand = TextDate("20240105");
  const auto [bytes, result] = Build(shortBcd, *operand);
  EXPECT_EQ(bytes, Hex("F2 02 40 15"));
  ASSERT_TRUE(ReadsBack(shortBcd, bytes));
  EXPECT_EQ(is().values.dt.day, 5);
}

TEST_F(DateItemRig, MissingPartsAreNoSuccess) {
  // A time of day has no date for the item: the marks stand, and the item is invalid.
  Value time = TextDate("1345", "{HH24MM}");
  auto [text, result] = Build(dashed, *time);
  EXPECT_EQ(text, "####-##-##");
  EXPECT_TRUE(result.read);
  EXPECT_FALSE(result.valid);
  // A packed item cannot hold marks: half the length and one of 0x23.
  Value again = TextDate("1345", "{HH24MM}");
  std::tie(text, result) = Build(packedDate, *again);
  EXPECT_EQ(text, "#####");
  EXPECT_FALSE(result.valid);
}

TEST_F(DateItemRig, OperandsOfEveryKind) {
  // BCD digits, with a sign, are read by the operand's format.
  Value bcd = Bytes(Hex("20 24 01 3C"));
  Buffer compiled;
  ASSERT_TRUE(ExtToDTString(AsBytes(std::string("{CCYYMMD}")), compiled));
  bcd->format = is().editStrings.FindString(compiled.view());
  EXPECT_EQ(Build(dashed, *bcd).first, "2024-01-03");
  Value broken = Bytes(Hex("2A"));
  const auto [nothing, refused] = Build(dashed, *broken);
  EXPECT_EQ(nothing, "");
  EXPECT_FALSE(refused.read || refused.valid);

  // A date record keeps the parts that writing computes.
  DT dt = is().values.dt;
  Value stored = is().GetOperand();
  {
    Value source = TextDate("20240301");
    Buffer ignored;
    BuildADTObject(is(), type(dashed), *source, DateTarget::Item, ignored);
    dt = is().values.dt;
  }
  dt.dayOfYear = 0;
  stored->SetDate(dt, is().pool);
  stored->itemClass = ItemClass::DateTime;
  stored->format = TextDate("", "{DDD}")->format;
  Buffer text = is().NewBuffer();
  ASSERT_TRUE(BuildADTObject(is(), type(dashed), *stored, DateTarget::Operand, text).valid);
  EXPECT_EQ(std::string(text.view().begin(), text.view().end()), "061");
  EXPECT_EQ(stored->date().dayOfYear, 61);

  // NONE writes nothing for a format without a default text.
  Value none = is().GetOperand();
  none->MakeNone();
  none->itemClass = ItemClass::DateTime;
  const auto [empty, noneResult] = Build(dashed, *none);
  EXPECT_EQ(empty, "");
  EXPECT_TRUE(noneResult.read && noneResult.valid);

  // No date at all: the operand becomes NONE.
  Value number = Bytes("12");
  number->itemClass = ItemClass::Number;
  EXPECT_FALSE(Build(dashed, *number).second.read);
  EXPECT_TRUE(number->isNone());
}

TEST_F(DateItemRig, TextIntoTheOperand) {
  Value operand = TextDate("20240131");
  Buffer text = is().NewBuffer();
  ASSERT_TRUE(BuildADTObject(is(), type(dashed), *operand, DateTarget::Operand, text).valid);
  PutDateText(*operand, std::move(text));
  EXPECT_TRUE(operand->isText());
  EXPECT_EQ(std::string(operand->bytes().begin(), operand->bytes().end()), "20240131");
  PutDateText(*operand, is().NewBuffer());
  EXPECT_TRUE(operand->isNone());

  // In an ICU set a rule's date takes the names of the locale row of the type it is given.
  Value source = TextDate("20240131");
  Buffer ignored;
  BuildADTObject(is(), type(dashed), *source, DateTarget::Item, ignored);
  Value stored = is().GetOperand();
  stored->SetDate(is().values.dt, is().pool);
  stored->itemClass = ItemClass::DateTime;
  stored->charset = CharSet::IcuUtf8;
  stored->format = TextDate("", "{DAY MONTH}")->format;
  TypeRec french = type(dashed);
  french.language = 2;
  Buffer names = is().NewBuffer();
  ASSERT_TRUE(BuildADTObject(is(), french, *stored, DateTarget::Operand, names).valid);
  // date(2024, 1, 31) in French: mercredi, janvier
  EXPECT_EQ(std::string(names.view().begin(), names.view().end()), "mercredi janvier");
}

}  // namespace
}  // namespace nexapi
