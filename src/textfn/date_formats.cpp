// Dates and times written and read by a date format that a rule gives as text.
#include <algorithm>
#include <optional>

#include "build/date_value.h"
#include "functions/arguments.h"
#include "textfn/format_arguments.h"
#include "textfn/text_arguments.h"
#include "textfn/text_functions.h"
#include "validate/date_item.h"
#include "value/date_format.h"
#include "value/date_format_compiler.h"
#include "value/format_conversion.h"

namespace nexapi {
namespace {

// A date format compiled from a rule's argument, with its texts in the set of the value it applies to. The
// instance keeps the formats that it compiled last, which the next calls mostly give again: what this gives
// holds until the next format is compiled.
class CompiledDateFormat {
 public:
  explicit CompiledDateFormat(IS& is) : is_(is), changed_(is.NewBuffer()) {}

  // False when the argument is no text.
  bool Compile(Operand& format, Encoding valueSet) {
    if (!IsFormatText(format)) return false;
    Buffer scratch = is_.NewBuffer();
    const ByteView text = FormatInMapSet(is_, format, scratch);
    CompiledDateText& last = is_.values.dateFormats.For(text, valueSet.set());
    if (!last.used) CompileAnew(last, text, valueSet);
    compiled_ = &last;
    editString_ = last.converted ? last.inValueSet.view() : last.compiled.view();
    return true;
  }

  bool compiled() const { return !editString_.empty(); }
  // With its final zero byte.
  ByteView editString() const { return editString_; }
  // The compiled edit string with its texts in another set than the value's, in `scratch`; the edit string
  // of the value's set where no routine converts.
  ByteView InSet(Encoding set, Buffer& scratch) const {
    const std::optional<DTEStr> inSet =
        FixDTEStrCS(DTEStr(compiled_->compiled.view()), set, is_.EncodingOf(CharSet::NATIVE), scratch);
    return inSet ? inSet->bytes() : editString_;
  }
  // The text that was compiled, in the map's set.
  ByteView text() const { return compiled_->text.view(); }

  // The first element of the format, to be changed in a copy of this call's own.
  void SetFirstCode(DateCode code) {
    changed_.Clear();
    changed_.Append(editString_);
    changed_.data()[0] = static_cast<uint8_t>(code);
    editString_ = changed_.view();
  }

 private:
  void CompileAnew(CompiledDateText& last, ByteView text, Encoding valueSet) {
    last.used = true;
    last.valueSet = valueSet.set();
    last.text.Clear();
    last.text.Append(text);
    last.compiled.Clear();
    last.inValueSet.Clear();
    last.converted = false;
    if (!ExtToDTString(last.text.view(), last.compiled)) {
      last.compiled.Clear();
      return;
    }
    const Encoding mapSet = is_.EncodingOf(CharSet::NATIVE);
    if (valueSet.set() != mapSet.set()) {
      // Where no routine converts, the texts stay as they are.
      Buffer converted = is_.NewBuffer();
      const std::optional<DTEStr> inSet =
          FixDTEStrCS(DTEStr(last.compiled.view()), valueSet, mapSet, converted);
      if (inSet) {
        last.inValueSet.Append(inSet->bytes());
        last.converted = true;
      }
    }
  }

  IS& is_;
  const CompiledDateText* compiled_ = nullptr;
  Buffer changed_;
  ByteView editString_;
};

// The edit strings of two formats that mean minutes and seconds, which the compiler refuses when literal text
// follows them.
constexpr uint8_t kMinutesSeconds[] = {static_cast<uint8_t>(DateCode::Minute),
                                       static_cast<uint8_t>(DateCode::Second), 0};
constexpr uint8_t kSecondsAlone[] = {static_cast<uint8_t>(DateCode::Second), 0};

bool StartsWith(IS& is, ByteView text, std::string_view ascii) {
  Buffer prefix = is.NewBuffer();
  is.EncodingOf(CharSet::NATIVE).AppendAscii(ascii, prefix);
  return text.size() >= prefix.size() && std::equal(prefix.view().begin(), prefix.view().end(), text.begin());
}

bool IsDateRecord(const Operand& value) {
  return !value.isText() && value.presentation == Presentation::Plain && value.length == sizeof(DT);
}

// A date/time item's text becomes the record that its own format reads from it, whether it matched or not.
void ReadDateText(IS& is, Operand& value) {
  ValidateDateTime(is, value.format, value.isInline() ? CharSet::NATIVE : value.charset, is.GetDataPtr(value),
                   nullptr, value.language);
  value.SetDate(is.values.dt, is.pool);
}

// A text of a set that leaves its byte order to a mark is read after the mark, in the order that it names.
struct UnmarkedText {
  CharSet set;
  ByteView bytes;
};
UnmarkedText WithoutOrderMark(IS& is, CharSet set, ByteView text) {
  const CharSet ordered = is.EncodingOf(set).OrderedLike(text).set();
  if (ordered == is.map().Resolve(set)) return {set, text};
  const size_t width = set == CharSet::IcuUtf16 ? 2 : 4;
  static constexpr uint8_t kMarks[][4] = {{0xFF, 0xFE, 0, 0}, {0xFE, 0xFF, 0, 0}, {0, 0, 0xFE, 0xFF}};
  for (const auto& mark : kMarks) {
    const ByteView markBytes(mark, width);
    if (text.size() >= width && std::equal(markBytes.begin(), markBytes.end(), text.begin()))
      return {ordered, text.subspan(width)};
  }
  return {ordered, text};
}

}  // namespace

Value FromDateTime(Arguments& args) {
  IS& is = args.is;
  Value value = args.Next();
  if (!value->isDateTime()) {
    value->MakeNone();
  } else if (value->isText()) {
    ReadDateText(is, *value);
  }
  if (TreatLikeNone(*value)) {
    args.Skip();
    return value;
  }

  CompiledDateFormat format(is);
  {
    Value argument = args.Next();
    const Encoding valueSet = is.EncodingOf(value->charset).WithoutMark();
    if (format.Compile(*argument, valueSet)) {
      if (format.compiled()) {
        // A format that starts with MM for a time without date writes the minutes.
        const DT dt = value->date();
        if (IsDateRecord(*value) && format.editString()[0] == static_cast<uint8_t>(DateCode::Month) &&
            !dt.dateFlags.Has(DatePart::Month) && dt.timeFlags.Has(TimePart::Minute)) {
          format.SetFirstCode(DateCode::Minute);
        }
        value->format = InternEditString(is, format.editString());
      } else if (StartsWith(is, format.text(), "{MMSS}")) {
        value->format = InternEditString(is, kMinutesSeconds);
      } else if (StartsWith(is, format.text(), "{SS}")) {
        value->format = InternEditString(is, kSecondsAlone);
      } else {
        value->format = 0;
      }
    }
  }
  // The value is written by its own edit string or by none.
  if (value->format == 0) is.values.currentES = {};

  TypeRec type;
  type.charset = is.map().mapCharset;
  Buffer text = is.NewBuffer();
  if (!BuildADTObject(is, type, *value, DateTarget::Operand, text).read) return None(std::move(value));
  PutDateText(*value, std::move(text));
  if (value->isNone()) return value;
  value->form = Form::Text;
  value->itemClass.Clear(ItemClass::DateTime);
  value->itemClass.Set(ItemClass::Text);
  value->flags.Clear({OperandFlag::FromCard, OperandFlag::MP, OperandFlag::Negative});
  value->flags.Set(OperandFlag::Value);
  value->presentation = Presentation::Plain;
  value->literal = {};
  value->diaddr = {};
  value->offset = 0;
  return value;
}

Value ToDateTime(Arguments& args) {
  IS& is = args.is;
  Value text = args.Next();
  if (!ReadableText(args, *text)) return text;
  // The text is held in place while the format is evaluated.
  const CharSet set = text->isInline() ? CharSet::NATIVE : text->charset;
  is.GetDataPtr(*text);

  const Encoding reading = is.EncodingOf(set).OrderedLike(text->bytes());
  CompiledDateFormat format(is);
  {
    Value argument = args.Next();
    format.Compile(*argument, reading);
  }
  const ByteView editString = format.compiled() ? format.editString() : CurrentDTES.bytes();
  // A text whose mark makes it little-endian is read in its own order, but the record keeps the edit string
  // by which the engine writes its set: without a mark, big-endian.
  const Encoding writing = is.EncodingOf(set).WithoutMark();
  Buffer written = is.NewBuffer();
  text->format = InternEditString(
      is, format.compiled() && writing.set() != reading.set() ? format.InSet(writing, written) : editString);
  is.values.currentES = format.compiled() ? editString : is.editStrings.Entry(text->format);

  const UnmarkedText data = WithoutOrderMark(is, set, is.GetDataPtr(*text));
  const uint32_t matched = ValidateDateTime(is, 0, data.set, data.bytes, nullptr, text->language);
  // Only CurrentDTES outlives the call as the current edit string.
  if (format.compiled()) is.values.currentES = {};
  if (matched != data.bytes.size()) return None(std::move(text));
  text->SetDate(is.values.dt, is.pool);
  text->flags = {OperandFlag::Value, OperandFlag::OwnsBuffer};
  text->itemClass = ItemClass::DateTime;
  text->presentation = Presentation::Plain;
  text->literal = {};
  text->diaddr = {};
  text->offset = 0;
  return text;
}

}  // namespace nexapi
