#include "textfn/base64.h"

#include <array>

namespace nexapi {
namespace {

constexpr char kBase64Table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kGroupsPerLine = 19;  // 76 characters
constexpr uint8_t kPad = '=';
constexpr uint8_t kCR = 0x0D;
constexpr uint8_t kLF = 0x0A;

uint8_t ValueOf(uint8_t code) {
  if (code >= 'A' && code <= 'Z') return static_cast<uint8_t>(code - 'A');
  if (code >= 'a' && code <= 'z') return static_cast<uint8_t>(code - 'a' + 26);
  if (code >= '0' && code <= '9') return static_cast<uint8_t>(code - '0' + 52);
  if (code == '+') return 62;
  if (code == '/') return 63;
  return 0;
}

// Space, tab, line feed, vertical tab, form feed and carriage return.
bool IsWhiteSpace(uint8_t code) { return code == ' ' || (code >= 0x09 && code <= 0x0D); }

// The characters of one group of four as they come, and the bytes they give.
class Group {
 public:
  bool full() const { return count_ == 4; }
  bool empty() const { return count_ == 0; }
  void Add(uint8_t code) { codes_[count_++] = code; }

  // The bytes of a complete group, or of the places that a last group holds.
  void AppendTo(Buffer& out) {
    for (size_t place = count_; place < 4; ++place) codes_[place] = 0;
    const unsigned w = ValueOf(codes_[0]), x = ValueOf(codes_[1]), y = ValueOf(codes_[2]),
                   z = ValueOf(codes_[3]);
    out.Append(static_cast<uint8_t>(w << 2 | x >> 4));
    if (count_ >= 3 && codes_[2] != kPad) out.Append(static_cast<uint8_t>((x << 4 | y >> 2) & 0xFF));
    if (count_ == 4 && codes_[3] != kPad) out.Append(static_cast<uint8_t>((y << 6 | z) & 0xFF));
    count_ = 0;
  }

 private:
  std::array<uint8_t, 4> codes_{};
  size_t count_ = 0;
};

}  // namespace

size_t Base64Length(size_t count) {
  const size_t groups = (count + 2) / 3;
  const size_t lines = groups / kGroupsPerLine;
  const size_t rest = groups - lines * kGroupsPerLine;
  return lines * 78 + (rest > 0 ? rest * 4 + 2 : 0);
}

void AppendBase64(ByteView bytes, Buffer& out) {
  out.Reserve(out.size() + Base64Length(bytes.size()));
  size_t groupsOnLine = 0;
  for (size_t start = 0; start < bytes.size(); start += 3) {
    const size_t count = std::min<size_t>(3, bytes.size() - start);
    const unsigned group = static_cast<unsigned>(bytes[start]) << 16 |
                           (count > 1 ? static_cast<unsigned>(bytes[start + 1]) << 8 : 0) |
                           (count > 2 ? bytes[start + 2] : 0);
    out.Append(static_cast<uint8_t>(kBase64Table[group >> 18 & 0x3F]));
    out.Append(static_cast<uint8_t>(kBase64Table[group >> 12 & 0x3F]));
    out.Append(count > 1 ? static_cast<uint8_t>(kBase64Table[group >> 6 & 0x3F]) : kPad);
    out.Append(count > 2 ? static_cast<uint8_t>(kBase64Table[group & 0x3F]) : kPad);
    if (++groupsOnLine == kGroupsPerLine) {
      out.Append(kCR);
      out.Append(kLF);
      groupsOnLine = 0;
    }
  }
  if (groupsOnLine > 0) {
    out.Append(kCR);
    out.Append(kLF);
  }
}

void AppendBase64Decoded(ByteView text, Buffer& out) {
  out.Reserve(out.size() + (text.size() + 3) / 4 * 3);
  Group group;
  for (const uint8_t code : text) {
    if (IsWhiteSpace(code)) continue;
    group.Add(code);
    if (group.full()) group.AppendTo(out);
  }
  if (!group.empty()) group.AppendTo(out);
}

}  // namespace nexapi
