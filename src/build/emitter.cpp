/*
 * Routes an operand to what writes it: an item with a value goes to the writer of its
 * presentation, a group that refers to input is rebuilt by running a build program, and an empty
 * or null operand takes the absent form of its type. The functions share the output level MapLS,
 * where dwPos is the write position and dwCommit the place a ROLLBACK returns to, so the order of
 * writing and committing matters. The group builders also replace the copy sources while their
 * program runs.
 */
#include "build/emitter.h"

#include <algorithm>
#include <utility>

#include "build/anonymous_syntax.h"
#include "build/item_syntax.h"
#include "build/item_writers.h"
#include "build/white_space.h"
#include "external/serializer_calls.h"
#include "mapfile/instructions.h"
#include "mapping/copy.h"
#include "mapping/interpreter.h"
#include "mapping/output_position.h"
#include "mapping/syntax_writers.h"
#include "storage/navigation.h"

namespace nexapi {
namespace {

constexpr uint8_t kPackedZeroPlus = 0x0C;
constexpr uint8_t kPackedZeroUnsigned = 0x0F;
constexpr size_t kMostPadBytes = 8;

// The item's program holds its initiator, then a COPY_DATA standing for its value, then its terminator.
uint32_t SkipValuePlace(const IS& is, uint32_t pc) {
  const ByteView code = is.map().buildCode.view();
  if (pc < code.size() && code[pc] == static_cast<uint8_t>(Instruction::COPY_DATA)) {
    pc += LengthOf(InfoOf(Instruction::COPY_DATA));
  }
  return pc;
}

bool WritesNoneLiteral(const TypeRec& type) {
  return type.noneLiteral.replacesSyntax() || type.noneLiteral.isRequired();
}

// The copy sources of a copy that is under way, given back once a group has been rebuilt from another.
class SavedCopySources {
 public:
  // The stack is moved out, so `output` has no copy levels until ResetCopies sets up new ones; the
  // object must therefore be made before that call. The destructor puts stack, depth and source
  // back together on each way out.
  explicit SavedCopySources(OutputState& output)
      : output_(output),
        stack_(std::move(output.copyStack)),
        depth_(output.copyDepth),
        source_(output.lpCopyDS) {}
  SavedCopySources(const SavedCopySources&) = delete;
  SavedCopySources& operator=(const SavedCopySources&) = delete;
  ~SavedCopySources() {
    output_.copyStack = std::move(stack_);
    output_.copyDepth = depth_;
    output_.lpCopyDS = source_;
  }

 private:
  OutputState& output_;
  std::vector<CopyLevel> stack_;
  uint32_t depth_;
  DS* source_;
};

WriteResult WriteItemValue(IS& is, Operand& operand, TypeId typeId, Flags<EmitFlag> flags) {
  const TypeRec& type = is.type(typeId);
  std::optional<uint32_t> terminator;
  if (const std::optional<uint32_t> program = is.map().ProgramOf(typeId);
      program && flags.Has(EmitFlag::WithSyntax)) {
    // The offset that comes back lies just behind the initiator and is kept, because the
    // terminator is found from there once the value is written.
    terminator = BuildInitTerm(is, *program, type.charset);
  }
  is.values.currentES = {};

  WriteResult written;
  if (type.isNumber()) {
    written = WriteNumberItem(is, typeId, operand);
  } else if (type.isText()) {
    written = WriteTextItem(is, typeId, &operand);
  } else if (type.isDateTime()) {
    written = WriteDateItem(is, typeId, operand);
  } else if (type.presentation.Has(ItemClass::Syntax)) {
    written = WriteTextItem(is, typeId, &operand);
  }

  OutputLevel& level = is.output.MapLS;
  if (terminator) {
    // The value has to be committed first: the terminator's instructions may begin with a
    // ROLLBACK, which sets dwPos back to dwCommit and would take the value away with it.
    level.dwCommit = level.dwPos;
    BuildInitTerm(is, SkipValuePlace(is, *terminator), type.charset);
  }
  level.byBuild.Set({BuildBit::BUILD_VALUE, BuildBit::BUILD_WRITTEN});
  level.dwCommit = level.dwPos;
  return written;
}

// An item without a value, written in the form that stands for it: its none literal, the default text of its
// format, or its pads, between its initiator and terminator.
class AbsentItem {
 public:
  AbsentItem(IS& is, TypeId typeId, bool emptyOperand, Flags<EmitFlag> flags)
      : is_(is), id_(typeId), type_(is.type(typeId)), emptyOperand_(emptyOperand), flags_(flags) {}

  bool Write() {
    // An empty operand is left out here since WritePads records the item itself in that case;
    // without the test it would be recorded twice.
    if (!emptyOperand_) RecordIfGroupKeepsEmpty();
    if (type_.isExternal()) {
      WriteMarkup();
    } else if (const std::optional<uint32_t> program = is_.map().ProgramOf(id_);
               program && flags_.Has(EmitFlag::WithSyntax) && !type_.noneLiteral.replacesSyntax()) {
      terminator_ = BuildInitTerm(is_, *program, type_.charset);
    }

    if (WritesNoneLiteral(type_)) {
      if (!pendingEnd_.empty()) WriteAnonymousSyntax(is_, pendingEnd_.view());
      return BuildEmptySyntax(is_, id_);
    }
    if (!WriteDefaultText()) WritePads();
    if (!pendingEnd_.empty()) WriteAnonymousSyntax(is_, pendingEnd_.view());
    if (terminator_) BuildInitTerm(is_, SkipValuePlace(is_, *terminator_), type_.charset);
    return true;
  }

 private:
  // A group that records its empty occurrences records its absent items too, with no bytes.
  void RecordIfGroupKeepsEmpty() {
    const TypeRec& group = is_.type(is_.output.topGroup().type);
    if (!group.groupFlags.Has(GroupFlag::KeepsEmpty)) return;
    SetTypeBuilt(is_, {.typePlus1 = id_ + 1u, .flags = BuiltFlag::Record});
  }

  // The serializer's markup before the item, the item's place in the card, and the markup after it, which
  // waits for the item's absent form.
  void WriteMarkup() {
    ItemMarkup markup = std::move(HandleItemData(is_, type_, {}, 0, false).markup);
    // Has to be set before the absent form is written, because WritePads reads SYN_CHANGED to
    // decide whether an unpadded binary item with an empty operand keeps its width.
    if (markup.contentLength > 0) is_.output.MapLS.bySyntax.Set(SyntaxBit::SYN_CHANGED);
    if (!markup.begin.empty()) WriteAnonymousSyntax(is_, Take(markup.begin.view(), kMarkupRoom));
    if (const std::optional<MutableBytes> room =
            SetTypeBuilt(is_, {.typePlus1 = id_ + 1u, .size = markup.contentLength})) {
      std::ranges::fill(*room, 0);
    }
    if (markup.end.size() > kMarkupRoom) markup.end.Resize(kMarkupRoom);
    pendingEnd_ = std::move(markup.end);
  }

  // A format whose code begins with a default text writes that text for an absent item.
  bool WriteDefaultText() {
    if (type_.editString == 0) return false;
    const ByteView code = is_.editStrings.Entry(type_.editString);
    if (code.empty() || code[0] != 1) return false;
    // The code is a 1, the length, then the text: 01 02 4E 41 writes 4E 41. With wide lengths the
    // same text is 01 02 00 4E 41, low byte first. Dates keep the one-byte length even in such a
    // map.
    const bool wide = is_.map().Has(MapFlag::WideDefaultLength) && !type_.isDateTime();
    const size_t lengthBytes = wide ? 2 : 1;
    if (code.size() < 1 + lengthBytes) return false;
    const size_t length = wide ? size_t{code[1]} | size_t{code[2]} << 8 : code[1];
    WriteAnonymousSyntax(is_, Take(Drop(code, 1 + lengthBytes), length));
    return true;
  }

  struct PadForm {
    ByteView pad;  // empty: the width is filled with zeros
    uint32_t width = 0;
    bool padded = false;
  };

  PadForm Pads() const {
    const bool padGroup = is_.output.MapLS.byBuild.Has(BuildBit::BUILD_PADGROUP);
    if (type_.isPadded() && (!type_.padFlags.Has(Pad::OnlyInFixedGroup) || padGroup)) {
      ByteView pad;
      if (type_.padLiteral != 0) pad = Take(Drop(is_.Literal(type_.padLiteral).bytes(), 2), kMostPadBytes);
      return {pad, type_.padFlags.Has(Pad::ToMinimum) ? type_.minSize : type_.maxSize, true};
    }
    // A pad of one zero byte differs from an empty pad: Fill then counts copies, which it needs
    // before it puts the sign nibble into a packed item. The byte is static because the view
    // outlives this call.
    static constexpr uint8_t kZero = 0;
    if (type_.isBinary()) return {ByteView(&kZero, 1), type_.minSize, false};
    return {};
  }

  void WritePads() {
    PadForm form = Pads();
    const Flags<SyntaxBit> syntax = is_.output.MapLS.bySyntax;
    std::optional<MutableBytes> room;
    if (emptyOperand_) {
      // An unpadded binary item with an empty operand is recorded with no bytes unless SYN_ALWAYS
      // or SYN_CHANGED asks for its minimum size.
      if (!form.padded && type_.isBinary() &&
          !syntax.HasAny({SyntaxBit::SYN_ALWAYS, SyntaxBit::SYN_CHANGED})) {
        form.width = 0;
      }
      room = SetTypeBuilt(is_, {.typePlus1 = id_ + 1u, .size = form.width, .flags = BuiltFlag::FlushAlways});
      if (room) Fill(*room, form.pad);
      return;
    }
    // Without an operand the pads are only syntax: they are written without naming the type, and
    // only where SYN_ALWAYS or a padded group calls for them.
    const bool written =
        syntax.Has(SyntaxBit::SYN_ALWAYS) || is_.output.MapLS.byBuild.Has(BuildBit::BUILD_PADGROUP);
    if (!written || form.width == 0) return;
    room = SetTypeBuilt(is_, {.size = form.width});
    if (!room) return;
    Fill(*room, form.pad);
    CommitSyntax(is_, form.width);
  }

  // Whole copies of the pad from the start, and zeros for what is left.
  void Fill(MutableBytes room, ByteView pad) const {
    const size_t copies = pad.empty() ? 0 : room.size() / pad.size();
    uint8_t* at = room.data();
    for (size_t copy = 0; copy < copies; ++copy) at = CopyBytes(at, pad);
    std::fill(at, room.data() + room.size(), uint8_t{0});
    if (copies > 0 && type_.isBinary() && type_.binaryKind() == BinaryKind::Packed) {
      // `at` stands behind the last copy, so this replaces that copy's last byte: three bytes of
      // zero pad become 00 00 0F, or 00 00 0C with the plus sign.
      at[-1] = type_.presentation.Has(ItemClass::PackedPlusSign) ? kPackedZeroPlus : kPackedZeroUnsigned;
    }
  }

  IS& is_;
  TypeId id_;
  const TypeRec& type_;
  bool emptyOperand_;
  Flags<EmitFlag> flags_;
  std::optional<uint32_t> terminator_;
  Buffer pendingEnd_;
};

}  // namespace

WriteResult CopyOperandToOutput(IS& is, Operand* operand, TypeId typeId, Flags<EmitFlag> flags) {
  const TypeRec& type = is.type(typeId);
  // An operand of length 0 counts as absent unless the type has a docType. It still differs from a
  // null one, as AbsentItem is told whether there was an operand.
  if (operand && (operand->length != 0 || type.docType != 0)) {
    if (type.isItem()) {
      if (operand->holdsValue()) return WriteItemValue(is, *operand, typeId, flags);
      if (operand->flags.Has(OperandFlag::FromCard)) return {};
      return WriteTextItem(is, typeId, operand);
    }
    if (operand->holdsValue()) return {};
    return WriteResult::Both(BuildAGroup(is, *operand, typeId));
  }

  if (type.isItem()) return WriteResult::Both(AbsentItem(is, typeId, operand != nullptr, flags).Write());

  Flags<SyntaxBit>& syntax = is.output.MapLS.bySyntax;
  // Only the call that turned SYN_ALWAYS on turns it off again, so an absent group nested in
  // another does not end it for the outer one.
  const bool setsAlways = !flags.Has(EmitFlag::NoAlways) && !syntax.Has(SyntaxBit::SYN_ALWAYS);
  if (setsAlways) syntax.Set(SyntaxBit::SYN_ALWAYS);
  const bool built = BuildANoneGroup(is, typeId);
  if (setsAlways) is.output.MapLS.bySyntax.Clear(SyntaxBit::SYN_ALWAYS);
  return WriteResult::Both(built);
}

bool BuildANoneGroup(IS& is, TypeId typeId) {
  const TypeRec& type = is.type(typeId);
  if (WritesNoneLiteral(type)) {
    BuildEmptySyntax(is, typeId);
    return true;
  }
  if (type.groupFlags.Has(GroupFlag::EmptyAsSyntax)) {
    CopyInitiator(is, type);
    CopyTerminator(is, type);
    return true;
  }

  const std::optional<uint32_t> program = is.map().ProgramOf(typeId);
  if (!program) return false;
  OutputState& output = is.output;
  const SavedCopySources saved(output);
  output.ResetCopies(is.lpCurDS, {.type = typeId, .hasType = true});
  OutputLevel& level = output.MapLS;
  const bool wasWritten = level.byBuild.Has(BuildBit::BUILD_WRITTEN);
  // Moving the commit point up to dwPos keeps a ROLLBACK in the program from removing what was
  // written before the group. With dwCommit 40 and dwPos 52 it goes back no further than 52;
  // afterwards 40 is restored, so a later ROLLBACK can still drop the empty group's output.
  const uint32_t commit = std::exchange(level.dwCommit, level.dwPos);
  ExecuteMap(is, *program);
  output.MapLS.dwCommit = commit;
  if (!wasWritten) output.MapLS.byBuild.Clear(BuildBit::BUILD_WRITTEN);
  return true;
}

bool BuildAGroup(IS& is, const Operand& operand, TypeId typeId) {
  DS* source = operand.wf;
  if (!source && operand.card < is.lpCards.size()) source = is.DSOf(is.lpCards[operand.card]);
  if (!source) return false;

  const std::optional<TypeId> foundAs = TypeFoundAs(is, *source, operand.diaddr);
  if (!foundAs) return false;

  const std::optional<uint32_t> program = is.map().ProgramOf(*foundAs);
  if (!program) return false;
  OutputState& output = is.output;
  const SavedCopySources saved(output);
  // The program is that of the type the input was found as, while the new copy level carries the
  // type asked for. The commit point and written bit stay as the program leaves them, unlike in
  // BuildANoneGroup.
  output.ResetCopies(source,
                     {.source = operand.diaddr, .type = typeId, .card = operand.card, .hasType = true});
  ExecuteMap(is, *program);
  return true;
}

}  // namespace nexapi
