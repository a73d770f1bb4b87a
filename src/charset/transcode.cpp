// Text goes through code points a batch at a time, so that eight decoding and eight encoding loops serve all
// the pairs of sets.
#include "charset/transcode.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "charset/code_points.h"

namespace nexapi {
namespace {

constexpr size_t kBatchSize = 512;
constexpr size_t kLongestShift = 3;
constexpr char32_t kReplacementCharacter = 0xFFFD;

// Whether a byte can continue a character.
constexpr bool MayTrail(CharSet set, uint8_t byte) {
  switch (set) {
    case CharSet::UTF8:
      return U8_IS_TRAIL(byte);
    case CharSet::EUC:
      return byte >= 0xA1;
    case CharSet::SJIS:
      return byte >= 0x40;
    case CharSet::QEL:
      return byte != kShiftIn && byte != kShiftOut;
    case CharSet::CII:
    case CharSet::JIS:
      return IsJisByte(byte);
    default:
      return true;
  }
}

// A broken character must not take a good one with it, such as the line end after a stray lead byte.
size_t BrokenLength(CharSet set, ByteView unit) {
  size_t length = 1;
  while (length < unit.size() && MayTrail(set, unit[length])) ++length;
  return length;
}

constexpr bool ExtendsAscii(CharSet set) {
  return set == CharSet::UTF8 || set == CharSet::EUC || set == CharSet::SJIS;
}

struct Source {
  ByteView rest;
  ShiftState state = ShiftState::Single;
};

// Fills as much of the batch as the source allows, and returns how much that is.
template <typename Codec>
[[gnu::flatten]] size_t DecodeBatch(const Codec codec, Source& source,
                                    std::span<char32_t, kBatchSize> batch) {
  auto [rest, state] = source;
  size_t count = 0;
  while (!rest.empty() && count < kBatchSize) {
    if (ExtendsAscii(Codec::kSet) && rest[0] < 0x80) {
      batch[count++] = rest[0];
      rest = rest.subspan(1);
      continue;
    }
    const TextUnit unit = NextUnit(Codec::kSet, rest, state);
    ByteView bytes = rest.first(unit.length);
    if (!unit.isShift) {
      char32_t codePoint = unit.isCut ? kNoCodePoint : codec.Decode(bytes, state);
      if (codePoint == kNoCodePoint) [[unlikely]] {
        bytes = bytes.first(BrokenLength(Codec::kSet, bytes));
      } else if (IsUcs2(Codec::kSet) && U16_IS_LEAD(codePoint) && rest.size() >= 4) [[unlikely]] {
        if (const char32_t trail = codec.Decode(rest.subspan(2, 2), state); U16_IS_TRAIL(trail)) {
          codePoint = U16_GET_SUPPLEMENTARY(codePoint, trail);
          bytes = rest.first(4);
        }
      }
      batch[count++] = codePoint;
    }
    rest = rest.subspan(bytes.size());
  }
  source = {rest, state};
  return count;
}

template <typename Codec>
Encoded Substitute(const Codec& codec) {
  const Encoded replacement = codec.Encode(kReplacementCharacter);
  return replacement.length != 0 ? replacement : codec.Encode('?');
}

// Returns the state in which the output is left.
template <typename Codec>
[[gnu::flatten]] ShiftState EncodeBatch(const Codec codec, std::span<const char32_t> batch, ShiftState state,
                                        Buffer& out) {
  uint8_t bytes[kBatchSize * (kLongestShift + sizeof Encoded::bytes)];
  uint8_t* end = bytes;
  for (const char32_t codePoint : batch) {
    if (ExtendsAscii(Codec::kSet) && codePoint < 0x80) {
      *end++ = static_cast<uint8_t>(codePoint);
      continue;
    }
    Encoded encoded = codec.Encode(codePoint);
    if (encoded.length == 0) [[unlikely]]
      encoded = Substitute(codec);
    if (HasShifts(Codec::kSet) && encoded.state != state) {
      state = encoded.state;
      end = CopyBytes(end, ShiftSequence(Codec::kSet, state));
    }
    std::memcpy(end, &encoded.bytes, sizeof encoded.bytes);
    end += encoded.length;
  }
  out.Append(ByteView(bytes, end));
  return state;
}

// Shift_JIS to UTF-8 is the pair that long texts are most often converted between, so it goes by a table
// from each code to what the batches above make of it: the UTF-8 bytes, and how many source bytes they take.
// A code that is no character takes only its lead byte when its second byte cannot continue one.
class SjisToUtf8 {
 public:
  static const SjisToUtf8& Table() {
    static const SjisToUtf8 table;
    return table;
  }

  void Append(ByteView text, Buffer& out) const {
    // Any byte becomes at most three, the most that a code point of Shift_JIS needs in UTF-8.
    constexpr size_t kGrowth = 3;
    constexpr size_t kChunk = size_t{1} << 16;
    for (size_t at = 0; at < text.size();) {
      const size_t end = std::min(text.size(), at + kChunk);
      const MutableBytes room = out.Extend(kGrowth * (end - at));
      uint8_t* to = room.data();
      while (at < end) {
        const uint8_t lead = text[at];
        if (lead < 0x80) {
          *to++ = lead;
          ++at;
          continue;
        }
        const bool isPair = codec_detail::SjisLength(lead) == 2;
        if (isPair && at + 1 == text.size()) {
          to = CopyBytes(to, kReplacement);
          ++at;
          continue;
        }
        const Step& step = steps_[isPair ? lead << 8 | text[at + 1] : lead];
        std::memcpy(to, step.bytes, sizeof step.bytes);
        to += step.written;
        at += step.read;
      }
      out.Truncate(out.size() - static_cast<size_t>(room.data() + room.size() - to));
    }
  }

 private:
  struct Step {
    uint8_t bytes[3];
    uint8_t written : 4;
    uint8_t read : 4;
  };

  static constexpr uint8_t kReplacementBytes[] = {0xEF, 0xBF, 0xBD};
  static constexpr ByteView kReplacement{kReplacementBytes};

  SjisToUtf8() {
    const SjisCodec sjis;
    const Utf8Codec utf8;
    for (size_t code = 0; code < steps_.size(); ++code) {
      const uint8_t bytes[] = {static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
      const ByteView unit = code <= 0xFF ? ByteView(bytes).last(1) : ByteView(bytes);
      ShiftState state = ShiftState::Single;
      const char32_t codePoint = sjis.Decode(unit, state);
      Encoded encoded = codePoint == kNoCodePoint ? Encoded{} : utf8.Encode(codePoint);
      if (encoded.length == 0) encoded = Substitute(utf8);
      Step& step = steps_[code];
      std::memcpy(step.bytes, &encoded.bytes, sizeof step.bytes);
      step.written = encoded.length;
      step.read = codePoint == kNoCodePoint ? BrokenLength(CharSet::SJIS, unit) : unit.size();
    }
  }

  std::array<Step, 0x10000> steps_;
};

}  // namespace

void Transcode(CharSet from, CharSet to, ByteView text, Buffer& out) {
  if (from == CharSet::SJIS && to == CharSet::UTF8) return SjisToUtf8::Table().Append(text, out);
  std::array<char32_t, kBatchSize> batch;
  ShiftState state = ShiftState::Single;
  for (Source source{text}; !source.rest.empty();) {
    const size_t count = WithCodec(from, [&](auto codec) { return DecodeBatch(codec, source, batch); });
    state = WithCodec(to, [&](auto codec) { return EncodeBatch(codec, {batch.data(), count}, state, out); });
  }
  if (state != ShiftState::Single) out.Append(ShiftSequence(to, ShiftState::Single));
}

}  // namespace nexapi
