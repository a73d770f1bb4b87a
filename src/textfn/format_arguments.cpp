#include "textfn/format_arguments.h"

#include "functions/arguments.h"
#include "unicode/conversion.h"

namespace nexapi {

bool IsFormatText(const Operand& format) {
  return !format.isNone() && !format.form.Has(Form::Binary) && !format.isMP();
}

ByteView FormatInMapSet(IS& is, Operand& format, Buffer& scratch) {
  const ByteView text = is.GetDataPtr(format);
  const std::optional<ByteView> converted =
      InEncoding(EncodingOf(is, format), is.EncodingOf(CharSet::NATIVE), text, scratch);
  return converted ? *converted : text;
}

PoolId InternEditString(IS& is, ByteView editString) {
  // Only the one final zero goes: a text of the last element may end in zero bytes of its own.
  if (!editString.empty() && editString.back() == 0) editString = editString.first(editString.size() - 1);
  return is.editStrings.FindString(editString);
}

bool ReadableText(Arguments& args, Operand& text) {
  if (TreatLikeNone(text)) {
    args.Skip();
    return false;
  }
  if (!text.holdsValue() || text.form.Has(Form::Built)) {
    args.Skip();
    text.MakeNone();
    return false;
  }
  return true;
}

}  // namespace nexapi
