#include "build/release.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "charset/matching.h"
#include "unicode/conversion.h"
#include "unicode/match.h"
#include "validate/syntax_tests.h"

namespace nexapi {
namespace {

constexpr size_t kLongestItemRelease = 6;

// The current text of a syntax object as a compiled literal: a literal's, or the value last found or built
// for a syntax item, else its default.
BStr CurrentSyntax(const IS& is, const SyntaxObject& object) {
  if (object.value != 0 && !object.isVariable()) return is.Literal(object.value);
  if (object.value != 0) {
    const DelimId record = is.delims.FindSource(object.value);
    if (record != 0 && is.delims[record].hasValue()) return is.delims[record].value();
  }
  return object.defaultLiteral != 0 ? is.Literal(object.defaultLiteral) : BStr();
}

// The whole units of a text, one after the other from its start; a unit that the text cuts short ends them.
class UnitWalk {
 public:
  UnitWalk(Encoding encoding, ByteView text) : text_(text), set_(encoding.set()) {
    // Without its converter a set's characters cannot be told apart: the text is one piece.
    if (!encoding.usable()) {
      kind_ = Kind::Whole;
    } else if (const size_t width = encoding.fixedWidth()) {
      kind_ = Kind::Fixed;
      width_ = width;
      left_ = text.size() / width;
    } else if (encoding.usesIcu()) {
      kind_ = Kind::Read;
      reader_.emplace(encoding, text);
    }
  }

  // The units left, where they are all of one width: their number and that width.
  std::optional<std::pair<size_t, size_t>> fixedRest() const {
    return kind_ == Kind::Fixed ? std::optional(std::pair(left_, width_)) : std::nullopt;
  }
  bool isBuiltIn() const { return kind_ == Kind::BuiltIn; }

  // The length of the next unit; 0 once there is none.
  size_t Next() {
    switch (kind_) {
      case Kind::Whole:
        return std::exchange(whole_, false) ? text_.size() : 0;
      case Kind::Fixed:
        return left_ == 0 ? 0 : (--left_, width_);
      case Kind::Read:
        return reader_->Next() ? reader_->length() : 0;
      case Kind::BuiltIn:
        break;
    }
    if (at_ >= text_.size()) return 0;
    const TextUnit unit = NextUnit(set_, text_.subspan(at_), state_);
    if (unit.isCut) return 0;
    at_ += unit.length;
    return unit.length;
  }

 private:
  enum class Kind : uint8_t { Whole, Fixed, Read, BuiltIn };

  ByteView text_;
  CharSet set_;
  Kind kind_ = Kind::BuiltIn;
  bool whole_ = true;
  size_t width_ = 0;
  size_t left_ = 0;  // of the units of fixed width
  std::optional<CharReader> reader_;
  size_t at_ = 0;  // of the built-in sets' walk
  ShiftState state_ = ShiftState::Single;
};

// Where the whole units of a text begin, and where the last one ends, found as the offsets asked for grow.
class Units {
 public:
  Units(Encoding encoding, ByteView text) : walk_(encoding, text) {
    if (const auto fixed = walk_.fixedRest()) {
      end_ = fixed->first * fixed->second;
      return;
    }
    if (walk_.isBuiltIn()) {
      end_ = WholeUnitsLength(encoding.set(), text);
      return;
    }
    UnitWalk all(encoding, text);
    for (size_t length = all.Next(); length != 0; length = all.Next()) end_ += length;
  }

  size_t end() const { return end_; }
  // The first unit that begins at or after the offset, and the end when there is none. The offsets asked
  // for never go back.
  size_t After(size_t offset) const {
    while (next_ < offset && next_ < end_) next_ += walk_.Next();
    return next_;
  }

 private:
  size_t end_ = 0;
  mutable UnitWalk walk_;
  mutable size_t next_ = 0;  // where the unit that the walk reads next begins
};

// Copies the text from its walked offsets, and a release character before each place.
class ReleaseCopy {
 public:
  ReleaseCopy(ByteView text, const Units& units, Buffer& out) : text_(text), units_(units), out_(out) {}

  bool atEnd() const { return at_ >= units_.end(); }
  size_t offset() const { return at_; }
  ByteView rest() const { return text_.subspan(at_, units_.end() - at_); }
  ByteView unit() const { return text_.subspan(at_, units_.After(at_ + 1) - at_); }

  // Copies the bytes up to the unit that begins at or after `length` bytes on.
  void Step(size_t length) {
    const size_t next = units_.After(at_ + std::max<size_t>(length, 1));
    out_.Append(text_.subspan(at_, next - at_));
    at_ = next;
  }
  void Release(ByteView release, size_t length) {
    out_.Append(release);
    ++count_;
    Step(length);
  }
  ReleasedText Done() const { return {count_, units_.end()}; }

 private:
  ByteView text_;
  const Units& units_;
  Buffer& out_;
  size_t at_ = 0;
  size_t count_ = 0;
};

ReleasedText CopyAsItIs(ByteView text, const Units& units, Buffer& out) {
  out.Append(text.first(units.end()));
  return {0, units.end()};
}

bool IsAnyWhiteSpace(uint8_t byte) {
  return DescriptorOf(CharSet::ASCII).charTypes.IsSpace(byte) ||
         DescriptorOf(CharSet::EBCDIC).charTypes.IsSpace(byte);
}

// The walk over the syntax objects that are active at the output position.
class ActiveRelease {
 public:
  ActiveRelease(IS& is, Encoding encoding, ReleaseCopy& copy)
      : is_(is), table_(is.delims), encoding_(encoding), copy_(copy) {}

  void Run() {
    while (!copy_.atEnd()) {
      const ByteView unit = copy_.unit();
      if (Releases(unit[0], unit)) continue;
      // A wide unit that begins with zeros is listed under its first other byte, where nothing is listed
      // under zero or what is listed there does not match.
      const uint8_t other = KeyOf(unit);
      if (other != unit[0] && Releases(other, unit)) continue;
      // The blank of big-endian two-byte text is white space by its other byte.
      if (IsAnyWhiteSpace(other) && ReleasesWhiteSpace(other)) continue;
      copy_.Step(unit.size());
    }
  }

 private:
  bool Releases(uint8_t key, ByteView unit) {
    return ReleasesItself(key, unit) || ReleasesLiteral(key, unit);
  }

  // The byte a unit is listed under: its first, or the first that is not zero.
  static uint8_t KeyOf(ByteView unit) { return unit[0] != 0 ? unit[0] : NonZeroKey(unit); }

  static uint8_t NonZeroKey(ByteView unit) {
    for (const uint8_t byte : unit) {
      if (byte != 0) return byte;
    }
    return 0;
  }

  // A release character in the text is written twice.
  bool ReleasesItself(uint8_t key, ByteView unit) {
    const DelimId id = table_.FirstByRelease(key);
    if (id == 0 || !Equal(table_[id].release.bytes(), unit)) return false;
    copy_.Release(unit, unit.size());
    return true;
  }

  bool ReleasesLiteral(uint8_t key, ByteView unit) {
    for (DelimId id = table_.FirstByKey(key); id != 0; id = table_[id].wNextFirst) {
      const Delim& object = table_[id];
      if (object.release.empty()) continue;
      size_t length = 0;
      if (GetLitLen(object.value()) == 1) {
        if (unit.size() != 1) continue;
        length = 1;
      } else {
        length = Compare(object);
      }
      if (length != 0) {
        copy_.Release(object.release.bytes(), length);
        return true;
      }
    }
    return false;
  }

  // White space that an object matches is passed over, and released when the object has a release
  // character; the objects from the one that matched on are then tried again.
  bool ReleasesWhiteSpace(uint8_t key) {
    bool matched = false;
    DelimId id = table_.FirstByKey(DelimiterTable::kWhiteSpaceKey);
    while (id != 0 && !copy_.atEnd()) {
      const Delim& object = table_[id];
      const size_t length = IsSpaceFor(object, key) ? Compare(object) : 0;
      if (length == 0) {
        id = object.wNextFirst;
        continue;
      }
      matched = true;
      if (object.release.empty()) {
        copy_.Step(length);
      } else {
        copy_.Release(object.release.bytes(), length);
      }
      if (!copy_.atEnd()) key = KeyOf(copy_.unit());
    }
    return matched;
  }

  bool IsSpaceFor(const Delim& object, uint8_t key) const {
    const Encoding objectEncoding = is_.EncodingOf(object.byCharset);
    if (!encoding_.usesIcu() && !objectEncoding.usesIcu()) {
      return objectEncoding.descriptor().charTypes.IsSpace(key);
    }
    return encoding_.SpaceLength(copy_.rest()) != 0;
  }

  // The bytes that the object's value matches at the front of the text left; 0 for none.
  size_t Compare(const Delim& object) {
    const ByteView data = copy_.rest();
    const Encoding objectEncoding = is_.EncodingOf(object.byCharset);
    const MatchOptions options{.ignoreCase = object.byFlags.Has(DelimFlag::IgnoreCase)};
    MatchState state;
    const Match match =
        !encoding_.usesIcu() && !objectEncoding.usesIcu()
            ? spaceRuns_.Compare(objectEncoding, data, copy_.offset(), object.value(), state, options)
            : MatchForeignLiteral(encoding_, data, objectEncoding, object.value(), state, options);
    return match ? std::min(match.length, data.size()) : 0;
  }

  IS& is_;
  const DelimiterTable& table_;
  Encoding encoding_;
  ReleaseCopy& copy_;
  SpaceRunMatch spaceRuns_;  // from the text's start
};

}  // namespace

// A set that ICU does not serve has its units told by the built-in walk, of one width or not.
size_t WholeUnitsLength(Encoding encoding, ByteView text) {
  return encoding.usesIcu() ? Units(encoding, text).end() : WholeUnitsLength(encoding.set(), text);
}

bool HasOwnTerminator(const TypeRec& type) {
  return type.terminator.value != 0 || type.terminator.defaultLiteral != 0;
}

void ItemReleaseChar(const IS& is, const TypeRec& type, Buffer& out) {
  const BStr literal = CurrentSyntax(is, type.releaseChar);
  if (literal.empty()) return;
  const Encoding literalEncoding = is.EncodingOf(type.releaseChar.charset());
  const Encoding itemEncoding = is.EncodingOf(type.charset);
  Buffer text = out.Sibling();
  literalEncoding.InterpretLiteral(literal, Quote::None, text);
  Buffer converted = out.Sibling();
  if (!ConvertFragment(literalEncoding, itemEncoding, text.view(), converted)) return;
  out.Append(Take(converted.view(), kLongestItemRelease));
}

ReleasedText CopyItemAndRelease(IS& is, const TypeRec& type, ByteView text, Buffer& out) {
  const Encoding encoding = is.EncodingOf(type.charset);
  const Units units(encoding, text);
  Buffer release = out.Sibling();
  if (HasOwnTerminator(type)) ItemReleaseChar(is, type, release);
  if (release.empty() || !encoding.usable()) return CopyAsItIs(text, units, out);

  const BStr terminator = CurrentSyntax(is, type.terminator);
  ReleaseCopy copy(text, units, out);
  SpaceRunMatch spaceRuns;  // from the text's start
  while (!copy.atEnd()) {
    const ByteView rest = copy.rest();
    if (StartsWith(rest, release.view())) {
      copy.Release(release.view(), release.size());
      continue;
    }
    MatchState state;
    if (const Match match = spaceRuns.Compare(encoding, rest, copy.offset(), terminator, state, {});
        match && match.length != 0) {
      copy.Release(release.view(), std::min(match.length, rest.size()));
      continue;
    }
    copy.Step(copy.unit().size());
  }
  return copy.Done();
}

ReleasedText CopyAndRelease(IS& is, Encoding encoding, ByteView text, bool releaseActive, Buffer& out) {
  const Units units(encoding, text);
  if (!MayRelease(encoding, releaseActive)) return CopyAsItIs(text, units, out);
  ReleaseCopy copy(text, units, out);
  ActiveRelease(is, encoding, copy).Run();
  return copy.Done();
}

}  // namespace nexapi
