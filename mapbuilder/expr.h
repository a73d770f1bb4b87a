// The expressions of rules.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mapbuilder/literal.h"
#include "mapbuilder/opcode.h"
#include "mapbuilder/text.h"
#include "mapbuilder/type.h"

namespace mapbuilder {

struct CardModel;

// A way down the type tree, from a card or, in a component rule, from the group being validated:
// in[order].Last()[price].
class Path {
 public:
  explicit Path(const CardModel* card = nullptr) : card_(card) {}

  Path operator[](Type component) const;
  // The type at any depth below.
  Path Within(Type descendant) const;
  // The floating component that follows the object.
  Path Floating(Type floating) const;
  Path Nth(uint16_t occurrence) const;
  Path First() const;
  // In a component rule that is not bound to parameters: the occurrence before.
  Path Last() const;

  const CardModel* card() const { return card_; }
  const std::vector<uint16_t>& words() const { return words_; }

 private:
  Path With(std::initializer_list<uint16_t> words) const;

  const CardModel* card_;
  std::vector<uint16_t> words_;
};

// Starts a path of a component rule.
inline Path Ref(Type component) { return Path()[component]; }

// A literal of a rule. Its character set is written only in a map with MapFlag::LiteralsCarryCharset.
struct RuleLiteral {
  Literal literal;
  Charset charset = Charset::Native;
  bool isNumber = false;
};

// A node of rule code. The functions below make well-formed ones; set the fields for any other.
struct Expr {
  explicit Expr(Op opcode, std::string bytes = {}) : op(opcode), payload(std::move(bytes)) {}
  Expr(const Path& path);

  Op op;
  std::string payload;
  std::vector<Expr> children;
  const CardModel* card = nullptr;    // its index is written before the payload
  std::vector<RuleLiteral> literals;  // written after the payload
};

Expr None();
Expr Text(const Literal& text, Charset charset = Charset::Native);
Expr Int(int32_t value);
Expr Decimal(std::string_view digits);
// What stands for an argument that a call leaves out.
Expr Omitted();
// The number of values that the rule has given so far, plus `offset`.
Expr Counter(uint32_t offset = 1);
// The second argument of MEMBER: every member a Text, an Int or a Decimal.
Expr List(const std::vector<Expr>& members);

// Throws unless the opcode takes that many arguments.
Expr CallWith(Op op, std::vector<Expr> arguments);

template <typename... Arguments>
Expr Call(Op op, const Arguments&... arguments) {
  return CallWith(op, {Expr(arguments)...});
}

// Whether the object was found as that partition.
Expr IsPartition(const Expr& object, Type partition);
// The occurrences of a component, as a series of a component rule.
Expr InComponent(Type component);
// DBQUERY_OP or DBLOOKUP_OP with an entry made by Map::Database.
Expr DatabaseCall(Op op, uint16_t entry, std::vector<Expr> arguments);
// `reference` reaches the host as it stands.
Expr ExternalCall(std::string reference, const std::vector<Expr>& arguments);
// A call of the functional map with that number.
Expr MapCall(uint16_t map, const std::vector<Expr>& arguments);

}  // namespace mapbuilder
