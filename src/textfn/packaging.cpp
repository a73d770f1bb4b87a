// PACKAGE and CPACKAGE: an object of a card with the initiator and terminator that surround it there. Numbers
// and dates come out as their type writes them; CPACKAGE then labels the text with a set of its choosing,
// without converting it.
//
// Where the object's bytes are read straight from the card, its syntax is there too, just in front of and
// behind it: the text is widened over the card's bytes. Otherwise (content kept apart from the card, a
// rebuilt number or date, or syntax whose length in the card is not known) the text is built from the
// syntax's own texts and the data.
#include "textfn/packaging.h"

#include <algorithm>
#include <optional>

#include "build/date_value.h"
#include "build/number_layout.h"
#include "functions/rule_functions.h"
#include "storage/navigation.h"
#include "textfn/text_functions.h"
#include "value/date_format.h"
#include "value/number_format.h"

namespace nexapi {
namespace {

// Document types whose markup an external serializer gives.
bool HasSerializerMarkup(uint16_t docType) {
  return docType == 3 || docType == 4 || docType == 14 || docType == 259 || docType == 260;
}

// Whether QEL bytes, read from single bytes on, end inside a double-byte run.
bool EndsInDoubleBytes(ByteView bytes) {
  bool doubleByte = false;
  for (const uint8_t byte : bytes) {
    if (byte == kShiftOut) doubleByte = true;
    if (byte == kShiftIn) doubleByte = false;
  }
  return doubleByte;
}

// The type whose syntax surrounds the object: that of the partition as which it was recognised, which is
// recorded just before it.
TypeId SyntaxTypeOf(const IS& is, ItemRef item) {
  TypeId type = item->wType;
  while (is.type(type).isPartitioned()) {
    item = ItemBefore(std::move(item));
    if (!item) break;
    type = item->wType;
  }
  return type;
}

class Packaging {
 public:
  Packaging(IS& is, Operand& object, TypeId objectType, TypeId syntaxType)
      : is_(is),
        object_(object),
        ds_(*object.wf),
        objectType_(is.type(objectType)),
        syntax_(is.type(syntaxType)),
        syntaxSet_(is.map().Resolve(syntax_.isGroup() ? syntax_.syntaxCharset : syntax_.charset)) {}

  enum class Kind : uint8_t { Bytes, Number, Date };

  // Rebuilds a number or a date in its type's presentation. Anything else keeps its bytes.
  Kind Rebuild() {
    if (object_.isMP() || object_.isNumeric()) {
      if (object_.format == 0) is_.values.currentES = FConstantES.bytes();
      NumberLayout layout = BuildANumberObject(is_, objectType_, object_, {.toOperand = true});
      StoreAsText(object_, std::move(layout));
      return Kind::Number;
    }
    if (object_.isDateTime()) {
      if (object_.format == 0) is_.values.currentES = CurrentDTES.bytes();
      Buffer text = is_.NewBuffer();
      if (BuildADTObject(is_, objectType_, object_, DateTarget::Item, text).read)
        PutDateText(object_, std::move(text));
      return Kind::Date;
    }
    return Kind::Bytes;
  }

  void MarkAsText(bool package) {
    if (object_.isInline()) {
      object_.form = Form::Text;
    } else {
      if (!object_.holdsValue()) {
        object_.presentation = Presentation::Plain;
        object_.charset = package ? is_.map().FindCharSet(objectType_.id) : CharSet::NATIVE;
        object_.itemClass = {};
        object_.format = 0;
      }
      object_.itemClass = ItemClass::Text;
    }
    object_.flags.Set(OperandFlag::Value);
  }

  // Bytes read straight from the card, with nothing kept apart from it.
  bool HeldInCard() const {
    if (object_.ownsBuffer() || object_.isInline()) return false;
    const ItemRef item = GethpDI(ds_, object_.diaddr);
    return item && !item->hasActualContent();
  }

  void Surround(bool heldInCard) {
    if (HasSerializerMarkup(syntax_.docType)) return SurroundWithMarkup(heldInCard);
    if (heldInCard) {
      const std::optional<uint32_t> initiator = InitiatorLength();
      const std::optional<uint32_t> terminator = initiator ? TerminatorLength() : std::nullopt;
      if (terminator) return Widen(*initiator, *terminator);
    }
    Buffer initiator = is_.NewBuffer();
    Buffer terminator = is_.NewBuffer();
    if (object_.offset != 0) AppendSyntaxText(syntax_.initiator, initiator);
    if (!ReachesEnd()) AppendSyntaxText(syntax_.terminator, terminator);
    Build(initiator.view(), terminator.view());
  }

 private:
  void SurroundWithMarkup(bool heldInCard) {
    const MarkupTexts markup = GetXmlSyntax(is_, syntax_, object_);
    if (!syntax_.isItem() && heldInCard)
      return Widen(static_cast<uint32_t>(markup.start.size()), static_cast<uint32_t>(markup.end.size()));
    if (syntax_.docType != 14) return Build(markup.start.view(), markup.end.view());
    Buffer initiator = is_.NewBuffer();
    Buffer terminator = is_.NewBuffer();
    if (object_.offset != 0) AppendSyntaxText(syntax_.initiator, initiator);
    if (!ReachesEnd()) AppendSyntaxText(syntax_.terminator, terminator);
    Build(initiator.view(), terminator.view());
  }

  bool ReachesEnd() const {
    return ds_.endSeen() && uint64_t{object_.offset} + object_.length >= ds_.dwDataSize;
  }

  // The bytes that a syntax element takes in the card; nothing when that cannot be known.
  std::optional<uint32_t> LengthInCard(const SyntaxObject& element) const {
    if (!element.isVariable()) {
      if (element.value == 0) return 0;
      const size_t length = TestLit(is_.Literal(element.value));
      if (length == 0) return std::nullopt;
      return static_cast<uint32_t>(length);
    }
    // A syntax object is recorded before the object that it starts or ends.
    const ItemRef found = LastSyntaxItemBefore(element.value);
    if (!found) return std::nullopt;
    return found->dwLength;
  }

  // The last item of the type recorded before the object. The objects of a card are mostly packaged in
  // order, and a syntax item that only a header holds lies far back: the search goes on from where the last
  // one for the type ended, as long as the card's items have not changed since.
  ItemRef LastSyntaxItemBefore(uint16_t type) const {
    const DIADDR before = std::min(object_.diaddr, ds_.diNext());
    std::vector<SyntaxItemHit>& hits = is_.rules.lpSyntaxHits;
    auto hit =
        std::ranges::find_if(hits, [&](const SyntaxItemHit& h) { return h.ds == &ds_ && h.type == type; });
    if (hit == hits.end()) hit = hits.insert(hits.end(), {.ds = &ds_, .type = type});
    const bool goesOn =
        hit->before && hit->revision == ds_.items.revision() && hit->before <= before &&
        (hit->before == before || !FirstOfTypeFrom(ds_, type, hit->before, ds_.items.Before(before)));
    if (goesOn) {
      hit->before = before;
      return hit->found ? GethpDI(ds_, hit->found) : ItemRef();
    }
    ItemRef found = LastOfTypeBefore(ds_, type, before);
    *hit = {.ds = &ds_,
            .type = type,
            .revision = ds_.items.revision(),
            .before = before,
            .found = found ? found.address() : DIADDR()};
    return found;
  }
  std::optional<uint32_t> InitiatorLength() const {
    if (object_.offset == 0) return 0;
    return LengthInCard(syntax_.initiator);
  }
  std::optional<uint32_t> TerminatorLength() const {
    if (ReachesEnd()) return 0;
    return LengthInCard(syntax_.terminator);
  }

  // The object's stretch of the card grows over its syntax, and is read anew when it is next wanted.
  void Widen(uint32_t initiator, uint32_t terminator) {
    initiator = std::min(initiator, object_.offset);
    const uint32_t length = object_.length + initiator + terminator;
    object_.Borrow({});
    object_.offset -= initiator;
    object_.length = length;
  }

  // The current text of a syntax element: a literal's in the syntax's set, or a syntax object's value as
  // the delimiters hold it, as the card last had it, or by default.
  void AppendSyntaxText(const SyntaxObject& element, Buffer& out) {
    const Encoding encoding = is_.EncodingOf(syntaxSet_);
    if (!element.isVariable()) {
      if (element.value != 0) encoding.InterpretLiteral(is_.Literal(element.value), Quote::None, out);
      return;
    }
    if (const DelimId id = is_.delims.FindSource(element.value); id != 0 && is_.delims[id].hasValue()) {
      encoding.InterpretLiteral(is_.delims[id].value(), Quote::None, out);
      return;
    }
    if (const DIADDR last = ds_.items.lastDI(element.value)) {
      if (const ItemRef item = GethpDI(ds_, last)) {
        const CardBytes bytes = is_.storage.GetData(ds_, item->dwOffset, item->dwLength);
        out.Append(bytes.bytes);
        return;
      }
    }
    if (element.defaultLiteral != 0)
      encoding.InterpretLiteral(is_.Literal(element.defaultLiteral), Quote::None, out);
  }

  void Build(ByteView initiator, ByteView terminator) {
    ByteView data = is_.GetDataPtr(object_);
    // In QEL a shift back to single bytes at the end of the initiator and one to double bytes at the start of
    // the data cancel out.
    if (syntaxSet_ == CharSet::QEL && !initiator.empty() && initiator.back() == kShiftIn && !data.empty() &&
        data.front() == kShiftOut) {
      initiator = initiator.first(initiator.size() - 1);
      data = data.subspan(1);
    }
    Buffer text = is_.NewBuffer();
    text.Reserve(initiator.size() + data.size() + terminator.size());
    text.Append(initiator);
    text.Append(data);
    // A card may end a double-byte run with the shift in that its terminator was matched with.
    if (syntaxSet_ == CharSet::QEL && EndsInDoubleBytes(text.view()) &&
        (terminator.empty() || terminator.front() != kShiftIn))
      text.Append(kShiftIn);
    text.Append(terminator);
    object_.offset -= std::min<uint32_t>(object_.offset, static_cast<uint32_t>(initiator.size()));
    object_.Own(std::move(text));
  }

  IS& is_;
  Operand& object_;
  DS& ds_;
  const TypeRec& objectType_;
  const TypeRec& syntax_;
  CharSet syntaxSet_;
};

// CPACKAGE states the set of the bytes; it never converts them.
void Label(IS& is, Operand& text, CharSet set) {
  if (text.isInline()) {
    if (set == CharSet::NATIVE || set == is.map().mapCharset) return;
    text.Own(is.NewBuffer(text.bytes()));
  }
  text.charset = set;
}

}  // namespace

Value Package(Arguments& args) {
  IS& is = args.is;
  const bool package = args.opcode() == Opcode::PACKAGE;
  Value object = args.Next();
  const std::optional<CharSet> label = package ? std::nullopt : std::optional(GetCharSet(args));
  if (object.IsNone()) {
    object->MakeNone();
    if (label) object->charset = *label;
    return object;
  }
  if (object->diaddr && object->wf) {
    TypeId objectType = 0, syntaxType = 0;
    {
      ItemRef item = GethpDI(*object->wf, object->diaddr);
      if (item) {
        objectType = item->wType;
        syntaxType = SyntaxTypeOf(is, std::move(item));
      }
    }
    if (objectType != 0) {
      if (!object->hasData() && !object->isMP()) is.GetDataPtr(*object);
      Packaging packaging(is, *object, objectType, syntaxType);
      const CharSet numberSet = object->charset;
      const Packaging::Kind kind = packaging.Rebuild();
      if (!object->isNone()) {
        const bool held = kind == Packaging::Kind::Bytes && packaging.HeldInCard();
        packaging.MarkAsText(package);
        packaging.Surround(held);
        if (package && kind == Packaging::Kind::Number) object->charset = numberSet;
      }
    }
  }
  if (label && !object->isNone()) Label(is, *object, *label);
  object->literal = {};
  return object;
}

}  // namespace nexapi
