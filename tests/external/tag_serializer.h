// An external serializer for tests, as a host would write one: it sees only the public header. It writes the
// tagged elements that TagParser reads: a group's begin and end tag around its contents, an item's tags
// around its text, with "&" and "<" in the text escaped in the content that replaces it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "nexapi/nexapi.h"
#include "nexapi/parser.h"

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

  std::vector<SerializeSeen> seen;

 private:
  static uint32_t Put(char* buffer, uint32_t* room, const std::string& text);
  uint32_t Reported(uint32_t written) const { return lengthReply.value_or(written); }
};

}  // namespace nexapi::test
