// A small parser of our own that stands in for a host's external parser, written against the public header
// only, for the tests of external parsing and the realistic maps. It reads a card of tagged elements,
//
//   <Order><Id>42</Id><Line><Sku>A1</Sku><Qty>3</Qty></Line></Order>
//
// through ReadData, finds the type of each element among the components of the enclosing group by its
// element name or type name (and, when asked, its namespace), and reports every element through the object
// callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "nexapi/nexapi.h"
#include "nexapi/parser.h"

namespace nexapi::test {

// What a parse command brought.
struct ParseSeen {
  uint16_t kind = 0;
  uint16_t command = 0;
  std::string commandText;
  std::string mapFile;
  uint16_t parseType = 0;
  uint16_t docType = 0;
  uint16_t importerType = 0;
  uint32_t start = 0;            // the context's position
  std::string checked;           // of a check: the dwBufSize bytes at lpBuffer
  std::vector<int64_t> results;  // of the object callbacks, in order
};

// The name under which a type is tagged: its element name, else its type name.
std::string TagNameOf(ExtParserInfo& info, uint16_t type);

class TagParser {
 public:
  // The callback for RunOptions::onExit.
  std::function<int32_t(uint16_t, const char*, const char*, ExitParms*)> Proc();

  // Called, when set, once the document has been reported, still inside the parse: a host's further calls.
  std::function<void(ExtParserInfo&, ParseSeen&)> afterParse;
  // Called, when set, while the parser is asked for a card's error text, before it answers.
  std::function<void(ExtParserInfo&)> onCardError;
  // Tags carry namespace prefixes, declared by xmlns attributes of start tags: an element is of a type when
  // its name is the type's and its namespace the type's namespace, or neither has one.
  bool namespaces = false;
  // Every item's text is given as actual content, with "&amp;", "&lt;" and "&gt;" decoded, and validated by
  // the engine at once as the current component.
  bool decodeItems = false;
  // Items whose content in the card is replaced by this, given as actual content.
  std::map<std::string, std::string> contentOf;
  // That content is validated by the engine as the current component, which records it: the item is not
  // reported again.
  bool validateContent = false;
  // When set, the size that the content is given with, whatever its length; by default its length.
  std::optional<uint32_t> contentSize;
  // When not 0, written into the content record as its length, whatever room it has.
  uint32_t writtenLength = 0;
  // The reply to a check; by default 0, acceptance.
  int32_t checkReply = 0;
  // Set on the reply of a parse, when not 0, with this error text.
  int32_t parseReply = 0;
  std::string errorText;

  std::vector<ParseSeen> parses;
  std::vector<uint16_t> frees;       // the commands that free an instance
  std::vector<uint16_t> cardErrors;  // those that ask for a card's error text, which is "card N error"
  std::string failure;               // why the last document could not be parsed

 private:
  int32_t Call(uint16_t kind, ExitParms* parms);
  bool Parse(ExtParserInfo& info, ParseSeen& seen);
  bool Element(uint16_t type, uint16_t parent);
  bool ReadTag(std::string& name, bool& closing);
  uint16_t FindComponent(uint16_t group, const std::string& name);
  std::string NameOf(uint16_t type);
  std::string NamespaceOf(uint16_t type);
  bool IsOf(uint16_t type, const std::string& name);
  void Note(int64_t result) { seen_->results.push_back(result); }

  ExtParserInfo* info_ = nullptr;
  ParseSeen* seen_ = nullptr;
  std::string data_;
  uint32_t base_ = 0;
  size_t at_ = 0;
  std::map<std::string, std::string> uris_;  // of the prefixes declared so far
  std::string uri_;                          // of the last tag read
};

}  // namespace nexapi::test
