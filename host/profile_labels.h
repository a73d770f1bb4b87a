#pragma once

#include <cstdint>

namespace filehost {

// HOSTIO.lpfnGetMessage: the English label for a key of the profile report. An unknown key is its own label.
const char* GetProfileLabel(void* arg, const char* key, char* buffer, uint32_t size);

}  // namespace filehost
