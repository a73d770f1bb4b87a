/*
 * Appends instructions in order and keeps labels as indexes into a table of positions, so a jump
 * can be emitted before its target is known.
 */
#include "mapbuilder/program.h"

namespace mapbuilder {

Program& Program::Emit(Ins op) {
  instructions_.push_back({op, {}});
  return *this;
}

Program& Program::Emit(Ins op, Operand operand) {
  instructions_.push_back({op, {std::move(operand)}});
  return *this;
}

Program& Program::Emit(Ins op, Operand first, Operand second) {
  instructions_.push_back({op, {std::move(first), std::move(second)}});
  return *this;
}

Label Program::Here() {
  const Label label = Later();
  Place(label);
  return label;
}

Label Program::Later() {
  // SIZE_MAX stands for a label not placed yet.
  labels_.push_back(SIZE_MAX);
  return {labels_.size() - 1};
}

Program& Program::Place(Label label) {
  labels_.at(label.index) = instructions_.size();
  return *this;
}

}  // namespace mapbuilder
