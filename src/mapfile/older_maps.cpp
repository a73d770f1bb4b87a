/*
 * Brings the pools, rule code and type records of an older map to the current layout in memory.
 * The three pool conversions share one path: ConvertEntries finds the entries of a blob and
 * converts each payload, then LayOut writes them back under the same unit numbers, on larger
 * units. A blob and its shift change together and must be handed on as a pair. ConvertTypeFields
 * works on records that WidenTypes has already brought to full size, and moves fields in place, so
 * it may run only once on them. Input that breaks a length or size rule ends in MapRefused, thrown
 * by Require.
 */
#include "mapfile/older_maps.h"

#include <algorithm>
#include <optional>

#include "mapfile/opcodes.h"
#include "mapfile/rule_code.h"

namespace nexapi {
namespace {

constexpr unsigned kLargestShift = 24;
constexpr uint16_t kRuleMark = 0x0101;
constexpr uint16_t kNumberMember = 0x8000;
constexpr size_t kEntryHead = 4;  // the reference count, or the mark of a rule, and the length

// Bytes of the old encoding and the codes of a compiled literal that they stand for.
enum OldByte : uint8_t { kThreeParts = 250, kClosingQuote = 251, kQuote = 252, kNothing = 253, kSpace = 254 };
// kRun is followed by a count byte and that many characters, kParts by three literals that each
// have a length byte in front; the other codes stand alone. The text AB becomes 1, 2, 'A', 'B', 0.
enum Code : uint8_t {
  kEnd = 0,
  kRun = 1,
  kBlank = 2,
  kEmpty = 3,
  kOpenQuote = 4,
  kCloseQuote = 5,
  kParts = 6
};
constexpr size_t kLongestRun = 128;

// Holds the position of the open run between calls. Whatever is written other than a plain
// character must come after CloseRun, or later characters would be counted into a run that they no
// longer adjoin.
class LiteralWriter {
 public:
  explicit LiteralWriter(Buffer& out) : out_(out) {}

  void Convert(ByteView old) {
    for (size_t at = 0; at < old.size();) {
      const uint8_t byte = old[at];
      switch (byte) {
        case kNothing:
        case kSpace:
        case kQuote:
        case kClosingQuote:
          CloseRun();
          out_.Append(CodeOf(byte));
          ++at;
          break;
        case kThreeParts:
          CloseRun();
          at = ThreeParts(old, at);
          break;
        default:
          // The cut falls at multiples of 128 in the old text, not in the run, which still keeps
          // every run within 128 bytes and its count within one byte. After a leading quote, 200
          // plain characters give runs of 127 and 73.
          if (at > 0 && at % kLongestRun == 0) CloseRun();
          Extend(byte);
          ++at;
      }
    }
    CloseRun();
    out_.Append(kEnd);
  }

 private:
  static uint8_t CodeOf(uint8_t byte) {
    switch (byte) {
      case kNothing:
        return kEmpty;
      case kSpace:
        return kBlank;
      case kQuote:
        return kOpenQuote;
      default:
        return kCloseQuote;
    }
  }

  void Extend(uint8_t byte) {
    if (!runAt_) {
      // An offset rather than a pointer, since appending may move the buffer. The count starts at
      // 0 and goes up with each character.
      runAt_ = out_.size();
      out_.Append(kRun);
      out_.Append(0);
    }
    out_.Append(byte);
    ++out_[*runAt_ + 1];
  }

  void CloseRun() { runAt_.reset(); }

  // Returns where reading goes on.
  size_t ThreeParts(ByteView old, size_t at) {
    // Checks all three parts before anything is written. When one does not fit, only the marker
    // byte is passed over and the bytes after it are read as ordinary text.
    size_t end = at + 1;
    for (int part = 0; part < 3; ++part) {
      if (end >= old.size() || end + 1 + old[end] > old.size()) return at + 1;  // does not fit: dropped
      end += 1 + old[end];
    }
    out_.Append(kParts);
    size_t part = at + 1;
    for (int i = 0; i < 3; ++i) {
      // A part may hold codes of its own, so it is converted like a whole text; it is shorter than
      // the text around it, which ends the recursion. The parts "A", "" and "" give 6, then 4 and
      // 1, 1, 'A', 0, then 1 and 0 twice: an empty part still has its end code.
      const Buffer literal = ConvertString(old.subspan(part + 1, old[part]));
      Require(literal.size() <= UINT8_MAX);
      out_.Append(static_cast<uint8_t>(literal.size()));
      out_.Append(literal);
      part += 1 + old[part];
    }
    return end;
  }

  Buffer& out_;
  std::optional<size_t> runAt_;
};

void AppendWord(Buffer& out, uint16_t word) {
  out.Append(static_cast<uint8_t>(word >> 8));
  out.Append(static_cast<uint8_t>(word));
}

void AppendEven(Buffer& out, ByteView bytes) {
  out.Append(bytes);
  if (bytes.size() % 2 != 0) out.Append(0);
}

size_t Even(size_t size) { return size + size % 2; }

// An entry of a pool in the making: where it starts, its first word and its new payload.
struct PoolEntry {
  uint32_t unit;
  uint16_t head;
  Buffer payload;
};

// How the entries of a pool are told apart from the zeros between them, and whether each ends in a NUL
// that the length leaves out. A rule or a member value may fill its last unit to the end, and the next entry
// then begins on the very next unit.
struct EntryKind {
  bool (*begins)(uint16_t head);
  bool endsInNul;

  // Rounds up to whole units. With a shift of 2, a length of 4 takes two units as a rule (8 bytes)
  // but three as a literal (9 bytes with the NUL).
  size_t UnitsOf(size_t length, unsigned shift) const {
    const size_t bytes = kEntryHead + length + (endsInNul ? 1 : 0);
    return (bytes + (size_t{1} << shift) - 1) >> shift;
  }
};
constexpr EntryKind kMemberValue{[](uint16_t count) { return count != 0; }, false};
constexpr EntryKind kLiteral{[](uint16_t count) { return count != 0; }, true};
constexpr EntryKind kRule{[](uint16_t mark) { return mark == kRuleMark; }, false};

// Entries come out in ascending unit order, which LayOut relies on. Their payloads are buffers of
// their own, so the blob may be replaced afterwards.
template <typename Convert>
std::vector<PoolEntry> ConvertEntries(ByteView blob, unsigned shift, EntryKind kind, Convert convert) {
  std::vector<PoolEntry> entries;
  for (size_t unit = 0; (unit << shift) + kEntryHead <= blob.size();) {
    const uint8_t* at = &blob[unit << shift];
    if (!kind.begins(LoadBE16(at))) {
      ++unit;
      continue;
    }
    const size_t length = LoadBE16(at + 2);
    Require((unit << shift) + kEntryHead + length <= blob.size());
    Push(entries,
         PoolEntry{static_cast<uint32_t>(unit), LoadBE16(at), convert(ByteView(at + kEntryHead, length))},
         Allocation::StringPool);
    unit += kind.UnitsOf(length, shift);
  }
  return entries;
}

// Each entry keeps its unit, so ids still name the same entries; units grow until every entry fits in front
// of the next one.
void LayOut(const std::vector<PoolEntry>& entries, Buffer& blob, unsigned& shift) {
  // The spare byte is asked for with every kind of entry. For units 1 and 3 and a payload of 20
  // bytes, 25 are needed: a shift of 3 gives 16, a shift of 4 gives 32.
  auto fits = [&](unsigned trial) {
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
      const size_t room = size_t{entries[i + 1].unit - entries[i].unit} << trial;
      if (kEntryHead + entries[i].payload.size() + 1 > room) return false;
    }
    return true;
  };
  // The units at least double, even if the entries would fit as they are or there are none.
  unsigned grown = shift + 1;
  while (!fits(grown)) {
    ++grown;
    Require(grown <= kLargestShift);
  }
  Buffer out;
  if (!entries.empty()) {
    // The last entry has no neighbour to limit it, so it alone decides the size of the blob,
    // rounded up to a whole unit.
    const PoolEntry& last = entries.back();
    const size_t unitSize = size_t{1} << grown;
    const size_t end = (size_t{last.unit} << grown) + kEntryHead + last.payload.size() + 1;
    out.Resize((end + unitSize - 1) / unitSize * unitSize);
  }
  for (const PoolEntry& entry : entries) {
    Require(entry.payload.size() <= UINT16_MAX);
    uint8_t* at = &out[size_t{entry.unit} << grown];
    StoreBE16(at, entry.head);
    StoreBE16(at + 2, static_cast<uint16_t>(entry.payload.size()));
    CopyBytes(at + kEntryHead, entry.payload);
  }
  // Both are set last: a refusal above leaves the old blob with its old shift.
  blob = std::move(out);
  shift = grown;
}

// A member of an old literal series: a quoted text, in which a doubled quote stands for one, or a run of
// digits.
Buffer ConvertSeries(ByteView old) {
  // The flag tells digits from quoted text. Bytes outside both are skipped, and a quoted text
  // without a closing quote runs to the end.
  std::vector<std::pair<Buffer, bool>> members;
  for (size_t at = 0; at < old.size();) {
    if (old[at] == '"') {
      Buffer text;
      for (++at; at < old.size(); ++at) {
        if (old[at] == '"') {
          if (at + 1 < old.size() && old[at + 1] == '"') {
            text.Append('"');
            ++at;
            continue;
          }
          ++at;
          break;
        }
        text.Append(old[at]);
      }
      members.emplace_back(std::move(text), false);
    } else if (old[at] >= '0' && old[at] <= '9') {
      const size_t start = at;
      while (at < old.size() && old[at] >= '0' && old[at] <= '9') ++at;
      Buffer digits;
      digits.Append(old.subspan(start, at - start));
      members.emplace_back(std::move(digits), true);
    } else {
      ++at;
    }
  }
  Buffer out;
  Require(members.size() <= UINT16_MAX);
  AppendWord(out, static_cast<uint16_t>(members.size()));
  for (const auto& [text, isNumber] : members) {
    const Buffer literal = ConvertString(text);
    // The top bit of the length word marks a number, so the length must stay below it. The digits
    // 12 convert to 5 bytes, padded to 6, and get the word 0x8006; the pad byte is counted.
    Require(Even(literal.size()) < kNumberMember);
    AppendWord(out, static_cast<uint16_t>(Even(literal.size()) | (isNumber ? kNumberMember : 0)));
    AppendEven(out, literal);
  }
  return out;
}

// Nodes are copied one after another with new lengths. A node that would run past the end stops
// the walk, and it and what follows are left out.
Buffer ConvertCode(ByteView code) {
  Buffer out;
  for (size_t at = 0; at + RuleNode::kHeadSize <= code.size();) {
    const uint16_t opcode = LoadBE16(&code[at]);
    const size_t length = LoadBE16(&code[at + 2]);
    // The length of this head covers the whole rule, so only the head is stepped over to reach the
    // first node. Its length is set again at the end, when the size of the converted nodes is
    // known.
    if (at == 0 && opcode == static_cast<uint16_t>(Opcode::START_OF_RULE)) {
      out.Append(code.first(RuleNode::kHeadSize));
      at += RuleNode::kHeadSize;
      continue;
    }
    const size_t next = at + RuleNode::kHeadSize + length;
    if (next > code.size()) break;
    const ByteView payload = code.subspan(at + RuleNode::kHeadSize, length);
    Buffer converted;
    // The last byte of the payload is left off because ConvertString writes an end code itself. A
    // payload of 'A', 'B' and one closing byte goes from 3 bytes to 5.
    if (opcode == static_cast<uint16_t>(Opcode::STRING_LITERAL) && length >= 2) {
      converted = ConvertString(payload.first(length - 1));
    } else if (opcode == static_cast<uint16_t>(Opcode::LITERAL_SERIES)) {
      converted = ConvertSeries(payload);
    } else {
      converted.Append(payload);
    }
    Require(converted.size() <= UINT16_MAX);
    AppendWord(out, opcode);
    AppendWord(out, static_cast<uint16_t>(converted.size()));
    out.Append(converted);
    at = next;
  }
  if (out.size() >= RuleNode::kHeadSize &&
      LoadBE16(out.data()) == static_cast<uint16_t>(Opcode::START_OF_RULE)) {
    StoreBE16(&out[2], static_cast<uint16_t>(out.size() - RuleNode::kHeadSize));
  }
  return out;
}

}  // namespace

Buffer ConvertString(ByteView old) {
  Buffer out;
  LiteralWriter(out).Convert(old);
  return out;
}

// The byte count must match the record count exactly. A record that already has the current size
// is copied unchanged.
Buffer OlderMap::WidenTypes(ByteView records, uint16_t count) const {
  const size_t size = minor_ < 3 ? 64 : minor_ < 5 ? 72 : TypeRec::kSize;
  Require(records.size() == size_t{count} * size);
  if (size == TypeRec::kSize) return Buffer(records);
  Buffer wide;
  wide.Resize(size_t{count} * TypeRec::kSize);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* from = &records[i * size];
    uint8_t* to = &wide[i * TypeRec::kSize];
    if (size == 72) {
      std::copy_n(from, 72, to);
    } else {
      // Bytes 40 to 63 move to 48 to 71, where the 72-byte layout has them; nothing is copied into
      // the eight bytes between.
      std::copy_n(from, 40, to);
      std::copy_n(from + 40, 24, to + 48);
    }
  }
  return wide;
}

void OlderMap::ConvertMemberValues(Buffer& blob, unsigned& shift) const {
  const size_t lead = minor_ == 3 ? 2 : 0;  // a word that ranges of minor 3 carry in front
  auto convert = [&](ByteView payload) {
    // Nothing marks a payload as a range, so it counts as one only if both lengths, padded to
    // even, fill it exactly; otherwise it is plain text. In minor 2, the bytes 0, 1, 'A', 0, 0, 1,
    // 'Z', 0 have the high part at 4 and end at 4 + 2 + 2 = 8, so they are a range.
    if (payload.size() >= 4 + lead + 2 && payload.size() > LoadBE16(&payload[lead])) {
      const size_t x = LoadBE16(&payload[lead]);
      const size_t highAt = lead + 2 + Even(x);
      if (highAt + 2 <= payload.size()) {
        const size_t y = LoadBE16(&payload[highAt]);
        if (highAt + 2 + Even(y) == payload.size()) {
          const Buffer low = ConvertString(payload.subspan(lead + 2, x));
          const Buffer high = ConvertString(payload.subspan(highAt + 2, y));
          Require(low.size() <= UINT16_MAX && high.size() <= UINT16_MAX);
          Buffer range;
          // The current form has the leading word in every range, so it is 0 where the old one had
          // none.
          AppendWord(range, lead != 0 ? LoadBE16(payload.data()) : 0);
          AppendWord(range, static_cast<uint16_t>(low.size()));
          AppendEven(range, low);
          AppendWord(range, static_cast<uint16_t>(high.size()));
          AppendEven(range, high);
          return range;
        }
      }
    }
    return ConvertString(payload);
  };
  LayOut(ConvertEntries(blob, shift, kMemberValue, convert), blob, shift);
}

void OlderMap::ConvertLiterals(Buffer& blob, unsigned& shift) const {
  // The length of a literal leaves out its NUL, so the payload is all text, with no byte to take
  // off as in a rule's string node.
  LayOut(ConvertEntries(blob, shift, kLiteral, ConvertString), blob, shift);
}

void OlderMap::ConvertRules(Buffer& blob, unsigned& shift) const {
  LayOut(ConvertEntries(blob, shift, kRule, ConvertCode), blob, shift);
}

void OlderMap::RenumberExternalCalls(Buffer& rules, unsigned shift) const {
  // In the current table 448 is SETORIENTATIONRTL, so this may only run on maps where the number
  // still means an external call. Lengths do not change, and the pool keeps its shift.
  constexpr uint16_t kOldExternalCall = 448;
  for (size_t unit = 0; (unit << shift) + kEntryHead <= rules.size();) {
    uint8_t* entry = &rules[unit << shift];
    if (!kRule.begins(LoadBE16(entry))) {
      ++unit;
      continue;
    }
    const size_t length = LoadBE16(entry + 2);
    Require((unit << shift) + kEntryHead + length <= rules.size());
    const MutableBytes code(entry + kEntryHead, length);
    size_t at = 0;
    if (code.size() >= RuleNode::kHeadSize &&
        LoadBE16(code.data()) == static_cast<uint16_t>(Opcode::START_OF_RULE)) {
      at = RuleNode::kHeadSize;
    }
    for (; at + RuleNode::kHeadSize <= code.size(); at += RuleNode::kHeadSize + LoadBE16(&code[at + 2])) {
      if (LoadBE16(&code[at]) == kOldExternalCall)
        StoreBE16(&code[at], static_cast<uint16_t>(Opcode::EXTERNAL_FUNC));
    }
    unit += kRule.UnitsOf(length, shift);
  }
}

void OlderMap::ConvertTypeFields(std::vector<TypeRec>& types, MutableBytes records, STRPOOL& literals) const {
  for (size_t i = 0; i < types.size(); ++i) {
    uint8_t* at = &records[i * TypeRec::kSize];
    if (minor_ <= 5 && types[i].isItem()) {
      // Justification is read from byte 54 before that byte is cleared below: 1 sets both bits of
      // 0x30, 2 sets 0x20 alone, and any other value clears both.
      if ((at[50] & 0x02) == 0) {
        const uint8_t justification = at[54];
        at[50] &= ~0x30;
        at[50] |= justification == 0x01 ? 0x30 : justification == 0x02 ? 0x20 : 0x00;
      }
      const uint8_t pad = at[53];
      at[53] = at[55];
      StoreBE16(at + 54, 0);
      if ((at[52] & 0x01) != 0) {
        // A counted run of the one character, as every reader of a pad takes it.
        Buffer bytes;
        bytes.Append(kRun);
        bytes.Append(IsUcs2(types[i].charset) || types[i].charset == CharSet::CII ? 2 : 1);
        switch (types[i].charset) {
          case CharSet::UNICODE:
            bytes.Append(0);
            bytes.Append(pad);
            break;
          case CharSet::UNICODEL:
            bytes.Append(pad);
            bytes.Append(0);
            break;
          case CharSet::CII:
            bytes.Append(0x23);
            bytes.Append(pad);
            break;
          default:
            bytes.Append(pad);
        }
        // The bytes are already in compiled codes, so the pool must be past ConvertLiterals, which
        // would take the 1 in front for a character. The id replaces the pad character in the
        // record.
        StoreBE16(at + 54, literals.FindString(bytes, PoolMode::CountReference));
      }
    }
    // The fields at the end of the record each move up by two bytes.
    std::copy_backward(at + 72, at + 82, at + 84);
    at[72] = at[73] = 0;
    // Either bit of 0x0a takes precedence over 0x01: a value of 0x03 clears bytes 66 to 69, while
    // 0x01 alone keeps them. Both set byte 72, which the move above has just freed.
    if ((at[50] & 0x0a) != 0) {
      std::fill(at + 66, at + 70, 0);
      at[72] = 1;
    } else if ((at[50] & 0x01) != 0) {
      at[72] = 1;
    }
    std::fill(at + 84, at + 88, 0);
    // Decoded again so that the list agrees with the changed bytes; the id is carried over from
    // the old entry.
    types[i] = TypeRec::Decode(types[i].id, std::span<const uint8_t, TypeRec::kSize>(at, TypeRec::kSize));
  }
}

// The minor version kept here does not change with the header, so the other conversions still
// choose by the version the map was written in.
void OlderMap::ConvertHeader(XCFHeader& header) const { header.BecomeCurrent(); }

}  // namespace nexapi
