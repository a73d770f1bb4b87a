// Conversion between any two character sets: through ICU when it serves either of them, else by the routines
// of charset/convert.h. A pair of built-in sets without a routine, like a set and itself, keeps its bytes.
//
// The source must not lie in the buffer that is appended to.
#pragma once

#include <optional>

#include "unicode/encoding.h"

namespace nexapi {

// False when converting would only copy.
bool NeedsConversion(Encoding from, Encoding to);

// Appends the text in `to`. False, with nothing appended, when ICU lacks a converter. What ICU cannot convert
// is dropped or replaced, as the run's option says, so the result may be empty.
bool ConvertText(Encoding from, Encoding to, ByteView text, Buffer& out);

// The same for a pattern, a pad or another piece of a larger text: it gets no byte-order mark or other
// header. For an existing text, give `to.OrderedLike(thatText)`.
bool ConvertFragment(Encoding from, Encoding to, ByteView text, Buffer& out);

// ConvertText that does not copy: the text itself or the new contents of `scratch`.
std::optional<ByteView> InEncoding(Encoding from, Encoding to, ByteView text, Buffer& scratch);

// What becomes of a literal when ICU converts one of its runs to nothing.
enum class LostRun : uint8_t {
  KeepOriginal,  // the patterns of rules
  LeaveEmpty,    // syntax that output is searched for
};

// A compiled literal with its runs as fragments in `to`: the literal itself or the new contents of `scratch`.
BStr ConvertLiteral(Encoding from, Encoding to, BStr literal, Buffer& scratch,
                    LostRun lostRun = LostRun::KeepOriginal);

// ConvertText that always goes through ICU, even from a set to itself. MIXED stands for the map's set.
bool ICUConvertCharSetToCharSet(ICUCACHE& cache, CharSet from, CharSet to, ByteView text, Buffer& out);

// For a host that converts texts of its own: always through ICU, but native UTF-16 on either side is taken or
// given as it stands. The text itself when the two sets are the same, else the new contents of `scratch`;
// nothing when ICU lacks a converter.
std::optional<ByteView> ICUConvert(ICUCACHE& cache, CharSet to, CharSet from, ByteView text, Buffer& scratch);

// The set that a rule names by a text in any set, such as "utf-8" in EBCDIC; see CharSetNamed.
CharSet GetCharSet(Encoding encoding, ByteView name);

}  // namespace nexapi
