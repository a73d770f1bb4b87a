// The delimiters, terminators and other syntax objects that are in force, when reading and when building. A
// record is named by its id, its index plus one. The active records are linked into lists by their first byte
// and by release character, so that a test at a position looks only at those that could stand there.
//
// Each list by first byte is ordered by decreasing length of value, and among equal lengths the record that
// was activated last comes first. A value that begins with optional white space is listed under the key of
// white space, and the rest of it, its continuation, under its own first byte: data that begin with that rest
// find the record too.
//
// A type with both an initiator and a terminator opens a scope of its own: while it is open, the records of
// the enclosing scopes are out of sight, and they come back when it closes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/bytes.h"
#include "base/flags.h"
#include "charset/charset_id.h"
#include "charset/literal.h"
#include "mapfile/type_record.h"

namespace nexapi {

using DelimId = uint32_t;

// The release character of a level or of a syntax object, which stops it from being recognised.
struct ReleaseChar {
  // The longest release character: as long as a counted run of a literal.
  static constexpr size_t kRoom = UINT8_MAX;

  ByteView bytes() const { return abRelChar; }
  bool empty() const { return abRelChar.empty(); }
  // Takes the bytes, or none when they are longer than kRoom.
  bool Assign(ByteView bytes);
  // Keeps the memory, for the next value.
  void Clear() { abRelChar.clear(); }
  friend bool operator==(const ReleaseChar& a, const ReleaseChar& b) { return Equal(a.bytes(), b.bytes()); }

  std::vector<uint8_t> abRelChar;
};

enum class DelimFlag : uint8_t {
  Fixed = 0x01,          // the value holds for the object under test
  ReleaseListed = 0x02,  // it has been linked into a release list; stays set when it is unlinked
  Lasting = 0x04,        // a literal, a last value, or one that a finished level kept
  LeadingWhiteSpace = 0x08,
  IgnoreCase = 0x10,
};

struct Delim {
  // The longest value that a record can hold, and one more: its length must fit wLitLen.
  static constexpr size_t kValueRoom = UINT16_MAX;
  // What one counted run holds: the most that a value taken from data may have.
  static constexpr size_t kLongestRun = 255;

  bool hasValue() const { return wLitLen != 0; }
  BStr value() const { return BStr(ByteView(abValue.data(), wLitLen)); }
  // Takes the bytes of a value, which must be shorter than kValueRoom.
  void AssignValue(ByteView bytes);
  // Copies a compiled literal, without its end code. A literal that does not fit leaves no value.
  bool SetLiteral(BStr literal);
  // The value becomes the text as one counted run, and the text's length its match length. Text longer than
  // a run leaves no value.
  bool SetRun(ByteView text);
  void ClearValue();
  bool isLinked() const { return linked; }

  TypeId wSource = 0;      // the syntax item whose data give the value; 0 for a compiled literal
  uint16_t wLitLen = 0;    // bytes of the value; 0 when no value is known
  uint16_t wMatchLen = 0;  // the data that the value stands for, or that it matched last
  DelimId wNextFirst = 0;
  DelimId wNextRelease = 0;
  DelimId wCont = 0;  // the value without its leading optional white space
  Flags<DelimFlag> byFlags;
  CharSet byCharset = CharSet::NATIVE;  // in which the value is matched
  ReleaseChar release;
  std::vector<uint8_t> abValue;  // the value and a zero behind it; empty without a value

  // Where the record is linked, so that it is unlinked from there whatever its value has become since.
  bool linked = false;
  bool releaseLinked = false;
  uint8_t firstKey = 0;
  uint8_t releaseKey = 0;
};

class DelimiterTable {
 public:
  // The key under which values that begin with white space or optional white space are listed.
  static constexpr uint8_t kWhiteSpaceKey = static_cast<uint8_t>(LiteralCode::Space);

  // Forgets everything, as after an input card.
  void Reset();
  // Keeps the records and their values, as after an output card.
  void DeactivateAll();

  // A new zeroed record at the end of the table.
  DelimId GetDelimiter();
  Delim& operator[](DelimId id) { return lpDelims_[id - 1]; }
  const Delim& operator[](DelimId id) const { return lpDelims_[id - 1]; }
  // The records of the current scope: ids 1 to size().
  uint32_t size() const { return static_cast<uint32_t>(lpDelims_.size()); }
  // Unlinks and drops every record after the first `count`.
  void CutBackTo(uint32_t count);
  // The first record whose value comes from the syntax item, or 0.
  DelimId FindSource(TypeId source) const;

  // Links the record into the active lists. False when an equal record is active already: the record is then
  // not linked. A record without a value is never linked, and gives true.
  bool MakeDelimActive(DelimId id);
  // Unlinks the record and its continuation from every list.
  void MakeDelimInactive(DelimId id);
  // Links a record again after its value changed, if it was linked.
  void Relink(DelimId id);

  // The heads of the lists: 0 for an empty one.
  DelimId FirstByKey(uint8_t key) const { return awByFirst_[key]; }
  DelimId FirstByRelease(uint8_t byte) const { return awByRelease_[byte]; }

  // A scope for the syntax of one type.
  void OpenScope(TypeId owner);
  // Closes the innermost scope if the type opened it.
  bool CloseScopeOf(TypeId owner);
  void CloseScope();
  size_t scopeDepth() const { return scopes_.size(); }

  // How many bytes a test must have in view to see any active value, at least 1.
  uint32_t lookAhead() const { return wLookAhead_; }
  void RaiseLookAhead(size_t length) {
    if (length > wLookAhead_) wLookAhead_ = static_cast<uint32_t>(length);
  }
  // The most zero bytes in front of the first other byte of an active value.
  uint32_t leadNuls() const { return wLeadNuls_; }
  // The length of the last match among the values that begin with white space.
  uint32_t wWSMatch = 0;

 private:
  using Heads = std::array<DelimId, 256>;
  struct SavedScope {
    TypeId wType = 0;  // whose initiator opened the scope
    std::vector<Delim> lpDelims;
    Heads awByFirst{};
    Heads awByRelease{};
  };

  uint8_t KeyOf(BStr value);
  // Links under the key unless a duplicate is linked there; `length` is the length it is ordered by.
  bool Link(DelimId id, uint8_t key, uint16_t length);
  void Unlink(Heads& heads, uint8_t key, DelimId id, DelimId Delim::*next);
  void LinkContinuation(DelimId id);

  std::vector<Delim> lpDelims_;
  Heads awByFirst_{};
  Heads awByRelease_{};
  std::vector<SavedScope> scopes_;
  std::vector<std::vector<Delim>> spareTables_;  // of closed scopes, for the next ones to fill
  uint32_t wLookAhead_ = 1;
  uint32_t wLeadNuls_ = 0;
};

}  // namespace nexapi
