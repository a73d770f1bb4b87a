/* The public header is C11, and its records lie where hosts expect them. */
#include "nexapi/nexapi.h"
/* The header must need nothing included before it. */
#include <stddef.h>

static_assert(sizeof(HOSTIO) == 25 * sizeof(void*), "");
static_assert(offsetof(HOSTIO, lpArg) == 12 * sizeof(void*), "");
static_assert(offsetof(HOSTIO, lpfnRuleStart) == 17 * sizeof(void*), "");

static_assert(offsetof(CardInfo, szCommand) == 38, "");
static_assert(offsetof(CardInfo, dwIntegral) == 2112, "");
static_assert(offsetof(CardInfo, wSettings) == 2148, "");
static_assert(offsetof(CardInfo, dwOccurrenceLimit) == 2156, "");
static_assert(offsetof(CardInfo, byObjectCheck) == 2168, "");
static_assert(offsetof(CardInfo, szParserCmd) == 2432, "");
static_assert(offsetof(CardInfo, byExternalDocument) == 8064, "");

static_assert(offsetof(MapInfo, szTexts) == 160, "");
static_assert(offsetof(BreakPoint, ruleInstance) == 276, "");
