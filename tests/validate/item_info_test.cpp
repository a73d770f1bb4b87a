/*
 * Checks what SetItemInfo writes into an operand from the type record of a map item. The fixture
 * builds a map of six items and readies an instance for it; each test then takes an operand from
 * that instance, gives it a value or class where the case needs one, and reads its fields back
 * after the call.
 */
#include "validate/item_info.h"

#include <memory>

#include <gtest/gtest.h>

#include "support/run_map.h"

namespace nexapi {
namespace {

using namespace mapbuilder;

class ItemInfo : public ::testing::Test {
 protected:
  ItemInfo() {
    real = map.FloatItem("Real", 8);
    integer = map.IntegerItem("Integer", 4);
    packed = map.PackedItem("Packed", 3, 2);
    amount = map.NumberItem("Amount").In(Charset::Ebcdic).Format({number::Minus(), number::Point(",")});
    zoned = map.ZonedItem("Zoned", 5, 1);
    name = map.TextItem("Name").In(Charset::Ucs2Le).Language(3);
    map.Input("In", map.Sequence("Record", {real, integer, packed, amount, zoned, name}));
    map.Output("Out", name, Text("x"));
    runner = std::make_unique<test::MapRunner>(map);
    // The instance and its host both come from the runner, so the runner has to exist before this
    // call.
    is().InitializeInstance(*runner->host().io(), nullptr);
  }

  IS& is() { return *reinterpret_cast<IS*>(runner->instance()); }
  const TypeRec& type(Type of) { return is().type(of.number()); }

  Map map;
  Type real, integer, packed, amount, zoned, name;
  std::unique_ptr<test::MapRunner> runner;
};

TEST_F(ItemInfo, GivesTheOperandTheFormAndDescriptionOfItsItem) {
  // Form and numeric class are independent: amount and zoned have the form Text yet are numeric,
  // while name is Text and is not.
  const struct {
    Type item;
    Flags<Form> form;
    bool numeric;
  } cases[] = {
      {real, Form::Float, true},  {integer, Form::Binary, true}, {packed, Form::Binary, true},
      {amount, Form::Text, true}, {zoned, Form::Text, true},     {name, Form::Text, false},
  };
  for (const auto& test : cases) {
    const TypeRec& item = type(test.item);
    Value operand = is().GetOperand();
    SetItemInfo(is(), &item, *operand);
    EXPECT_EQ(operand->form, test.form) << item.id;
    EXPECT_EQ(operand->isNumeric(), test.numeric) << item.id;
    EXPECT_EQ(operand->charset, item.charset) << item.id;
    EXPECT_EQ(operand->format, item.editString) << item.id;
    EXPECT_EQ(operand->language, item.language) << item.id;
    EXPECT_EQ(static_cast<uint8_t>(operand->presentation), static_cast<uint8_t>(item.syntaxCharset))
        << item.id;
    EXPECT_EQ(operand->itemClass.Has(ItemClass::Zoned), item.isZoned()) << item.id;
    // HasAll allows the operand further classes beyond those of its type.
    EXPECT_TRUE(operand->itemClass.HasAll(item.presentation)) << item.id;
  }
  // The loop only compares operand with record, so it would also pass if both held defaults; these
  // two lines pin values in the records themselves.
  EXPECT_EQ(type(name).charset, CharSet::UNICODEL);
  EXPECT_NE(type(amount).editString, 0);
  EXPECT_FALSE(is().failed());
}

TEST_F(ItemInfo, MakesAnUntypedOperandOfNoClassAText) {
  Value operand = is().GetOperand();
  operand->Borrow(AsBytes("abc"));
  // Starts from another form, so that Text afterwards must come from the call with a null type.
  operand->form = Form::Binary;
  SetItemInfo(is(), nullptr, *operand);
  EXPECT_EQ(operand->form, Form::Text);
  EXPECT_EQ(operand->itemClass, ItemClass::Text);

  Value number = is().GetOperand();
  // A class that is already set survives the null type; only the form becomes Text.
  number->itemClass = ItemClass::Number;
  SetItemInfo(is(), nullptr, *number);
  EXPECT_EQ(number->itemClass, ItemClass::Number);
  EXPECT_EQ(number->form, Form::Text);
}

// Only the form and the marks of a number follow the type.
TEST_F(ItemInfo, LeavesTheDescriptionOfANumberOrAnInlineValue) {
  Value number = is().GetOperand();
  number->mp = MPConvertString("12.5");
  number->BecomeMP();
  number->charset = CharSet::ASCII;
  SetItemInfo(is(), &type(zoned), *number);
  EXPECT_TRUE(number->isMP());
  EXPECT_EQ(number->charset, CharSet::ASCII);
  EXPECT_EQ(number->format, 0);
  EXPECT_TRUE(number->isNumeric());
  EXPECT_TRUE(number->itemClass.Has(ItemClass::Zoned));

  // An inline integer takes the form Float from its type but keeps the native character set.
  Value inlined = is().GetOperand();
  inlined->SetInteger(7);
  SetItemInfo(is(), &type(real), *inlined);
  EXPECT_EQ(inlined->form, Form::Float);
  EXPECT_EQ(inlined->charset, CharSet::NATIVE);

  Value text = is().GetOperand();
  text->SetInline(AsBytes("7"));
  SetItemInfo(is(), &type(name), *text);
  // Inline text does not even take the form: it stays empty, though the same type gives Text to a
  // fresh operand in the first test.
  EXPECT_EQ(text->form, Flags<Form>());
  EXPECT_EQ(text->charset, CharSet::NATIVE);
}

}  // namespace
}  // namespace nexapi
