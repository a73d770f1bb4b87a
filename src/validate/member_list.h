// Restriction lists: the values, ranges and patterns that an item's data must be, or must not be, one of.
#pragma once

#include <cstdint>
#include <functional>

#include "base/bytes.h"
#include "runtime/instance.h"

namespace nexapi {

enum class MemberLength : bool {
  Given,  // `data` is the whole of what is tested
  Find,   // the member decides how much of `data` it takes
};
enum class StoreLength : bool { No, InTopLevel };

// Whether the data satisfies the type's restriction list. With MemberLength::Find the routine finds the
// length of the member that matches at the start of `data`; with StoreLength::InTopLevel that length goes to
// the top level's dwLength on success.
bool Timing_TestMemberList(IS& is, DS& ds, const TypeRec& type, ByteView data, MemberLength length,
                           StoreLength store);

// Whether a member of the type's restriction stands in the card at the top level's position, for an item
// whose size it decides. The member's length goes to the top level's dwLength; pads that follow a member
// shorter than the type's minimum count towards it.
bool FindMemberInCard(IS& is, DS& ds, const TypeRec& type);

// Whether data that begin as `data` may begin with a literal that is matched byte by byte: a literal of one
// run of text needs its first byte there.
bool MayBeginWith(BStr literal, ByteView data);

// Visits the members of the type's restriction, a list or a single member, in the order of the map, until the
// visit returns true; whether one did. A member is its entry of the map's member values: a compiled literal,
// or the bounds of a range.
bool ForEachMember(const CompiledMap& map, const TypeRec& type, const std::function<bool(ByteView)>& visit);

}  // namespace nexapi
