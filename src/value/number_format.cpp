/*
 * Writes number elements in the byte form that NEStr::TakeElement reads back, and holds the
 * built-in formats in that form. TakeApart is the slow path of ElementsOf: it runs when the pool's
 * slot gives no match, and either keeps the elements or leaves them in the caller's spare vector.
 * The address of a format's bytes, not their content, decides whether it is kept.
 */
#include "value/number_format.h"

#include <algorithm>
#include <initializer_list>

namespace nexapi {
namespace {

bool IsBuiltIn(const uint8_t* data) {
  return std::ranges::any_of(std::initializer_list<NEStr>{FConstantES, NFConstantES, ToNumberESA, ToNumberESE,
                                                          ToNumberESU, ToNumberESL},
                             [&](NEStr builtIn) { return builtIn.bytes().data() == data; });
}

void TakeApartInto(NEStr format, std::vector<NumberElement>& elements) {
  elements.clear();
  while (const std::optional<NumberElement> element = format.TakeElement()) elements.push_back(*element);
}

constexpr uint8_t kConstant[] = {5, 1, '-', 14, 1, '.', 0};
constexpr uint8_t kNativeConstant[] = {5, 1, '-', 14, 1, '.', 0};
constexpr uint8_t kAscii[] = {6, 1, '+', 5, 1, '-', 14, 1, '.', 0};
constexpr uint8_t kEbcdic[] = {6, 1, 0x4E, 5, 1, 0x60, 14, 1, 0x4B, 0};
// The length counts bytes, not characters, so a UCS-2 sign takes 2: here 0 and '+', the high byte
// first.
constexpr uint8_t kBigEndian[] = {6, 2, 0, '+', 5, 2, 0, '-', 14, 2, 0, '.', 0};
constexpr uint8_t kLittleEndian[] = {6, 2, '+', 0, 5, 2, '-', 0, 14, 2, '.', 0, 0};

}  // namespace

void AppendElement(const NumberElement& element, DefaultTextLength defaultTextLength, Buffer& out) {
  out.Append(static_cast<uint8_t>(element.code));
  if (element.code == NumberCode::ImpliedPlaces) out.Append(element.places);
  if (element.hasType()) StoreBE16(out.Extend(2).data(), element.type);
  if (!element.hasText()) return;
  uint8_t length[2];
  // With the low byte first, a one-byte length is just the front of this pair; 300 in two bytes is
  // 0x2C 0x01.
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

NumberElements NumberFormatCache::TakeApart(NEStr format, std::vector<NumberElement>& spare) {
  const uint8_t* const data = format.bytes().data();
  // An address below the pool wraps round to a huge offset, so one comparison with the pool's size
  // rules out both sides.
  const size_t offset = reinterpret_cast<uintptr_t>(data) - reinterpret_cast<uintptr_t>(pool_.data());
  uint32_t* slot = nullptr;
  std::vector<Taken>* keep = nullptr;
  if (offset < pool_.size()) {
    slot = &slots_[offset >> unitShift_];
    // A unit already claimed by a differing view keeps its first entry; the newcomer goes to
    // `spare` at each use.
    if (*slot == 0) keep = &taken_;
  } else if (IsBuiltIn(data)) {
    for (const Taken& taken : builtIns_)
      if (taken.Holds(format)) return taken.elements;
    keep = &builtIns_;
  }
  if (!keep) {
    TakeApartInto(format, spare);
    return spare;
  }
  // Nothing is kept until the whole format has been taken apart and has found its room.
  Taken taken{.format = format};
  TakeApartInto(format, taken.elements);
  // Growing the list moves its entries, but the storage of their vectors stays in place, so spans
  // handed out earlier remain valid.
  const Taken& kept = keep->emplace_back(std::move(taken));
  if (keep == &taken_) *slot = static_cast<uint32_t>(taken_.size());
  return kept.elements;
}

std::optional<NEStr> ToNumberStrings(CharSet set) {
  // Ids above LATIN1 get nothing, so the order of the enumerators matters here.
  if (set == CharSet::NATIVE || set > CharSet::LATIN1) return std::nullopt;
  if (set == CharSet::EBCDIC || set == CharSet::QEL) return ToNumberESE;
  if (set == CharSet::UNICODE) return ToNumberESU;
  return set == CharSet::UNICODEL ? ToNumberESL : ToNumberESA;
}

}  // namespace nexapi
