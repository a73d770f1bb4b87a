#pragma once

#include <string>
#include <vector>

namespace mapbuilder {

struct Model;

// The compiled map file, one string for each Section.
std::vector<std::string> WriteSections(const Model& model);

}  // namespace mapbuilder
