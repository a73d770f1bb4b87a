// What the text functions of rules share: reading the text and its further arguments, the set each is in, and
// bringing an argument into the text's set.
#pragma once

#include <optional>

#include "charset/descriptor.h"
#include "functions/arguments.h"
#include "unicode/encoding.h"

namespace nexapi {

// How a function reads the id 0 of a text. Inline texts and ids above MIXED always stand for the map's set.
enum class NativeId : uint8_t {
  Kept,     // the single-byte tables of NATIVE
  MapsSet,  // the map's own set
};

// The set id of an operand as it stands: that of its item for an object of a card, the map's for an inline
// text, else its own. 0, which stands for the map's set, is not resolved.
CharSet DeclaredSet(const IS& is, const Operand& operand);
// The id a function works with.
CharSet WorkingSet(const IS& is, const Operand& operand, NativeId native);

// The tables of a working set. MIXED text has the single-byte tables of the map's family, EBCDIC or ASCII.
const CSDESC& TablesOf(const IS& is, CharSet set);

// The first argument of a text function, with its bytes at hand and held in place while the others are
// evaluated. When it counts as NONE, the function returns Unchanged(text) and its other arguments stay
// unread.
Value ReadText(Arguments& args);
// A text that counts as NONE as the functions give it back: as it is when it has bytes, else NONE.
Value Unchanged(Value text);

// A pattern or pad: the compiled literal when it was written as one, else its bytes, in the set of the text
// it applies to.
struct TextPattern {
  std::optional<BStr> literal;
  ByteView bytes;
  // The bytes that one occurrence takes at least.
  size_t minimumLength() const;
};

inline bool IsLiteral(const Operand& operand) { return !operand.literal.bytes().empty(); }

// An argument that applies to `text`, whose set is `to`, brought into that set from `from`. A literal keeps
// its compiled form. A fragment converted into a set that marks its byte order follows the order of the text
// and has no mark. `scratch` holds what conversion makes; where no routine converts, the argument stays as
// it is.
TextPattern PatternInSet(IS& is, Operand& pattern, CharSet from, CharSet to, ByteView text, Buffer& scratch);

}  // namespace nexapi
