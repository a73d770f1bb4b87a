/*
 * Anonymous syntax is reserved through SetTypeBuilt before it is filled, so a refused reservation
 * leaves nothing copied. Serializer markup takes the same path without shift handling, then
 * settles the output state itself, which PlaceSyntax leaves to its other callers.
 */
#include "mapping/syntax_placement.h"

#include <algorithm>

#include "build/anonymous_syntax.h"
#include "charset/codec.h"
#include "mapping/output_position.h"

namespace nexapi {

bool MapUsesShifts(const IS& is) { return ShiftsAtSeams(is, is.map().mapCharset); }

std::optional<uint32_t> PlaceSyntax(IS& is, ByteView text, bool shifts) {
  if (text.empty()) return 0;
  const bool shiftOut = shifts && text[0] == kShiftOut;
  Flags<BuiltFlag> flags;
  if (shiftOut) flags.Set(BuiltFlag::ShiftOut);
  const std::optional<MutableBytes> room =
      SetTypeBuilt(is, {.size = static_cast<uint32_t>(text.size()), .flags = flags});
  if (!room) return std::nullopt;
  Flags<SyntaxBit>& syntax = is.output.MapLS.bySyntax;
  // The pending drop is used up by whatever text comes next. The reservation still counted the
  // shift-out, so a held entry gives one byte back: of 5 bytes reserved, 4 are copied and 4
  // returned.
  if (shifts && syntax.Has(SyntaxBit::SYN_SIDROP)) {
    syntax.Clear(SyntaxBit::SYN_SIDROP);
    // Only a shift-out goes: any other first byte is data.
    if (shiftOut) {
      text = text.subspan(1);
      if (HeldSyntax& held = is.output.lpHeld; !held.empty()) {
        held.newest().bytes.Truncate(held.newest().used() - 1);
      }
    }
  }
  CopyBytes(room->data(), text.first(std::min(text.size(), room->size())));
  return static_cast<uint32_t>(text.size());
}

void WriteSerializerMarkup(IS& is, TypeId type, SerializerCommand command, bool nested) {
  Buffer markup = is.NewBuffer();
  HandleGroup(is, type, command, nested, markup);
  const std::optional<uint32_t> placed = PlaceSyntax(is, markup.view(), false);
  // Empty markup leaves the end length, marks and position as they were.
  if (!placed || *placed == 0) return;
  OutputLevel& level = is.output.MapLS;
  if (command == SerializerCommand::End) level.wEndSyntax = *placed;
  if (HeldSyntax& held = is.output.lpHeld; !held.empty()) {
    if (command == SerializerCommand::Begin) held.newest().flags.Set(HeldFlag::HELD_FIRM);
    held.newest().mark = held.newest().used();
  } else {
    // Position, commit and mark end up equal: 12 bytes placed at 100 put all three at 112.
    level.dwPos += *placed;
    level.dwCommit = level.dwMark = level.dwPos;
  }
}

}  // namespace nexapi
