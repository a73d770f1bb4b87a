// The callbacks through which an external parser reaches back into the engine.
#pragma once

#include <new>

#include "base/error_record.h"
#include "external/parser_block.h"
#include "external/run_level.h"

namespace nexapi {

// The error texts, the type tree, the texts of the map and the card's data.
void FillMapCallbacks(ParserCallbacks& table);
// The objects that the parser reports.
void FillObjectCallbacks(ParserCallbacks& table);

// Walks the output card being built for a serializer.
TRAVCB* TraverseOutput(TRAVCB* travcb) noexcept;

// A parser may write a longer length into the content record that it was given than the record has room
// for; the record keeps what fits.
void KeepContentInBounds(IS& is, ExtParserBlock& block);

// Runs the work of a callback for the instance of the context, and gives `refused` instead when the context
// is not one that a command of the instance is using, when there is no card, when the run has failed, or when
// the work meets an error that ends the run. Nothing unwinds out of it.
template <typename Result, typename Work>
Result Guarded(PARSERCB* cb, Result refused, Work work) noexcept {
  if (cb == nullptr || !RunsOnThisThread(cb->lpIS)) return refused;
  IS& is = *static_cast<IS*>(cb->lpIS);
  ExtParserBlock* block = is.lpExtParserInfo.get();
  if (block == nullptr || &block->info.cb != cb || !block->inCall || block->fatalPending || is.failed() ||
      is.lpCurDS == nullptr) {
    return refused;
  }
  try {
    return work(is, *block);
  } catch (const FatalError&) {
    block->fatalPending = true;
  } catch (const std::bad_alloc& failure) {
    is.error.SetOutOfMemory(failure);
    block->fatalPending = true;
  }
  return refused;
}

// A type of the map, or null after leaving the error for the parser.
inline const TypeRec* TypeOf(IS& is, PARSERCB& cb, uint16_t type) {
  if (type != 0 && type < is.map().types.size()) return &is.type(type);
  cb.wError = NEX_PARSER_UNEXPECTED_OBJECT;
  return nullptr;
}

}  // namespace nexapi
