/*
 * Acts as an external parser for the engine: it reads a document of nested tags through the
 * engine's callbacks and reports its elements back, keeping a record of what it was given. Call
 * picks the work by the command code; for a parse, Parse collects all the data and Element
 * descends through it, with ReadTag moving `at_` from tag to tag. FindComponent both looks a type
 * up and sets the engine's current component, so the order of its calls matters.
 */
#include "support/tag_parser.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace nexapi::test {

namespace {

// Makes one pass, so a decoded character is not read again: "&amp;lt;" gives "&lt;" and not "<".
// Other entities stay as they are.
std::string Decoded(const std::string& text) {
  std::string decoded;
  for (size_t at = 0; at < text.size(); ++at) {
    bool entity = false;
    for (const auto& [name, character] :
         {std::pair("&amp;", '&'), std::pair("&lt;", '<'), std::pair("&gt;", '>')}) {
      if (text.compare(at, std::strlen(name), name) == 0) {
        decoded += character;
        at += std::strlen(name) - 1;
        entity = true;
        break;
      }
    }
    if (!entity) decoded += text[at];
  }
  return decoded;
}

}  // namespace

// The function keeps `this`, so the parser must outlive the runs that use it.
std::function<int32_t(uint16_t, const char*, const char*, ExitParms*)> TagParser::Proc() {
  return [this](uint16_t kind, const char*, const char*, ExitParms* parms) { return Call(kind, parms); };
}

int32_t TagParser::Call(uint16_t kind, ExitParms* parms) {
  const uint16_t command = *static_cast<const uint16_t*>(parms->lpCommand);
  if (command == NEX_PARSER_FREE || command == NEX_PARSER_FREE_ELEMENTS) {
    frees.push_back(command);
    parms->iRetCode = 1;
    return 1;
  }
  if (command == NEX_PARSER_CARD_ERROR || command == NEX_PARSER_CARD_ERROR_ELEMENTS) {
    auto& info = *static_cast<ExtParserInfo*>(parms->lpContext);
    cardErrors.push_back(command);
    if (onCardError) onCardError(info);
    const std::string text = "card " + std::to_string(info.wItemType) + " error";
    parms->lpResult = std::malloc(text.size());
    std::memcpy(parms->lpResult, text.data(), text.size());
    parms->dwResultLen = static_cast<uint32_t>(text.size());
    return 1;
  }
  ParseSeen& seen = parses.emplace_back();
  seen.kind = kind;
  seen.command = command;
  if (parms->lpMapFile) seen.mapFile = parms->lpMapFile;
  if (seen.command == NEX_PARSER_CHECK) {
    // The context is the command text within the block.
    const auto* text = static_cast<char* const*>(parms->lpContext);
    seen.commandText = *text;
    seen.checked.assign(static_cast<const char*>(parms->lpBuffer), parms->dwBufSize);
    parms->iRetCode = checkReply;
    return 1;
  }
  ExtParserInfo& info = *static_cast<ExtParserInfo*>(parms->lpContext);
  seen.commandText = info.lpCommandText ? info.lpCommandText : "(null)";
  seen.parseType = info.wParseType;
  seen.docType = info.wDocType;
  seen.importerType = info.wImporterType;
  seen.start = info.cb.dwPosition;
  // Call returns 1 for a failed parse too; the outcome is in iRetCode.
  if (!Parse(info, seen)) {
    parms->iRetCode = -1;
    std::snprintf(parms->szErrorText, sizeof parms->szErrorText, "%s", failure.c_str());
    return 1;
  }
  if (afterParse) afterParse(info, seen);
  parms->iRetCode = parseReply;
  if (!errorText.empty()) {
    const size_t length = std::min(errorText.size(), sizeof parms->szErrorText);
    std::memcpy(parms->szErrorText, errorText.data(), length);  // a NUL only if there is room for it
  }
  return 1;
}

bool TagParser::Parse(ExtParserInfo& info, ParseSeen& seen) {
  info_ = &info;
  seen_ = &seen;
  data_.clear();
  at_ = 0;
  uris_.clear();
  // Taken before the reads move on. Reported offsets are this start plus an index into `data_`:
  // with a start of 100, a tag at index 12 is at 112.
  base_ = static_cast<uint32_t>(info.lpfn.TellData(&info.cb));
  char chunk[7];  // small, so that the reads go on past the first
  for (int64_t got; (got = info.lpfn.ReadData(&info.cb, chunk, sizeof chunk)) > 0;) {
    data_.append(chunk, static_cast<size_t>(got));
  }
  return Element(info.wParseType, 0);
}

std::string TagNameOf(ExtParserInfo& info, uint16_t type) {
  char name[64];
  PARSERCB* cb = &info.cb;
  // Element information starts with the name: its length in bytes, high byte first, then UTF-16BE.
  if (const int32_t length = info.lpfn.GetElementName(cb, type, name, sizeof name - 1); length >= 2) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(name);
    // Bounded by the bytes that came as well as by the stated length, in case the buffer cut the
    // name off. For "Key" the stated length is 6 and 8 bytes come, so 3 characters are taken, from
    // the low bytes at 3, 5 and 7.
    const size_t count = std::min<size_t>((bytes[0] << 8 | bytes[1]) / 2, (length - 2) / 2);
    std::string decoded;
    for (size_t i = 0; i < count; ++i) decoded += static_cast<char>(bytes[3 + 2 * i]);
    return decoded;
  }
  ClearError(cb);
  if (info.lpfn.GetTypeName(cb, type, name, sizeof name - 1) >= 0) return name;
  return {};
}

std::string TagParser::NameOf(uint16_t type) { return TagNameOf(*info_, type); }

std::string TagParser::NamespaceOf(uint16_t type) {
  char uri[256];
  if (info_->lpfn.GetElementNamespace(&info_->cb, type, uri, sizeof uri - 1) >= 0) return uri;
  ClearError(&info_->cb);
  return {};
}

// Whether the element of the last tag read, of that name, is of the type.
bool TagParser::IsOf(uint16_t type, const std::string& name) {
  return NameOf(type) == name && (!namespaces || NamespaceOf(type) == uri_);
}

// The component of that name becomes the current one.
uint16_t TagParser::FindComponent(uint16_t group, const std::string& name) {
  PARSERCB* cb = &info_->cb;
  // The walk itself moves the engine's current component, so returning early leaves it on the
  // match. Callers that ignore the result want just that.
  for (uint16_t type = info_->lpfn.GetFirstTypeComponent(cb, group); type != 0;
       type = info_->lpfn.GetNextTypeComponent(cb, group)) {
    if (IsOf(type, name)) return type;
  }
  return 0;
}

// Expects `at_` on a '<', so blanks between elements end the parse; on success it is left after
// the '>'. The name of an empty element keeps its '/'.
bool TagParser::ReadTag(std::string& name, bool& closing) {
  if (at_ >= data_.size() || data_[at_] != '<') return false;
  const size_t end = data_.find('>', at_);
  if (end == std::string::npos) return false;
  closing = data_[at_ + 1] == '/';
  // For "</Key>" at 0 the '>' is at 5, so the name is the 3 characters from 2.
  name = data_.substr(at_ + (closing ? 2 : 1), end - at_ - (closing ? 2 : 1));
  at_ = end + 1;
  if (!namespaces) return true;
  // <p:Name xmlns:p="uri" ...>, maybe empty: the name without its prefix, and the prefix's namespace.
  const bool empty = name.ends_with('/');
  if (empty) name.pop_back();
  // Attributes are taken from the last to the first, cutting the name at each space, so a value
  // must hold no space. Those that declare no prefix are dropped.
  for (size_t space; (space = name.rfind(' ')) != std::string::npos; name.erase(space)) {
    const std::string attribute = name.substr(space + 1);
    if (!attribute.starts_with("xmlns:")) continue;
    const size_t equals = attribute.find("=\"");
    if (equals == std::string::npos || !attribute.ends_with('"')) return false;
    // For xmlns:p="uri", 13 characters with `equals` at 7, the prefix is 1 character from 6 and
    // the namespace 3 from 9. It holds for the rest of the parse unless redeclared, not just
    // within its element.
    uris_[attribute.substr(6, equals - 6)] = attribute.substr(equals + 2, attribute.size() - equals - 3);
  }
  uri_.clear();
  if (const size_t colon = name.find(':'); colon != std::string::npos) {
    const auto declared = uris_.find(name.substr(0, colon));
    if (declared == uris_.end()) return false;
    uri_ = declared->second;
    name.erase(0, colon + 1);
  }
  if (empty) name += '/';
  return true;
}

bool TagParser::Element(uint16_t type, uint16_t parent) {
  const ParserCallbacks& fn = info_->lpfn;
  PARSERCB* cb = &info_->cb;
  const size_t start = at_;
  std::string name;
  bool closing = false;
  if (!ReadTag(name, closing) || closing) {
    failure = "expected <" + NameOf(type) + "> at " + std::to_string(start);
    return false;
  }
  // An empty element, <Name/>: its object is the tag up to the "/>" that closes it.
  const bool empty = name.ends_with('/') && fn.DoesTypeHaveComponents(cb, type);
  if (empty) name.pop_back();
  if (!IsOf(type, name)) {
    failure = "expected <" + NameOf(type) + "> at " + std::to_string(start);
    return false;
  }
  if (empty) {
    Note(fn.BeginObject(cb, type, base_ + static_cast<uint32_t>(start)));
    if (parent != 0) FindComponent(parent, NameOf(type));
    Note(fn.EndObject(cb, type, static_cast<uint32_t>(at_ - start - 2), 1));
    return true;
  }
  if (!fn.DoesTypeHaveComponents(cb, type)) {
    const size_t end = data_.find('<', at_);
    if (end == std::string::npos) return false;
    const size_t content = at_;
    at_ = end;
    if (!ReadTag(name, closing) || !closing) return false;
    const uint32_t offset = base_ + static_cast<uint32_t>(content);
    if (decodeItems) {
      // The length is that of the decoded text while the offset stays that of the raw data:
      // "a&amp;b" takes 7 bytes in the document and is handed over as 3.
      const std::string text = Decoded(data_.substr(content, end - content));
      const auto length = static_cast<uint32_t>(text.size());
      Note(fn.SetActualContent(cb, text.data(), length, length, 1, offset) != nullptr);
      return true;
    }
    // `name` is that of the closing tag by now. With `validateContent` the replacement is all that
    // is reported; without it the item is also added from its raw bytes.
    if (const auto replaced = contentOf.find(name); replaced != contentOf.end()) {
      const auto length = static_cast<uint32_t>(replaced->second.size());
      NexContentRecord* record = fn.SetActualContent(cb, replaced->second.data(), length,
                                                     contentSize.value_or(length), validateContent, offset);
      // Changes the record that the engine returned, so its length can disagree with the content
      // handed over.
      if (record && writtenLength != 0) record->dwLength = writtenLength;
      Note(record != nullptr);
      if (validateContent) return true;
    }
    Note(fn.AddSimpleObject(cb, type, offset, static_cast<uint32_t>(end - content)));
    return true;
  }
  Note(fn.BeginObject(cb, type, base_ + static_cast<uint32_t>(start)));
  for (;;) {
    const size_t before = at_;
    if (!ReadTag(name, closing)) {
      failure = "unterminated <" + NameOf(type) + ">";
      return false;
    }
    if (closing) break;
    if (name.ends_with('/')) name.pop_back();
    const uint16_t child = FindComponent(type, name);
    if (child == 0) {
      failure = "unknown element <" + name + ">";
      return false;
    }
    // Element reads the opening tag itself, so step back to it. FindComponent has already made the
    // child current.
    at_ = before;
    if (!Element(child, type)) return false;
  }
  // The group's own component is current again for its rule.
  if (parent != 0) FindComponent(parent, NameOf(type));
  // Unlike an empty element's, this length takes in the whole closing tag: <A><B>x</B></A> gives
  // 15 for A.
  Note(fn.EndObject(cb, type, static_cast<uint32_t>(at_ - start), 1));
  return true;
}

}  // namespace nexapi::test
