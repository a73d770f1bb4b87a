#include "build/item_writers.h"

#include <algorithm>

#include "base/endian.h"
#include "build/content_record.h"
#include "build/date_value.h"
#include "build/number_layout.h"
#include "build/syntax_value.h"
#include "build/text_layout.h"
#include "charset/codec.h"
#include "charset/literal.h"
#include "external/serializer_calls.h"
#include "mapping/output_position.h"
#include "textfn/number_text.h"
#include "validate/card_reader.h"

namespace nexapi {
namespace {

// One item on its way into the output card. Its bytes are reserved once, with their final size, and the
// reservation records its data item; what the item holds where that differs from its bytes is kept as its
// actual content.
class ItemOutput {
 public:
  ItemOutput(IS& is, const TypeRec& type) : is_(is), type_(type) {}

  bool inPadGroup() const { return is_.output.MapLS.byBuild.Has(BuildBit::BUILD_PADGROUP); }

  // Markup of an external serializer goes out as anonymous syntax, around the item; no more of it than the
  // serializer had room for.
  void WriteMarkup(ByteView whole) {
    const ByteView markup = whole.first(std::min(whole.size(), kMarkupRoom));
    if (markup.empty()) return;
    const std::optional<MutableBytes> place =
        SetTypeBuilt(is_, {.size = static_cast<uint32_t>(markup.size())});
    if (!place) return;
    CopyBytes(place->data(), markup.first(std::min(markup.size(), place->size())));
    OutputLevel& level = is_.output.MapLS;
    if (is_.output.lpHeld.empty()) {
      level.dwPos += static_cast<uint32_t>(markup.size());
    } else {
      OUTPOS& newest = is_.output.lpHeld.newest();
      newest.mark = newest.used();
    }
  }

  // Where the item's bytes go; none when nothing can be written. Given `content`, the items recorded for the
  // object keep it as their actual content.
  std::optional<MutableBytes> Reserve(BuiltObject object, std::optional<ByteView> content = std::nullopt) {
    object.typePlus1 = type_.id + 1u;
    DS* ds = is_.lpCurDS;
    if (!ds || !content) return SetTypeBuilt(is_, object);
    const DIADDR mark = ds->diNext();
    PrepareAnRDH(*ds, *content);
    std::optional<MutableBytes> place = SetTypeBuilt(is_, object);
    MakeAnRDH(*ds, mark, *content);
    return place;
  }

  // A value that does not fit its item, or cannot be written in it, leaves the run with a warning.
  void NoteValidity(bool valid) {
    if (!valid) is_.error.WarnIfClear(RunCode::OutputInvalid);
  }

  // The trace shows what has been written since the last commit: the item and the syntax in front of it.
  void TraceBuilt() { is_.WriteToMsgFile(Trace::BuiltWithData, type_); }

  IS& is() { return is_; }
  const TypeRec& type() const { return type_; }

 private:
  IS& is_;
  const TypeRec& type_;
};

std::optional<ByteView> ContentToKeep(bool keeps, ByteView content) {
  return keeps ? std::optional(content) : std::nullopt;
}

Flags<BuiltFlag> InvalidUnless(bool valid) { return valid ? Flags<BuiltFlag>() : BuiltFlag::Invalid; }

void WriteAt(MutableBytes place, ByteView bytes) {
  CopyBytes(place.data(), bytes.first(std::min(bytes.size(), place.size())));
}

// Whether the operand is a number or a date whose bytes are not text: an MP number, a float, a binary
// integer, a date record. Packed and BCD digits, and bytes that are no number, go into a text item as they
// are.
bool StandsForText(const Operand& operand) {
  if (operand.isMP()) return true;
  if (operand.isDateTime()) return !operand.isText() && operand.form.Has(Form::Binary);
  if (!operand.isNumeric()) return false;
  return operand.form.Has(Form::Float) ||
         (operand.form.Has(Form::Binary) && operand.presentation == Presentation::Plain);
}

class TextItemWriter {
 public:
  TextItemWriter(IS& is, TypeId type, Operand* operand) : out_(is, is.type(type)), operand_(operand) {}

  WriteResult Write() {
    IS& is = out_.is();
    // A number or a date becomes a text item as the text it stands for, never as its digits or its record.
    if (operand_ && StandsForText(*operand_)) MakeValueText(is, *operand_);
    const TextPlace place = {.inPadGroup = out_.inPadGroup(), .releaseActive = is.output.wRelGroups != 0};
    const TextLayout layout = BuildCSText(is, out_.type(), operand_, place);
    if (!layout.handled) return {};
    out_.NoteValidity(layout.valid);
    if (layout.built) {
      const bool serialized = out_.type().isExternal() && !layout.hasPads;
      // Without room in the output, an item with pads ends here; one without still registers its value.
      if (!(serialized ? WriteSerialized(layout) : WritePlain(layout)) && layout.hasPads) return {};
    }
    if (out_.type().isSyntaxItem()) RegisterSyntaxValue(is, out_.type(), layout.value());
    out_.TraceBuilt();
    is.output.MapLS.dwCommit = is.output.MapLS.dwPos;
    return {.written = true, .valid = layout.valid};
  }

 private:
  bool WritePlain(const TextLayout& layout) {
    IS& is = out_.is();
    const ByteView bytes = layout.bytes.view();
    const bool shiftOut = HasShifts(is.map().Resolve(out_.type().charset)) && layout.leadingPads == 0 &&
                          !bytes.empty() && bytes.front() == kShiftOut;
    Flags<BuiltFlag> flags = InvalidUnless(layout.valid);
    if (shiftOut) flags.Set(BuiltFlag::ShiftOut);
    // An empty value among pads leaves the data item over the pads.
    const bool hasValue = layout.recordedLength != 0;
    const std::optional<MutableBytes> place = out_.Reserve(
        {
            .size = static_cast<uint32_t>(bytes.size()),
            .flags = flags,
            .offsetAdd = static_cast<uint32_t>(hasValue ? layout.leadingPads : 0),
            .lengthOverride = static_cast<uint32_t>(layout.recordedLength),
            .inRDH = layout.keepsContent,
        },
        ContentToKeep(layout.keepsContent, layout.content.view()));
    Flags<SyntaxBit>& syntax = is.output.MapLS.bySyntax;
    syntax.Clear(SyntaxBit::SYN_CHANGED);
    if (!place) return false;
    // The reservation took back the shift-in in front of the item, and with it the item's shift-out.
    const bool dropsShiftOut = shiftOut && syntax.Has(SyntaxBit::SYN_SIDROP);
    if (HasShifts(is.map().Resolve(out_.type().charset))) syntax.Clear(SyntaxBit::SYN_SIDROP);
    WriteAt(*place, dropsShiftOut ? bytes.subspan(1) : bytes);
    return true;
  }

  // An external serializer writes markup around the item, and may put other bytes in the card for its text.
  bool WriteSerialized(const TextLayout& layout) {
    IS& is = out_.is();
    const ByteView text = layout.bytes.view();
    const SerializedItem item =
        HandleItemData(is, out_.type(), text, operand_ ? operand_->contentFlags : 0, !text.empty());
    out_.WriteMarkup(item.markup.begin.view());
    // Content of the length of the text that the serializer left stands for that text.
    const ByteView left = text.first(std::min(item.textLength, text.size()));
    const ByteView bytes = item.replaced && item.content.size() != left.size() ? item.content.view() : left;
    const bool keeps = item.replaced || layout.keepsContent;
    const std::optional<MutableBytes> place = out_.Reserve(
        {
            .size = static_cast<uint32_t>(bytes.size()),
            .flags = InvalidUnless(layout.valid),
            .inRDH = keeps,
        },
        ContentToKeep(keeps, layout.keepsContent ? layout.content.view() : text));
    is.output.MapLS.bySyntax.Clear(SyntaxBit::SYN_CHANGED);
    if (!place) return false;
    WriteAt(*place, bytes);
    out_.WriteMarkup(item.markup.end.view());
    return true;
  }

  ItemOutput out_;
  Operand* operand_;
};

class NumberItemWriter {
 public:
  NumberItemWriter(IS& is, TypeId type, Operand& operand) : out_(is, is.type(type)), operand_(operand) {}

  WriteResult Write() {
    IS& is = out_.is();
    const TypeRec& type = out_.type();
    const NumberPlace place = {
        .inPadGroup = out_.inPadGroup(),
        .typeData = [&is](TypeId other, Buffer& text) { return DataOfType(is, other, text); },
    };
    NumberLayout layout = BuildANumberObject(is, type, operand_, place);
    out_.NoteValidity(layout.valid);
    const ByteView bytes = layout.bytes.view();
    const bool serialized = type.isExternal() && IsCharacterNumber(type) && !IsPadded(type);
    SerializedItem item(layout.bytes);
    if (serialized) {
      item = HandleItemData(is, type, bytes, operand_.contentFlags, false);
      out_.WriteMarkup(item.markup.begin.view());
    }
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    const uint32_t pads = static_cast<uint32_t>(layout.leadingPads);
    const std::optional<MutableBytes> reserved = out_.Reserve(
        {
            .size = size,
            .flags = InvalidUnless(layout.valid),
            .offsetAdd = pads,
            .lengthOverride = size - pads,
        },
        ContentToKeep(layout.recordsContent, bytes.subspan(pads)));
    if (!reserved) return {};
    WriteAt(*reserved, bytes);
    if (serialized) out_.WriteMarkup(item.markup.end.view());
    // Binary, packed and zoned numbers are not traced one by one.
    if (IsCharacterNumber(type)) out_.TraceBuilt();
    return {.written = true, .valid = layout.valid};
  }

 private:
  static bool IsCharacterNumber(const TypeRec& type) { return !type.isBinary() && !type.isZoned(); }
  bool IsPadded(const TypeRec& type) const {
    return type.isPadded() && (!type.padFlags.Has(Pad::OnlyInFixedGroup) || out_.inPadGroup());
  }

  // The data of the last object of another type in the card being built, for a separator.
  static bool DataOfType(IS& is, TypeId type, Buffer& text) {
    if (!is.lpCurDS) return false;
    uint8_t path[2];
    StoreBE16(path, type);
    Value found = GetTypeData(is, *is.lpCurDS, path);
    if (!found || found->isMP()) return false;
    text.Append(is.GetDataPtr(*found));
    return true;
  }

  ItemOutput out_;
  Operand& operand_;
};

class DateItemWriter {
 public:
  DateItemWriter(IS& is, TypeId type, Operand& operand) : out_(is, is.type(type)), operand_(operand) {}

  WriteResult Write() {
    IS& is = out_.is();
    const TypeRec& type = out_.type();
    Buffer text = is.NewBuffer();
    const DateBuild date = BuildADTObject(is, type, operand_, DateTarget::Item, text);
    // An operand that holds no date has become NONE; unreadable digits write the item without its value.
    if (!date.read && operand_.isNone()) return {};
    const bool valid = date.read && date.valid;
    out_.NoteValidity(valid);
    Buffer field = Padded(text.view());
    const ByteView bytes = field.view();
    SerializedItem item(field);
    if (type.isExternal()) {
      item = HandleItemData(is, type, bytes, operand_.contentFlags, false);
      out_.WriteMarkup(item.markup.begin.view());
    }
    const std::optional<MutableBytes> place =
        out_.Reserve({.size = static_cast<uint32_t>(bytes.size()), .flags = InvalidUnless(valid)});
    if (!place) return {};
    WriteAt(*place, bytes);
    if (type.isExternal()) out_.WriteMarkup(item.markup.end.view());
    out_.TraceBuilt();
    return {.written = true, .valid = valid};
  }

 private:
  // A padded item shorter than its size gets a pad field, in front when it is right-justified: whole copies
  // of its pad at the end of the field, and zeros for what no whole copy covers, as a zoned number has.
  Buffer Padded(ByteView text) {
    const TypeRec& type = out_.type();
    Buffer field(out_.is().pool);
    const bool pads = type.isPadded() && (!type.padFlags.Has(Pad::OnlyInFixedGroup) || out_.inPadGroup());
    const size_t target = type.padFlags.Has(Pad::ToMinimum) ? type.minSize : type.maxSize;
    if (!pads || text.size() >= target) {
      field.Append(text);
      return field;
    }
    ByteView pad;
    if (type.padLiteral != 0) {
      const BStr literal = out_.is().Literal(type.padLiteral);
      if (literal.begin()->code == LiteralCode::Run) pad = literal.begin()->text();
    }
    const size_t gap = target - text.size();
    const size_t copies = pad.empty() ? 0 : gap / pad.size();
    Buffer padding(out_.is().pool);
    padding.AppendCopies(gap - copies * pad.size(), uint8_t{0});
    padding.AppendCopies(copies, pad);
    if (type.isRightJustified()) field.Append(padding.view());
    field.Append(text);
    if (!type.isRightJustified()) field.Append(padding.view());
    return field;
  }

  ItemOutput out_;
  Operand& operand_;
};

}  // namespace

WriteResult WriteTextItem(IS& is, TypeId type, Operand* operand) {
  return TextItemWriter(is, type, operand).Write();
}

WriteResult WriteNumberItem(IS& is, TypeId type, Operand& operand) {
  return NumberItemWriter(is, type, operand).Write();
}

WriteResult WriteDateItem(IS& is, TypeId type, Operand& operand) {
  return DateItemWriter(is, type, operand).Write();
}

}  // namespace nexapi
