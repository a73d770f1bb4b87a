// Texts for the tests of the character sets.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "charset/convert.h"

namespace nexapi::test {

inline constexpr CharSet kMultiByteSets[] = {CharSet::UNICODE,  CharSet::EUC, CharSet::SJIS,
                                             CharSet::QEL,      CharSet::CII, CharSet::JIS,
                                             CharSet::UNICODEL, CharSet::UTF8};

// "0E 42C1" as bytes, in a block of just their size, so that reading past them is caught.
inline std::vector<uint8_t> FromHex(std::string_view hex) {
  std::string digits(hex);
  std::erase(digits, ' ');
  std::vector<uint8_t> bytes(digits.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::stoi(digits.substr(2 * i, 2), nullptr, 16);
  return bytes;
}

inline std::vector<uint8_t> Bytes(ByteView bytes) { return {bytes.begin(), bytes.end()}; }

inline std::vector<uint8_t> Converted(CharSet from, CharSet to, ByteView text) {
  Buffer scratch;
  return Bytes(InCharSet(from, to, text, scratch));
}

inline std::vector<uint8_t> In(CharSet set, std::string_view utf8) {
  return Converted(CharSet::UTF8, set, AsBytes(utf8));
}

// What a routine appends to the buffer that it takes last.
template <typename Routine, typename... Arguments>
std::vector<uint8_t> Output(Routine routine, const Arguments&... arguments) {
  Buffer out(AsBytes("*"));
  routine(arguments..., out);
  return Bytes(Drop(out, 1));
}

}  // namespace nexapi::test
