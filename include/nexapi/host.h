/* What a host provides: its table of services and its two callbacks. */
#ifndef NEXAPI_HOST_H
#define NEXAPI_HOST_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Handles of a loaded map and of an instance. Each is valid until it is unloaded or freed. */
typedef struct NexLoadedMap* XMH;
typedef struct NexInstance* XIH;

struct ExitParms;
struct ExtParserInfo;

/* The kind of file that the engine opens, creates or deletes. A card's data has the card's adapter kind as
 * its class instead. */
typedef uint16_t FileClass;
enum {
  NEX_FILE_MAP = 1,
  NEX_FILE_WORK = 2, /* a work file, or the side file "FNL" */
  NEX_FILE_TRACE = 3,
  NEX_FILE_PROFILE = 21,
  NEX_FILE_SCRATCH = 23
};

enum { NEX_OPEN_READ = 0, NEX_OPEN_UPDATE = 2 };
enum { NEX_SEEK_SET = 0, NEX_SEEK_CUR = 1, NEX_SEEK_END = 2 };

/* The host's services. The engine uses the table only during the call that it is passed to, gives lpArg to
 * every callback as its first argument, and never retries a call. File handles are not negative; -1 reports a
 * failure. Only the slots marked optional may be NULL. */
typedef struct HOSTIO {
  int32_t (*lpfnOpen)(void* arg, const char* name, FileClass fileClass, uint16_t share);
  /* Creates or empties a file. The engine also reads back what it has written. */
  int32_t (*lpfnCreate)(void* arg, const char* name, FileClass fileClass, uint16_t mode);
  /* Returns the new position from the start of the file, or (uint32_t)-1. */
  uint32_t (*lpfnSeek)(void* arg, int32_t handle, uint32_t offset, int32_t whence);
  /* Returns the bytes read, which are fewer than asked for only at the end of the data, or -1. */
  int32_t (*lpfnRead)(void* arg, int32_t handle, void* buffer, uint32_t count);
  /* Any result other than count is a failure. */
  int32_t (*lpfnWrite)(void* arg, int32_t handle, const void* buffer, uint32_t count);
  int32_t (*lpfnClose)(void* arg, int32_t handle, uint16_t reserved);
  void* lpReserved6;
  int32_t (*lpfnDelete)(void* arg, const char* name, FileClass fileClass);

  /* A card is done for this pass, with the run code `code`.
   *
   * An input has had `count` bytes consumed; `flag` is 1 when it is read in fetch units. The offsets of such
   * a card start at 0 again in the next pass, so the host must move the origin of its stream past those
   * bytes. Return 0 to go on, -1 to discard what was not consumed (a warning, NEX_UNKNOWN_DATA_AT_END), and
   * anything else to say that no more data will come than the engine has seen.
   *
   * An output has had `count` bytes built; `flag` is 1. Its offsets too start at 0 again in the next pass.
   * Return 0 to accept it.
   *
   * An origin must not move before lpfnPassDone: until then rules and the audit log read the card's bytes
   * at the offsets of this pass. */
  int32_t (*lpfnCardDone)(void* arg, int32_t handle, uint32_t count, uint32_t flag, uint16_t code);
  /* A pass is done. `last` is 1 when it failed or consumed no data. Returns a run code to merge into the
   * run's result. */
  uint16_t (*lpfnPassDone)(void* arg, uint16_t code, uint16_t last);

  /* Optional: one process-wide lock around the engine's lists of maps and instances. A host that calls the
   * engine from several threads must supply it. No other callback is called while it is held. */
  void (*lpfnLock)(void* arg);
  void (*lpfnUnlock)(void* arg);

  void* lpArg;
  /* Written by the engine: at the start of every run, the instance's block of its external parsers and
   * serializers (see parser.h), NULL while it has none; and the block of each command sent to them during the
   * run. When the run ends it gets back the value that it had before, so a map run from inside an exit of
   * another, on the same HOSTIO, leaves the outer run's block in place. */
  struct ExtParserInfo* lpExtParserInfo;

  /* Optional: without it a work file ends at 4 GB. Returns the new position, or -1. */
  int64_t (*lpfnSeek64)(void* arg, int32_t handle, uint32_t high, uint32_t low, int32_t whence);
  void* lpReserved15;
  void* lpReserved16;

  /* Optional debugger hooks. `breakPoint` is the index of the break point that was hit, or -1; `result` is
   * the number of an operand, 0 for none; `operand` is the engine's own record. */
  void (*lpfnRuleStart)(void* arg, int32_t breakPoint, XIH instance, uint32_t ruleInstance);
  void (*lpfnRuleEnd)(void* arg, uint16_t result, int32_t breakPoint, XIH instance);
  void (*lpfnFuncStart)(void* arg, int32_t breakPoint, XIH instance);
  void (*lpfnFuncEnd)(void* arg, uint16_t result, int32_t breakPoint, XIH instance);
  void (*lpfnParamData)(void* arg, const void* operand, int32_t breakPoint, XIH instance);
  void* lpReserved22;
  void* lpReserved23;

  /* Puts the label of the profile report that `key` names into the buffer, and returns the text. */
  const char* (*lpfnGetMessage)(void* arg, const char* key, char* buffer, uint32_t size);
} HOSTIO;

/* The progress of a run, for the host to read. */
typedef struct RUNSTATUS {
  uint32_t dwInputs;
  uint32_t dwInCard; /* the input being validated, from 1 */
  uint32_t dwOutputs;
  uint32_t dwOutCard;   /* the output being built, from 1 */
  uint32_t dwValidated; /* objects recorded while validating */
  uint32_t dwBuilt;     /* objects built while mapping */
  uint32_t dwReserved[2];
  uint32_t dwInterval; /* objects or rules between two calls of StatusProc */
  uint32_t dwPhase;    /* NEX_PHASE_... */
  uint32_t dwReserved2;
  char* lpFailText; /* the text given to FAIL */
  uint32_t dwFailLen;
  int32_t iExitCode;     /* of the last exit that failed */
  char szExitError[100]; /* likewise */
} RUNSTATUS;

enum { NEX_PHASE_BUILDING = 0, NEX_PHASE_VALIDATING = 1 };

/* Called before every card, every dwInterval objects or rules and after every pass, with `text` NULL; and
 * with a text when there is something to tell. Returning 0 cancels the run. */
typedef int32_t (*StatusProc)(void* arg, const char* text, const RUNSTATUS* status);

/* The engine's only road to exits, other maps, databases, external functions, parsers and serializers.
 * Returns non-zero for success. */
typedef int32_t (*ExitProc)(void* arg, uint16_t kind, const char* text1, const char* text2,
                            struct ExitParms* parms);

#ifdef __cplusplus
}
#endif

#endif
