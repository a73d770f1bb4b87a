// Anonymous syntax at the output position: how the syntax instructions and the syntax writers reserve and
// copy their bytes.
#pragma once

#include <optional>

#include "external/serializer_calls.h"
#include "runtime/instance.h"

namespace nexapi {

// Whether the map's own set writes shift-out and shift-in bytes that may meet at a seam.
bool MapUsesShifts(const IS& is);

// Reserves the bytes as anonymous syntax and copies them there: into the newest held entry when syntax is
// held, else at the output position, which the caller then moves on. With `shifts`, a leading shift-out that
// meets a shift-in at the end of the output is dropped together with it. The bytes written; none when
// nothing could be reserved (the run's error is set).
std::optional<uint32_t> PlaceSyntax(IS& is, ByteView text, bool shifts);

// Writes the markup that the external serializer of a group type puts at its begin or end. The markup is
// final at once; its end markup is no part of the group's size.
void WriteSerializerMarkup(IS& is, TypeId type, SerializerCommand command, bool nested);

}  // namespace nexapi
