// SEARCHUP and SEARCHDOWN, for the operand evaluator.
#include "functions/rule_functions.h"
#include "numfn/series_search.h"

namespace nexapi {

Value Search(Arguments& args) {
  return SearchSeries(args.is, args.node(), args.opcode() == Opcode::SEARCHUP);
}

}  // namespace nexapi
