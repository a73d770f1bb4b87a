// The trace file: an account of one run, for people.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/flags.h"
#include "base/host.h"
#include "charset/literal.h"
#include "mapfile/type_record.h"
#include "runtime/trace_messages.h"

namespace nexapi {

struct IS;

enum class TraceFlag : uint8_t {
  Validation = 0x01,
  Mapping = 0x02,
  Location = 0x04,         // each message gets a line that says where the run stands
  AuditValidation = 0x10,  // an output is being validated for the audit log
  InRestart = 0x40,
  Building = 0x80,  // the phase of the run
};

// What a message tells beside the state of the run.
struct TraceArgs {
  const TypeRec* type = nullptr;  // null for that of the current level
  uint32_t value = 0;             // also the type argument of a message that shows one, when no type is given
  BStr literal;
  std::string_view text;
};

// The file is created with the first message. A failed write sets the run's error and ends the tracing.
struct MsgFile {
  void Reset() { *this = {}; }

  bool isBuilding() const { return byTraceFlags.Has(TraceFlag::Building); }
  bool isOn() const {
    if (isBuilding()) return byTraceFlags.Has(TraceFlag::Mapping);
    return byTraceFlags.Has(TraceFlag::Validation) && !byTraceFlags.Has(TraceFlag::InRestart);
  }
  // Switches a phase's trace together with the location lines.
  void Switch(TraceFlag phase, bool on) { byTraceFlags.Assign({phase, TraceFlag::Location}, on); }

  Flags<TraceFlag> byTraceFlags;
  HostFile hTrace;
  bool failed = false;
  bool created = false;  // by this run
};

// Writes the message whether or not its phase is traced: see IS::WriteToMsgFile. Excerpts come from the
// current card.
void WriteTraceMessage(IS& is, Trace message, const TraceArgs& args);

// Writes a message about a card as a whole, without a location line, also when only such lines were asked
// for.
void WriteSummary(IS& is, Trace message, uint32_t value);

// Writes the last message and closes the file. Only a run that is out of memory gets a file just for that.
void EndTrace(IS& is);

// Writes a message once the run has ended its trace: at the end of the file that the run wrote, which is
// opened again for it and closed after it, or in a new file when the run wrote none. The caller decides
// whether the message is traced.
void WriteAfterRun(IS& is, Trace message, const TraceArgs& args);

}  // namespace nexapi
