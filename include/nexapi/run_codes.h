/* The one space of codes for load statuses, card verdicts and the results of runs. */
#ifndef NEXAPI_RUN_CODES_H
#define NEXAPI_RUN_CODES_H

/* Wherever two outcomes meet, the heavier prevails: fatal over error over warning. Between equals the first
 * stays. The numbers left out are never produced, but a host may return them from lpfnPassDone. */
enum {
  NEX_OK = 0,
  NEX_CANCELLED = 1,                /* fatal: StatusProc returned 0 */
  NEX_OUT_OF_MEMORY = 2,            /* fatal */
  NEX_MAP_NOT_OPENED = 3,           /* error: the compiled map file cannot be opened */
  NEX_MAP_DAMAGED = 4,              /* error: not a compiled map, or a short or damaged one */
  NEX_BAD_MAP_HANDLE = 6,           /* fatal: the map is not loaded, or no instance can be made */
  NEX_BAD_OVERRIDE = 7,             /* error: an override names a card out of range */
  NEX_INPUT_TYPE_IN_ERROR = 8,      /* error: an input exists, but is not of its card's type */
  NEX_OUTPUT_FAILED = 9,            /* error: data not created or closed, or an output refused by the host */
  NEX_WORK_FILE_FULL = 10,          /* fatal: a work file has reached its page limit */
  NEX_TRACE_WRITE_FAILED = 11,      /* error */
  NEX_INPUT_FAILED = 12,            /* error: an input cannot be opened or read */
  NEX_WORK_FILE_NOT_CREATED = 13,   /* error */
  NEX_OUTPUT_INVALID = 14,          /* warning: an output was built, but contains invalid objects */
  NEX_MAP_VERSION = 15,             /* error: the compiled map has a version that is not read */
  NEX_WRITE_FAILED = 16,            /* error: to a work file, an output, the audit log or the scratch file */
  NEX_READ_BACK_FAILED = 17,        /* error: a page cannot be read back */
  NEX_RESOURCES_HELD = 18,          /* warning: page locks or pool slots were left held */
  NEX_BAD_OPTIONS = 19,             /* fatal: no MapParms, or tracing without a trace file */
  NEX_CLOSE_FAILED = 20,            /* error: a card's data cannot be closed */
  NEX_UNKNOWN_DATA_AT_END = 21,     /* warning: an input was valid, but more data followed */
  NEX_PAGE_SIZE_UNUSABLE = 22,      /* error: the page size does not suit the map's number of types */
  NEX_WORK_FILE_NOT_REUSABLE = 23,  /* error */
  NEX_DATABASE_CLOSE_FAILED = 24,   /* error */
  NEX_AUDITED_OUTPUT_IN_ERROR = 26, /* warning: an audited output is not of its card's type */
  NEX_EXTERNAL_INVALID = 27,        /* warning: a parser's error, or invalid objects in an audited output */
  NEX_INPUT_INVALID = 28,           /* warning: an input was valid, but contained invalid objects */
  NEX_AUDITED_OUTPUT_UNKNOWN_DATA = 29, /* warning: more data followed the root of an audited output */
  NEX_FAIL = 30,                        /* fatal: a rule evaluated FAIL */
  NEX_BAD_INSTANCE_HANDLE = 32,         /* fatal */
  NEX_PAGE_BUDGET_EXCEEDED = 34,        /* warning: the page cache had to grow past its budget */
  NEX_PAGE_CACHE_FULL = 35,             /* fatal */
  NEX_SCRATCH_FILE_FAILED = 36,         /* fatal: the scratch file cannot be opened */
  NEX_FUNCTION_NOT_ALLOWED = 37         /* fatal: a rule uses a function that the map forbids */
};

#endif
