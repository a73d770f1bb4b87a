// The public header stands on its own in C++ too, with the layout that it has in C.
#include "nexapi/nexapi.h"

#include <cstddef>

static_assert(sizeof(HOSTIO) == 25 * sizeof(void*));
static_assert(offsetof(HOSTIO, lpExtParserInfo) == 13 * sizeof(void*));
static_assert(offsetof(HOSTIO, lpfnGetMessage) == 24 * sizeof(void*));
static_assert(offsetof(RUNSTATUS, dwInterval) == 32);
static_assert(offsetof(RUNSTATUS, lpFailText) == 48);
static_assert(offsetof(MapParms, dwTraceFirst) == 4 * sizeof(void*));
static_assert(offsetof(MapParms, wPages) == 4 * sizeof(void*) + 20);
static_assert(offsetof(MapParms, lpProfOpts) == 4 * sizeof(void*) + 40);
