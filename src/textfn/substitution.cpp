// SUBSTITUTE: every occurrence of an old text replaced by a new one, or deleted when the new one is NONE.
//
// Occurrences are matched byte for byte: a full-width character is not its single-byte equivalent here. The
// multi-byte sets replace by their routines, unless the old text is a literal, whose codes are matched here.
// A set whose meaning of bytes follows shifts is worked on in Unicode and written back as a whole, so that
// a replacement inside or outside a double-byte run leaves the shifts well formed.
#include <algorithm>

#include "charset/multibyte_text.h"
#include "textfn/number_text.h"
#include "textfn/pattern_matcher.h"
#include "textfn/pattern_scan.h"
#include "textfn/text_arguments.h"
#include "textfn/text_functions.h"
#include "unicode/utf16_text.h"

namespace nexapi {
namespace {

// Appends the text with each occurrence replaced; returns the number of them.
size_t ReplaceAll(ByteView text, PatternMatcher& matcher, ByteView replacement, Buffer& out) {
  size_t replaced = 0;
  size_t at = 0;
  while (const std::optional<Occurrence> found = matcher.NextFrom(text, at, matcher.minimumLength())) {
    out.Append(text.subspan(at, found->start - at));
    out.Append(replacement);
    at = found->start + found->length;
    ++replaced;
  }
  out.Append(text.subspan(at));
  return replaced;
}

// The tables of a set without its equivalents.
CSDESC Exact(const CSDESC& chars) {
  CSDESC exact = chars;
  exact.equivTable = nullptr;
  return exact;
}

// The texts of one call, in the text's set, or in native Unicode for a set with shifts.
class Substitution {
 public:
  Substitution(IS& is, ByteView bytes, CharSet set)
      : is_(is),
        bytes_(bytes),
        set_(set),
        encoding_(is.EncodingOf(set).OrderedLike(bytes)),
        stateful_(encoding_.isStateful()),
        utf16_(is.NewBuffer()),
        oldScratch_(is.NewBuffer()),
        newScratch_(is.NewBuffer()) {}

  // False when the text cannot be read: a set of ICU, or one with shifts, for which there is no converter.
  bool Readable() {
    if (!encoding_.usable()) return false;
    if (!stateful_) return true;
    return encoding_.ToUtf16(bytes_, utf16_);
  }

  // These are false when ICU has no converter for the argument's set, whose characters then cannot be told.
  bool SetOld(Operand& old) {
    MakeValueText(is_, old);
    const CharSet from = WorkingSet(is_, old, NativeId::MapsSet);
    if (!is_.EncodingOf(from).usable()) return false;
    old_ = PatternInSet(is_, old, from, workSet(), work(), oldScratch_);
    return true;
  }
  bool SetNew(Operand& replacement) {
    if (TreatLikeNone(replacement)) return true;
    MakeValueText(is_, replacement);
    replacement.literal = {};
    const CharSet from = WorkingSet(is_, replacement, NativeId::MapsSet);
    if (!is_.EncodingOf(from).usable()) return false;
    new_ = PatternInSet(is_, replacement, from, workSet(), work(), newScratch_).bytes;
    return true;
  }

  // The text with every occurrence replaced, or nothing when there was none.
  std::optional<Buffer> Replaced() {
    Buffer out = is_.NewBuffer();
    const CSDESC& chars = TablesOf(is_, set_);
    if (!stateful_ && !encoding_.usesIcu() && chars.hasRoutines() && !old_.literal) {
      multibyte::Substitute(chars.id, bytes_, old_.bytes, new_, out);
      if (std::ranges::equal(out.view(), bytes_)) return std::nullopt;
      return out;
    }
    const CSDESC exact = Exact(chars);
    const Encoding encoding = stateful_ ? is_.EncodingOf(kNativeUnicode) : encoding_;
    PatternMatcher matcher(old_, encoding, exact, encoding);
    if (!stateful_) {
      if (ReplaceAll(bytes_, matcher, new_, out) == 0) return std::nullopt;
      return out;
    }
    Buffer replaced = is_.NewBuffer();
    if (ReplaceAll(utf16_.view(), matcher, new_, replaced) == 0) return std::nullopt;
    encoding_.FromUtf16(AsUtf16(replaced), out);
    return out;
  }

 private:
  CharSet workSet() const { return stateful_ ? kNativeUnicode : set_; }
  ByteView work() const { return stateful_ ? utf16_.view() : bytes_; }

  IS& is_;
  ByteView bytes_;
  CharSet set_;
  Encoding encoding_;
  bool stateful_;
  Buffer utf16_;
  Buffer oldScratch_;
  Buffer newScratch_;
  TextPattern old_;
  ByteView new_;
};

}  // namespace

Value Substitute(Arguments& args) {
  IS& is = args.is;
  Value text = ReadText(args);
  if (text.IsNone()) return Unchanged(std::move(text));
  const ByteView bytes = is.GetDataPtr(*text);
  Substitution substitution(is, bytes, WorkingSet(is, *text, NativeId::MapsSet));
  Value old = args.Next();
  if (TreatLikeNone(*old) || !substitution.Readable() || !substitution.SetOld(*old)) return text;
  Value replacement = args.Next();
  if (!substitution.SetNew(*replacement)) return text;

  std::optional<Buffer> out = substitution.Replaced();
  if (!out) return Unchanged(std::move(text));
  if (out->empty()) return None(std::move(text));
  return WithText(std::move(text), std::move(*out));
}

}  // namespace nexapi
