/* What the engine hands to a host's ExitProc (see host.h), and what it expects back.
 *
 * Every call-out of a rule (EXIT, DDEQUERY, RUN, DBQUERY, DBLOOKUP, GET, PUT, JEXIT, EXTERNAL_FUNC) and every
 * command to an external parser or serializer goes through the one callback:
 *
 *   ExitProc(host->lpArg, kind, text1, text2, parms)
 *
 * `kind` is one of NEX_EXIT_...; `text1` and `text2` are NUL-terminated texts in the map's character set, or
 * NULL; `parms` is an ExitParms that the engine zero-fills before each call, so every field that a kind does
 * not name below is 0. The block, its buffers and every text that the engine passes stay the engine's and are
 * valid only during the call. Integers are in the machine's byte order.
 *
 * A rule's call is made only when its arguments have values: an argument that is NONE (an empty text, say)
 * stops the call before the host hears of it, and is its result, but where a kind below does without it.
 * Without an ExitProc no call is made: StatusProc is told "Exit not implemented" and then an empty text, and
 * the result is NONE.
 *
 * What the host gives back:
 *   - non-zero from ExitProc for success. On 0 the engine keeps iRetCode and szErrorText (cut to 99
 *     characters) for LASTERRORCODE and LASTERRORMSG, tells StatusProc "Exit call failed", and VALID sees the
 *     failure; a result that the host gave is still used.
 *   - the result: dwResultLen bytes at lpResult, which the host allocates with malloc(). The engine copies
 *     them and frees lpResult with free(). When dwResultLen is 0 the result is NONE and lpResult stays the
 *     host's.
 *   - szErrorText: a NUL-terminated text. The engine reads no more than its 364 bytes.
 *
 * Numbers are not turned into text for these calls, but for EXTERNAL_FUNC: a number reaches the host as the
 * bytes that the engine holds it in, followed by a NUL. An integer that a function computed (SIZE, say) is
 * its magnitude in four bytes, little-endian; a decimal number (number literals and the results of
 * arithmetic among them) is its digits, one value 0 to 9 a byte. Neither carries its sign, nor a decimal
 * its point: a rule that wants them hands the number over as text. */
#ifndef NEXAPI_EXITS_H
#define NEXAPI_EXITS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The second argument of ExitProc. */
typedef uint16_t ExitKind;
enum {
  /* text1 and text2: the first two arguments. lpBuffer: the third argument as a NUL-terminated text in a
   * zeroed buffer of dwBufSize + 1 bytes; dwBufSize is its length plus 256, room that the host may write. */
  NEX_EXIT_EXIT = 1,
  NEX_EXIT_DDEQUERY = 2,
  /* text1: the first argument; text2: NULL. lpBuffer: 264 bytes of padding, then the second argument,
   * NUL-terminated, with 256 bytes of room behind it; dwBufSize is its length plus 264 + 256. The padding is
   * a space of the set that the command line came in, or of the map's set when ICU serves that set. When the
   * command line is NONE, a number constant or left out, only the 264 bytes of padding (0x20), and dwBufSize
   * 264. The host usually loads and runs another compiled map, which it may do from inside the call, on the
   * same thread. */
  NEX_EXIT_RUN = 3,
  /* text1: the first argument; text2: NULL. lpBuffer: the database settings that the map compiled into the
   * call, as they stand in the map: not NUL-terminated, dwBufSize long, and not to be written. Without
   * them, the second argument as with EXIT. The third argument is never evaluated. */
  NEX_EXIT_DBQUERY = 4,
  NEX_EXIT_DBLOOKUP = 5,
  /* As EXIT; but lpBuffer is NULL and dwBufSize 0 when the third argument is NONE, a number constant or
   * left out. */
  NEX_EXIT_GET = 6,
  /* As EXIT. */
  NEX_EXIT_PUT = 7,
  /* The commands of external parsers and serializers: see parser.h. */
  NEX_EXIT_PARSER = 8,
  /* text1: the compiled reference to the function, as the map holds it; text2: NULL. lpCommand: an
   * ExitArgs with up to four arguments, numbers and dates turned into text. The host sets wResultType and
   * may give a format (see ExitArgs). */
  NEX_EXIT_EXTERNAL_FUNC = 9,
  /* text1 and text2: the first two arguments; dwBufSize: the length of the second. lpCommand: an ExitArgs
   * with all four. The third is in a zeroed buffer with 256 bytes of room behind its text, as with EXIT. */
  NEX_EXIT_JEXIT = 10,
  NEX_EXIT_PARSE_ELEMENTS = 11, /* parse commands: see parser.h */
  NEX_EXIT_PARSE_ADAPTER = 12
};

/* The arguments of NEX_EXIT_EXTERNAL_FUNC and NEX_EXIT_JEXIT. An argument that is left out has a NULL text
 * and the length 0. */
typedef struct ExitArgs {
  /* NUL-terminated, in the map's character set. */
  char* lpArg[4];
  /* EXTERNAL_FUNC: the length of each text, without its NUL. JEXIT: the first is the length of the first
   * text up to its first NUL; the third is the length of the third text plus 256. */
  uint32_t dwArgLen[4];
  /* EXTERNAL_FUNC, set by the host: the date format by which a date result is read, or NULL. The engine
   * reads it after the call and never frees it. */
  const char* lpDateFormat;
  /* The length of the format that the host gives, for a date in lpDateFormat or for a number in
   * ExitParms.lpBuffer; 0 for none. The text need not be NUL-terminated. */
  uint32_t dwFormatLen;
  uint8_t reserved[16];
} ExitArgs;

/* The result types of NEX_EXIT_EXTERNAL_FUNC, in ExitParms.wResultType. Any other value hands on the bytes
 * as they came. */
enum {
  NEX_RESULT_DATE = 4,   /* read by the date format, by default CCYYMMDDHH24MMSS */
  NEX_RESULT_NUMBER = 8, /* read by the number format, by default the plain notation of the map */
  NEX_RESULT_TEXT = 11,
  NEX_RESULT_DATETIME = 12, /* as 4 */
  NEX_RESULT_STRING = 14    /* as 11 */
};

typedef struct ExitParms {
  uint32_t dwSize;      /* sizeof(ExitParms) */
  uint32_t dwBufSize;   /* of lpBuffer, as the kind says */
  uint32_t dwResultLen; /* set by the host: the length of lpResult; 0 for no result */
  uint32_t dwReserved1;
  /* Parser commands: the command word. EXTERNAL_FUNC and JEXIT: their ExitArgs. */
  void* lpCommand;
  uint32_t dwReserved2;
  /* As the kind says. EXTERNAL_FUNC: set by the host to the number format of a number result, or NULL; its
   * length is in ExitArgs.dwFormatLen. The engine reads it after the call and never frees it, so it must
   * still be valid when ExitProc has returned. */
  void* lpBuffer;
  /* Set by the host: the result, allocated with malloc(). */
  void* lpResult;
  uint8_t reserved3[16];
  int32_t iRetCode;      /* set by the host: its own code, kept on failure for LASTERRORCODE */
  char szErrorText[364]; /* set by the host: a NUL-terminated text, kept on failure for LASTERRORMSG */
  void* lpContext;       /* parser commands: see parser.h */
  uint8_t reserved4[28];
  const char* lpMapFile; /* parser commands: the path of the compiled map */
  uint8_t reserved5[2];
  uint16_t wResultType; /* EXTERNAL_FUNC, set by the host: NEX_RESULT_... */
  uint8_t reserved6[288];
} ExitParms;

#ifdef __cplusplus
}
#endif

#endif
