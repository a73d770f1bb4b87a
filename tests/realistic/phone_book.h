// What the debugger that watches the phone book map heard of its runs on this thread.
#pragma once

namespace nexapi::test {

struct DebuggerHeard {
  int rules = 0;      // rule starts
  int functions = 0;  // function starts
  int rulesOpen = 0;  // starts not yet ended
  int endsAlone = 0;  // ends of a rule that found nothing left to evaluate for, and so did not start
  int functionsOpen = 0;
  bool sound = true;  // every function's end followed its start, each hook had the instance, and no break
                      // point was met
};

DebuggerHeard& Heard();

}  // namespace nexapi::test
