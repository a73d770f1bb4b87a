/*
 * Cuts, searches, trims, pads and recases text a character at a time, so that shifts are never
 * taken for characters. Most routines walk the text with Cursor, which passes over shifts and
 * remembers the state they set, and mark the stretch to keep with two cursors. Compose lends them
 * one TextWriter for the whole result, which puts in the shifts that the output needs. A Cursor
 * only views its text, so the bytes must stay in place while it is used.
 */
#include "charset/multibyte_text.h"

#include <cstring>
#include <optional>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "charset/codec.h"

namespace nexapi::multibyte {
namespace {

constexpr size_t kAll = SIZE_MAX;

// The state belongs to the identity of a character: under shifts the same bytes can stand for
// different characters.
struct Character {
  friend bool operator==(const Character& a, const Character& b) {
    return a.state == b.state && Equal(a.bytes, b.bytes);
  }

  ByteView bytes;
  ShiftState state;
};

// A place in a text: at a character or at the end, never at a shift.
class Cursor {
 public:
  Cursor(CharSet set, ByteView text) : set_(set), rest_(text) { Settle(); }

  bool atEnd() const { return rest_.empty(); }
  char32_t codePoint() const { return CodePointOf(set_, rest_.first(length_), state_); }
  Character character() const {
    // The spaces and control characters of JIS are the same in every state.
    const bool anyState = set_ == CharSet::JIS && !IsJisByte(rest_[0]);
    return {rest_.first(length_), anyState ? ShiftState::Single : state_};
  }

  // At the end length_ is 0, so a further call changes nothing; Seek relies on this.
  void Advance() {
    rest_ = rest_.subspan(length_);
    Settle();
  }

  // Returns how many characters there were to pass.
  size_t Skip(size_t count) {
    size_t skipped = 0;
    for (; skipped < count && !atEnd(); ++skipped) Advance();
    return skipped;
  }

  // Passes over the pattern, if it stands here.
  bool Consume(Cursor pattern) {
    // An empty pattern would otherwise match without moving, and the loops that call Consume until
    // it fails would never end.
    if (pattern.atEnd()) return false;
    Cursor text = *this;
    for (; !pattern.atEnd(); pattern.Advance(), text.Advance()) {
      if (text.atEnd() || text.character() != pattern.character()) return false;
    }
    *this = text;
    return true;
  }

  // Moves to the next occurrence of the pattern and returns the characters passed, or does not move. Bytes
  // are searched first; what is found must then prove to be whole characters in the right state.
  std::optional<size_t> Seek(const Cursor& pattern) {
    if (pattern.atEnd()) return std::nullopt;
    // With shifts, the text and the pattern may have them at different places between equal
    // characters, so only the bytes of the first character can be searched for.
    const ByteView sought = HasShifts(set_) ? pattern.character().bytes : pattern.rest_;
    size_t passed = 0;
    for (Cursor at = *this; !at.atEnd(); at.Advance(), ++passed) {
      const void* found = memmem(at.rest_.data(), at.rest_.size(), sought.data(), sought.size());
      if (!found) break;
      // The bytes may be found inside a character, and then this stops at the next one. In EUC, A2
      // A4 is found at offset 1 of A4 A2 A4 A4; the cursor goes to offset 2, Consume fails there,
      // and the search goes on.
      for (; at.rest_.data() < found; ++passed) at.Advance();
      if (Cursor(at).Consume(pattern)) {
        *this = at;
        return passed;
      }
    }
    return std::nullopt;
  }

  // `end` must be a cursor over the same text and not before this one, since only its count of
  // remaining bytes is used.
  void CopyUpTo(const Cursor& end, TextWriter& writer) const { CopyLeaving(end.rest_.size(), writer); }
  void CopyRest(TextWriter& writer) const { CopyLeaving(0, writer); }
  void CopyCharacter(TextWriter& writer) const {
    const Character copied = character();
    writer.Append(copied.bytes, copied.state);
  }

 private:
  // NextUnit updates state_ at a shift, so shifts in a row, or at the very end, leave nothing
  // behind but the state.
  void Settle() {
    for (; !atEnd(); rest_ = rest_.subspan(length_)) {
      const TextUnit unit = NextUnit(set_, rest_, state_);
      length_ = unit.length;
      if (!unit.isShift) return;
    }
    length_ = 0;
  }

  void CopyLeaving(size_t bytesLeft, TextWriter& writer) const {
    if (!HasShifts(set_)) return writer.Append(rest_.first(rest_.size() - bytesLeft), state_);
    for (Cursor at = *this; at.rest_.size() > bytesLeft; at.Advance()) at.CopyCharacter(writer);
  }

  CharSet set_;
  ByteView rest_;
  ShiftState state_ = ShiftState::Single;
  uint8_t length_ = 0;
};

// Appends what `write` gives its writer, and closes the last shift.
template <typename Write>
void Compose(CharSet set, Buffer& out, Write write) {
  TextWriter writer(set, out);
  write(writer);
  writer.Finish();
}

void AppendRange(CharSet set, const Cursor& begin, const Cursor& end, Buffer& out) {
  Compose(set, out, [&](TextWriter& writer) { begin.CopyUpTo(end, writer); });
}

void AppendRest(CharSet set, const Cursor& begin, Buffer& out) {
  Compose(set, out, [&](TextWriter& writer) { begin.CopyRest(writer); });
}

bool IsBlank(char32_t codePoint) { return codePoint == ' ' || codePoint == U'\u3000'; }

// Two surrogates are kept or dropped together.
UChar32 ReadCodePoint(Cursor& at) {
  const char32_t first = at.codePoint();
  at.Advance();
  // In UCS-2 the cursor stops at each half of a pair, so D83D and DE00 take two steps and give
  // 1F600. A half without its partner is returned as it is.
  if (!U16_IS_LEAD(first) || at.atEnd() || !U16_IS_TRAIL(at.codePoint())) return static_cast<UChar32>(first);
  const char32_t second = at.codePoint();
  at.Advance();
  return U16_GET_SUPPLEMENTARY(first, second);
}

void Leave(CharSet set, ByteView text, UBool (*isWanted)(UChar32), Buffer& out) {
  Compose(set, out, [&](TextWriter& writer) {
    for (Cursor at(set, text); !at.atEnd();) {
      const Cursor start = at;
      if (isWanted(ReadCodePoint(at))) start.CopyUpTo(at, writer);
    }
  });
}

template <typename Map>
void MapCase(CharSet set, ByteView text, Map map, Buffer& out) {
  Compose(set, out, [&](TextWriter& writer) {
    for (Cursor at(set, text); !at.atEnd();) {
      const Cursor start = at;
      const UChar32 original = ReadCodePoint(at);
      const UChar32 mapped = map(original);
      if (mapped == original || !writer.AppendCodePoint(mapped)) start.CopyUpTo(at, writer);
    }
  });
}

// Replaces each occurrence of the pattern or, with `wholeRuns`, each run of adjacent ones.
void Replace(CharSet set, ByteView text, const Cursor& pattern, const Cursor& replacement, bool wholeRuns,
             Buffer& out) {
  Compose(set, out, [&](TextWriter& writer) {
    // All that lies before `uncopied` is dealt with. In "aXXb" with the pattern "X", the loop
    // copies "a", writes the replacement and passes one X or, for whole runs, both.
    Cursor uncopied(set, text);
    // Seek returns an optional, so a match after 0 characters counts as found. Replacements are
    // not searched, and matches never overlap.
    for (Cursor at = uncopied; at.Seek(pattern); uncopied = at) {
      uncopied.CopyUpTo(at, writer);
      replacement.CopyRest(writer);
      while (at.Consume(pattern) && wholeRuns) continue;
    }
    uncopied.CopyRest(writer);
  });
}

enum class Side { Left, Right };

void Fill(CharSet set, ByteView text, ByteView fill, size_t count, Side side, Buffer& out) {
  const Cursor filler(set, fill);
  // Skip returns at most `count`, so the difference cannot wrap: 3 characters and a count of 5
  // give 2 copies. A text that is long enough gets none and is not cut.
  const size_t copies = filler.atEnd() ? 0 : count - Cursor(set, text).Skip(count);
  // Asking for the room first refuses an absurd count at once.
  out.Reserve(out.size() + text.size() + std::min(copies, Buffer::kMaxSize) * fill.size());
  Compose(set, out, [&](TextWriter& writer) {
    if (side == Side::Right) Cursor(set, text).CopyRest(writer);
    for (size_t copy = 0; copy < copies; ++copy) filler.CopyRest(writer);
    if (side == Side::Left) Cursor(set, text).CopyRest(writer);
  });
}

}  // namespace

size_t Chop(CharSet set, ByteView text, Buffer& map) {
  size_t units = 0;
  for (ShiftState state = ShiftState::Single; !text.empty(); ++units) {
    const TextUnit unit = NextUnit(set, text, state);
    map.Append(unit.isShift ? static_cast<uint8_t>(unit.length | kShiftUnit) : unit.length);
    text = text.subspan(unit.length);
  }
  return units;
}

size_t chop_utf8_str(ByteView text, Buffer& map) {
  size_t characters = 0;
  // Only the lead byte is asked for the length, so a text that ends in E3 81 has 3 as its last
  // entry.
  for (; !text.empty(); text = Drop(text, utf8lens(text[0])), ++characters) map.Append(utf8lens(text[0]));
  return characters;
}

size_t CountCharacters(CharSet set, ByteView text) { return Cursor(set, text).Skip(kAll); }

size_t Find(CharSet set, ByteView target, ByteView text, size_t skip) {
  Cursor at(set, text);
  at.Skip(skip);
  const std::optional<size_t> passed = at.Seek(Cursor(set, target));
  // Adding `skip` makes the position count from the start of the text: "b" in "abcb" after 2
  // characters is 1 further on, which gives 2 + 1 + 1 = 4.
  return passed ? skip + *passed + 1 : 0;
}

void Left(CharSet set, ByteView text, size_t count, Buffer& out) { Mid(set, text, 0, count, out); }

void Right(CharSet set, ByteView text, size_t count, Buffer& out) {
  const size_t present = CountCharacters(set, text);
  // The minimum keeps the subtraction from wrapping; when too few characters are present, nothing
  // is skipped.
  Mid(set, text, present - std::min(count, present), count, out);
}

void Mid(CharSet set, ByteView text, size_t skip, size_t count, Buffer& out) {
  Cursor begin(set, text);
  begin.Skip(skip);
  Cursor end = begin;
  end.Skip(count);
  AppendRange(set, begin, end, out);
}

void LeaveAlpha(CharSet set, ByteView text, Buffer& out) { Leave(set, text, u_isalpha, out); }
void LeaveAlphaNum(CharSet set, ByteView text, Buffer& out) { Leave(set, text, u_isalnum, out); }
void LeaveNum(CharSet set, ByteView text, Buffer& out) { Leave(set, text, u_isdigit, out); }
void LeavePrint(CharSet set, ByteView text, Buffer& out) { Leave(set, text, u_isprint, out); }

void UpperCase(CharSet set, ByteView text, Buffer& out) { MapCase(set, text, u_toupper, out); }
void LowerCase(CharSet set, ByteView text, Buffer& out) { MapCase(set, text, u_tolower, out); }

void ProperCase(CharSet set, ByteView text, Buffer& out) {
  // The flag starts true for each call; only a letter clears it and only a blank sets it, so "3abc
  // o'neil" becomes "3Abc O'neil".
  const auto map = [atWordStart = true](UChar32 codePoint) mutable {
    if (IsBlank(codePoint)) atWordStart = true;
    if (!u_isalpha(codePoint)) return codePoint;
    return std::exchange(atWordStart, false) ? u_toupper(codePoint) : u_tolower(codePoint);
  };
  MapCase(set, text, map, out);
}

void Squeeze(CharSet set, ByteView text, ByteView pattern, Buffer& out) {
  Replace(set, text, Cursor(set, pattern), Cursor(set, pattern), /*wholeRuns=*/true, out);
}

void Substitute(CharSet set, ByteView text, ByteView pattern, ByteView replacement, Buffer& out) {
  Replace(set, text, Cursor(set, pattern), Cursor(set, replacement), /*wholeRuns=*/false, out);
}

void TrimLeft(CharSet set, ByteView text, Buffer& out) {
  Cursor begin(set, text);
  while (!begin.atEnd() && IsBlank(begin.codePoint())) begin.Advance();
  AppendRest(set, begin, out);
}

void TrimRight(CharSet set, ByteView text, Buffer& out) {
  const Cursor begin(set, text);
  Cursor end = begin;
  for (Cursor at = begin; !at.atEnd();) {
    // `at` is already behind the character read, so `end` follows the last one that is not blank.
    // A text of blanks leaves it at the start.
    if (!IsBlank(ReadCodePoint(at))) end = at;
  }
  AppendRange(set, begin, end, out);
}

void TrimLeft(CharSet set, ByteView text, ByteView pad, Buffer& out) {
  Cursor begin(set, text);
  while (begin.Consume(Cursor(set, pad))) continue;
  AppendRest(set, begin, out);
}

// Text can only be read forwards, so it is cut into pieces as long as the pad, the last of which ends with
// it.
void TrimRight(CharSet set, ByteView text, ByteView pad, Buffer& out) {
  // An empty pad would make the remainder below divide by zero. With 1, the loop passes single
  // characters, never matches, and keeps the whole text.
  const size_t padLength = std::max<size_t>(CountCharacters(set, pad), 1);
  const Cursor begin(set, text);
  Cursor at = begin;
  // Skipping the odd characters first makes the last piece end with the text. For "abxab" and the
  // pad "ab", 5 % 2 skips "a", the piece "bx" moves `end`, the piece "ab" does not, and "abx"
  // remains.
  at.Skip(CountCharacters(set, text) % padLength);
  Cursor end = at;
  while (!at.atEnd()) {
    if (at.Consume(Cursor(set, pad))) continue;
    at.Skip(padLength);
    end = at;
  }
  AppendRange(set, begin, end, out);
}

void FillLeft(CharSet set, ByteView text, ByteView fill, size_t count, Buffer& out) {
  Fill(set, text, fill, count, Side::Left, out);
}

void FillRight(CharSet set, ByteView text, ByteView fill, size_t count, Buffer& out) {
  Fill(set, text, fill, count, Side::Right, out);
}

}  // namespace nexapi::multibyte
