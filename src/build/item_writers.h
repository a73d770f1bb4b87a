// The writers of items with a value: they lay the value out (build/text_layout.h, number_layout.h,
// date_layout.h), reserve it at the output position, record its data item and, where the bytes are not the
// value, its actual content.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// What writing an object did: whether it went out, and whether what went out is a valid object. An object
// written invalid is still written: the syntax around it goes on as after any other.
struct WriteResult {
  static WriteResult Both(bool done) { return {done, done}; }
  bool writtenAndValid() const { return written && valid; }

  bool written = false;
  bool valid = false;
};

// A null operand writes empty text.
WriteResult WriteTextItem(IS& is, TypeId type, Operand* operand);
WriteResult WriteNumberItem(IS& is, TypeId type, Operand& operand);
WriteResult WriteDateItem(IS& is, TypeId type, Operand& operand);

}  // namespace nexapi
