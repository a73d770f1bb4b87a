// The names and data types under which external serializers write the types of a map: from a type's element
// information when it has some, else from the type tree.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/instance.h"

namespace nexapi {

// The element name of the type in its own character set, else its type name; without trailing zero bytes.
// Empty for type 0, and when the element name cannot be written in that set.
std::string GetKnownTypeName(IS& is, TypeId type);

// The XSD data-type number of the type's element information, 0 to 99; 0 when there is none.
uint32_t GetXSDDataType(IS& is, TypeId type);

// The name of an item type as its group names it: the partitions between the item and the group's component,
// each followed by "&lt;" and "&gt;", then the component and as many of its ancestors as the component's
// record names, each followed by a blank; the last separator cut off.
std::string GetBuiltTypeName(IS& is, TypeId item, TypeId group);

}  // namespace nexapi
