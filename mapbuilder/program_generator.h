#pragma once

#include "mapbuilder/model.h"

namespace mapbuilder {

// A required object is written even when nothing fills it; an optional one only with a value in it.
enum class Presence { Required, Optional };

// The program that builds an output card by its rules.
Program CardProgram(const Model& model, const CardModel& card, Presence presence);

// The program that writes a copy of an object of the type, where the type needs one.
std::optional<Program> TypeProgram(const Model& model, Type type);

}  // namespace mapbuilder
