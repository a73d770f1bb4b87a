// ECHOIN and HANDLEIN: the option texts that hand data to a program that the host starts.
//
// ECHOIN carries the data in the text: " -IE", the option's name, "S", the data's length, a blank and the
// data. HANDLEIN names where the host can read the data: " -IH", the name, a blank, then a file handle, an
// offset and a length joined by periods, and a closing blank. The file is the data file of the object's card
// when the object's bytes lie there, else the run's scratch file, to which the bytes are appended first. The
// fixed parts of both texts are ASCII bytes, whatever the sets of the arguments.
#include <array>

#include "charset/descriptor.h"
#include "functions/rule_functions.h"
#include "storage/navigation.h"
#include "textfn/number_operands.h"
#include "textfn/number_text.h"
#include "unicode/conversion.h"

namespace nexapi {
namespace {

using Digits = std::array<uint8_t, 10>;

constexpr Digits kAsciiDigits = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
constexpr uint16_t kCreateForWriting = 2;

// An unsigned number in decimal, without leading zeros.
void AppendNumber(uint64_t number, const Digits& digits, Buffer& out) {
  std::array<uint8_t, 20> reversed;
  size_t count = 0;
  do {
    reversed[count++] = digits[number % 10];
    number /= 10;
  } while (number != 0);
  while (count != 0) out.Append(reversed[--count]);
}

// The name of the option, which is n: the bytes of a text, or the digits of a number in ASCII, without sign
// or point.
struct OptionName {
  bool isText = false;
  CharSet set = CharSet::NATIVE;  // resolved; of a number, the map's
  ByteView bytes;
  Buffer digits;
};

OptionName NameOf(IS& is, Operand& n) {
  OptionName name{.digits = is.NewBuffer()};
  const CharSet mapSet = is.map().mapCharset;
  if (n.isText() && !n.isMP()) {
    name.isText = true;
    name.set = n.isInline() ? mapSet : Resolve(n.charset, mapSet);
    name.bytes = is.GetDataPtr(n);
    return name;
  }
  MakeOperandMP(is, n);
  name.set = mapSet;
  if (n.isMP()) {
    for (const uint8_t digit : n.mp.digits()) name.digits.Append(kAsciiDigits[digit]);
  }
  name.bytes = name.digits.view();
  return name;
}

// The digits of the set, for the length in an ECHOIN text. A set that only ICU serves gets the ASCII digits
// converted into it.
Digits DigitsOf(const IS& is, CharSet set) {
  if (IsBuiltIn(set) || set == CharSet::MIXED) return DescriptorOf(set).classTable.digits;
  Digits digits = kAsciiDigits;
  Buffer converted;
  for (size_t d = 0; d < digits.size(); ++d) {
    converted.Clear();
    const uint8_t ascii = kAsciiDigits[d];
    if (ConvertFragment(is.EncodingOf(CharSet::ASCII), is.EncodingOf(set), ByteView(&ascii, 1), converted) &&
        converted.size() == 1) {
      digits[d] = converted.view()[0];
    }
  }
  return digits;
}

// A number or date stands in the texts as its text, not as its digit values or its record.
ByteView DataBytes(IS& is, Operand& data) {
  if (data.isMP() || data.isDateTime() || (data.isNumeric() && !data.isText())) MakeValueText(is, data);
  return is.GetDataPtr(data);
}

Value OptionText(IS& is, Buffer text, CharSet set) {
  Value result = is.GetOperand();
  result->Own(std::move(text));
  result->form = Form::Text;
  result->flags.Set(OperandFlag::Value);
  result->charset = set;
  return result;
}

// Where the host finds the bytes that HANDLEIN names.
struct FileRange {
  int32_t handle = 0;
  uint64_t offset = 0;
  uint64_t length = 0;
};

// The object's bytes lie in its card's data file unless they are computed or held as actual content.
DS* CardFileOf(Operand& object) {
  if (!object.wf || !object.diaddr || !object.wf->hData().isOpen()) return nullptr;
  const ItemRef item = GethpDI(*object.wf, object.diaddr);
  return item && !item->hasActualContent() ? object.wf : nullptr;
}

// The object in the data file of its card. An output being built gets its bytes up to the object's end to
// the host first.
FileRange InCardFile(IS& is, DS& ds, const Operand& object) {
  const uint64_t end = uint64_t{object.offset} + object.length;
  if (ds.byFlags.Has(DSFlag::Output) && ds.isBeingBuilt() && &ds == is.lpCurDS && end > ds.window().start()) {
    ds.FlushOutput(static_cast<uint32_t>(end));
  }
  return {.handle = ds.hData().handle(),
          .offset = uint64_t{ds.dwBase()} + object.offset,
          .length = object.length};
}

// Appends the bytes to the scratch file of the run, which the first call creates. None when it cannot be
// created, which is recorded as the run's error.
std::optional<FileRange> InScratchFile(IS& is, ByteView bytes) {
  ScratchFile& scratch = is.scratch;
  if (!scratch.hTemp.isOpen()) {
    if (!scratch.refused) {
      scratch.hTemp =
          HostFile::Create(*is.lpHost, is.options.szTempFile, NEX_FILE_SCRATCH, kCreateForWriting);
    }
    if (!scratch.hTemp.isOpen()) {
      scratch.refused = true;
      is.error.SetIfClear(RunCode::ScratchFileFailed);
      return std::nullopt;
    }
  }
  const FileRange range = {
      .handle = scratch.hTemp.handle(), .offset = scratch.dwTempSize, .length = bytes.size()};
  if (range.offset + range.length > UINT32_MAX) is.error.Raise(RunCode::WriteFailed);
  if (!bytes.empty() && !scratch.hTemp.Write(bytes)) is.error.Raise(RunCode::WriteFailed);
  scratch.dwTempSize += static_cast<uint32_t>(bytes.size());
  return range;
}

}  // namespace

Value EchoIn(Arguments& args) {
  IS& is = args.is;
  Value n = args.Next();
  if (n.IsNone()) return None(std::move(n));
  Value data = args.Next();
  if (data.IsNone()) return None(std::move(data));

  const OptionName name = NameOf(is, *n);
  ByteView bytes = DataBytes(is, *data);
  // Bytes held in the operand itself are raw, unless they are a text, which is in the map's set.
  Buffer converted = is.NewBuffer();
  if (!data->isInline() || data->isText()) {
    const CharSet from = data->isInline() ? is.map().mapCharset : Resolve(data->charset, is.map().mapCharset);
    if (from != name.set && ConvertText(is.EncodingOf(from), is.EncodingOf(name.set), bytes, converted)) {
      bytes = converted.view();
    }
  }

  Buffer text = is.NewBuffer();
  text.Append(" -IE");
  text.Append(name.bytes);
  text.Append('S');
  AppendNumber(bytes.size(), name.isText ? DigitsOf(is, name.set) : kAsciiDigits, text);
  text.Append(' ');
  text.Append(bytes);
  return OptionText(is, std::move(text), CharSet::NATIVE);
}

Value HandleIn(Arguments& args) {
  IS& is = args.is;
  Value n = args.Next();
  if (n.IsNone()) return None(std::move(n));
  Value object = args.Next();
  if (object.IsNone()) object->MakeNone();

  FileRange range;
  if (DS* ds = CardFileOf(*object)) {
    range = InCardFile(is, *ds, *object);
  } else {
    const std::optional<FileRange> appended =
        InScratchFile(is, object->isNone() ? ByteView() : DataBytes(is, *object));
    if (!appended) return {};
    range = *appended;
  }

  const OptionName name = NameOf(is, *n);
  const CharSet mapSet = is.map().mapCharset;
  Buffer converted = is.NewBuffer();
  ByteView nameBytes = name.bytes;
  if (name.isText && name.set != mapSet &&
      ConvertText(is.EncodingOf(name.set), is.EncodingOf(mapSet), nameBytes, converted)) {
    nameBytes = converted.view();
  }

  Buffer text = is.NewBuffer();
  text.Append(" -IH");
  text.Append(nameBytes);
  text.Append(' ');
  AppendNumber(static_cast<uint32_t>(range.handle), kAsciiDigits, text);
  text.Append('.');
  AppendNumber(range.offset, kAsciiDigits, text);
  text.Append('.');
  AppendNumber(range.length, kAsciiDigits, text);
  text.Append(' ');
  return OptionText(is, std::move(text), mapSet);
}

}  // namespace nexapi
