// ADDDAYS, ADDHOURS and ADDMINUTES in the rules of compiled maps. The expected dates are Python's datetime
// arithmetic.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using Format = std::vector<date::Element>;

const Format kDay = {date::CCYY, "-", date::MM, "-", date::DD};
const Format kStamp = {date::CCYY, "-", date::MM, "-", date::DD, " ", date::HH24, ":", date::MI};
const Format kClock = {date::HH24, ":", date::MI};
const Format kHalfDays = {date::CCYY, "-", date::MM, "-", date::DD,  " ",
                          date::HH12, ":", date::MI, " ", date::AMPM};

struct Shift {
  Op op;
  const Format& in;
  std::string row;  // the date, a comma and the count
  std::string out;  // the moved date by `written`, or empty for NONE
  const Format* written = nullptr;
};

// Moves the first value of the row by the second, and writes the result by `written`.
RunResult RunShift(const Shift& shift) {
  Map map;
  const Item when = map.DateItem("When", shift.in);
  const Item count = map.NumberItem("Count");
  const Card in = map.Input("In", map.Delimited("Row", ",", {when, Optional(count)}));
  const Item moved = map.DateItem("Moved", shift.written ? *shift.written : shift.in);
  map.Output("Out", map.Delimited("Result", ",", {Optional(moved)}),
             {{moved, Call(shift.op, in[when], in[count])}});
  return RunMap(map, {shift.row});
}

TEST(DateShifts, MoveByPythonsCalendar) {
  const Format weekday = {date::CCYY, "-", date::MM, "-", date::DD, " ", date::DAY};
  const Shift cases[] = {
      {Op::ADDDAYS, kDay, "2003-12-31,1", "2004-01-01 Thursday", &weekday},
      {Op::ADDDAYS, kDay, "2004-03-01,-1", "2004-02-29"},
      {Op::ADDDAYS, kDay, "2004-12-31,0", "2004-12-31"},
      {Op::ADDDAYS, kDay, "2000-02-28,366", "2001-02-28"},
      {Op::ADDDAYS, kDay, "2020-01-01,-100000", "1746-03-18"},
      {Op::ADDDAYS, kDay, "1900-01-01,2958463", "9999-12-31"},
      {Op::ADDDAYS, kStamp, "2004-02-28 22:15,2", "2004-03-01 22:15"},
      {Op::ADDHOURS, kStamp, "2003-12-31 23:30,1", "2004-01-01 00:30"},
      {Op::ADDHOURS, kStamp, "2004-02-28 22:00,26", "2004-03-01 00:00"},
      {Op::ADDHOURS, kStamp, "2004-01-01 12:00,-100000", "1992-08-04 20:00"},
      {Op::ADDHOURS, kHalfDays, "2003-12-31 11:00 PM,2", "2004-01-01 01:00 AM"},
      // A time alone goes round the clock.
      {Op::ADDHOURS, kClock, "01:00,-2", "23:00"},
      {Op::ADDMINUTES, kClock, "10:50,25", "11:15"},
      {Op::ADDMINUTES, kClock, "23:50,1450", "00:00"},
      {Op::ADDMINUTES, kStamp, "2004-03-01 00:10,-20", "2004-02-29 23:50"},
      {Op::ADDMINUTES, kStamp, "2004-01-01 12:00,1440", "2004-01-02 12:00"},
      {Op::ADDMINUTES, kStamp, "2004-01-01 12:00,-100000", "2003-10-24 01:20"},
  };
  for (const Shift& shift : cases) {
    const RunResult result = RunShift(shift);
    EXPECT_EQ(result.code, NEX_OK) << shift.row;
    EXPECT_EQ(result.output(), shift.out) << shift.row;
  }
}

// What depends on the day is that of the new one: the era year and the week.
TEST(DateShifts, DeriveTheCalendarOfTheNewDay) {
  const Format era = {date::CCYY, "-", date::MM, "-", date::DD, " ", date::EEYY};
  const Format week = {date::CCYY, "-", date::MM, "-", date::DD, " ", date::WW};
  const Shift cases[] = {
      {Op::ADDDAYS, kDay, "2003-12-31,1", "2004-01-01 H16", &era},
      {Op::ADDDAYS, kDay, "2003-12-31,0", "2003-12-31 H15", &era},
      {Op::ADDHOURS, kStamp, "2003-12-31 23:00,1", "2004-01-01 H16", &era},
      {Op::ADDDAYS, week, "2004-03-30 13,2", "2004-04-01 14"},
      {Op::ADDDAYS, week, "2004-03-30 13,-7", "2004-03-23 12"},
  };
  for (const Shift& shift : cases) {
    const RunResult result = RunShift(shift);
    EXPECT_EQ(result.code, NEX_OK) << shift.row;
    EXPECT_EQ(result.output(), shift.out) << shift.row;
  }
}

TEST(DateShifts, WhatCannotMoveIsNone) {
  const Format hours12 = {date::HH12, ":", date::MI};
  const Format monthDay = {date::MM, "-", date::DD, " ", date::HH24, ":", date::MI};
  const Shift cases[] = {
      {Op::ADDDAYS, kDay, "9999-12-31,1", ""},
      {Op::ADDDAYS, kDay, "0001-01-01,-367", ""},
      {Op::ADDMINUTES, kStamp, "9999-12-31 23:59,1", ""},
      {Op::ADDDAYS, kDay, "2004-12-31,", ""},
      {Op::ADDDAYS, kDay, "2004-12-31,1.5", ""},
      {Op::ADDDAYS, kClock, "10:00,1", ""},
      {Op::ADDHOURS, kDay, "2004-12-31,1", ""},
      // An hour of the 12-hour clock without its half of the day.
      {Op::ADDHOURS, hours12, "11:00,1", ""},
      // Part of a date cannot change its day, but keeps it while the time moves within it.
      {Op::ADDHOURS, monthDay, "12-31 10:00,20", ""},
      {Op::ADDHOURS, monthDay, "12-31 10:00,2", "12-31 12:00"},
  };
  for (const Shift& shift : cases) {
    const RunResult result = RunShift(shift);
    EXPECT_EQ(result.code, NEX_OK) << shift.row;
    EXPECT_EQ(result.output(), shift.out) << shift.row;
  }
}

// Only a text in a date format, or a date, is moved: a number, held inline or as a decimal, or a plain text
// is no date.
TEST(DateShifts, OnlyDatesMove) {
  Expr (*const values[])(const Expr& when) = {
      [](const Expr&) { return Int(5); },
      [](const Expr&) { return Text("2004-01-01"); },
      [](const Expr&) { return Decimal("20040101"); },
      [](const Expr& when) { return Call(Op::DATETONUMBER, when); },
  };
  for (const auto value : values) {
    Map map;
    const Item when = map.DateItem("When", kDay);
    const Card in = map.Input("In", map.Sequence("Row", {when}));
    const Item moved = map.DateItem("Moved", kDay);
    map.Output("Out", map.Delimited("Result", ",", {Optional(moved)}),
               {{moved, AddDays(value(in[when]), Int(1))}});
    const RunResult result = RunMap(map, {"2004-01-01"});
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), "");
  }
}

// The date is read before the count, which may read other dates: it moves the first, not the last one read.
TEST(DateShifts, TheCountReadsDatesOfItsOwn) {
  Map map;
  const Item when = map.DateItem("When", kDay), to = map.DateItem("To", kDay),
             from = map.DateItem("From", kDay);
  const Card in = map.Input("In", map.Delimited("Row", ",", {when, to, from}));
  const Item moved = map.DateItem("Moved", kDay);
  const Expr days = Call(Op::DATETONUMBER, in[to]) - Call(Op::DATETONUMBER, in[from]);
  map.Output("Out", map.Delimited("Result", ",", {Optional(moved)}), {{moved, AddDays(in[when], days)}});
  const RunResult result = RunMap(map, {"2004-02-20,2004-03-05,2004-03-01"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "2004-02-24");
}

// Over the occurrences of a series, an invalid one is passed over.
TEST(DateShifts, OverSeriesWithInvalidMembers) {
  Map map;
  const Item when = map.DateItem("When", kDay);
  const Card in = map.Input("In", map.Delimited("Row", ",", {Many(when).Restart()}));
  const Item moved = map.DateItem("Moved", kDay);
  map.Output("Out", map.Delimited("Result", ",", {Many(moved)}),
             {{moved, AddDays(AddDays(in[when], Int(1)), Int(-367))}});
  const RunResult result = RunMap(map, {"2004-02-28,2004-02-30,2005-02-28"});
  EXPECT_EQ(result.code, NEX_INPUT_INVALID);
  EXPECT_EQ(result.output(), "2003-02-27,2004-02-28");
}

// In a component rule the dates of the card move as well.
TEST(DateShifts, InComponentRules) {
  const struct {
    Expr (*rule)(const Expr& when, const Expr& next);
    bool holds;
  } cases[] = {
      {[](const Expr& w, const Expr& n) { return Eq(AddDays(w, Int(1)), n); }, true},
      {[](const Expr& w, const Expr& n) { return Eq(AddDays(w, Int(2)), n); }, false},
      {[](const Expr& w, const Expr& n) { return Eq(Call(Op::ADDHOURS, w, Int(24)), n); }, true},
      {[](const Expr& w, const Expr& n) { return Eq(Call(Op::ADDMINUTES, n, Int(-1440)), w); }, true},
      {[](const Expr& w, const Expr&) { return Present(AddDays(w, Int(3000000))); }, false},
  };
  for (const auto& c : cases) {
    Map map;
    const Item when = map.DateItem("When", kStamp), next = map.DateItem("Next", kStamp);
    const Expr rule = c.rule(Ref(when), Ref(next));
    map.Input("In", map.Delimited("Row", ",", {when, One(next).Where(rule)}));
    const RunResult result = RunMap(map, {"2003-12-31 10:00,2004-01-01 10:00"});
    EXPECT_EQ(result.code == NEX_OK, c.holds) << result.code;
  }
}

}  // namespace
}  // namespace nexapi::test
