#include <gmock/gmock.h>

#include "base/error_record.h"
#include "runtime/operand.h"

namespace nexapi {
namespace {

// Takes every operand there is, and returns how many that was and what the one too many reported.
std::pair<size_t, ErrorRecord> Exhaust(OperandTable& table) {
  std::vector<Value> taken;
  ErrorRecord error;
  try {
    while (true) taken.push_back(table.GetOperand());
  } catch (const std::bad_alloc& failure) {
    error.SetOutOfMemory(failure);
  }
  return {taken.size(), error};
}

TEST(OperandTable, HasRoomForTheMapsAndCardsOfItsMap) {
  const struct {
    size_t maps, cards, capacity;
  } cases[] = {
      {3, 10, 1024},
      {1000, 10, 1152},  // 1000 + 255 without its low seven bits
      {1, 3000, 1408},   // half of 3000 without its low eight bits
      {1, 200000, 65535},
  };
  for (const auto& c : cases) {
    OperandTable table(c.maps, c.cards);
    const auto [taken, error] = Exhaust(table);
    // Number 0 means no operand, so one record of the table is never handed out.
    EXPECT_EQ(taken, c.capacity - 1) << c.maps << " maps, " << c.cards << " cards";
    EXPECT_EQ(error.wError, RunCode::OutOfMemory);
    EXPECT_EQ(error.wErrorDetail, 10);
    EXPECT_EQ(error.dwErrorValue, c.capacity * sizeof(Operand));
  }
}

TEST(OperandTable, ReusesTheLastReleasedOperandCleanAndUnburdened) {
  BufferPool pool;
  OperandTable table(1, 1);
  std::vector<Value> values;
  for (uint16_t expected = 1; expected <= 6; ++expected) {
    values.push_back(table.GetOperand());
    EXPECT_EQ(values.back().index(), expected);
  }

  Operand& fifth = *values[4];
  fifth.Own(Buffer(pool, AsBytes("in a slot")));
  fifth.form = Form::Text;
  fifth.offset = 12;
  fifth.format = 3;
  fifth.mp = MP::FromInteger(1234, true);
  Operand& third = *values[2];
  third.Own(Buffer(pool, AsBytes(std::string(1000, 'h'))));
  EXPECT_EQ(pool.slotsInUse(), 1u);
  values[2] = {};
  values[4] = {};
  EXPECT_EQ(pool.slotsInUse(), 0u);

  const Value again = table.GetOperand();
  EXPECT_EQ(again.index(), 5);
  EXPECT_FALSE(again->hasData() || again->ownsBuffer() || again->isNone());
  EXPECT_EQ(again->form, Flags<Form>());
  EXPECT_EQ(again->offset, 0u);
  EXPECT_EQ(again->format, 0);
  EXPECT_EQ(again->length, 0u);
  EXPECT_TRUE(again->mp.isZero() && !again->mp.isNegative() && again->mp.length() == 1);
  EXPECT_EQ(table.GetOperand().index(), 3);
}

}  // namespace
}  // namespace nexapi
