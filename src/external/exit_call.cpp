#include "external/exit_call.h"

#include <cstdlib>
#include <cstring>

#include "functions/arguments.h"
#include "unicode/encoding.h"

namespace nexapi {
namespace {

// The longest front of the host's text, in whole characters of the map's set, that RUNSTATUS keeps with its
// NUL. The text is read no further than the block holds it, NUL or not.
ByteView FittingErrorText(IS& is, const ExitParms& parms) {
  constexpr size_t kRoom = sizeof RUNSTATUS{}.szExitError - 1;
  const ByteView text =
      AsBytes(std::string_view(parms.szErrorText, strnlen(parms.szErrorText, sizeof parms.szErrorText)));
  if (text.size() <= kRoom) return text;
  size_t fits = 0;
  for (CharReader reader(is.EncodingOf(CharSet::NATIVE), text);
       reader.Next() && reader.endOffset() <= kRoom;) {
    fits = reader.endOffset();
  }
  return text.first(fits);
}

// StatusProc hears of it, and then gets an empty text.
void Tell(IS& is, const char* text) {
  is.ReportStatus(text);
  is.ReportStatus("");
}

}  // namespace

bool ExitAvailable(IS& is) {
  if (is.map().exitProc) return true;
  Tell(is, "Exit not implemented");
  return false;
}

void ExitCall::Call(IS& is, const char* text1, const char* text2) {
  if (is.map().exitProc(is.lpHost->lpArg, kind_, text1, text2, &parms) == 0) KeepFailure(is);
}

void ExitCall::KeepFailure(IS& is) {
  is.Status.iExitCode = parms.iRetCode;
  const ByteView text = FittingErrorText(is, parms);
  std::memset(is.Status.szExitError, 0, sizeof is.Status.szExitError);
  std::memcpy(is.Status.szExitError, text.data(), text.size());
  Tell(is, "Exit call failed");
  is.rules.byRuleFlags.Set(RuleFlag::CallFailed);
}

bool ExitCall::TakeResult(IS& is, Operand& result) {
  if (parms.dwResultLen == 0 || parms.lpResult == nullptr) return false;
  Buffer bytes = is.NewBuffer(ByteView(static_cast<const uint8_t*>(parms.lpResult), parms.dwResultLen));
  std::free(std::exchange(parms.lpResult, nullptr));
  result.Own(std::move(bytes));
  result.flags = {OperandFlag::Value, OperandFlag::OwnsBuffer};
  result.literal = {};
  result.wf = nullptr;
  result.diaddr = {};
  result.offset = 0;
  return true;
}

Value ResultText(IS& is, ExitCall& call) {
  Value result = is.GetOperand();
  if (!call.TakeResult(is, *result)) return None(std::move(result));
  result->form = Form::Text;
  result->charset = is.map().mapCharset;
  return result;
}

}  // namespace nexapi
