// Traces of two runs, made comparable.
#pragma once

#include <string>

namespace nexapi::test {

// What of a trace stays the same however a run's work files are paged: the trace without the clock's times,
// the places of data items in the work files, and the warnings that the page budget was too small.
std::string ComparableTrace(const std::string& trace);

}  // namespace nexapi::test
