// Compiled maps in the layouts of earlier releases, for the loader's tests of them.
#pragma once

#include <string>
#include <vector>

namespace mapbuilder {

struct Model;

inline constexpr unsigned kOldestMinorVersion = 2;
inline constexpr unsigned kCurrentMinorVersion = 7;

// Rewrites the sections of a current map in the layout of an older minor version. What that version cannot
// carry throws std::invalid_argument rather than being lost.
void ToOlderVersion(const Model& model, std::vector<std::string>& sections, unsigned minor);

}  // namespace mapbuilder
