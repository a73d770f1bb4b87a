// One call of the host's ExitProc: the parameter block, what a failure leaves behind, and the result.
#pragma once

#include "nexapi/exits.h"
#include "runtime/instance.h"

namespace nexapi {

// Whether the map was loaded with an ExitProc. When it was not, StatusProc is told so.
bool ExitAvailable(IS& is);

// The block starts out zeroed but for its size; the caller fills what its kind passes.
class ExitCall {
 public:
  explicit ExitCall(ExitKind kind) : kind_(kind) { parms.dwSize = sizeof parms; }
  ExitCall(const ExitCall&) = delete;
  ExitCall& operator=(const ExitCall&) = delete;

  // Calls the host. A failure is kept for LASTERRORCODE, LASTERRORMSG and VALID, and told to StatusProc.
  void Call(IS& is, const char* text1, const char* text2);
  // Moves the host's result into `result` as a value of its own bytes, which keeps its form and character
  // set, and frees the host's buffer. False, with `result` left alone and nothing freed, when there is none.
  bool TakeResult(IS& is, Operand& result);

  ExitParms parms{};
  ExitArgs args{};

 private:
  void KeepFailure(IS& is);

  const ExitKind kind_;
};

// The result as a text of the map's set, or NONE.
Value ResultText(IS& is, ExitCall& call);

}  // namespace nexapi
