// Output written by the host's external serializers: the markup around items and groups, and around an
// existing object for PACKAGE. The serializer writes into the block's two buffers; whatever lengths it hands
// back, no more than the room it was given is ever taken from them.
#include "external/serializer_calls.h"

#include <algorithm>
#include <cstring>

#include "external/exit_call.h"
#include "external/parser_block.h"
#include "textfn/packaging.h"

namespace nexapi {
namespace {

constexpr uint32_t kRoom = NEX_PARSER_BUFFER_SIZE;

bool SecondFamily(const TypeRec& type) { return (type.docType & 0x100) != 0; }

// Items and groups of types that no serializer writes are not sent for a card of an external adapter.
bool AdapterWritesItself(const IS& is, const TypeRec& type) {
  if (type.docType >= 2) return false;
  const uint16_t card = is.output.wOutCard;
  return card < is.lpCards.size() && is.lpCards[card].hasExternalAdapter();
}

// One output command: the block's item record filled by the caller, the reply traced.
class SerializerRequest {
 public:
  SerializerRequest(IS& is, const TypeRec& type, uint16_t first, uint16_t second)
      : is_(is), type_(type), block_(SetUpExtParserInfo(is)) {
    ExtParserInfo& info = block_.info;
    info.wCommand = SecondFamily(type) ? second : first;
    (SecondFamily(type) ? info.byFamilyB : info.byFamilyA) = 1;
    ResetContext(is, block_);
    std::memset(&info.wItemType, 0,
                offsetof(ExtParserInfo, lpCommandText) - offsetof(ExtParserInfo, wItemType));
    info.wItemType = type.id;
    const uint16_t card = is.output.wOutCard;
    info.lpCard =
        card < is.lpCards.size() ? reinterpret_cast<const NexCardRecord*>(&is.lpCards[card]) : nullptr;
  }

  ExtParserInfo& info() { return block_.info; }
  char* buffer1() { return block_.buffer1.data(); }
  char* buffer2() { return block_.buffer2.data(); }

  // True for a positive reply.
  bool Send() {
    ExitParms parms{};
    parms.dwSize = sizeof parms;
    parms.lpCommand = &info().wCommand;
    parms.lpContext = &info();
    try {
      SendToParser(is_, block_, NEX_EXIT_PARSER, parms);
    } catch (...) {
      Finish(parms);
      throw;
    }
    if (parms.iRetCode != 0) {
      const std::string_view text = ReplyText(parms);
      is_.WriteToMsgFile(Trace::ExternalParserError, {.type = &type_, .text = text});
    }
    const bool succeeded = parms.iRetCode > 0;
    Finish(parms);
    return succeeded;
  }

 private:
  void Finish(ExitParms& parms) {
    FreeReply(parms);
    std::memset(&info().wItemType, 0,
                offsetof(ExtParserInfo, lpCommandText) - offsetof(ExtParserInfo, wItemType));
    info().lpCard = nullptr;
  }

  IS& is_;
  const TypeRec& type_;
  ExtParserBlock& block_;
};

// The first `length` bytes of a buffer, never more than it holds.
ByteView Written(const char* buffer, uint32_t length, uint32_t room) {
  return {reinterpret_cast<const uint8_t*>(buffer), std::min(length, room)};
}

}  // namespace

SerializedItem HandleItemData(IS& is, const TypeRec& type, ByteView text, uint8_t contentFlags,
                              bool withContent) {
  SerializedItem item(is.NewBuffer());
  item.textLength = text.size();
  item.markup.begin = is.NewBuffer();
  item.markup.end = is.NewBuffer();
  if (AdapterWritesItself(is, type)) return item;
  SetUpExtParserInfo(is);
  if (!ExitAvailable(is)) return item;

  SerializerRequest request(is, type, NEX_PARSER_ITEM, NEX_PARSER_ITEM_ELEMENTS);
  uint32_t room1 = kRoom;
  uint32_t room2 = kRoom;
  uint32_t length = static_cast<uint32_t>(text.size());
  uint32_t further = 0;
  // The serializer may put other bytes for the text in the work buffer, and says how many in `further`.
  const size_t workRoom = withContent && !text.empty() ? 2 * text.size() : 0;
  std::vector<uint8_t> work(workRoom);
  ExtParserInfo& info = request.info();
  info.byItemFlag = contentFlags;
  info.lpBuf1 = request.buffer1();
  info.lpBuf2 = request.buffer2();
  info.lpItemData = text.data();
  info.lpItemWork = workRoom ? work.data() : nullptr;
  info.lpBuf1Len = &room1;
  info.lpBuf2Len = &room2;
  info.lpItemLen = &length;
  info.lpItemOut = &further;
  request.Send();

  item.markup.begin.Append(Written(request.buffer1(), room1, kRoom));
  item.markup.end.Append(Written(request.buffer2(), room2, kRoom));
  if (text.empty() && !withContent) {
    // An item without a value: the length is the room that the serializer keeps for it in the card.
    item.markup.contentLength = std::min(length, kRoom);
  } else {
    item.textLength = std::min<size_t>(length, text.size());
  }
  if (further > 0 && workRoom > 0) {
    item.replaced = true;
    item.content.Append(ByteView(work.data(), std::min<size_t>(further, workRoom)));
  }
  request.buffer1()[0] = 0;
  request.buffer2()[0] = 0;
  return item;
}

void HandleGroup(IS& is, TypeId type, SerializerCommand command, bool nested, Buffer& markup) {
  const TypeRec& group = is.type(type);
  if (AdapterWritesItself(is, group)) return;
  SetUpExtParserInfo(is);
  if (!ExitAvailable(is)) return;

  const bool begin = command == SerializerCommand::Begin;
  SerializerRequest request(is, group, begin ? NEX_PARSER_BEGIN_GROUP : NEX_PARSER_END_GROUP,
                            begin ? NEX_PARSER_BEGIN_GROUP_ELEMENTS : NEX_PARSER_END_GROUP_ELEMENTS);
  uint32_t room = kRoom;
  ExtParserInfo& info = request.info();
  info.byItemFlag = nested ? 2 : 0;
  (begin ? info.lpBuf1 : info.lpBuf2) = begin ? request.buffer1() : request.buffer2();
  (begin ? info.lpBuf1Len : info.lpBuf2Len) = &room;
  request.Send();
  markup.Append(Written(begin ? request.buffer1() : request.buffer2(), room, kRoom));
  (begin ? request.buffer1() : request.buffer2())[0] = 0;
}

MarkupTexts GetXmlSyntax(IS& is, const TypeRec& type, const Operand& object) {
  MarkupTexts markup{.start = is.NewBuffer(), .end = is.NewBuffer()};
  SetUpExtParserInfo(is);
  if (!ExitAvailable(is)) return markup;

  SerializerRequest request(is, type, NEX_PARSER_MARKUP, NEX_PARSER_MARKUP_ELEMENTS);
  uint32_t beginLength = 0;
  uint32_t endLength = 0;
  uint32_t length = object.length;
  ExtParserInfo& info = request.info();
  info.byItemFlag = 1;
  info.lpBuf1 = request.buffer1();
  info.lpBuf2 = request.buffer2();
  info.lpBuf1Len = &beginLength;
  info.lpBuf2Len = &endLength;
  info.lpItemLen = &length;
  info.lpCardMark = object.wf ? &object.wf->cardMark : nullptr;
  request.Send();

  // The lengths are 16-bit on this path.
  markup.start.Append(Written(request.buffer1(), beginLength & 0xFFFFu, kRoom));
  // A group written as an empty element ends in "/>" in its card, whatever the serializer gave.
  if (!type.isItem() && type.docType == 3 && object.wf) {
    const uint64_t after = uint64_t{object.offset} + object.length;
    if (after + 2 <= UINT32_MAX) {
      const CardBytes next = is.storage.GetDataPtr(*object.wf, {}, static_cast<uint32_t>(after), 2);
      // A short read, at the end of the card, is no empty element.
      if (next.bytes.size() >= 2 && next.bytes[0] == '/' && next.bytes[1] == '>') {
        markup.end.Append(std::string_view("/>"));
        return markup;
      }
    }
  }
  markup.end.Append(Written(request.buffer2(), endLength & 0xFFFFu, kRoom));
  return markup;
}

}  // namespace nexapi
