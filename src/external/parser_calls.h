// What validation asks of the host's external parsers.
#pragma once

#include <cstdint>

#include "runtime/instance.h"

namespace nexapi {

enum class ParserCommand : uint16_t {
  Check = 0,  // accept or refuse an object that the engine has found
  Parse = 1,
  ParseWithElementInfo = 9,
  ParseAdapterData = 15,
};

// Hands bytes of the current card to the parser of the type, which reports the objects that it finds through
// the level stack. Of a Check, the result tells whether the object is accepted.
bool CallExternalParser(IS& is, uint32_t offset, uint32_t length, const TypeRec& type, ParserCommand command);

}  // namespace nexapi
