// What building asks of the host's external serializers.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

enum class SerializerCommand : uint16_t {
  End = 0,
  Begin = 1,
};

// Appends to `markup` what the serializer of the group type writes at its begin or its end; nothing when it
// writes nothing. `nested`: the group's first component is written by the engine, not by a serializer.
void HandleGroup(IS& is, TypeId type, SerializerCommand command, bool nested, Buffer& markup);

}  // namespace nexapi
