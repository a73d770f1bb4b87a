// An instance: all that the runs of one loaded map need, one run at a time.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/buffer.h"
#include "base/error_record.h"
#include "charset/matching.h"
#include "runtime/delimiter_table.h"
#include "runtime/loaded_map.h"
#include "runtime/operand.h"
#include "runtime/output_state.h"
#include "runtime/parser_state.h"
#include "runtime/rule_state.h"
#include "runtime/stack_guard.h"
#include "runtime/trace_file.h"
#include "storage/storage.h"
#include "unicode/encoding.h"
#include "unicode/icu_cache.h"
#include "value/date_format.h"
#include "value/number_format.h"

namespace nexapi {

struct ExtParserBlock;  // the external parsers' block: see external/parser_block.h

// A card as a run sees it: with the host's overrides, and bound to its data.
struct Card : CARDREC {
  uint16_t wDS = 0;  // the card whose data source holds the data, plus one; 0 for none
  DIADDR diRoot;
  Value wOperand;  // the whole data; of a functional map's input, the argument
};

// What the routines for texts, numbers and dates share.
struct ValueState {
  static constexpr uint8_t divPrecision = 10;   // the places that a division keeps
  static constexpr uint8_t binaryDigits = 100;  // the most that go into a binary number

  ByteView currentES;  // the edit string for operands that name none; empty for none
  DT dt;               // the date that was read last
  MatchState match;    // what the matchers keep between two comparisons
  TimeStamp tbNow;
  PoolId wCurDateES = 0;  // the edit strings of CURRENTDATE and CURRENTTIME, once interned
  PoolId wCurTimeES = 0;
  CompiledDateTexts dateFormats;  // TODATETIME's and FROMDATETIME's
};

// HANDLEIN's file of the run.
struct ScratchFile {
  HostFile hTemp;
  uint32_t dwTempSize = 0;
  bool refused = false;  // the host could not create it, and is not asked again in this run
};

// The members stand in an order in which each may hold what those before it lend.
struct IS {
  explicit IS(const MS& map);
  IS(const IS&) = delete;
  IS& operator=(const IS&) = delete;

  // Starts a run clean. `parms` may be null, for the options that the map was loaded with.
  void InitializeInstance(const HOSTIO& host, const MapParms* parms);
  // Gives back every operand, slot and lock that the state records hold.
  void ReleaseRunState();

  const MS& map() const { return *lpMS; }
  const TypeRec& type(TypeId id) const { return lpMS->types[id]; }
  std::span<const COMP> ComponentsOf(const TypeRec& group) const {
    return std::span(lpComps).subspan(group.firstComp, group.compCount);
  }
  BStr Literal(PoolId id) const { return BStr(lpMS->literals.Entry(id)); }
  Encoding EncodingOf(CharSet set) const { return {set, icu}; }
  DS* DSOf(const Card& card) const { return card.wDS != 0 ? storage.ds(card.wDS - 1) : nullptr; }

  bool failed() const { return error.failed(); }
  bool isBuilding() const { return trace.isBuilding(); }
  bool isAudited() const { return hAudit.isOpen(); }
  // Whether objects of the type become data items in this run.
  bool Records(const TypeRec& type) const {
    return type.flagsB.Has(TypeKind::Recorded) ||
           (isAudited() && type.flagsB.Has(TypeKind::RecordedForAudit));
  }
  CenturyRule centuryRule() const { return {options.baseCentury, options.centuryPivot}; }

  // An entry of editStrings; for id 0, the current edit string.
  ByteView EditString(PoolId id) const { return id != 0 ? editStrings.Entry(id) : values.currentES; }
  NEStr AsNumberFormat(ByteView editString) const { return {editString, lpMS->defaultTextLength()}; }

  Buffer NewBuffer(ByteView bytes = {}) { return {pool, bytes}; }
  Value GetOperand() { return operands.GetOperand(); }
  Value NewNone() {
    Value none = GetOperand();
    none->form = Form::NONE;
    return none;
  }
  // The operand's bytes, fetched from its card if they have not been. Actual content changes its length.
  ByteView GetDataPtr(Operand& operand) {
    if (!operand.hasData() && operand.wf && !operand.ownsBuffer()) Fetch(operand);
    return operand.bytes();
  }

  // Calls StatusProc, if there is one. When that asks to stop, sets the error and returns false.
  bool ReportStatus(const char* text = nullptr);
  // Counts one rule, combination or line towards the host's status interval, which output building shares,
  // and reports status when one is due: false when the host then asks to stop.
  bool CountForStatus();

  // Writes a message to the trace file if its phase is traced.
  void WriteToMsgFile(Trace message, const TraceArgs& args = {}) {
    if (trace.isOn()) [[unlikely]]
      WriteTraceMessage(*this, message, args);
  }
  void WriteToMsgFile(Trace message, const TypeRec& about) {
    if (trace.isOn()) [[unlikely]]
      WriteTraceMessage(*this, message, {.type = &about});
  }

  const MS* const lpMS;
  uint32_t serial = 0;
  const HOSTIO* lpHost = nullptr;  // of the call that is running
  // Whether a debugger or the profiler follows the run; while neither does, the places that would tell them
  // test this and nothing more.
  bool watched = false;
  bool profiled = false;      // the run adds to the profile
  bool keepsProfile = false;  // the process's profile is this instance's, until it is freed
  RunOptions options;
  ErrorRecord error;
  RUNSTATUS Status{};
  StackGuard stack;

  BufferPool pool;
  mutable ICUCACHE icu;
  STRPOOL editStrings;  // the map's, and those that this run has added
  NumberFormatCache numberFormats{editStrings.blob(), editStrings.shift()};
  Storage storage{error, Status};
  OperandTable operands;

  std::vector<CardInfo> lpCardInfo;  // what overrides write here stays for later runs
  std::vector<Card> lpCards;
  std::vector<MAPREC> lpMaps;
  std::vector<COMP> lpComps;
  DS* lpCurDS = nullptr;  // of the card being validated or built

  ValueState values;
  MatchState match;
  DelimiterTable delims;
  ParserState parser;
  OutputState output;
  RuleState rules;
  MsgFile trace;
  HostFile hAudit;
  ScratchFile scratch;
  // Made when an external parser or serializer is first used, and kept from run to run.
  std::unique_ptr<ExtParserBlock, void (*)(ExtParserBlock*)> lpExtParserInfo{nullptr, nullptr};
  // Where the host's table of the run under way shows the block to the host; null between runs.
  ExtParserInfo** publishedParserInfo = nullptr;

 private:
  void Fetch(Operand& operand);
};

inline XMH HandleOf(MS& map) { return reinterpret_cast<XMH>(&map); }
inline XIH HandleOf(IS& instance) { return reinterpret_cast<XIH>(&instance); }

}  // namespace nexapi
