/*
 * Tests that the ids and ranges in a map's records point at things that exist, and that links
 * between types come to an end. CheckRecords sets the order, and later tests lean on earlier ones:
 * the walks along parents and audit links use as indexes the ids that CheckType has bounded, and
 * CheckCards relies on the card ranges that CheckMaps has settled. Each condition goes through
 * Require, and nothing in the map is changed.
 */
#include "mapfile/audit_items.h"
#include "mapfile/checks.h"
#include "value/number_format.h"

namespace nexapi {
namespace {

// Id 0 stands for no string and has to be let through here, because Contains(0) is false.
void CheckId(const STRPOOL& pool, uint32_t id) { Require(id == 0 || pool.Contains(id)); }

void CheckSyntax(const CompiledMap& map, const SyntaxObject& syntax) {
  if (!syntax) return;
  if (!syntax.isVariable()) return CheckId(map.literals, syntax.value);
  // For a variable the value is the number of a type, not a literal; the literal is then only its
  // default.
  Require(syntax.value < map.types.size());
  CheckId(map.literals, syntax.defaultLiteral);
}

// A separator of a number may come from the data of another type, or from its list of values.
void CheckNumberFormat(const CompiledMap& map, PoolId id) {
  for (const NumberElement& element : NEStr(map.editStrings.Entry(id), map.defaultTextLength())) {
    if (element.hasType()) Require(element.type < map.types.size());
  }
}

void CheckType(const CompiledMap& map, const TypeRec& type) {
  const size_t types = map.types.size();
  Require(type.parent < types && type.auditLink < types);
  CheckId(map.typeNames, type.nameId);
  CheckSyntax(map, type.releaseChar);
  CheckSyntax(map, type.initiator);
  CheckSyntax(map, type.terminator);
  CheckId(map.literals, type.noneLiteral.value);
  if (type.isExternal()) CheckId(map.cardCommands, type.parserCmd);
  if (type.isItem()) {
    if (type.isPadded()) CheckId(map.literals, type.padLiteral);
    CheckId(map.editStrings, type.editString);
    if (type.isNumber() && type.editString != 0) CheckNumberFormat(map, type.editString);
  }
  CheckSyntax(map, type.delimiter);
  // The end of the range may equal the number of components: with 10 of them, first 8 and count 2
  // pass, while count 3 fails. This has to hold before ComponentsOf is walked below.
  Require(type.floatComp < types && size_t{type.firstComp} + type.compCount <= map.comps.size());
  if (type.groupFlags.Has(GroupFlag::WhiteSpace)) CheckId(map.literals, type.whiteSpace);
  for (const COMP& component : map.ComponentsOf(type)) {
    Require(component.type < types);
    CheckId(map.rules, component.ruleId);
  }
}

// From every type, following `next` must come to type 0.
template <typename Next>
void CheckChainsEnd(const CompiledMap& map, Next next) {
  // Each type is marked with the start that first reached it, and a walk stops at type 0 or at a
  // marked type. Meeting its own mark means a loop: with 1 to 2 to 1, start 1 comes back to a type
  // marked 1 and fails. Another start's mark means that the rest was already followed to its end.
  // As no type is marked twice, the work grows only with the number of types.
  std::vector<TypeId> reachedFrom(map.types.size());
  for (const TypeRec& start : map.types) {
    TypeId type = start.id;
    for (; type != 0 && reachedFrom[type] == 0; type = next(map.types[type])) reachedFrom[type] = start.id;
    Require(type == 0 || reachedFrom[type] != start.id);
  }
}

// The partitions of a type, which form a list, must not come round, nor lead back to the type through theirs.
void CheckPartitions(const CompiledMap& map) {
  std::vector<TypeId> owner(map.types.size());
  for (const TypeRec& type : map.types) {
    if (!type.isPartitioned()) continue;
    for (TypeId partition = type.firstPartition; partition != 0;
         partition = map.types[partition].nextPartition) {
      // The bound is tested before `owner` is read. An owner already set means that the list came
      // round or that two types share a partition; type 0 can own none, since 0 in `owner` means
      // no owner.
      Require(partition < map.types.size() && type.id != 0 && owner[partition] == 0);
      owner[partition] = type.id;
    }
  }
  // Going from partition to owner finds nesting in a circle: if 3 is a partition of 2 and 2 a
  // partition of 3, the walk never gets to 0.
  CheckChainsEnd(map, [&](const TypeRec& type) { return owner[type.id]; });
}

void CheckMaps(const CompiledMap& map) {
  for (const MAPREC& record : map.maps) {
    CheckId(map.mapNames, record.nameId);
    Require(size_t{record.firstCard} + record.inputCount <= map.cards.size());
    Require(size_t{record.firstOutput} + record.outputCount <= map.cards.size());
  }
  const MAPREC& executable = map.executable();
  // The executable map's cards lie at the front, inputs first and outputs right behind: 2 inputs
  // and 1 output take cards 0 to 2, with the first output at 2.
  Require(executable.firstCard == 0 &&
          (executable.outputCount == 0 || executable.firstOutput == executable.inputCount));
  Require(executable.inputCount + executable.outputCount == map.header.executableCardCount());
}

void CheckCards(const CompiledMap& map) {
  for (const CARDREC& card : map.cards) Require(card.rootType < map.types.size());
  for (uint16_t index = 0; index < map.executableCardCount(); ++index) {
    const CARDREC& card = map.cards[index];
    // The card's own flag must agree with its position among the inputs or outputs.
    Require(card.isInput() == (index < map.executable().inputCount));
    CheckId(map.cardNames, card.nameId);
    for (const PoolId id : {card.commandId, card.parserCmdId, card.extraCmdId}) CheckId(map.cardCommands, id);
  }
}

}  // namespace

void CheckRecords(const CompiledMap& map) {
  // Type 0 ends every chain and map record 0 is the executable map, so both must exist.
  Require(!map.types.empty() && !map.maps.empty());
  for (const TypeRec& type : map.types) CheckType(map, type);
  CheckChainsEnd(map, [](const TypeRec& type) { return type.parent; });
  // The types that are recorded together with an object.
  CheckChainsEnd(map, [&](const TypeRec& type) {
    // Parent and audit links are mixed here, so a loop can use both even though the parents alone
    // end, as when 1 goes to its partitioned parent 2 and the audit link of 2 goes back to 1.
    return map.HasPartitionedParent(type) ? type.parent : type.auditLink;
  });
  CheckPartitions(map);
  CheckMaps(map);
  CheckCards(map);
  CheckAuditItems(map);
}

}  // namespace nexapi
