#include "mapfile/compiled_map.h"

namespace nexapi {
namespace {

// Visits a type and what it contains, depth first in component order and each type once, until `visit` is
// true.
template <typename Visit>
void WalkComponents(const CompiledMap& map, TypeId root, Visit visit) {
  std::vector<bool> seen(map.types.size());
  for (std::vector<TypeId> waiting = {root}; !waiting.empty();) {
    const TypeRec& type = map.types[waiting.back()];
    waiting.pop_back();
    if (seen[type.id]) continue;
    seen[type.id] = true;
    if (visit(type)) return;
    const auto components = map.ComponentsOf(type);
    for (auto last = components.rbegin(); last != components.rend(); ++last) waiting.push_back(last->type);
  }
}

}  // namespace

std::string CompiledMap::BuildTypeName(TypeId type) const {
  std::string name;
  for (; type != 0; type = types[type].parent) {
    name += typeNames.Text(types[type].nameId);
    if (types[type].parent != 0) name += ' ';
  }
  return name;
}

uint16_t CompiledMap::GetMapNumber(std::string_view name) const {
  uint16_t map = 0;
  while (map < maps.size() && MapName(map) != name) ++map;
  return map;
}

CharSet CompiledMap::FindCharSet(TypeId root) const {
  const auto setOf = [this](const TypeRec& type) {
    return type.charset == CharSet::NATIVE ? mapCharset : type.charset;
  };
  // Nearly always the first component of the first component leads to an item, and no walk is needed.
  const TypeRec* first = &types[root];
  if (!first->hasComponents()) return setOf(*first);
  for (size_t depth = 0; first->compCount != 0 && depth < types.size(); ++depth) {
    first = &types[comps[first->firstComp].type];
    if (first->isItem()) return setOf(*first);
  }

  CharSet found = CharSet::NATIVE;
  WalkComponents(*this, root, [&](const TypeRec& type) {
    if (type.isItem()) found = setOf(type);
    return type.isItem();
  });
  return found;
}

void CompiledMap::SetTypeCharset(TypeId root, CharSet charset) {
  WalkComponents(*this, root, [&](const TypeRec& type) {
    if (type.isItem()) types[type.id].charset = charset;
    return false;
  });
}

}  // namespace nexapi
