#include "value/number_format.h"

#include <functional>

namespace nexapi {
namespace {

void TakeApart(NEStr format, std::vector<NumberElement>& elements) {
  elements.clear();
  while (const std::optional<NumberElement> element = format.TakeElement()) elements.push_back(*element);
}

constexpr uint8_t kConstant[] = {5, 1, '-', 14, 1, '.', 0};
constexpr uint8_t kNativeConstant[] = {5, 1, '-', 14, 1, '.', 0};
constexpr uint8_t kAscii[] = {6, 1, '+', 5, 1, '-', 14, 1, '.', 0};
constexpr uint8_t kEbcdic[] = {6, 1, 0x4E, 5, 1, 0x60, 14, 1, 0x4B, 0};
constexpr uint8_t kBigEndian[] = {6, 2, 0, '+', 5, 2, 0, '-', 14, 2, 0, '.', 0};
constexpr uint8_t kLittleEndian[] = {6, 2, '+', 0, 5, 2, '-', 0, 14, 2, '.', 0, 0};

}  // namespace

void AppendElement(const NumberElement& element, DefaultTextLength defaultTextLength, Buffer& out) {
  out.Append(static_cast<uint8_t>(element.code));
  if (element.code == NumberCode::ImpliedPlaces) out.Append(element.places);
  if (element.hasType()) StoreBE16(out.Extend(2).data(), element.type);
  if (!element.hasText()) return;
  uint8_t length[2];
  StoreLE16(length, static_cast<uint16_t>(element.text.size()));
  out.Append(Take(length, element.lengthSize(defaultTextLength)));
  out.Append(element.text);
}

constexpr NEStr FConstantES(kConstant, DefaultTextLength::OneByte);
constexpr NEStr NFConstantES(kNativeConstant, DefaultTextLength::OneByte);
constexpr NEStr ToNumberESA(kAscii, DefaultTextLength::OneByte);
constexpr NEStr ToNumberESE(kEbcdic, DefaultTextLength::OneByte);
constexpr NEStr ToNumberESU(kBigEndian, DefaultTextLength::OneByte);
constexpr NEStr ToNumberESL(kLittleEndian, DefaultTextLength::OneByte);

bool NumberFormatCache::Keeps(NEStr format) const {
  const uint8_t* const data = format.bytes().data();
  const std::less<const uint8_t*> before;
  if (!pool_.empty() && !before(data, pool_.data()) && before(data, pool_.data() + pool_.size())) return true;
  for (const NEStr& builtIn : {FConstantES, NFConstantES, ToNumberESA, ToNumberESE, ToNumberESU, ToNumberESL})
    if (data == builtIn.bytes().data()) return true;
  return false;
}

NumberElements NumberFormatCache::ElementsOf(NEStr format, std::vector<NumberElement>& spare) {
  if (Keeps(format)) {
    auto [entry, added] = taken_.try_emplace(format.bytes().data());
    Taken& taken = entry->second;
    if (added) {
      taken.format = format;
      TakeApart(format, taken.elements);
    }
    // The same bytes seen through a view of another length may be cut short elsewhere.
    const bool same = taken.format.bytes().size() == format.bytes().size() &&
                      taken.format.defaultTextLength() == format.defaultTextLength();
    if (same) return taken.elements;
  }
  TakeApart(format, spare);
  return spare;
}

std::optional<NEStr> ToNumberStrings(CharSet set) {
  if (set == CharSet::NATIVE || set > CharSet::LATIN1) return std::nullopt;
  if (set == CharSet::EBCDIC || set == CharSet::QEL) return ToNumberESE;
  if (set == CharSet::UNICODE) return ToNumberESU;
  return set == CharSet::UNICODEL ? ToNumberESL : ToNumberESA;
}

}  // namespace nexapi
