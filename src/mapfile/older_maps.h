// Maps written by earlier releases (minor versions 2 to 6), brought to the current layout while they load.
#pragma once

#include <cstdint>
#include <vector>

#include "base/buffer.h"
#include "mapfile/map_file.h"
#include "mapfile/string_pool.h"
#include "mapfile/type_record.h"

namespace nexapi {

// Writes the compiled literal of an old encoded text: runs of at most 128 bytes, codes for blanks, nothing
// and quotes, and three-part entries. A three-part entry whose parts would run past the text is dropped; one
// whose part converts to more than 255 bytes makes the map damaged.
Buffer ConvertString(ByteView old);

class OlderMap {
 public:
  explicit OlderMap(uint8_t minor) : minor_(minor) {}

  bool isCurrent() const { return minor_ == XCFHeader::kCurrentMinor; }
  // The oldest files encode their texts in a form of their own.
  bool hasOldTexts() const { return minor_ <= 3; }

  // Every record at its place in the current 88-byte layout.
  Buffer WidenTypes(ByteView records, uint16_t count) const;
  // Pools whose texts are old encoded: each entry keeps its id, on units grown until it fits.
  void ConvertMemberValues(Buffer& blob, unsigned& shift) const;
  void ConvertLiterals(Buffer& blob, unsigned& shift) const;
  void ConvertRules(Buffer& blob, unsigned& shift) const;
  // External functions were called through an opcode of their own.
  void RenumberExternalCalls(Buffer& rules, unsigned shift) const;
  // The pad character of an item becomes a literal, its justification bits of the presentation, and the
  // restriction flags take their current place. Then the fields at the end of the record move up.
  void ConvertTypeFields(std::vector<TypeRec>& types, MutableBytes records, STRPOOL& literals) const;
  // The header now describes a current map.
  void ConvertHeader(XCFHeader& header) const;

 private:
  uint8_t minor_;
};

}  // namespace nexapi
