// The common rule functions by name. Call() gives every other.
#pragma once

#include "mapbuilder/expr.h"

namespace mapbuilder {

inline Expr operator+(const Expr& left, const Expr& right) { return Call(Op::ADD_OP, left, right); }
inline Expr operator-(const Expr& left, const Expr& right) { return Call(Op::SUB_OP, left, right); }
inline Expr operator*(const Expr& left, const Expr& right) { return Call(Op::MULT_OP, left, right); }
inline Expr operator/(const Expr& left, const Expr& right) { return Call(Op::DIV_OP, left, right); }
inline Expr operator-(const Expr& number) { return Call(Op::NEGATE_OP, number); }

// Conditions.
inline Expr Eq(const Expr& left, const Expr& right) { return Call(Op::EQ_OP, left, right); }
inline Expr Ne(const Expr& left, const Expr& right) { return Call(Op::NE_OP, left, right); }
inline Expr Lt(const Expr& left, const Expr& right) { return Call(Op::LT_OP, left, right); }
inline Expr Le(const Expr& left, const Expr& right) { return Call(Op::LE_OP, left, right); }
inline Expr Gt(const Expr& left, const Expr& right) { return Call(Op::GT_OP, left, right); }
inline Expr Ge(const Expr& left, const Expr& right) { return Call(Op::GE_OP, left, right); }
inline Expr And(const Expr& left, const Expr& right) { return Call(Op::BOOL_AND_OP, left, right); }
inline Expr Or(const Expr& left, const Expr& right) { return Call(Op::BOOL_OR_OP, left, right); }
inline Expr Xor(const Expr& left, const Expr& right) { return Call(Op::BOOL_XOR_OP, left, right); }
inline Expr Not(const Expr& condition) { return Call(Op::NOT, condition); }
inline Expr Present(const Expr& object) { return Call(Op::PRESENT, object); }
inline Expr Absent(const Expr& object) { return Call(Op::ABSENT, object); }
inline Expr IsError(const Expr& object) { return Call(Op::ISERROR, object); }
inline Expr IsNumber(const Expr& text) { return Call(Op::ISNUMBER, text); }
inline Expr Member(const Expr& value, const Expr& series) { return Call(Op::MEMBER_OP, value, series); }
inline Expr All(const Expr& condition) { return Call(Op::ALL, condition); }
inline Expr Any(const Expr& condition) { return Call(Op::OR, condition); }

// Choosing a value.
inline Expr If(const Expr& condition, const Expr& then, const Expr& otherwise = None()) {
  return Call(Op::IF, condition, then, otherwise);
}
inline Expr Either(const Expr& first, const Expr& second) { return Call(Op::EITHER, first, second); }
inline Expr Valid(const Expr& call, const Expr& onFailure) { return Call(Op::VALID, call, onFailure); }
inline Expr Fail(const Expr& text) { return Call(Op::FAIL, text); }
inline Expr BindAbs(const Expr& condition) { return Call(Op::BINDABS, condition); }

// Numbers.
inline Expr Abs(const Expr& number) { return Call(Op::ABS, number); }
inline Expr Round(const Expr& number, const Expr& places) { return Call(Op::ROUND, number, places); }
inline Expr Truncate(const Expr& number, const Expr& places) { return Call(Op::TRUNCATE, number, places); }
inline Expr Mod(const Expr& dividend, const Expr& divisor) { return Call(Op::MOD, dividend, divisor); }
inline Expr Sqrt(const Expr& number) { return Call(Op::SQRT, number); }

// Texts.
inline Expr Left(const Expr& text, const Expr& count) { return Call(Op::LEFT_OP, text, count); }
inline Expr Right(const Expr& text, const Expr& count) { return Call(Op::RIGHT_OP, text, count); }
inline Expr Mid(const Expr& text, const Expr& start, const Expr& count) {
  return Call(Op::MID, text, start, count);
}
inline Expr Find(const Expr& target, const Expr& text, const Expr& start) {
  return Call(Op::FIND, target, text, start);
}
inline Expr Size(const Expr& object) { return Call(Op::SIZE_OP, object); }
inline Expr UpperCase(const Expr& text) { return Call(Op::UPPERCASE, text); }
inline Expr LowerCase(const Expr& text) { return Call(Op::LOWERCASE, text); }
inline Expr Substitute(const Expr& text, const Expr& target, const Expr& replacement) {
  return Call(Op::SUBSTITUTE, text, target, replacement);
}
inline Expr Word(const Expr& text, const Expr& separator, const Expr& index) {
  return Call(Op::WORD_OP, text, separator, index);
}
inline Expr FillLeft(const Expr& text, const Expr& fill, const Expr& size) {
  return Call(Op::FILLLEFT, text, fill, size);
}
inline Expr FillRight(const Expr& text, const Expr& fill, const Expr& size) {
  return Call(Op::FILLRIGHT, text, fill, size);
}

// Conversions.
inline Expr AsText(const Expr& object) { return Call(Op::TEXT_OP, object); }
inline Expr Package(const Expr& object) { return Call(Op::PACKAGE, object); }
inline Expr NumberToText(const Expr& number) { return Call(Op::NUMBERTOTEXT, number); }
inline Expr TextToNumber(const Expr& text) { return Call(Op::TEXTTONUMBER, text); }
inline Expr FromNumber(const Expr& number, const Expr& format) {
  return Call(Op::FROMNUMBER, number, format);
}
inline Expr ToNumber(const Expr& text, const Expr& format) { return Call(Op::TONUMBER, text, format); }
inline Expr FromDateTime(const Expr& dateTime, const Expr& format) {
  return Call(Op::FROMDATETIME, dateTime, format);
}
inline Expr ToDateTime(const Expr& text, const Expr& format) { return Call(Op::TODATETIME, text, format); }
inline Expr AddDays(const Expr& dateTime, const Expr& days) { return Call(Op::ADDDAYS, dateTime, days); }

// Series.
inline Expr Count(const Expr& series) { return Call(Op::COUNT, series); }
inline Expr Sum(const Expr& series) { return Call(Op::SUM, series); }
inline Expr Min(const Expr& series) { return Call(Op::MIN_OP, series); }
inline Expr Max(const Expr& series) { return Call(Op::MAX_OP, series); }
inline Expr Index(const Expr& object) { return Call(Op::INDEX, object); }
inline Expr Extract(const Expr& series, const Expr& condition) {
  return Call(Op::EXTRACT, series, condition);
}
inline Expr Lookup(const Expr& series, const Expr& condition) { return Call(Op::LOOKUP, series, condition); }
inline Expr Choose(const Expr& series, const Expr& index) { return Call(Op::CHOOSE, series, index); }
inline Expr Unique(const Expr& series) { return Call(Op::UNIQUE, series); }
inline Expr SortUp(const Expr& series) { return Call(Op::SORTUP, series); }
inline Expr SortDown(const Expr& series) { return Call(Op::SORTDOWN, series); }
inline Expr Reject(const Expr& series) { return Call(Op::REJECT_OP, series); }
inline Expr Clone(const Expr& value, const Expr& count) { return Call(Op::CLONE, value, count); }
inline Expr SeriesToText(const Expr& series) { return Call(Op::SERIESTOTEXT, series); }

}  // namespace mapbuilder
