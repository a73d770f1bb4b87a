/* The records through which a host reads a map's settings and gives its own. Texts end in NUL. */
#ifndef NEXAPI_SETTINGS_H
#define NEXAPI_SETTINGS_H

#include <assert.h>
#include <stdint.h>

struct PROFOPTS;

/* CardInfo.byFlags */
enum {
  NEX_CARD_INPUT = 0x01,
  NEX_CARD_REUSE_WORK_FILE = 0x02, /* take an earlier run's work file instead of validating again */
  NEX_CARD_APPEND = 0x04,          /* write behind the data that the output already has */
  NEX_CARD_DATABASE_CREATE = 0x08,
  NEX_CARD_UPDATE = 0x10 /* the input is opened for update */
};

/* The settings of one card of the executable map, and the form of an override. An override replaces
 * wAdapterKind, the reuse and append flags, szCommand, dwIntegral and dwOccurrenceLimit, and in a run also
 * byObjectCheck and a szParserCmd that is not empty: start from what GetCardInfo gives. Fields marked
 * "host's" are carried from the compiled map and mean nothing to the engine. */
typedef struct CardInfo {
  uint16_t wCard;        /* from 1: the inputs first, then the outputs */
  uint16_t wAdapterKind; /* the FileClass of the card's data; 5 is a database */
  uint8_t byFlags;       /* NEX_CARD_... */
  char szName[33];
  char szCommand[2074]; /* file name or adapter command */
  uint32_t dwIntegral;  /* non-zero: read whole in the first pass; 0: read one fetch unit in each pass */
  uint32_t dwReserved;
  uint32_t dwOptions[7]; /* host's, each 0 or 1 */
  uint16_t wSettings[4]; /* host's */
  /* The occurrences in a fetch unit. In an override, a run replaces it with the size of the card's work
   * file. */
  uint32_t dwOccurrenceLimit;
  uint32_t dwExtraOption; /* host's, 0 or 1 */
  uint16_t wExtraSetting; /* host's */
  uint16_t wReserved;
  uint8_t byObjectCheck; /* which found objects are handed to their external parser for a second check */
  uint8_t byReserved[7];
  char szExtraCmd[256];  /* host's */
  char szParserCmd[256]; /* replaces the arguments of the external parser's command */
  char szTypeName[256];
  char szNamespaces[5120];
  uint8_t byExternalDocument; /* 1 when an external parser serves the card's type; set by the load */
  uint8_t byReserved2[7];
} CardInfo;
static_assert(sizeof(CardInfo) == 8072, "CardInfo has a fixed layout");

/* The settings of a map as a whole. They are the host's: the engine only carries them. */
typedef struct MapInfo {
  uint32_t dwSettings[36];
  uint16_t wSettings[8];
  char szTexts[3][264];
  uint8_t byReserved[272];
} MapInfo;
static_assert(sizeof(MapInfo) == 1224, "MapInfo has a fixed layout");

/* MapParms.byTrace */
enum {
  NEX_TRACE_VALIDATION = 0x01,
  NEX_TRACE_MAPPING = 0x02,
  NEX_TRACE_SUMMARY = 0x04 /* one line for each card, even with the other two off */
};

/* MapParms.byIgnore */
enum {
  NEX_IGNORE_RESTRICTION_FAULTS = 0x01,
  NEX_IGNORE_SIZE_FAULTS = 0x02,
  NEX_IGNORE_PRESENTATION_FAULTS = 0x04,
  NEX_IGNORE_RESTRICTIONS = 0x08 /* do not test restriction lists, but for those that identify a type */
};

/* The options of a load or of a run. A NULL text is an empty one. */
typedef struct MapParms {
  CardInfo* lpOverrides; /* taken by LoadVorlMap and PerformMapping */
  /* Joined to the names of work files as it stands, so end it with a slash. Empty: work files stay in
   * memory. */
  const char* szWorkDir;
  const char* szTraceFile;
  const char* szTempFile; /* the scratch file, deleted at the end of a run */
  uint32_t dwTraceFirst;  /* the first object of the validation trace */
  uint32_t dwTraceLast;   /* the last; 0 for no limit */
  uint32_t dwPageSize;    /* of work files and data windows; 0 takes the map's */
  uint32_t dwOverrides;   /* the number of lpOverrides */
  int32_t hAudit;         /* the audit log of PerformMapping: a handle open for writing, or -1 */
  uint16_t wPages;        /* pages kept in memory: half for data, the rest for work files */
  uint16_t wTraceInCard;  /* the one input to trace, from 1; 0 goes by dwTraceFirst and dwTraceLast */
  uint16_t wTraceOutCard; /* the one output to trace, from 1; 0 for all */
  uint16_t wStopCard;     /* a missing input of this number or above stops the run at once; 0 for none */
  uint16_t wCentury;      /* the first year that two-digit years stand for; 0 takes the clock's century */
  uint8_t byTrace;        /* NEX_TRACE_... */
  uint8_t byIgnore;       /* NEX_IGNORE_...: faults to report as warnings */
  uint8_t byAudit;        /* what the audit log shows */
  uint8_t byIcuSubst;     /* characters that ICU cannot convert: 1 drop, 2 substitute, 0 as the map says */
  uint16_t wReserved;
  struct PROFOPTS* lpProfOpts; /* NULL for no profile */
} MapParms;

/* A place where the debugger hooks are told to stop. */
typedef struct BreakPoint {
  char mapName[260];
  uint32_t mapNumber; /* found by the engine from mapName */
  uint32_t cardOccurrence;
  uint32_t hostWord; /* host's */
  uint8_t hostByte;  /* host's */
  uint8_t reserved[3];
  uint32_t ruleInstance;
  uint16_t passCountOn; /* non-zero: stop only once `hits` has reached `passCount` */
  uint16_t passCount;
  uint16_t hits;
  uint16_t reserved2;
} BreakPoint;
static_assert(sizeof(BreakPoint) == 288, "BreakPoint has a fixed layout");

#endif
