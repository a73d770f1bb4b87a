/*
 * Checks an item's text against its restriction record, or rewrites it by that record, before the
 * item is written. HandleCharacterRestrictions finds the record and takes one of three paths:
 * Rewrite for translating types, a compiled pattern for ICU sets, a byte table for the rest. The
 * limiting paths answer yes or no and hand the text back as it came; rewriting appends to the
 * caller's buffer. Compiled patterns are kept in the parser's state under the restriction number.
 */
#include "build/restrictions.h"

#include <algorithm>
#include <optional>

#include "base/endian.h"
#include "mapfile/restriction_record.h"
#include "unicode/char_range.h"

namespace nexapi {
namespace {

constexpr size_t kTable = 8;
// Past 256 entries of two bytes: the word for key 0x41 is at 8 + 2 * 65 = 138, the data area at
// 520.
constexpr size_t kDataArea = kTable + 512;

enum : uint8_t { kMayBegin = 0x01, kMayFollow = 0x02 };
enum : uint16_t { kSingle = 0x8000, kOutputList = 0x4000, kOffsetBits = 0x0FFF };

bool Allowed(CharSet set, ByteView record, ByteView text) {
  const ByteView table = Take(Drop(record, kTable), 256);
  const RestrictionUnit shape = RestrictionUnitOf(set);
  // An empty text passes, and a trailing piece shorter than a unit is not checked.
  for (size_t at = 0; at + shape.width <= text.size(); at += shape.width) {
    const ByteView unit = text.subspan(at, shape.width);
    const uint8_t key = shape.KeyOf(unit);
    if (key >= table.size()) return false;
    // Only the first unit must have its other byte clear.
    if (at == 0 ? !(table[key] & kMayBegin) || !shape.OtherByteZero(unit) : !(table[key] & kMayFollow)) {
      return false;
    }
  }
  return true;
}

bool AllowedByPattern(IS& is, Encoding encoding, const TypeRec& type, ByteView record, ByteView text) {
  auto& ranges = is.parser.charRanges;
  auto found = ranges.find(type.restriction);
  if (found == ranges.end()) {
    // Compiled on first use; later items with the same restriction find it in the map.
    found = ranges.emplace(type.restriction, ICUCharRange::FromBigEndian(Drop(record, kTable))).first;
  }
  return text.empty() || found->second.Allows(encoding, text);
}

// The output side of a rewriting record.
class Rewriting {
 public:
  explicit Rewriting(ByteView record) : record_(record), data_(Drop(record, kDataArea)) {}

  uint16_t Entry(uint8_t key) const {
    const size_t at = kTable + 2 * size_t{key};
    return at + 2 <= record_.size() ? LoadBE16(&record_[at]) : 0;
  }

  // The replacement text at an offset of the data area; none when it lies outside.
  std::optional<ByteView> SingleAt(size_t offset) const {
    if (offset >= data_.size()) return std::nullopt;
    const size_t length = data_[offset];
    // The length byte and the whole text after it must lie in the data area, else there is no
    // replacement.
    if (offset + 1 + length > data_.size()) return std::nullopt;
    return data_.subspan(offset + 1, length);
  }

  // The first alternative of the key's element in the output list that the text begins with.
  std::optional<RestrictionAlternative> ListedAt(uint8_t key, ByteView text) const {
    return FirstAlternative(ElementOf(key), text);
  }

 private:
  // An element is its key, a word that counts the bytes after the key, then its alternatives.
  ByteView ElementOf(uint8_t key) const {
    if (record_.size() < kTable + 2) return {};
    for (size_t at = LoadBE16(&record_[4]); at + 3 <= data_.size();) {
      // The count includes its own two bytes: an element at 0 with count 7 ends at 8, where the
      // next begins.
      const size_t end = at + 1 + LoadBE16(&data_[at + 1]);
      if (end > data_.size() || end < at + 3) return {};
      if (data_[at] == key) return data_.subspan(at, end - at);
      at = end;
    }
    return {};
  }

  ByteView record_;
  ByteView data_;
};

bool Rewrite(CharSet set, ByteView record, ByteView text, Buffer& out) {
  const Rewriting rewriting(record);
  const RestrictionUnit shape = RestrictionUnitOf(set);
  out.Reserve(out.size() + text.size() + text.size() / 2);
  bool changed = false;
  for (size_t at = 0; at < text.size();) {
    const ByteView rest = text.subspan(at);
    const ByteView unit = Take(rest, shape.width);
    if (unit.size() < shape.width) {
      out.Append(unit);
      break;
    }
    const uint8_t key = shape.KeyOf(unit);
    const uint16_t entry = rewriting.Entry(key);
    // Sequences go before single units: an entry 0xC012 tries the list first, and only without a
    // match the replacement at offset 0x12.
    if (entry & kOutputList) {
      if (const auto alternative = rewriting.ListedAt(key, rest)) {
        out.Append(alternative->replacement);
        at += alternative->matched;
        changed = true;
        continue;
      }
    }
    // The table sees only the key byte, so a two-byte unit that merely shares it must not be
    // replaced.
    if ((entry & kSingle) && shape.OtherByteZero(unit)) {
      if (const auto replacement = rewriting.SingleAt(entry & kOffsetBits)) {
        out.Append(*replacement);
        at += unit.size();
        changed = true;
        continue;
      }
    }
    out.Append(unit);
    at += unit.size();
  }
  return changed;
}

ByteView RecordOf(const IS& is, const TypeRec& type) {
  const auto& index = is.map().restrictIndex;
  // A number past the index gives an empty record, which counts as no restriction.
  return type.restriction < index.size() ? index[type.restriction] : ByteView();
}

}  // namespace

RestrictedText HandleCharacterRestrictions(IS& is, const TypeRec& type, ByteView text, Buffer& out) {
  const ByteView record = RecordOf(is, type);
  if (!type.restrictFlags.Has(Restrict::Characters) || record.empty()) return {.text = text};
  const Encoding encoding = is.EncodingOf(type.charset);
  if (type.restrictFlags.Has(Restrict::Translate)) {
    // The buffer may already hold bytes; the result views only those appended here, so it lasts
    // only while the buffer stays unchanged.
    const size_t start = out.size();
    const bool changed = Rewrite(encoding.set(), record, text, out);
    return {.changed = changed, .text = Drop(out.view(), start)};
  }
  if (encoding.usesIcu())
    return {.allowed = AllowedByPattern(is, encoding, type, record, text), .text = text};
  return {.allowed = Allowed(encoding.set(), record, text), .text = text};
}

}  // namespace nexapi
