#include "textfn/character_cuts.h"

#include <algorithm>

#include "charset/multibyte_text.h"

namespace nexapi {
namespace {

// The multi-byte sets have routines of their own that keep the shifts of a part right.
bool HasRoutines(Encoding encoding) { return !encoding.usesIcu() && encoding.descriptor().hasRoutines(); }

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
  const size_t bytes = encoding.FirstChars(text.subspan(skipped.bytes), count).bytes;
  return PartOf(encoding, text, skipped.bytes, bytes, out);
}

size_t PositionOf(Encoding encoding, ByteView target, ByteView text, size_t start) {
  start = std::max<size_t>(start, 1);
  if (target.empty()) return start;
  if (HasRoutines(encoding)) return multibyte::Find(encoding.set(), target, text, start - 1);

  size_t position = 0;
  for (CharReader reader(encoding, text); reader.NextChar();) {
    if (++position < start) continue;
    const ByteView rest = text.subspan(reader.offset());
    if (rest.size() < target.size()) return 0;
    if (std::equal(target.begin(), target.end(), rest.begin())) return position;
  }
  return 0;
}

size_t CharacterCount(Encoding encoding, ByteView text) {
  if (HasRoutines(encoding)) return multibyte::CountCharacters(encoding.set(), text);
  return encoding.CountChars(text);
}

}  // namespace nexapi
