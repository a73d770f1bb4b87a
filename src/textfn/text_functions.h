// The text functions of rules, one handler each. TextFunction hands a node to the handler of its opcode.
#pragma once

#include "functions/arguments.h"

namespace nexapi {

Value Squeeze(Arguments& args);
Value Substitute(Arguments& args);
Value CountString(Arguments& args);
// LEAVEALPHA, LEAVENUM, LEAVEALPHANUM and LEAVEPRINT.
Value LeaveSomething(Arguments& args);
Value TrimLeft(Arguments& args);
Value TrimRight(Arguments& args);
Value WordOp(Arguments& args);
Value GetPartitionName(Arguments& args);
Value Package(Arguments& args);  // PACKAGE and CPACKAGE
Value FillLeftRight(Arguments& args);
Value DateToNumber(Arguments& args);
Value NumberToDate(Arguments& args);
Value ConvertOp(Arguments& args);
Value HexTextToStream(Arguments& args);
Value StreamToHexText(Arguments& args);
Value FromDateTime(Arguments& args);
Value FromNumber(Arguments& args);
Value ToDateTime(Arguments& args);
Value ToNumber(Arguments& args);
Value Reformat(Arguments& args);
Value Base64ToText(Arguments& args);
Value TextToBase64(Arguments& args);
Value QuotedToText(Arguments& args);
Value TextToQuoted(Arguments& args);

}  // namespace nexapi
