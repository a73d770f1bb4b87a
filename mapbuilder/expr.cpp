/*
 * Builds the expressions of rules as trees of Expr values, each with an opcode and, as needed, a
 * payload of big-endian bytes, literals or children. CallWith checks the number of arguments
 * against the opcode tables before it makes a node. Calls of maps and external functions first
 * fold their arguments into a single child, then carry the map number or the reference as payload.
 * A path is a list of 16-bit words that becomes the payload of a TYPE_NAME node.
 */
#include "mapbuilder/expr.h"

#include <algorithm>

#include "mapbuilder/big_endian.h"

namespace mapbuilder {
namespace {

// The markers run from 0xFFFC to 0xFFFF and share the words of a path with type numbers. A plain
// component step is a bare type number, so a type numbered 0 or from 0xFFFC up could not be told
// from a marker.
enum PathMarker : uint16_t { kAnyDepth = 0, kFloating = 0xFFFC, kNth, kFirst, kLast };

// clang-format off
constexpr Op kUnary[] = {
    Op::INDEX, Op::BOOL_NOT_OP, Op::NEGATE_OP, Op::GETFILENAME, Op::ABS, Op::ALL, Op::COUNT, Op::DATETOTEXT,
    Op::INT, Op::ISNUMBER, Op::MAX_OP, Op::MIN_OP, Op::NOT, Op::NUMBERTOTEXT, Op::OR, Op::SQRT, Op::SUM,
    Op::TIMETOTEXT, Op::UNIQUE, Op::MAP_NAME, Op::MAP_PARAMETER, Op::REJECT_OP, Op::TEXTTODATE,
    Op::TEXTTONUMBER, Op::TEXTTOTIME, Op::SIZE_OP, Op::PRESENT, Op::ABSENT, Op::PACK, Op::UNPACK,
    Op::REVERSEBYTE, Op::UNZONE, Op::UPPERCASE, Op::LOWERCASE, Op::SYMBOL, Op::DATETONUMBER,
    Op::NUMBERTODATE, Op::LEAVEALPHA, Op::LEAVENUM, Op::LEAVEALPHANUM, Op::LEAVEPRINT, Op::TEXT_OP,
    Op::SERIESTOTEXT, Op::BCDTOTEXT, Op::CONTAINSERRORS, Op::INDEXABS, Op::TEXTTOBCD, Op::ISERROR,
    Op::GETDIRECTORY, Op::PROPERCASE, Op::GETPARTITIONNAME, Op::GETRESOURCENAME, Op::ISALPHA, Op::ISLOWER,
    Op::ISUPPER, Op::SORTUP, Op::SORTDOWN, Op::OFFSET_OP, Op::PACKAGE, Op::HEXTEXTTOSTREAM, Op::FAIL,
    Op::CURRENTDATETIME, Op::REFORMAT, Op::DEFAULT, Op::COUNTABS, Op::STREAMTOHEXTEXT, Op::BASE64TOTEXT,
    Op::TEXTTOBASE64, Op::QUTOEDTOTEXT, Op::TEXTTOQUOTED, Op::BINDABS, Op::EXTERNAL_FUNC, Op::CSIZE_OP,
    Op::SETTEXTSHAPING, Op::SETTEXTSHAPINGOFF, Op::GETXMLCARDERROR, Op::NORMWS,
};
constexpr Op kBinary[] = {
    Op::EQ_OP, Op::NE_OP, Op::LE_OP, Op::GE_OP, Op::LT_OP, Op::GT_OP, Op::BOOL_OR_OP, Op::BOOL_AND_OP,
    Op::ADD_OP, Op::SUB_OP, Op::MULT_OP, Op::DIV_OP, Op::EXTRACT, Op::LOOKUP, Op::MEMBER_OP, Op::RIGHT_OP,
    Op::ROUND, Op::MAP_PARAMETER_LIST, Op::LEFT_OP, Op::MOD, Op::TRUNCATE, Op::PARTITION_OP, Op::ADDDAYS,
    Op::FROMBASETEN, Op::TOBASETEN, Op::SETOFF, Op::SETON, Op::TESTOFF, Op::TESTON, Op::ZONE, Op::CHOOSE,
    Op::EITHER, Op::SQUEEZE, Op::TRIMLEFT, Op::TRIMRIGHT, Op::CONVERT_OP, Op::BOOL_XOR_OP, Op::BCDTOINT,
    Op::RUN_OP, Op::CLONE, Op::BCDTOHEX, Op::COUNTSTRING, Op::ONERROR, Op::FROMDATETIME, Op::FROMNUMBER,
    Op::VALID, Op::TODATETIME, Op::TONUMBER, Op::ADDHOURS, Op::ADDMINUTES, Op::ECHOIN, Op::CTEXT_OP,
    Op::CPACKAGE, Op::CSERIESTOTEXT, Op::HANDLEIN, Op::SETLOGICALORDER, Op::SETVISUALORDER,
    Op::SETORIENTATIONLTR, Op::SETORIENTATIONRTL,
};
constexpr Op kTernary[] = {
    Op::DDEQUERY, Op::FIND, Op::IF, Op::MID, Op::WHEN, Op::EXIT, Op::SEARCHUP, Op::SEARCHDOWN,
    Op::SUBSTITUTE, Op::DBQUERY_OP, Op::GETANDSET, Op::DBLOOKUP_OP, Op::WORD_OP, Op::FILLRIGHT, Op::FILLLEFT,
    Op::GET_OP, Op::PUT_OP,
};
// clang-format on

size_t ChildrenOf(Op op) {
  // An opcode found in no list counts as a leaf, so CallWith refuses any argument for it. A new
  // opcode that takes arguments therefore has to be entered in the list for their number.
  const auto in = [op](const auto& list) { return std::count(std::begin(list), std::end(list), op) != 0; };
  if (in(kUnary)) return 1;
  if (in(kBinary)) return 2;
  if (in(kTernary)) return 3;
  return op == Op::JEXIT ? 4 : 0;
}

Expr WithPayload(Expr expr, std::string payload) {
  expr.payload = std::move(payload);
  return expr;
}

// The arguments as a chain that leans to the left.
Expr Parameters(const std::vector<Expr>& arguments) {
  // The opcodes that take this chain are unary and need a child even when there are no arguments.
  if (arguments.empty()) return Omitted();
  Expr chain = Call(Op::MAP_PARAMETER, arguments.front());
  for (size_t i = 1; i < arguments.size(); ++i) {
    // Arguments a, b and c give LIST(LIST(P(a), P(b)), P(c)), where P is MAP_PARAMETER: the last
    // argument hangs directly below the root, the first one deepest.
    chain = Call(Op::MAP_PARAMETER_LIST, chain, Call(Op::MAP_PARAMETER, arguments[i]));
  }
  return chain;
}

RuleLiteral ListMember(const Expr& member) {
  if (member.op == Op::STRING_LITERAL) return member.literals.front();
  // Reading the payload as a C string drops the NUL and the padding that Decimal put behind the
  // digits.
  if (member.op == Op::FLOAT_CONSTANT) return {.literal = member.payload.c_str(), .isNumber = true};
  if (member.op != Op::CONSTANT) throw std::invalid_argument("a list holds only texts and numbers");
  uint32_t value = 0;
  // Undoes the byte order of U32. The bytes must be unsigned, or one of 0x80 and above would be
  // sign-extended and spoil the bits already joined.
  for (const unsigned char byte : member.payload) value = value << 8 | byte;
  // The cast brings the sign back: FF FF FF FF is listed as "-1", not as "4294967295".
  return {.literal = std::to_string(static_cast<int32_t>(value)), .isNumber = true};
}

}  // namespace

Path Path::operator[](Type component) const { return With({component.number()}); }
Path Path::Within(Type descendant) const { return With({kAnyDepth, descendant.number()}); }
Path Path::Floating(Type floating) const { return With({kFloating, floating.number()}); }
// The occurrence is a word of its own behind the marker: in[line].Nth(3) appends the number of
// line, 0xFFFD and 3.
Path Path::Nth(uint16_t occurrence) const { return With({kNth, occurrence}); }
Path Path::First() const { return With({kFirst}); }
Path Path::Last() const { return With({kLast}); }

// Works on a copy, so a path kept in a variable can be the start of several longer ones.
Path Path::With(std::initializer_list<uint16_t> words) const {
  Path longer = *this;
  longer.words_.insert(longer.words_.end(), words);
  return longer;
}

// The payload holds only the steps. The card stays a pointer, since the index that Model::IndexOf
// counts for it can still shift while cards are being added.
Expr::Expr(const Path& path) : op(Op::TYPE_NAME), card(path.card()) {
  for (const uint16_t word : path.words()) payload += U16(word);
}

Expr None() { return Expr(Op::NONE); }

Expr Text(const Literal& text, Charset charset) {
  Expr expr(Op::STRING_LITERAL);
  expr.literals.push_back({.literal = text, .charset = charset});
  return expr;
}

// Without the cast, a negative value would widen to 64 bits with its upper half set, and U32 would
// throw. As it is, -1 becomes FF FF FF FF.
Expr Int(int32_t value) { return Expr(Op::CONSTANT, U32(static_cast<uint32_t>(value))); }
Expr Decimal(std::string_view digits) {
  // The digits end in a NUL and fill an even number of bytes: "0" takes two, "10" takes four, the
  // last one being padding.
  return Expr(Op::FLOAT_CONSTANT, PaddedToEven(std::string(digits) + '\0'));
}
Expr Omitted() { return Decimal("0"); }
Expr Counter(uint32_t offset) { return Expr(Op::DOLLARNAME, U32(offset)); }

Expr List(const std::vector<Expr>& members) {
  // Members go into literals, not children, so only constants can be listed. More than 65535 of
  // them make U16 throw.
  Expr list(Op::LITERAL_SERIES, U16(members.size()));
  for (const Expr& member : members) list.literals.push_back(ListMember(member));
  return list;
}

Expr CallWith(Op op, std::vector<Expr> arguments) {
  if (arguments.size() != ChildrenOf(op)) {
    throw std::invalid_argument("opcode " + std::to_string(static_cast<int>(op)) + " takes " +
                                std::to_string(ChildrenOf(op)) + " arguments");
  }
  // The counter takes no arguments but needs its four-byte offset as payload, which a node made
  // from the bare opcode would lack.
  if (op == Op::DOLLARNAME) return Counter();
  Expr call(op);
  call.children = std::move(arguments);
  return call;
}

Expr IsPartition(const Expr& object, Type partition) {
  return Call(Op::PARTITION_OP, object, Expr(Op::SUB_TYPE_NAME, U16(partition.number())));
}

Expr InComponent(Type component) { return Expr(Op::COMPONENT_OP, U16(component.number())); }

Expr DatabaseCall(Op op, uint16_t entry, std::vector<Expr> arguments) {
  // The entry is no argument: it travels in the payload and does not count towards the number that
  // CallWith checks.
  return WithPayload(CallWith(op, std::move(arguments)), U16(entry));
}

Expr ExternalCall(std::string reference, const std::vector<Expr>& arguments) {
  return WithPayload(Call(Op::EXTERNAL_FUNC, Parameters(arguments)), std::move(reference));
}

Expr MapCall(uint16_t map, const std::vector<Expr>& arguments) {
  return WithPayload(Call(Op::MAP_NAME, Parameters(arguments)), U16(map));
}

}  // namespace mapbuilder
