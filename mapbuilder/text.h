// Ways to spell bytes that are not ASCII. Texts are given in UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mapbuilder {

// Ids from 12 on name ICU's converters; cast the number for one that is not listed.
enum class Charset : uint8_t {
  Native,
  Ascii,
  Ebcdic,
  Ucs2Be,
  Euc,
  Sjis,
  Qel,
  Cii,
  Jis,
  Ucs2Le,
  Utf8,
  Latin1,
  IcuUtf8,
  IcuUtf16,
  IcuUtf16Be,
  IcuUtf16Le,
  IcuUtf32,
};

// Hex("01 2C") is those two bytes.
std::string Hex(std::string_view digits);

// The text in the encoding that iconv knows by this name.
std::string Encoded(std::string_view text, const char* encoding);

// Text that is not ASCII is supported in EBCDIC, UTF-16, EUC, Shift_JIS, JIS, Latin-1 and UTF-8.
std::string Encoded(std::string_view text, Charset charset);

inline std::string Ebcdic(std::string_view text) { return Encoded(text, Charset::Ebcdic); }
inline std::string Utf16Be(std::string_view text) { return Encoded(text, Charset::Ucs2Be); }
inline std::string Utf16Le(std::string_view text) { return Encoded(text, Charset::Ucs2Le); }

}  // namespace mapbuilder
