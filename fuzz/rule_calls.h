// The rule functions that the rule-function target calls, and how its input picks them and their arguments;
// the seed writer speaks the same language.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "mapbuilder/mapbuilder.h"

namespace nexapi::fuzz {

using mapbuilder::Op;

struct Function {
  Op op;
  bool condition = false;  // gives true or false, not a value
  uint8_t conditions = 0;  // bit n set: the n-th argument is read as a condition
};

inline const Function kFunctions[] = {
    {Op::FIND},
    {Op::INT},
    {Op::MID},
    {Op::RIGHT_OP},
    {Op::ROUND},
    {Op::SQRT},
    {Op::LEFT_OP},
    {Op::MOD},
    {Op::TRUNCATE},
    {Op::SIZE_OP},
    {Op::OFFSET_OP},
    {Op::CSIZE_OP},
    {Op::TEXT_OP},
    {Op::CTEXT_OP},
    {Op::NUMBERTOTEXT},
    {Op::UPPERCASE},
    {Op::LOWERCASE},
    {Op::PACK},
    {Op::UNPACK},
    {Op::ZONE},
    {Op::UNZONE},
    {Op::TEXTTONUMBER},
    {Op::TEXTTODATE},
    {Op::TEXTTOTIME},
    {Op::DATETOTEXT},
    {Op::TIMETOTEXT},
    {Op::FROMBASETEN},
    {Op::TOBASETEN},
    {Op::BCDTOINT},
    {Op::BCDTOTEXT},
    {Op::BCDTOHEX},
    {Op::TEXTTOBCD},
    {Op::SYMBOL},
    {Op::SQUEEZE},
    {Op::SUBSTITUTE},
    {Op::COUNTSTRING},
    {Op::LEAVEALPHA},
    {Op::LEAVENUM},
    {Op::LEAVEALPHANUM},
    {Op::LEAVEPRINT},
    {Op::TRIMLEFT},
    {Op::TRIMRIGHT},
    {Op::WORD_OP},
    {Op::PACKAGE},
    {Op::CPACKAGE},
    {Op::FILLLEFT},
    {Op::FILLRIGHT},
    {Op::CONVERT_OP},
    {Op::NUMBERTODATE},
    {Op::DATETONUMBER},
    {Op::HEXTEXTTOSTREAM},
    {Op::STREAMTOHEXTEXT},
    {Op::BASE64TOTEXT},
    {Op::TEXTTOBASE64},
    {Op::QUTOEDTOTEXT},
    {Op::TEXTTOQUOTED},
    {Op::REFORMAT},
    {Op::FROMDATETIME},
    {Op::TODATETIME},
    {Op::FROMNUMBER},
    {Op::TONUMBER},
    {Op::PROPERCASE},
    {Op::SETLOGICALORDER},
    {Op::SETVISUALORDER},
    {Op::SETORIENTATIONLTR},
    {Op::SETORIENTATIONRTL},
    {Op::SETTEXTSHAPING},
    {Op::SETTEXTSHAPINGOFF},
    {Op::NORMWS},
    {Op::ADDDAYS},
    {Op::ADDHOURS},
    {Op::ADDMINUTES},
    {Op::REVERSEBYTE},
    {Op::SETON},
    {Op::SETOFF},
    {Op::IF, false, 0b1},
    {Op::FAIL},
    {Op::DEFAULT},
    {Op::BINDABS, false, 0b1},
    {Op::EITHER},
    {Op::VALID},
    {Op::CURRENTDATE},
    {Op::CURRENTTIME},
    {Op::CURRENTDATETIME},
    {Op::DOLLARNAME},
    {Op::COUNTABS},
    {Op::REJECT_OP},
    {Op::SEARCHUP},
    {Op::SEARCHDOWN},
    {Op::ECHOIN},
    {Op::HANDLEIN},
    {Op::ABS},
    {Op::EXP},
    {Op::LN},
    {Op::CHOOSE},
    {Op::COUNT},
    {Op::SUM},
    {Op::MIN_OP},
    {Op::MAX_OP},
    {Op::SERIESTOTEXT},
    {Op::CSERIESTOTEXT},
    {Op::EXTRACT, false, 0b10},
    {Op::LOOKUP, false, 0b10},
    {Op::UNIQUE},
    {Op::SORTUP},
    {Op::SORTDOWN},
    {Op::INDEX},
    {Op::INDEXABS},
    {Op::CLONE},
    {Op::GETANDSET},
    {Op::ADD_OP},
    {Op::SUB_OP},
    {Op::MULT_OP},
    {Op::DIV_OP},
    {Op::EXP_OP},
    {Op::NEGATE_OP},
    {Op::OR_OP},
    {Op::GETFILENAME},
    {Op::GETDIRECTORY},
    {Op::GETRESOURCENAME},
    {Op::LASTERRORCODE},
    {Op::LASTERRORMSG},
    {Op::GETPARTITIONNAME},
    {Op::ISALPHA, true},
    {Op::ISLOWER, true},
    {Op::ISUPPER, true},
    {Op::ISNUMBER, true},
    {Op::TESTON, true},
    {Op::TESTOFF, true},
    {Op::MEMBER_OP, true},
    {Op::PRESENT, true},
    {Op::ONERROR, true, 0b1},
    {Op::EQ_OP, true},
    {Op::NE_OP, true},
    {Op::LT_OP, true},
    {Op::GT_OP, true},
    {Op::LE_OP, true},
    {Op::GE_OP, true},
    {Op::BOOL_NOT_OP, true, 0b1},
    {Op::NOT, true, 0b1},
    {Op::BOOL_AND_OP, true, 0b11},
    {Op::BOOL_OR_OP, true, 0b11},
    {Op::BOOL_XOR_OP, true, 0b11},
    {Op::WHEN, true, 0b111},
    {Op::ALL, true, 0b1},
    {Op::OR, true, 0b1},
    {Op::ABSENT, true},
    {Op::ISERROR, true},
    {Op::CONTAINSERRORS, true},
};

// The number of arguments that the opcode takes, as the map writer knows it.
inline size_t ArgumentsOf(Op op) {
  for (size_t count = 0; count <= 4; ++count) {
    try {
      mapbuilder::CallWith(op, std::vector<mapbuilder::Expr>(count, mapbuilder::Int(1)));
      return count;
    } catch (const std::invalid_argument&) {
    }
  }
  return SIZE_MAX;
}

struct Callable {
  Function function;
  size_t arguments;
};

inline const std::vector<Callable>& Callables() {
  static const std::vector<Callable> callables = [] {
    std::vector<Callable> found;
    for (const Function& function : kFunctions) {
      const size_t count = ArgumentsOf(function.op);
      if (count != SIZE_MAX) found.push_back({function, count});
    }
    return found;
  }();
  return callables;
}

// Those of them that test.
inline const std::vector<Callable>& Conditions() {
  static const std::vector<Callable> conditions = [] {
    std::vector<Callable> found;
    for (const Callable& callable : Callables()) {
      if (callable.function.condition) found.push_back(callable);
    }
    return found;
  }();
  return conditions;
}

// What the byte that picks an argument means.
enum ArgumentKind : uint8_t {
  kNoneArgument,
  kLiteral,     // then a set and a text
  kIntWord,     // then four bytes
  kIntByte,     // then one byte
  kDecimal,     // then a text of digits
  kItem,        // then one of the card's items
  kWord,        // then one of kWords, and a set
  kNestedCall,  // then a call
  kOmitted,
  kList,     // then a count and that many kWords, for the functions that take a list
  kMapCall,  // then an argument for a functional map that gives it back
  kArgumentKinds
};

// In the place of a condition, a byte of 0 reads a call of one of Conditions(), any other an argument.
constexpr uint8_t kConditionCall = 0;

// Texts that mean something to some function: formats, separators, names of sets.
inline const char* const kWords[] = {"{CCYY-MM-DD}",
                                     "{HH24:MM:SS.1-3}",
                                     "L-'('3#','###10'.'2##4T-')'",
                                     "#,###.##",
                                     "{MMM DD, CCYY}",
                                     "UTF-8",
                                     "EBCDIC",
                                     "-",
                                     ",",
                                     "",
                                     "=?%#*{}[]ZZ9.99-",
                                     "0x",
                                     "<CR><LF>",
                                     "<<2F>>",
                                     "V2",
                                     "T-Z'zero'",
                                     "{CCYYMMDDHH24MMSS.0-6-ZZ:ZZ}",
                                     "{WWW, DD MON CCYY}",
                                     "{HH12:MM AM/PM}",
                                     "{JJJ}",
                                     "{YYMMDD}",
                                     "{CCYY-MM-DD}[ {HH24:MM[:SS[.1-3]]}]",
                                     "[L-]10'.'[2]",
                                     "L+'plus'-'minus'Z'nought'#.#",
                                     "{L-#','###.##}",
                                     "ASCII",
                                     "UNICODE",
                                     "UTF-16",
                                     "SJIS",
                                     "EUC",
                                     "LATIN1",
                                     "NATIVE",
                                     ";",
                                     "|",
                                     " ",
                                     "ABC",
                                     "2024-02-29",
                                     "12:30:45",
                                     "-12345.678",
                                     "1E10",
                                     "0"};

}  // namespace nexapi::fuzz
