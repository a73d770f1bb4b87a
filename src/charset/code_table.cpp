#include "charset/code_table.h"

#include <unicode/ucnv.h>

#include "base/endian.h"
#include "base/heap.h"

namespace nexapi {
namespace {

// Vendors disagree on the code points of a few symbols of JIS X 0208. Either one is written as the symbol.
struct Twins {
  uint16_t sjis;
  uint16_t euc;
  char16_t standard;
  char16_t vendor;
};

constexpr Twins kDash = {0x815C, 0xA1BD, 0x2015, 0x2014};
constexpr Twins kTwins[] = {
    kDash,
    {0x8160, 0xA1C1, 0x301C, 0xFF5E},  // wave dash
    {0x8161, 0xA1C2, 0x2016, 0x2225},  // double vertical line
    {0x817C, 0xA1DD, 0x2212, 0xFF0D},  // minus
    {0x8191, 0xA1F1, 0x00A2, 0xFFE0},  // cent
    {0x8192, 0xA1F2, 0x00A3, 0xFFE1},  // pound
    {0x81CA, 0xA2CC, 0x00AC, 0xFFE2},  // not
};

// Asks ICU about single characters.
class Probe {
 public:
  Probe(CharSet set, const char* icuName) : set_(set) {
    UErrorCode status = U_ZERO_ERROR;
    converter_.adoptInstead(ucnv_open(icuName, &status));
    ucnv_setToUCallBack(converter_.getAlias(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter_.getAlias(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
    // The tables are part of ICU's library, so only memory can be lacking.
    if (U_FAILURE(status)) throw OutOfMemory(Allocation::Buffer, 0);
  }

  std::optional<char16_t> CodePoint(uint16_t code) {
    char bytes[3];
    int32_t length = 0;
    if (code > 0xFF) {
      const bool threeByteEuc = set_ == CharSet::EUC && !(code & CodeTable::kTwoByteEucBit);
      if (set_ == CharSet::QEL) bytes[length++] = kShiftOut;
      if (threeByteEuc) bytes[length++] = static_cast<char>(CodeTable::kThreeByteEucLead);
      if (threeByteEuc) code |= CodeTable::kTwoByteEucBit;
      bytes[length++] = static_cast<char>(code >> 8);
    }
    bytes[length++] = static_cast<char>(code);

    char16_t result[4];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t count = ucnv_toUChars(converter_.getAlias(), result, 4, bytes, length, &status);
    return U_SUCCESS(status) && count == 1 ? std::optional(result[0]) : std::nullopt;
  }

  // Whether `code` is the one to write for a code point that has several.
  bool IsPreferred(uint16_t code, char16_t codePoint) {
    uint8_t bytes[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_fromUChars(converter_.getAlias(), reinterpret_cast<char*>(bytes),
                                           sizeof bytes, &codePoint, 1, &status);
    return U_SUCCESS(status) && length >= 2 && LoadBE16(bytes + (set_ == CharSet::QEL ? 1 : 0)) == code;
  }

 private:
  CharSet set_;
  icu::LocalUConverterPointer converter_;
};

bool MayBeAssigned(CharSet set, uint16_t code) {
  if (code <= 0xFF) return true;
  return code >= (set == CharSet::QEL ? 0x4040 : 0x8100) && (code & 0xFF) >= 0x21;
}

}  // namespace

const CodeTable& CodeTable::Sjis() {
  static const CodeTable table(CharSet::SJIS, "ibm-943_P15A-2003");
  return table;
}

const CodeTable& CodeTable::Euc() {
  static const CodeTable table(CharSet::EUC, "euc-jp-2007");
  return table;
}

const CodeTable& CodeTable::Qel() {
  static const CodeTable table(CharSet::QEL, "ibm-939_P120-1999");
  return table;
}

CodeTable::CodeTable(CharSet set, const char* icuName) {
  codePoints_.fill(kUnassigned);
  codes_.fill(kUnassigned);
  Probe probe(set, icuName);
  for (uint16_t code = 0; code != kUnassigned; ++code) {
    if (!MayBeAssigned(set, code)) continue;
    // ICU's Shift_JIS exchanges three control characters.
    const bool isAscii = set != CharSet::QEL && code < 0x80;
    const std::optional<char16_t> codePoint = isAscii ? static_cast<char16_t>(code) : probe.CodePoint(code);
    if (!codePoint) continue;
    codePoints_[code] = *codePoint;
    if (!Code(*codePoint) || probe.IsPreferred(code, *codePoint)) codes_[*codePoint] = code;
  }
  set == CharSet::QEL ? UseStandardDash() : UseStandardSymbols(set);
  AddTwins();
}

void CodeTable::UseStandardSymbols(CharSet set) {
  for (const Twins& twins : kTwins) {
    const uint16_t code = set == CharSet::SJIS ? twins.sjis : twins.euc;
    codePoints_[code] = twins.standard;
    codes_[twins.standard] = codes_[twins.vendor] = code;
  }
  // The Roman half of JIS X 0201 has these two in place of the backslash and the tilde.
  codes_[u'¥'] = '\\';
  codes_[u'‾'] = '~';
}

// The only symbol that QEL would otherwise give back differently from the other sets.
void CodeTable::UseStandardDash() { codePoints_[codes_[kDash.vendor]] = kDash.standard; }

void CodeTable::AddTwins() {
  for (const Twins& twins : kTwins) {
    if (!Code(twins.standard)) codes_[twins.standard] = codes_[twins.vendor];
    if (!Code(twins.vendor)) codes_[twins.vendor] = codes_[twins.standard];
  }
}

}  // namespace nexapi
