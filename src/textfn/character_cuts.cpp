#include "textfn/character_cuts.h"

#include <algorithm>
#include <vector>

#include "charset/multibyte_text.h"
#include "textfn/pattern_scan.h"

namespace nexapi {
namespace {

// The multi-byte sets have routines of their own that keep the shifts of a part right.
bool HasRoutines(Encoding encoding) { return !encoding.usesIcu() && encoding.descriptor().hasRoutines(); }

// A character of a text that shifts, where the same bytes stand for other characters in another state.
struct ShiftedChar {
  char32_t codePoint;
  ByteView bytes;

  bool operator==(const ShiftedChar& other) const {
    return codePoint == other.codePoint && std::ranges::equal(bytes, other.bytes);
  }
};

std::vector<ShiftedChar> ShiftedCharsOf(Encoding encoding, ByteView text) {
  std::vector<ShiftedChar> chars;
  for (CharReader reader(encoding, text); reader.NextChar();)
    chars.push_back({reader.codePoint(), reader.bytes()});
  return chars;
}

// The target, with shifts of its own, is sought by its characters rather than by its bytes.
size_t PositionInShiftedText(Encoding encoding, ByteView target, ByteView text, size_t start) {
  const std::vector<ShiftedChar> wanted = ShiftedCharsOf(encoding, target);
  if (wanted.empty()) return start;
  const std::vector<ShiftedChar> chars = ShiftedCharsOf(encoding, text);
  for (size_t at = start - 1; at < chars.size() && chars.size() - at >= wanted.size(); ++at) {
    if (std::equal(wanted.begin(), wanted.end(), chars.begin() + static_cast<ptrdiff_t>(at))) return at + 1;
  }
  return 0;
}

// Bytes of the text from `start` on, `length` of them, as a text of their own.
ByteView PartOf(Encoding encoding, ByteView text, size_t start, size_t length, Buffer& out) {
  return encoding.Standalone(text, text.subspan(start, length), out);
}

}  // namespace

ByteView FirstCharsOf(Encoding encoding, ByteView text, size_t count, Buffer& out) {
  if (HasRoutines(encoding)) {
    multibyte::Left(encoding.set(), text, count, out);
    return out.view();
  }
  return PartOf(encoding, text, 0, encoding.FirstChars(text, count).bytes, out);
}

ByteView LastCharsOf(Encoding encoding, ByteView text, size_t count, Buffer& out) {
  if (HasRoutines(encoding)) {
    multibyte::Right(encoding.set(), text, count, out);
    return out.view();
  }
  const size_t bytes = encoding.LastChars(text, count).bytes;
  return PartOf(encoding, text, text.size() - bytes, bytes, out);
}

ByteView MiddleCharsOf(Encoding encoding, ByteView text, size_t skip, size_t count, Buffer& out) {
  if (HasRoutines(encoding)) {
    multibyte::Mid(encoding.set(), text, skip, count, out);
    return out.view();
  }
  const TextExtent skipped = encoding.FirstChars(text, skip);
  if (skipped.chars < skip) return {};
  // Measured from the start of the text, where a set that shifts knows which state the part begins in.
  const size_t end = encoding.FirstChars(text, count > SIZE_MAX - skip ? SIZE_MAX : skip + count).bytes;
  return PartOf(encoding, text, skipped.bytes, end - skipped.bytes, out);
}

size_t PositionOf(Encoding encoding, ByteView target, ByteView text, size_t start) {
  start = std::max<size_t>(start, 1);
  if (target.empty()) return start;
  if (HasRoutines(encoding)) return multibyte::Find(encoding.set(), target, text, start - 1);
  if (encoding.isStateful()) return PositionInShiftedText(encoding, target, text, start);

  // The bytes are sought by a fast search; a place found counts only where one of the text's characters
  // begins, and the search goes on from the next character when it lies inside one.
  CharReader reader(encoding, text);
  bool atChar = reader.NextChar();
  size_t position = 1;
  for (; atChar && position < start; ++position) atChar = reader.NextChar();
  while (atChar) {
    const std::optional<size_t> found = FindBytes(text, reader.offset(), target);
    if (!found) return 0;
    for (; atChar && reader.offset() < *found; ++position) atChar = reader.NextChar();
    if (atChar && reader.offset() == *found) return position;
  }
  return 0;
}

size_t CharacterCount(Encoding encoding, ByteView text) {
  if (HasRoutines(encoding)) return multibyte::CountCharacters(encoding.set(), text);
  return encoding.CountChars(text);
}

}  // namespace nexapi
