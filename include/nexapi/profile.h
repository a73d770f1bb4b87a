/* The options of the map profiler. */
#ifndef NEXAPI_PROFILE_H
#define NEXAPI_PROFILE_H

#include <stdint.h>

/* A threshold that lets every row through. */
enum { NEX_PROFILE_EVERY_ROW = 0xFFFF };

/* Given in MapParms.lpProfOpts, it must last until the instance is freed, which is when the report is
 * written. A section is written when its switch is not 0. Only one profiled instance may exist at a time. */
typedef struct PROFOPTS {
  uint16_t wFnBreakdown;   /* a row for each evaluation of a function */
  uint16_t wTypeBreakdown; /* a row for each stretch of work on one type */
  uint16_t wFnThreshold;   /* a row of either breakdown is written only above these milliseconds */
  uint16_t wTypeThreshold;
  uint16_t wFnSummary;   /* totals by function */
  uint16_t wTypeSummary; /* totals by map and type */
  uint32_t dwCSV;        /* non-zero for comma-separated values, 0 for fixed columns */
  const char* lpszReportFile;
} PROFOPTS;

#endif
