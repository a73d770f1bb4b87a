/*
 * Opens an ICU converter by name, works out how its characters lie in the bytes, and decodes text
 * one unit at a time, a unit being a character, a shift or an invalid piece. One converter serves
 * whole texts and drops or substitutes what is invalid; the decoders stop there instead, so that
 * the caller learns of it. Stateful sets need a decoder borrowed for the length of a walk, which
 * returns to a pool afterwards. Other sets can be decoded at any character through a table of
 * single bytes and one shared decoder.
 */
#include "unicode/icu_set.h"

#include <algorithm>
#include <new>

#include <unicode/ucnv.h>

namespace nexapi {
namespace {

using Layout = IcuSet::Layout;

// More than any character takes, with the state changes that only its converter can tell from it.
constexpr size_t kLongestUnit = 127;

// ICU counts the bytes for one UTF-16 unit. UTF-16BE has 2 as both least and most and gives 2;
// UTF-8 ranges from 1 to 3 and gives 0.
size_t icuGetCharLen(const UConverter* converter) {
  const int8_t width = ucnv_getMinCharSize(converter);
  return width == ucnv_getMaxCharSize(converter) ? static_cast<size_t>(width) : 0;
}

// isStateful() compares positions in the enum, so a layout returned here also settles whether a
// walk needs its own decoder.
Layout LayoutOf(const UConverter* converter) {
  switch (ucnv_getType(converter)) {
    case UCNV_UTF8:
      return Layout::Utf8;
    case UCNV_EBCDIC_STATEFUL:
      return Layout::ShiftOutIn;
    case UCNV_ISO_2022:
      return Layout::Iso2022;
    case UCNV_HZ:
      return Layout::Tilde;
    case UCNV_ISCII:
      return Layout::Iscii;
    case UCNV_UTF7:
    case UCNV_IMAP_MAILBOX:
    case UCNV_SCSU:
    case UCNV_BOCU1:
      return Layout::Contextual;
    default:
      return icuGetCharLen(converter) == 1 ? Layout::SingleByte : Layout::MultiByte;
  }
}

// ESC, intermediate bytes, a final byte. The single shifts ESC N and ESC O belong to the character behind
// them.
size_t EscapeSequenceLength(ByteView text) {
  constexpr size_t kLongestEscape = 4;
  const auto isIntermediate = [](uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; };
  // ESC $ B is 1B 24 42: 24 is intermediate, 42 is final, and the length is 3. Cutting the text to
  // four bytes makes a longer or unfinished sequence give 0, which leaves it to the converter.
  text = Take(text, kLongestEscape);
  if (text.size() < 3 || text[0] != kEscape || !isIntermediate(text[1])) return 0;
  const auto last = std::find_if_not(text.begin() + 1, text.end(), isIntermediate);
  return last == text.end() ? 0 : static_cast<size_t>(last - text.begin()) + 1;
}

void PassShift(UConverter* decoder, ByteView shift) {
  UErrorCode status = U_ZERO_ERROR;
  UChar unused[kLongestUnit];
  UChar* target = unused;
  const char* source = AsText(shift).data();
  // What counts is the state that the decoder is left in; any output is discarded. Without the
  // flush the state carries over to the next call.
  ucnv_toUnicode(decoder, &target, std::end(unused), &source, source + shift.size(), nullptr, false, &status);
}

IcuSet::Unit NextCharacter(UConverter* decoder, ByteView text) {
  const std::string_view bytes = AsText(Take(text, kLongestUnit));
  const char* source = bytes.data();
  UErrorCode status = U_ZERO_ERROR;
  UChar32 codePoint = 0;
  // A character that stands for several code points leaves the later ones in the converter.
  while (source == bytes.data() && U_SUCCESS(status))
    codePoint = ucnv_getNextUChar(decoder, &source, bytes.data() + bytes.size(), &status);

  // At least one byte is reported even when the converter consumed none, so that a walk over bad
  // input moves on.
  const size_t length = std::max<size_t>(1, static_cast<size_t>(source - bytes.data()));
  if (U_SUCCESS(status)) return {length, static_cast<char32_t>(codePoint)};
  // ICU gives this error when the input held no character, as with a bare state change. Other
  // errors mean invalid or cut-off bytes, which come back with no code point.
  return {.length = length, .isShift = status == U_INDEX_OUTOFBOUNDS_ERROR};
}

// ICU's converter reads ahead of the character that it gives, so each is shown to it alone, behind its
// attribute. The nukta, a second danda, and the sign of short e after the letter a each make one character
// with the byte before them, which the converter gives only when it sees the two together.
IcuSet::Unit NextIsciiUnit(IcuSet::Decoder& decoder, ByteView text) {
  constexpr uint8_t kExtension = 0xF0;
  constexpr uint8_t kJoiners[] = {0xE0, 0xE9, 0xEA};
  const bool isPair = text[0] == IcuSet::kIsciiAttribute || text[0] == kExtension;
  const ByteView unit = Take(text, isPair ? IcuSet::kIsciiAttributeLength : 1);
  if (unit[0] == IcuSet::kIsciiAttribute) {
    // This is a view into the text, which must therefore outlive the decoder's use.
    decoder.isciiAttribute = unit;
    return {.length = unit.size(), .isShift = true};
  }
  // The attribute lapses before the line end itself is decoded.
  if (unit[0] == '\n' || unit[0] == '\r') decoder.isciiAttribute = {};
  // A halant followed by another halant or by the nukta is one with no joiner or one with a joiner after it.
  constexpr uint8_t kHalant = 0xE8, kNukta = 0xE9, kInvisible = 0xD9;
  constexpr char32_t kZeroWidthNonJoiner = 0x200C, kZeroWidthJoiner = 0x200D;
  // The flag is cleared as it is read, so of three halants in a row the first is decoded, the
  // second gives U+200C, and the third counts as a first again.
  const bool afterHalant = std::exchange(decoder.afterHalant, false);
  if (afterHalant && unit[0] == kHalant) return {1, kZeroWidthNonJoiner};
  if ((afterHalant && unit[0] == kNukta) || unit[0] == kInvisible) return {1, kZeroWidthJoiner};
  decoder.afterHalant = unit[0] == kHalant;

  const auto decode = [&](ByteView bytes) {
    // Room for an attribute of two bytes and a unit of two. The reset below forgets the script, so
    // the attribute is replayed before each unit.
    uint8_t alone[4];
    uint8_t* end = CopyBytes(CopyBytes(alone, decoder.isciiAttribute), bytes);
    ucnv_resetToUnicode(decoder.converter.get());
    return NextCharacter(decoder.converter.get(), {alone, end}).codePoint;
  };
  const char32_t single = decode(unit);
  if (unit.size() == 1 && text.size() > 1 && single != kNoCodePoint &&
      std::ranges::count(kJoiners, text[1])) {
    const char32_t joined = decode(text.first(2));
    // If the pair yields the same character as the first byte alone, nothing was joined, and the
    // second byte is left for the next call.
    if (joined != kNoCodePoint && joined != single) return {2, joined};
  }
  return {unit.size(), single};
}

}  // namespace

void IcuSet::CloseConverter::operator()(UConverter* converter) const { ucnv_close(converter); }

std::unique_ptr<IcuSet> IcuSet::Open(const char* name) {
  if (!name) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  OwnedConverter converter(ucnv_open(name, &status));
  // Lack of memory is thrown, while null stands for a set that ICU cannot open.
  if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
  if (U_FAILURE(status)) return nullptr;
  return std::unique_ptr<IcuSet>(new IcuSet(name, std::move(converter)));
}

// The name is kept as a pointer and read again for each new decoder, so it must outlive the set.
// OpenDecoder() needs name_ already here, which holds because name_ is declared before
// statelessDecoder_.
IcuSet::IcuSet(const char* name, OwnedConverter converter)
    : name_(name),
      converter_(std::move(converter)),
      statelessDecoder_(OpenDecoder()),
      fixedWidth_(icuGetCharLen(converter_.get())),
      layout_(LayoutOf(converter_.get())),
      isMultiByteTable_(ucnv_getType(converter_.get()) == UCNV_MBCS) {
  for (size_t value = 0; value < singleBytes_.size(); ++value) {
    const auto byte = static_cast<uint8_t>(value);
    // Each byte is tried from the initial state. In UTF-8, 0x41 gives U+0041, while the lead byte
    // 0xC3 gives kNoCodePoint and sends Decode() to the converter.
    ucnv_resetToUnicode(statelessDecoder_.get());
    singleBytes_[byte] = NextCharacter(statelessDecoder_.get(), {&byte, 1}).codePoint;
  }
}

UConverter* IcuSet::Converter(InvalidChars invalidChars) {
  UConverter* converter = converter_.get();
  // A new ICU converter substitutes by default, as the initial invalidChars_ says, so callbacks
  // are set just when the option changes.
  if (invalidChars != invalidChars_) {
    const bool drop = invalidChars == InvalidChars::Drop;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter, drop ? UCNV_TO_U_CALLBACK_SKIP : UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr,
                        nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter, drop ? UCNV_FROM_U_CALLBACK_SKIP : UCNV_FROM_U_CALLBACK_SUBSTITUTE,
                          nullptr, nullptr, nullptr, &status);
    invalidChars_ = invalidChars;
  }
  // An earlier use may have ended inside a character or a shift. Every call hands out the same
  // converter, so it also ends the previous caller's use.
  ucnv_reset(converter);
  return converter;
}

IcuSet::OwnedConverter IcuSet::OpenDecoder() const {
  UErrorCode status = U_ZERO_ERROR;
  OwnedConverter decoder(ucnv_open(name_, &status));
  // NextCharacter() recognises invalid bytes by the error that this callback lets through. If the
  // opening failed, ICU returns at once on the failed status, so one check afterwards covers both
  // calls.
  ucnv_setToUCallBack(decoder.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) throw std::bad_alloc();  // the name has opened before
  return decoder;
}

IcuSet::Decoder IcuSet::BorrowDecoder() {
  if (spareDecoders_.empty()) {
    // With two walks at once the count reaches 2 and so does the room, and both decoders can come
    // back without an allocation.
    spareDecoders_.reserve(++decoderCount_);
    spareDecoders_.push_back(OpenDecoder());
  }
  Decoder decoder;
  // The deleter gives the decoder back to this set instead of closing it, so the set must outlive
  // the loan.
  decoder.converter = {spareDecoders_.back().release(), {this}};
  spareDecoders_.pop_back();
  ucnv_resetToUnicode(decoder.converter.get());
  return decoder;
}

void IcuSet::GiveBack(UConverter* decoder) { spareDecoders_.emplace_back(decoder); }

size_t IcuSet::ShiftLength(ByteView text) const {
  const bool isShiftByte = text[0] == kShiftOut || text[0] == kShiftIn;
  switch (layout_) {
    case Layout::ShiftOutIn:
      return isShiftByte ? 1 : 0;
    case Layout::Iso2022:
      return isShiftByte ? 1 : EscapeSequenceLength(text);
    case Layout::Tilde:
      // "~~" is no shift but an escaped tilde, and is left to the converter.
      return AsText(text).starts_with("~{") || AsText(text).starts_with("~}") ? 2 : 0;
    default:
      return 0;
  }
}

IcuSet::Unit IcuSet::Decode(Decoder& decoder, ByteView text) const {
  if (layout_ == Layout::Iscii) return NextIsciiUnit(decoder, text);
  // Shifts are split off here because the converter would swallow them into the next character: 0E
  // and a double-byte character would come back as one unit of length 3 instead of units of 1 and
  // 2.
  const size_t shiftLength = ShiftLength(text);
  if (shiftLength == 0) return NextCharacter(decoder.converter.get(), text);
  PassShift(decoder.converter.get(), text.first(shiftLength));
  return {.length = shiftLength, .isShift = true};
}

IcuSet::Unit IcuSet::Decode(ByteView text) const {
  const char32_t codePoint = CodePointOf(text[0]);
  // In a single-byte set a byte missing from the table is invalid and final; elsewhere it may
  // begin a longer character.
  if (codePoint != kNoCodePoint || layout_ == Layout::SingleByte) return {1, codePoint};
  ucnv_resetToUnicode(statelessDecoder_.get());
  return NextCharacter(statelessDecoder_.get(), text);
}

}  // namespace nexapi
