/*
 * Compares text that ICU decodes with a literal, a pattern or a second text, and reports the order
 * and, for a match, how many bytes of the data it covers. Each entry point builds one Matcher for
 * a single call and hands it to a walk of charset/match_walk.h, which asks it to take characters,
 * spaces, quotes and runs. The Matcher holds the cursor in the data; the walk brings a second
 * cursor for the other side, and the two advance together when characters agree. Bytes are
 * compared raw where both sides share a set, by code point in locale 0, and otherwise with the
 * help of the collator.
 */
#include "unicode/icu_match.h"

#include <optional>
#include <string>

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "charset/match_walk.h"
#include "unicode/collation.h"

namespace nexapi {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// From this locale on, the collator's order is the answer. Locale 1 uses the collator to find
// characters alike, but orders those that differ by code point when it goes character by
// character.
constexpr size_t kFirstCollatedLocale = 2;

void AppendUtf16(char32_t codePoint, std::u16string& text) {
  if (U_IS_BMP(codePoint)) {
    text += static_cast<char16_t>(codePoint);
  } else {
    text += {U16_LEAD(codePoint), U16_TRAIL(codePoint)};
  }
}

std::u16string Utf16Of(char32_t codePoint) {
  std::u16string text;
  AppendUtf16(codePoint, text);
  return text;
}

int OrderByCodePoints(const std::u16string& a, const std::u16string& b, bool ignoreCase) {
  const auto length = [](const std::u16string& text) { return static_cast<int32_t>(text.size()); };
  // The last argument asks for code point order. By plain units U+1F600, stored as D83D DE00,
  // would sort before U+FF21.
  if (!ignoreCase) return OrderOf(u_strCompare(a.data(), length(a), b.data(), length(b), true), 0);
  UErrorCode status = U_ZERO_ERROR;
  return OrderOf(
      u_strCaseCompare(a.data(), length(a), b.data(), length(b), U_COMPARE_CODE_POINT_ORDER, &status), 0);
}

// A position in a text. The character there is decoded when it is first asked for.
class Cursor {
 public:
  explicit Cursor(IcuText text) : text_(text) {}

  size_t position() const { return position_; }
  // From the position on, with any shifts that come before the character.
  ByteView rest() const { return text_.bytes.subspan(position_); }

  bool AtEnd() {
    if (!reader_) {
      base_ = position_;
      // A reader that begins inside the text sees none of the bytes before it, so the encoding is
      // derived from the whole text and not from the rest.
      reader_.emplace(base_ == 0 ? text_.encoding : text_.encoding.OrderedLike(text_.bytes), rest());
    }
    // NextChar() advances the reader, so its answer is kept until Next() or MoveTo() clears it.
    // Without that, asking twice would lose a character.
    if (!atEnd_) atEnd_ = !reader_->NextChar();
    return *atEnd_;
  }

  // These need a character: AtEnd() has said no.
  ByteView Front() const { return text_.bytes.subspan(base_ + reader_->offset()); }
  ByteView bytes() const { return reader_->bytes(); }
  bool decodes() const { return reader_->codePoint() != kNoCodePoint; }
  char32_t codePoint() const { return decodes() ? reader_->codePoint() : kReplacement; }
  size_t endOfChar() const { return base_ + reader_->endOffset(); }
  // Keeps the reader, and with it the decoding state; the following character is read when AtEnd()
  // is next called.
  void Next() {
    position_ = endOfChar();
    atEnd_.reset();
  }
  // Counts from the character itself, behind any shift. With a one-byte shift at position 0,
  // Skip(1) leads to position 2.
  void Skip(size_t bytes) { MoveTo(base_ + reader_->offset() + bytes); }

  // Decoding starts afresh there.
  void MoveTo(size_t position) {
    // base_ is stale until AtEnd() opens a new reader, so the accessors that need a character must
    // wait for that call.
    position_ = position;
    reader_.reset();
    atEnd_.reset();
  }

 private:
  IcuText text_;
  size_t position_ = 0;
  size_t base_ = 0;  // where the reader began
  std::optional<CharReader> reader_;
  std::optional<bool> atEnd_;
};

// MatchSameSet permits comparing raw bytes, MatchAcrossSets decodes both sides, and Order ranks
// two whole texts, where the second text's characters and not the set decide about folding to half
// width.
enum class Purpose : uint8_t { MatchSameSet, MatchAcrossSets, Order };

// The data of one comparison: the Subject of charset/match_walk.h.
class Matcher {
 public:
  Matcher(Purpose purpose, IcuText data, Encoding theirs, MatchState& state, MatchOptions options)
      : purpose_(purpose),
        at_(data),
        theirs_(theirs),
        state_(state),
        options_(options),
        collation_(data.encoding.cache(), options.locale, options.ignoreCase),
        isTableSet_(data.encoding.icuSet()->isMultiByteTable()),
        isBytewise_(purpose == Purpose::MatchSameSet && MatchesBytewise(data.encoding, options)) {}

  // After a mismatch the cursor may stand anywhere, so the length is given as 0.
  Match Conclude(int order) const { return {order, order == 0 ? at_.position() : 0}; }

  int MatchPattern(ByteView pattern) { return MatchText(pattern, state_.byCompareMode); }

  int OrderAgainst(ByteView text) {
    Cursor second({theirs_, text});
    return WalkBoth(*this, second, state_.byCompareMode);
  }

  bool AtEnd() { return at_.AtEnd(); }
  ByteView Front() const { return at_.Front(); }

  bool SkipSpace(SpaceRun run) {
    const size_t start = at_.position();
    for (size_t count = 0; !AtEnd(); ++count, at_.Next()) {
      const auto character = static_cast<UChar32>(at_.codePoint());
      // The limit counts characters for OfLiteral and bytes otherwise: three two-byte spaces count
      // as 3 or as 6. OfOrdering has no limit. The character that would pass the limit is left in
      // place.
      const size_t taken = run == SpaceRun::OfLiteral ? count + 1 : at_.endOfChar() - start;
      if (run == SpaceRun::OfOrdering ? !u_isspace(character)
                                      : !u_isWhitespace(character) || taken > kMaxSpaceRun)
        break;
    }
    // What follows a space is collated afresh, not as a continuation of the letters before it.
    // This happens even when no space was taken.
    context_.clear();
    return at_.position() > start;
  }

  bool OrdersBeforeSpace() const { return at_.codePoint() < U' '; }

  Quote FrontQuote() const {
    if (at_.codePoint() == U'"') return Quote::Double;
    return at_.codePoint() == U'\'' ? Quote::Single : Quote::None;
  }
  void SkipQuote() { at_.Next(); }

  bool TakeSame(Cursor& text) {
    // On false neither cursor has moved, so the caller can still try TakeAlike() on the same pair.
    if (at_.codePoint() != text.codePoint() || AreDifferentDebris(text)) return false;
    PassBoth(text);
    return true;
  }

  int TakeAlike(Cursor& text) {
    // Both sides read as U+FFFD here and would compare equal, so their bytes decide.
    if (AreDifferentDebris(text)) return CompareBytes(at_.bytes(), text.bytes());
    const int order = purpose_ == Purpose::MatchSameSet ? OrderInSameSet(at_.codePoint(), text.codePoint())
                                                        : OrderInContext(at_.codePoint(), text.codePoint());
    if (order == 0) PassBoth(text);
    return order;
  }

  int AfterData(Cursor& text) const {
    // The data has ended while the text goes on, which puts the data first. A match in the mode
    // with codes still succeeds if what remains may stand for no more than optional space.
    const bool hasCodes = purpose_ != Purpose::Order && mode_ == CompareMode::WithCodes;
    return hasCodes && IsOptionalSpaceOnly(text.Front()) ? 0 : -1;
  }

  int MatchRun(ByteView run) {
    if (isBytewise_) {
      const Match match = MatchBytes(at_.rest(), run);
      at_.MoveTo(at_.position() + match.length);
      return match.order;
    }
    if (purpose_ == Purpose::MatchSameSet) return MatchText(run, CompareMode::Plain);

    // Across sets the run is compared as a whole, since a collator may weigh several characters as
    // one letter. Data that ends early leaves `mine` the shorter string.
    const auto [mine, theirs] = TakeAsManyAs(run);
    if (options_.locale == 0) return OrderByCodePoints(mine, theirs, options_.ignoreCase);
    const int order = collation_.Compare(mine, theirs);
    // Folding can turn a difference into a match, but a difference that remains keeps the order
    // found without folding.
    const bool folds = order != 0 && options_.locale >= kFirstCollatedLocale && isTableSet_;
    return folds && collation_.ICUTransLitAndCompare(mine, theirs) == 0 ? 0 : order;
  }

  // A three-part element is its leading part, any word characters, and its suffix.
  int MatchThreePart(const BStr::Iterator& element) {
    if (const int order = WalkLiteral(*this, element->leading(), state_)) return order;
    return MatchAfterWord([&] {
      for (const LiteralElement& part : element->suffix()) {
        // Runs alone are compared; suffix elements of other kinds are passed over. A failed
        // attempt may leave the cursor moved, which MatchAfterWord() undoes.
        if (const int order = part.code == LiteralCode::Run ? ICUZCompLit(part.text()) : 0) return order;
      }
      return 0;
    });
  }

  ThreePartOutcome MatchThreePart(const LiteralElement& construct, ByteView /*rest*/) {
    // The count runs over the whole life of the matcher, retries included, and so bounds the work
    // when constructs are tried behind one word character after another. Past the limit the answer
    // is a mismatch without looking at the data.
    int order = ++threeParts_ > kMaxThreeParts ? 1 : MatchPattern(construct.leading().bytes());
    if (order == 0) order = MatchAfterWord([&] { return MatchPattern(construct.suffix().bytes()); });
    return {order, order != 0};
  }

 private:
  int MatchText(ByteView bytes, CompareMode mode) {
    // Equal bytes in the same set need no decoding. Otherwise the mode must be set before the
    // walk, because AfterData() reads it.
    if (TakeBytes(bytes)) return 0;
    mode_ = mode;
    Cursor text({theirs_, bytes});
    const int order = WalkPattern(*this, text, mode, state_);
    // The result is ignored: data without these bytes matches too, and its length then ends before
    // them.
    if (order == 0) TakeBytes(text.rest());  // the shift that closes both
    return order;
  }

  bool TakeBytes(ByteView bytes) {
    if (bytes.empty()) return true;
    // Across sets equal bytes can be different characters, so they prove nothing. A refusal leaves
    // the cursor where it was.
    if (purpose_ != Purpose::MatchSameSet || !StartsWith(at_.rest(), bytes)) return false;
    at_.MoveTo(at_.position() + bytes.size());
    return true;
  }

  // Bytes that do not decode all read as the replacement character, yet they are not all the same.
  bool AreDifferentDebris(const Cursor& text) const {
    return !at_.decodes() && !text.decodes() && !Equal(at_.bytes(), text.bytes());
  }

  void PassBoth(Cursor& text) {
    // OrderInContext() puts this in front of both sides, so one shared copy is kept, taken from
    // the text even where the data differs in case or width. Locale 0 and matches within one set
    // do not use it.
    if (purpose_ != Purpose::MatchSameSet && options_.locale != 0) AppendUtf16(text.codePoint(), context_);
    at_.Next();
    text.Next();
  }

  int OrderInSameSet(char32_t mine, char32_t theirs) const {
    const std::u16string a = Utf16Of(mine), b = Utf16Of(theirs);
    if (options_.locale == 0 || !isTableSet_) return OrderByCodePoints(a, b, options_.ignoreCase);
    // A collator ignores control characters, and would take one delimiter for another.
    const bool alike = !u_iscntrl(static_cast<UChar32>(mine)) && collation_.ICUTransLitAndCompare(a, b) == 0;
    return alike ? 0 : OrderOf(mine, theirs);
  }

  // Each character is collated behind what the texts have had in common, with which it may form one letter.
  int OrderInContext(char32_t mine, char32_t theirs) const {
    const std::u16string a = Utf16Of(mine), b = Utf16Of(theirs);
    if (options_.locale == 0) return OrderByCodePoints(a, b, options_.ignoreCase);
    // In traditional Spanish "ch" is a letter after "c". With "c" in the context, h against z
    // compares "ch" with "cz" and comes out greater, though h alone sorts before z.
    const int order = collation_.Compare(context_ + a, context_ + b);
    const bool folds = purpose_ == Purpose::Order ? icu_HasWideChars(b) : isTableSet_;
    if (order == 0 || (folds && collation_.ICUTransLitAndCompare(a, b) == 0)) return 0;
    return options_.locale >= kFirstCollatedLocale ? order : OrderOf(mine, theirs);
  }

  // Decodes a run, and takes as many characters of the data as that has, or all that are left.
  std::pair<std::u16string, std::u16string> TakeAsManyAs(ByteView run) {
    std::u16string mine, theirs;
    for (Cursor text({theirs_, run}); !text.AtEnd(); text.Next()) {
      AppendUtf16(text.codePoint(), theirs);
      // The run is still decoded to its end when the data is used up: five characters against
      // three left give strings of five and three.
      if (AtEnd()) continue;
      AppendUtf16(at_.codePoint(), mine);
      at_.Next();
    }
    return {std::move(mine), std::move(theirs)};
  }

  // Matches a run by the collation, whatever the locale.
  int ICUZCompLit(ByteView run) {
    const auto [mine, theirs] = TakeAsManyAs(run);
    const int order = collation_.Compare(mine, theirs);
    // Wide characters in the data make the folded comparison replace the first one altogether, its
    // order included.
    return order != 0 && icu_HasWideChars(mine) ? collation_.ICUTransLitAndCompare(mine, theirs) : order;
  }

  // Tries `match` here, and then behind each word character.
  template <typename Action>
  int MatchAfterWord(Action match) {
    // With data "ab:x" and a suffix ":", the attempts at a and b fail and the one at position 2
    // succeeds, leaving the cursor behind the colon. A digit is no word character here and ends
    // the search, as does passing kMaxSkipped bytes; the order is then that of the last attempt.
    for (const size_t start = at_.position();; at_.Next()) {
      const size_t here = at_.position();
      const int order = match();
      if (order == 0) return 0;
      // A cursor that has not moved keeps its reader, which saves decoding afresh. After a move,
      // AtEnd() below opens the new reader that Next() needs.
      if (at_.position() != here) at_.MoveTo(here);
      if (AtEnd()) return -1;
      const bool isWord = at_.codePoint() == U'_' || u_isUAlphabetic(static_cast<UChar32>(at_.codePoint()));
      if (!isWord || at_.endOfChar() - start > kMaxSkipped) return order;
    }
  }

  Purpose purpose_;
  Cursor at_;
  Encoding theirs_;  // of the literal, the pattern or the second text
  MatchState& state_;
  MatchOptions options_;
  Collation collation_;
  bool isTableSet_;
  bool isBytewise_;
  CompareMode mode_ = CompareMode::Plain;
  std::u16string context_;
  int threeParts_ = 0;
};

}  // namespace

Match ICUZCompareNoConvert(IcuText data, BStr literal, MatchState& state, MatchOptions options) {
  Matcher matcher(Purpose::MatchSameSet, data, data.encoding, state, options);
  return matcher.Conclude(WalkLiteral(matcher, literal, state));
}

Match ICUXCompareNoConvert(IcuText data, ByteView pattern, MatchState& state, MatchOptions options) {
  Matcher matcher(Purpose::MatchSameSet, data, data.encoding, state, options);
  return matcher.Conclude(matcher.MatchPattern(pattern));
}

Match ICUZCompare(IcuText data, Encoding literalEncoding, BStr literal, MatchState& state,
                  MatchOptions options) {
  Matcher matcher(Purpose::MatchAcrossSets, data, literalEncoding, state, options);
  return matcher.Conclude(WalkLiteral(matcher, literal, state));
}

Match ICUXCompare(IcuText data, IcuText pattern, MatchState& state, MatchOptions options) {
  Matcher matcher(Purpose::MatchAcrossSets, data, pattern.encoding, state, options);
  return matcher.Conclude(matcher.MatchPattern(pattern.bytes));
}

int ICUYCompare(IcuText first, IcuText second, const MatchState& state, MatchOptions options) {
  // The matcher takes its state by mutable reference, so it gets a copy and the caller's stays as
  // it was.
  MatchState unchanged = state;
  return Matcher(Purpose::Order, first, second.encoding, unchanged, options).OrderAgainst(second.bytes);
}

}  // namespace nexapi
