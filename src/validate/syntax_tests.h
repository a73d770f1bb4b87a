// Whether syntax objects stand at the position of the top level: delimiters, initiators, terminators and
// empty literals. A test never reads past the data, and data that ends too soon is a mismatch.
#pragma once

#include <cstdint>

#include "runtime/instance.h"
#include "unicode/match.h"

namespace nexapi {

// What stands at the top level's position among the syntax objects that are active. A value that begins with
// optional white space counts as the level's own delimiter also where the data begin with the rest of it. A
// value that stands for no data at all matches with length 1.
struct ActiveSyntax {
  enum class Kind : uint8_t {
    None,
    OwnDelimiter,  // the delimiter of the top level
    Other,         // another active syntax object; also when a converter for a set cannot be had
  };
  Kind kind = Kind::None;
  uint32_t length = 0;  // of the own delimiter
};
ActiveSyntax TestASO(IS& is);

enum class DelimiterTest : bool {
  Consume,  // a delimiter found is consumed, and a found syntax item is recorded
  Peek,     // nothing is consumed, recorded or traced
};
struct DelimiterFound {
  enum class Kind : uint8_t { Absent, Found, OtherSyntax };
  Kind kind = Kind::Absent;
  // Of the delimiter, when it is found. A peek that compares the delimiter's value on its own, because no
  // active syntax object is found there, gives 1.
  uint32_t length = 0;
};
// Whether the delimiter of the top level's group stands at the position. A delimiter that is the data of a
// syntax item, and takes a new value in every occurrence of the group, takes it at the group's first
// delimiter: from the data there, which must be in the item's restriction list, and records the item.
DelimiterFound TestDelimiter(IS& is, const TypeRec& group, DelimiterTest mode);

// Whether the type's empty literal stands at the position; if so, it is consumed.
bool TestEmpty(IS& is, const TypeRec& type);

// Whether the type's initiator stands at the position; if so, it is consumed.
bool TestInitiator(IS& is, const TypeRec& type);

// Whether the type's terminator stands at the position; if so, it is consumed. `record` is what SetTerminator
// returned: for a literal terminator, a record that is not 0 names the value expected; a terminator taken
// from a restriction list stores the record it makes there when it holds 0.
bool TestTerminator(IS& is, const TypeRec& type, DelimId& record);

// Compares values that begin with white space, as MatchLiteral does, at one position after another of the
// data that a search or a release walk goes through. The leading white space of a value takes at most 512
// bytes from where it starts, so at every blank of a long run the comparison would skip up to 512 blanks
// again. The stretch of data known to be white space is kept instead, and each byte of a run is looked at
// once. It holds for the data of one walk: offsets are counted from one place of one card or one text, and
// a new walk starts afresh.
class SpaceRunMatch {
 public:
  // `offset` is where `data` begins; `data` ends where the view of the data ends.
  Match Compare(Encoding encoding, ByteView data, uint64_t offset, BStr value, MatchState& state,
                MatchOptions options);

 private:
  // How much white space the data begin with, up to 512 bytes.
  size_t LeadingSpace(const CSDESC& set, ByteView data, uint64_t offset);

  const CSDESC* set_ = nullptr;  // whose white space the stretch is
  uint64_t from_ = 0;            // the stretch of white space
  uint64_t to_ = 0;
  bool endsThere_ = false;  // the byte at `to_` is no white space
};

}  // namespace nexapi
