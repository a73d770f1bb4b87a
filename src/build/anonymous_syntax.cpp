#include "build/anonymous_syntax.h"

#include "charset/codec.h"
#include "mapping/output_position.h"

namespace nexapi {

bool ShiftsAtSeams(const IS& is, CharSet set) {
  const CharSet resolved = is.map().Resolve(set);
  if (WeShouldUseICU(resolved)) return false;
  const CSDESC* chars = lpChars(resolved);
  return chars && chars->langTable && !chars->langTable->shiftIn.empty();
}

bool WriteAnonymousSyntax(IS& is, ByteView bytes, bool shiftsAtSeams) {
  const bool leadingShiftOut = shiftsAtSeams && !bytes.empty() && bytes[0] == kShiftOut;
  const auto size = static_cast<uint32_t>(bytes.size());
  const std::optional<MutableBytes> room =
      SetTypeBuilt(is, {.size = size, .flags = leadingShiftOut ? BuiltFlag::ShiftOut : Flags<BuiltFlag>()});
  if (!room) return false;
  Flags<SyntaxBit>& syntax = is.output.MapLS.bySyntax;
  if (leadingShiftOut && syntax.Has(SyntaxBit::SYN_SIDROP)) {
    syntax.Clear(SyntaxBit::SYN_SIDROP);
    bytes = bytes.subspan(1);
  }
  CopyBytes(room->data(), Take(bytes, room->size()));
  CommitSyntax(is, size, static_cast<uint32_t>(bytes.size()));
  return true;
}

Buffer ExpandedLiteral(IS& is, BStr literal, CharSet set) {
  // Both quotes are the double quote. White space is the set's own space, not always the byte 0x20: a none
  // literal in EBCDIC must read back as itself.
  const LiteralChars chars = LiteralCharsOf(is.map().Resolve(set));
  Buffer text = is.NewBuffer();
  ExpandLiteral(literal, {chars.space, chars.doubleQuote, chars.doubleQuote}, Quote::None, text);
  return text;
}

ByteView KeepExpandedMapLiteral(IS& is, PoolId id) {
  auto& cache = is.output.expandedLiterals;
  if (id >= cache.size()) cache.resize(size_t{id} + 1);
  if (!cache[id]) {
    const Buffer text = ExpandedLiteral(is, is.Literal(id), is.map().mapCharset);
    cache[id] = std::make_unique<const std::vector<uint8_t>>(text.view().begin(), text.view().end());
  }
  return *cache[id];
}

}  // namespace nexapi
