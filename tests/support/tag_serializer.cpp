/*
 * Answers a host's output commands by writing tags into the buffers of the command's context, and
 * records what each command brought. ServeBoth offers every command to the serializer first and
 * passes on to the parser what it declines. With prefixes set, names and root declarations draw on
 * the card's namespace pairs. TagWriter works the other way round: it hands itself to the engine
 * as a callback block, and its callbacks build the event list and the document while the walk
 * runs.
 */
#include "support/tag_serializer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "support/tag_parser.h"

namespace nexapi::test {
namespace {

// Gates Take: a command listed here without a case of its own there falls into the markup branch,
// which writes both buffers without regard to room.
bool IsOutputCommand(uint16_t command) {
  switch (command) {
    case NEX_PARSER_ITEM:
    case NEX_PARSER_ITEM_ELEMENTS:
    case NEX_PARSER_BEGIN_GROUP:
    case NEX_PARSER_BEGIN_GROUP_ELEMENTS:
    case NEX_PARSER_END_GROUP:
    case NEX_PARSER_END_GROUP_ELEMENTS:
    case NEX_PARSER_MARKUP:
    case NEX_PARSER_MARKUP_ELEMENTS:
      return true;
    default:
      return false;
  }
}

// Goes over the source once, so the ampersands that it adds are not escaped again: a&b<c becomes
// a&amp;b&lt;c.
std::string Escaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '&') {
      escaped += "&amp;";
    } else if (c == '<') {
      escaped += "&lt;";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace

// Cuts the text to the room and adds no terminator; the count returned is what was written. With a
// room of 4, a tag of 7 bytes leaves its first 4 and gives 4.
uint32_t TagSerializer::Put(char* buffer, uint32_t* room, const std::string& text) {
  const size_t length = std::min<size_t>(text.size(), *room);
  std::memcpy(buffer, text.data(), length);
  return static_cast<uint32_t>(length);
}

// The card's pairs of namespace and prefix.
std::vector<std::pair<std::string, std::string>> PairsOf(ExtParserInfo& info) {
  char text[1024];
  std::vector<std::pair<std::string, std::string>> pairs;
  if (info.lpfn.GetNameSpacePairs(&info.cb, info.lpCard, text, sizeof text - 1) < 0) {
    ClearError(&info.cb);
    return pairs;
  }
  const std::string list = text;
  // Pairs are parted by spaces and split at their first ampersand: "urn:a&p urn:b&q" gives (urn:a,
  // p) and (urn:b, q). A piece without an ampersand is skipped.
  for (size_t at = 0; at < list.size();) {
    const size_t end = std::min(list.find(' ', at), list.size());
    const std::string pair = list.substr(at, end - at);
    if (const size_t amp = pair.find('&'); amp != std::string::npos) {
      pairs.emplace_back(pair.substr(0, amp), pair.substr(amp + 1));
    }
    at = end + 1;
  }
  return pairs;
}

std::string TagSerializer::NameOf(ExtParserInfo& info, uint16_t type) const {
  const std::string name = TagNameOf(info, type);
  if (!prefixes) return name;
  char uri[256];
  if (info.lpfn.GetElementNamespace(&info.cb, type, uri, sizeof uri - 1) < 0) {
    ClearError(&info.cb);
    return name;
  }
  for (const auto& [namespaceUri, prefix] : PairsOf(info)) {
    if (namespaceUri == uri) return prefix + ":" + name;
  }
  return name;
}

std::string TagSerializer::Declarations(ExtParserInfo& info) const {
  std::string declarations;
  // The depth is 0 only outside all groups, so a caller must ask before it counts its group as
  // begun. A single item at the root gets the declarations too.
  if (!prefixes || depth_ != 0) return declarations;
  for (const auto& [uri, prefix] : PairsOf(info)) declarations += " xmlns:" + prefix + "=\"" + uri + "\"";
  return declarations;
}

bool TagSerializer::Take(ExitParms* parms) {
  const uint16_t command = *static_cast<const uint16_t*>(parms->lpCommand);
  if (!IsOutputCommand(command)) return false;
  ExtParserInfo& info = *static_cast<ExtParserInfo*>(parms->lpContext);
  SerializeSeen& now = seen.emplace_back();
  now.command = command;
  now.type = info.wItemType;
  now.flag = info.byItemFlag;
  now.hasCardMark = info.lpCardMark != nullptr;
  const std::string name = NameOf(info, info.wItemType);
  switch (command) {
    case NEX_PARSER_ITEM:
    case NEX_PARSER_ITEM_ELEMENTS: {
      now.text.assign(static_cast<const char*>(info.lpItemData), *info.lpItemLen);
      const std::string escaped = Escaped(now.text);
      if (info.lpItemWork && escaped != now.text) {
        // The replacement is cut at twice the item's length: a<b, 3 bytes, has room for 6, just
        // what its escaped form takes.
        now.workRoom = static_cast<uint32_t>(2 * now.text.size());
        const size_t length = std::min<size_t>(escaped.size(), now.workRoom);
        std::memcpy(info.lpItemWork, escaped.data(), length);
        *info.lpItemOut = Reported(static_cast<uint32_t>(length));
      }
      *info.lpBuf1Len = Reported(Put(info.lpBuf1, info.lpBuf1Len, "<" + name + Declarations(info) + ">"));
      *info.lpBuf2Len = Reported(Put(info.lpBuf2, info.lpBuf2Len, "</" + name + ">"));
      if (lengthReply) *info.lpItemLen = *lengthReply;
      break;
    }
    case NEX_PARSER_BEGIN_GROUP:
    case NEX_PARSER_BEGIN_GROUP_ELEMENTS:
      *info.lpBuf1Len = Reported(
          noGroupBegin ? 0 : Put(info.lpBuf1, info.lpBuf1Len, "<" + name + Declarations(info) + ">"));
      // Counted after the tag is made, or the root would lose its declarations; counted even when
      // noGroupBegin leaves the tag out.
      ++depth_;
      break;
    case NEX_PARSER_END_GROUP:
    case NEX_PARSER_END_GROUP_ELEMENTS:
      if (onEndGroup) onEndGroup(info);
      // Back at 0 after the root's end, so a further document through this serializer declares its
      // pairs again.
      --depth_;
      *info.lpBuf2Len = Reported(Put(info.lpBuf2, info.lpBuf2Len, "</" + name + ">"));
      break;
    default: {
      // The markup around an existing object: there is no room to be told, so the tags are short.
      const std::string begin = "<" + name + ">";
      const std::string end = "</" + name + ">";
      std::memcpy(info.lpBuf1, begin.data(), begin.size());
      std::memcpy(info.lpBuf2, end.data(), end.size());
      *info.lpBuf1Len = Reported(static_cast<uint32_t>(begin.size()));
      *info.lpBuf2Len = Reported(static_cast<uint32_t>(end.size()));
      break;
    }
  }
  parms->iRetCode = reply;
  if (!errorText.empty())
    std::snprintf(parms->szErrorText, sizeof parms->szErrorText, "%s", errorText.c_str());
  return true;
}

std::function<int32_t(uint16_t, const char*, const char*, ExitParms*)> ServeBoth(TagParser& parser,
                                                                                 TagSerializer& serializer) {
  // Both objects are held by reference and must outlive the function returned.
  return [&parser, &serializer](uint16_t kind, const char* text1, const char* text2, ExitParms* parms) {
    if (serializer.Take(parms)) return 1;
    return parser.Proc()(kind, text1, text2, parms);
  };
}

TagWriter::TagWriter() : TRAVCB{} {
  // The lambdas capture nothing and reach their writer through Of(cb), whose cast holds only
  // because the block given to the engine is the TagWriter itself.
  StartDocument = [](TRAVCB* cb, XDSTypeInfo* info) {
    Of(cb).Note("doc", info);
    return Of(cb).startReply;
  };
  EndDocument = [](TRAVCB* cb, XDSTypeInfo* info) { Of(cb).Note("/doc", info); };
  StartDocGroup = [](TRAVCB* cb, XDSTypeInfo* info) { Of(cb).Note("group", info); };
  EndDocGroup = [](TRAVCB* cb, XDSTypeInfo* info) { Of(cb).Note("/group", info); };
  StartElement = [](TRAVCB* cb, XDSTypeInfo* info) {
    Of(cb).Note("start", info);
    Of(cb).document += "<" + Of(cb).Tag(info) + (info->dwLevel == 0 ? Of(cb).rootAttributes : "") + ">";
  };
  EndElement = [](TRAVCB* cb, XDSTypeInfo* info) {
    Of(cb).Note("end", info);
    Of(cb).document += "</" + Of(cb).Tag(info) + ">";
  };
  Characters = [](TRAVCB* cb, XDSTypeInfo* info, const char* bytes, uint32_t length, uint32_t offset) {
    TraversalEvent& event = Of(cb).Note("chars", info);
    event.chars.assign(bytes, length);
    event.offset = offset;
    Of(cb).document += event.chars;
  };
}

void TagWriter::Traverse(ExtParserInfo& info) {
  lpIS = info.lpIS;
  events.clear();
  document.clear();
  // The walk must hand back the very block it was given; otherwise the marker replaces all that
  // the callbacks wrote.
  if (info.lpfn.TraverseOutput(this) != this) document = "(not returned)";
}

TraversalEvent& TagWriter::Note(const char* what, const XDSTypeInfo* info) {
  TraversalEvent& event = events.emplace_back();
  event.what = what;
  event.name = info->lpName ? info->lpName : "(none)";
  event.prefix.assign(info->szPrefix, strnlen(info->szPrefix, sizeof info->szPrefix));
  // The whole field is zero behind the prefix.
  for (size_t i = event.prefix.size(); i < sizeof info->szPrefix; ++i) {
    // Adds one marker for each non-zero byte left over: a field of a, b, 0, x, 0 gives ab(stale),
    // which no longer equals ab.
    if (info->szPrefix[i] != 0) event.prefix += "(stale)";
  }
  event.uri = info->lpNamespace ? info->lpNamespace : "(none)";
  event.isGroup = info->dwIsGroup;
  event.docType4 = info->dwIsDocType4;
  event.valueKind = info->byValueKind;
  event.xsdType = info->byXsdType;
  event.occurrence = info->dwOccurrence;
  event.level = info->dwLevel;
  return event;
}

// Reads the prefix from the type's information again, not from the event, so the stale marker
// stays out of the document; a null name is written as an empty one.
std::string TagWriter::Tag(const XDSTypeInfo* info) const {
  const std::string prefix(info->szPrefix, strnlen(info->szPrefix, sizeof info->szPrefix));
  return (prefix.empty() ? "" : prefix + ":") + (info->lpName ? info->lpName : "");
}

}  // namespace nexapi::test
