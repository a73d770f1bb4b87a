// The compilers of number and date formats, on any text: the first byte picks the compiler and the size of a
// fixed room, the rest is the format. What a compiler makes must be a whole edit string (elements that write
// back to the same bytes, then the final zero byte), and the fixed room must get the same one or be refused.
#include <cstdio>
#include <cstdlib>

#include "fuzz_input.h"
#include "value/date_format.h"
#include "value/date_format_compiler.h"
#include "value/number_format.h"
#include "value/number_format_compiler.h"

using namespace nexapi;

namespace {

void Expect(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// Writes the elements back one by one: a whole edit string comes out as it went in.
template <typename EditString, typename Append>
void ExpectWhole(ByteView compiled, EditString format, Append append) {
  Buffer rewritten;
  for (const auto& element : format) append(element, rewritten);
  rewritten.Append(dwZero);
  Expect(Equal(rewritten.view(), compiled), "the compiled format is not a whole edit string");
}

void ExpectSameInRoom(ByteView compiled, std::optional<int32_t> size, const std::vector<uint8_t>& room) {
  Expect(size.has_value(), "a format that compiles into a buffer does not compile into room");
  if (room.size() <= compiled.size()) {
    Expect(*size == -static_cast<int32_t>(compiled.size()), "room too small is not told so");
    return;
  }
  Expect(*size == static_cast<int32_t>(compiled.size()) &&
             Equal(ByteView(room).first(compiled.size()), compiled),
         "the format compiled into room differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const uint8_t choice = input.Byte();
  const std::string text = input.Rest();
  const ByteView format = AsBytes(text);
  std::vector<uint8_t> room(choice >> 1);
  Buffer compiled;
  if (choice & 1) {
    const std::optional<FormatLimits> limits = ExtToNString(format, compiled);
    const std::optional<CompiledIntoRoom> inRoom = ExtToNString(format, room);
    if (!limits) {
      Expect(compiled.empty() && !inRoom, "a number format is refused by one compiler only");
      return 0;
    }
    Expect(inRoom && inRoom->limits == *limits, "the two number compilers tell different limits");
    ExpectSameInRoom(compiled.view(), inRoom->size, room);
    ExpectWhole(compiled.view(), NEStr(compiled.view(), DefaultTextLength::OneByte),
                [](const NumberElement& element, Buffer& out) {
                  AppendElement(element, DefaultTextLength::OneByte, out);
                });
  } else {
    const bool valid = ExtToDTString(format, compiled);
    const std::optional<int32_t> inRoom = ExtToDTString(format, room);
    if (!valid) {
      Expect(compiled.empty() && !inRoom, "a date format is refused by one compiler only");
      return 0;
    }
    ExpectSameInRoom(compiled.view(), inRoom, room);
    ExpectWhole(compiled.view(), DTEStr(compiled.view()),
                [](const DateElement& element, Buffer& out) { AppendElement(element, out); });
  }
  return 0;
}
