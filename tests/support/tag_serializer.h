// A small serializer of our own that stands in for a host's external serializer, written against the public
// header only. It writes the tagged elements that TagParser reads: a group's begin and end tag around its
// contents, an item's tags around its text, with "&" and "<" in the text escaped in the content that replaces
// it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "nexapi/nexapi.h"
#include "nexapi/parser.h"
#include "support/tag_parser.h"

namespace nexapi::test {

// What an output command brought.
struct SerializeSeen {
  uint16_t command = 0;
  uint16_t type = 0;
  uint8_t flag = 0;
  std::string text;  // of an item: its bytes as given
  uint32_t workRoom = 0;
  bool hasCardMark = false;
};

class TagSerializer {
 public:
  // Takes the output commands; false for any other, which is not its to answer.
  bool Take(ExitParms* parms);

  // A misbehaving host: written into every length that it hands back, whatever it wrote.
  std::optional<uint32_t> lengthReply;
  // The reply code; by default 1.
  int32_t reply = 1;
  std::string errorText;
  // Writes no begin markup for groups.
  bool noGroupBegin = false;
  // Names carry the prefix that the card's pairs give the type's namespace, and the root's begin tag declares
  // every pair.
  bool prefixes = false;
  // Called at the end of every group, before the markup is written.
  std::function<void(ExtParserInfo&)> onEndGroup;

  std::vector<SerializeSeen> seen;

 private:
  static uint32_t Put(char* buffer, uint32_t* room, const std::string& text);
  uint32_t Reported(uint32_t written) const { return lengthReply.value_or(written); }
  std::string NameOf(ExtParserInfo& info, uint16_t type) const;
  std::string Declarations(ExtParserInfo& info) const;

  int depth_ = 0;  // of the groups begun and not ended
};

// The callback for RunOptions::onExit of a host with both: the output commands go to the serializer, all
// others to the parser.
std::function<int32_t(uint16_t, const char*, const char*, ExitParms*)> ServeBoth(TagParser& parser,
                                                                                 TagSerializer& serializer);

// A serializer that asks the engine to walk the output card and writes the tagged document from what it is
// told: elements with their namespace prefixes, and the characters of the items as the card has them.
struct TraversalEvent {
  std::string what;  // "start", "end", "chars", "doc", "/doc", "group", "/group"
  std::string name;
  std::string prefix;
  std::string uri;  // "(none)" for NULL
  uint32_t isGroup = 0;
  uint32_t docType4 = 0;
  uint8_t valueKind = 0;
  uint8_t xsdType = 0;
  uint32_t occurrence = 0;
  uint32_t level = 0;
  std::string chars;
  uint32_t offset = 0;
};

class TagWriter : public TRAVCB {
 public:
  TagWriter();
  // Walks the card through the block's callback; the document is in `document`.
  void Traverse(ExtParserInfo& info);

  int32_t startReply = 1;
  // Written into the begin tag of the root, as its attributes.
  std::string rootAttributes;
  std::vector<TraversalEvent> events;
  std::string document;

 private:
  static TagWriter& Of(TRAVCB* cb) { return *static_cast<TagWriter*>(cb); }
  TraversalEvent& Note(const char* what, const XDSTypeInfo* info);
  std::string Tag(const XDSTypeInfo* info) const;
};

}  // namespace nexapi::test
