#include "validate/card_reader.h"

#include <optional>

namespace nexapi {
namespace {

constexpr size_t kLongestCharacter = 4;  // bytes, in any set

}  // namespace

void ReadMoreData(IS& is) { is.lpCurDS->ReadMoreData(is.parser.levels.top().dwOffset); }

// White space can go on past the window, which then moves on with it. So can a character that the window's
// end cuts in two.
void IgnoreWhiteSpace(IS& is, const TypeRec& group) {
  DS& ds = *is.lpCurDS;
  uint32_t& position = is.parser.levels.top().dwOffset;
  const Encoding encoding = is.EncodingOf(group.charset);
  std::optional<uint32_t> movedForCutCharacter;
  for (;;) {
    if (position >= ds.window().end() && !ds.endSeen()) ReadMoreData(is);
    const uint32_t end = ds.endSeen() ? ds.dwDataSize : ds.window().end();
    if (position >= end) return;
    const CardBytes available = is.storage.GetData(ds, position, end - position);
    ByteView rest = available.bytes;
    while (const size_t length = encoding.WhiteSpaceLength(rest)) {
      position += static_cast<uint32_t>(length);
      rest = rest.subspan(length);
    }
    if (ds.endSeen()) return;
    if (!rest.empty()) {
      if (rest.size() >= kLongestCharacter || movedForCutCharacter == position) return;
      movedForCutCharacter = position;
      ReadMoreData(is);
    }
  }
}

}  // namespace nexapi
