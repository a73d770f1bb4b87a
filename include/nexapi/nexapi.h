/* libnexapi: validates data against the type trees of a compiled map, evaluates its rules and writes its
 * outputs.
 *
 * A host calls LoadVorlMap once, then GetInstance, RunInstance as often as it likes and FreeInstance, and at
 * last UnLoadVorlMap. RunVorlMap and PerformMapping are short forms of that sequence. The engine starts no
 * thread and reaches every file through the HOSTIO that it is given. An instance serves one call at a time;
 * instances of one map may run side by side.
 *
 * Whatever the engine hands over for the caller to keep is released with free(). A call that is given no
 * HOSTIO refuses as it refuses a handle that is not valid; a load or GetCardInfo then has the status
 * NEX_MAP_NOT_OPENED. */
#ifndef NEXAPI_NEXAPI_H
#define NEXAPI_NEXAPI_H

#include "nexapi/exits.h"
#include "nexapi/host.h"
#include "nexapi/profile.h"
#include "nexapi/run_codes.h"
#include "nexapi/settings.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NEXAPI __attribute__((visibility("default")))

/* The text that a rule gave to FAIL. The caller frees lpText. */
typedef struct FAILTEXT {
  char* lpText;
  uint32_t dwLen;
} FAILTEXT;

/* Returns 1. The library needs no other set-up. */
NEXAPI int32_t LibMain(uint32_t module);

/* Returns the loaded map, or NULL. *status receives NEX_OK or the reason. The two callbacks may be NULL. */
NEXAPI XMH LoadVorlMap(const char* mapFile, StatusProc statusProc, MapParms* parms, HOSTIO* host,
                       ExitProc exitProc, uint16_t* status);

/* Frees the map and its remaining instances, none of which may be running. Returns 1, or
 * NEX_BAD_MAP_HANDLE. */
NEXAPI uint16_t UnLoadVorlMap(XMH map, HOSTIO* host);

/* Returns a new instance, or NULL when the map is not loaded or memory is short. */
NEXAPI XIH GetInstance(XMH map, HOSTIO* host);

/* Runs the instance once and returns the run code. `audit` is a handle open for writing, or -1. `overrides`
 * and `failText` may be NULL; so may `workDir` and `parms`, for those that the map was loaded with. The texts
 * and the adapter kind of an override stay with the instance for later runs. */
NEXAPI uint16_t RunInstance(XIH instance, CardInfo* overrides, uint16_t overrideCount, const char* workDir,
                            int32_t audit, HOSTIO* host, FAILTEXT* failText, MapParms* parms);

/* Returns 1, or 0 when the handle names no instance. */
NEXAPI int32_t FreeInstance(XIH instance, HOSTIO* host);

/* RunInstance on an instance that exists for this call only. */
NEXAPI uint16_t RunVorlMap(XMH map, CardInfo* overrides, uint16_t overrideCount, const char* workDir,
                           int32_t audit, HOSTIO* host, FAILTEXT* failText, MapParms* parms);

/* Loads a map, runs it once and unloads it. Returns the status of a failed load, else the run code. */
NEXAPI uint16_t PerformMapping(const char* mapFile, StatusProc statusProc, MapParms* parms, HOSTIO* host,
                               ExitProc exitProc, FAILTEXT* failText);

/* Gives every item of a card's type a character set. `card` counts from 0. No instance of the map may be
 * running. Returns 1, or 0 when there is no such map or card. */
NEXAPI int32_t SetCardCharset(XMH map, HOSTIO* host, uint16_t card, uint8_t charset);

/* Adds a break point to those already set or, when the low byte of `add` is 0, replaces them; with
 * `breakPoint` NULL nothing is added. No instance of the map may be running. Returns NEX_OK,
 * NEX_BAD_MAP_HANDLE, or NEX_OUT_OF_MEMORY when 256 are set. */
NEXAPI uint16_t SetBreakPoint(XMH map, HOSTIO* host, const BreakPoint* breakPoint, uint32_t add);

/* Reads the settings of a compiled map without loading it. Returns *count records for the caller to free, or
 * NULL with the reason in *status. `mapInfo` may be NULL. */
NEXAPI CardInfo* GetCardInfo(const char* mapFile, uint16_t* count, HOSTIO* host, MapInfo* mapInfo,
                             uint16_t* status);

/* Return a copy, for the caller to free, of the database settings that `reference` names, or NULL. The
 * reference is the name under which a database card is opened: twelve hexadecimal digits. The first function
 * asks the instance that the reference names, the second a map file. */
NEXAPI void* GetDBInfo(const char* reference);
NEXAPI void* GetDBInfoFromXCF(const char* mapFile, const char* reference, HOSTIO* host);

/* Return the handle while it is valid, else NULL. */
NEXAPI XMH CheckXMH(XMH map, HOSTIO* host);
NEXAPI XIH CheckXIH(XIH instance, HOSTIO* host);

/* Frees every instance and every map without calling the host. No other entry point may be running. */
NEXAPI void VorlAbort(void);

#ifdef __cplusplus
}
#endif

#endif
