#pragma once

#include <cstdint>

namespace nexapi {

// The id of a character set. 12 to 237 are ICU converters; 250 to 255 stand for the map's set, as 0 does.
enum class CharSet : uint8_t {
  NATIVE = 0,    // the map's own set
  ASCII = 1,     //
  EBCDIC = 2,    // code page 037
  UNICODE = 3,   // UCS-2, big-endian
  EUC = 4,       // EUC-JP
  SJIS = 5,      // Shift_JIS
  QEL = 6,       // EBCDIC with double-byte runs between shift-out and shift-in
  CII = 7,       // two-byte JIS X 0208 codes without escapes
  JIS = 8,       // seven-bit JIS with escapes
  UNICODEL = 9,  // UCS-2, little-endian
  UTF8 = 10,
  LATIN1 = 11,
  IcuUtf8 = 12,
  IcuUtf16 = 13,  // with a byte-order mark
  IcuUtf16BE = 14,
  IcuUtf16LE = 15,
  IcuUtf32 = 16,  // with a byte-order mark
  IcuUtf32BE = 17,
  IcuUtf32LE = 18,
  MIXED = 249,  // text joined from different sets
};

// UTF-16 as ICU holds it in memory.
inline constexpr CharSet kNativeUnicode = CharSet::IcuUtf16LE;

// The set that an id stands for in a map whose own set is `mapCharset`.
constexpr CharSet Resolve(CharSet set, CharSet mapCharset) {
  return set == CharSet::NATIVE || set > CharSet::MIXED ? mapCharset : set;
}

constexpr bool WeShouldUseICU(CharSet set) { return set > CharSet::LATIN1 && set < CharSet::MIXED; }

constexpr bool IsUcs2(CharSet set) { return set == CharSet::UNICODE || set == CharSet::UNICODEL; }

}  // namespace nexapi
