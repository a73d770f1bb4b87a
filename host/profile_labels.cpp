/*
 * Supplies the English labels of the profile report. A key is looked up by its content in a fixed
 * table, and the label, or the key itself when it has no entry, is copied into the caller's
 * buffer.
 */
#include "host/profile_labels.h"

#include <cstdio>
#include <string_view>

namespace filehost {
namespace {

struct Label {
  std::string_view key;
  const char* text;
};

// The keys of columns and phases, such as "Depth" and "Mapping", are words already.
constexpr Label kLabels[] = {
    {"MapProfilerResults", "Map profile"},
    {"ProfilingFor", "Profile of"},
    {"TotalEntries", "Total entries"},
    {"TotalMapSets", "Total compiled maps"},
    {"IndividualFnBreakdown", "Breakdown by function"},
    {"TypePerRuleBreakdown", "Breakdown by type"},
    {"TypePerRuleSummary", "Summary by type"},
    {"FunctionSummary", "Summary by function"},
    {"GatheringProfileData", "Gathering the profile's entries"},
    {"GatheringProfileTypes", "Gathering the profile's types"},
    {"AnalyzingProfileTypes", "Analyzing the profile's types"},
    {"LoggingFunctionData", "Writing the profile of functions"},
    {"LoggingTypeData", "Writing the profile of types"},
};

}  // namespace

const char* GetProfileLabel(void*, const char* key, char* buffer, uint32_t size) {
  // Starting from the key makes it the result when no entry matches.
  const char* text = key;
  for (const Label& label : kLabels) {
    if (label.key == key) text = label.text;
  }
  // Copying through "%s" keeps a percent sign in a key from being read as a format. A text longer
  // than the buffer is cut to size - 1 characters and still ends in a NUL.
  std::snprintf(buffer, size, "%s", text);
  return buffer;
}

}  // namespace filehost
