#pragma once

#include <cstdint>

#include "nexapi/run_codes.h"

namespace nexapi {

enum class RunCode : uint16_t {
  Ok = NEX_OK,
  Cancelled = NEX_CANCELLED,
  OutOfMemory = NEX_OUT_OF_MEMORY,
  MapNotOpened = NEX_MAP_NOT_OPENED,
  MapDamaged = NEX_MAP_DAMAGED,
  BadMapHandle = NEX_BAD_MAP_HANDLE,
  BadOverride = NEX_BAD_OVERRIDE,
  InputTypeInError = NEX_INPUT_TYPE_IN_ERROR,
  OutputFailed = NEX_OUTPUT_FAILED,
  WorkFileFull = NEX_WORK_FILE_FULL,
  TraceWriteFailed = NEX_TRACE_WRITE_FAILED,
  InputFailed = NEX_INPUT_FAILED,
  WorkFileNotCreated = NEX_WORK_FILE_NOT_CREATED,
  OutputInvalid = NEX_OUTPUT_INVALID,
  MapVersion = NEX_MAP_VERSION,
  WriteFailed = NEX_WRITE_FAILED,
  ReadBackFailed = NEX_READ_BACK_FAILED,
  ResourcesHeld = NEX_RESOURCES_HELD,
  BadOptions = NEX_BAD_OPTIONS,
  CloseFailed = NEX_CLOSE_FAILED,
  UnknownDataAtEnd = NEX_UNKNOWN_DATA_AT_END,
  PageSizeUnusable = NEX_PAGE_SIZE_UNUSABLE,
  WorkFileNotReusable = NEX_WORK_FILE_NOT_REUSABLE,
  DatabaseCloseFailed = NEX_DATABASE_CLOSE_FAILED,
  AuditedOutputInError = NEX_AUDITED_OUTPUT_IN_ERROR,
  ExternalInvalid = NEX_EXTERNAL_INVALID,
  InputInvalid = NEX_INPUT_INVALID,
  AuditedOutputUnknownData = NEX_AUDITED_OUTPUT_UNKNOWN_DATA,
  Fail = NEX_FAIL,
  BadInstanceHandle = NEX_BAD_INSTANCE_HANDLE,
  PageBudgetExceeded = NEX_PAGE_BUDGET_EXCEEDED,
  PageCacheFull = NEX_PAGE_CACHE_FULL,
  ScratchFileFailed = NEX_SCRATCH_FILE_FAILED,
  FunctionNotAllowed = NEX_FUNCTION_NOT_ALLOWED,
};

// Replaces `worst` when `code` weighs more; between equals the first stays.
void MergeCode(RunCode& worst, RunCode code);

}  // namespace nexapi
