// A character set as ICU serves it. The rest of the engine reaches it through Encoding and CharReader.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/bytes.h"
#include "charset/codec.h"
#include "unicode/icu_cache.h"

namespace nexapi {

class IcuSet {
 public:
  // How characters lie in the bytes.
  enum class Layout : uint8_t {
    SingleByte,
    Utf8,
    MultiByte,   // a character can be decoded wherever it stands
    ShiftOutIn,  // double-byte runs between 0x0E and 0x0F
    Iso2022,     // escape sequences, shift-out and shift-in
    Tilde,       // double-byte runs between "~{" and "~}"
    Iscii,       // attribute codes that choose a script up to the end of the line
    Contextual,  // what came before decides, in ways that only the converter knows
  };

  // In ISCII, this byte and the next choose the script up to the end of the line.
  static constexpr uint8_t kIsciiAttribute = 0xEF;
  static constexpr size_t kIsciiAttributeLength = 2;

  // The bytes of one character, or of one shift.
  struct Unit {
    size_t length;
    char32_t codePoint = kNoCodePoint;
    bool isShift = false;
  };

  struct CloseConverter {
    void operator()(UConverter* converter) const;
  };
  using OwnedConverter = std::unique_ptr<UConverter, CloseConverter>;

  // Out of line, so that ending a walk without a decoder, as most are, costs only the test for one.
  struct ReturnDecoder {
    IcuSet* lender;
    void operator()(UConverter* decoder) const { lender->GiveBack(decoder); }
  };
  // The state of one walk through one text.
  struct Decoder {
    std::unique_ptr<UConverter, ReturnDecoder> converter{nullptr, {}};  // on loan; stops at invalid bytes
    ByteView isciiAttribute;                                            // the one in force
    bool afterHalant = false;                                           // of ISCII, which a second one joins
  };

  // Null when there is no name or no such converter.
  static std::unique_ptr<IcuSet> Open(const char* name);

  Layout layout() const { return layout_; }
  bool isStateful() const { return layout_ >= Layout::ShiftOutIn; }
  // ICU's multi-byte table type, the sets in which comparisons fold full-width forms.
  bool isMultiByteTable() const { return isMultiByteTable_; }
  // The bytes of every UTF-16 unit; 0 when that varies.
  size_t fixedWidth() const { return fixedWidth_; }
  // The character that a byte is on its own, in the initial state.
  char32_t CodePointOf(uint8_t byte) const { return singleBytes_[byte]; }

  // The converter for whole texts, in its initial state.
  UConverter* Converter(InvalidChars invalidChars);

  Decoder BorrowDecoder();
  // The first unit of `text`, which must not be empty; it is never empty itself. `decoder` has read what came
  // before.
  Unit Decode(Decoder& decoder, ByteView text) const;
  // The same for a set that is not stateful.
  Unit Decode(ByteView text) const;

 private:
  IcuSet(const char* name, OwnedConverter converter);

  OwnedConverter OpenDecoder() const;
  void GiveBack(UConverter* decoder);
  size_t ShiftLength(ByteView text) const;

  const char* name_;
  OwnedConverter converter_;
  InvalidChars invalidChars_ = InvalidChars::Substitute;
  OwnedConverter statelessDecoder_;
  std::vector<OwnedConverter> spareDecoders_;  // has room for all on loan, so that returning one cannot fail
  size_t decoderCount_ = 0;
  size_t fixedWidth_;
  Layout layout_;
  bool isMultiByteTable_;
  std::array<char32_t, UINT8_MAX + 1> singleBytes_;
};

}  // namespace nexapi
