// The walks over a literal, a pattern and a second text, which are the same in every character set.
//
// What a character is, and when two are alike, is left to a Subject: a position in the data, with these
// members. Those that return an int give the order at a difference, and 0 when they matched and moved on.
//
//   bool AtEnd(), ByteView Front()       whether a character is left, and the data from it on
//   bool SkipSpace(SpaceRun)             whether there was any
//   bool OrdersBeforeSpace()
//   Quote FrontQuote(), void SkipQuote()
//   int MatchRun(ByteView)
//   int MatchThreePart(BStr::Iterator&)  may move on to a later element that it has matched as well
//   bool TakeSame(Text&)                 passes what is identical in both
//   int TakeAlike(Text&)                 decides between two characters that are not
//   int AfterData(Text&)                 decides about the rest of a pattern when the data has ended
//   ThreePartOutcome MatchThreePart(const LiteralElement&, ByteView rest)
//
// A Text is a position in a pattern, with AtEnd(), Front() and Skip(bytes).
#pragma once

#include <algorithm>
#include <optional>

#include "charset/matching.h"

namespace nexapi {

// Whose white space is skipped, which decides how much of it may be.
enum class SpaceRun : uint8_t { OfLiteral, OfPattern, OfOrdering };
inline constexpr size_t kMaxSpaceRun = 512;

// How far past its leading part a three-part element looks for its target.
inline constexpr size_t kMaxSkipped = 128;
// Data can serve as a pattern, and so nest three-part constructs without end. One comparison tries so many.
inline constexpr int kMaxThreeParts = 256;

struct ThreePartOutcome {
  int order;
  bool endsWalk;
};

template <typename T>
constexpr int OrderOf(T first, T second) {
  return (first > second) - (first < second);
}

inline bool IsOptionalSpaceOnly(ByteView pattern) {
  return std::ranges::all_of(pattern,
                             [](uint8_t byte) { return PatternCode{byte} == PatternCode::OptionalSpace; });
}

namespace walk_detail {

template <typename Subject>
int OpenQuote(Subject& data, MatchState& state) {
  const Quote quote = data.FrontQuote();
  if (quote == Quote::None) return 1;
  state.byOpenQuote = quote;
  data.SkipQuote();
  return 0;
}

template <typename Subject>
int CloseQuote(Subject& data, const MatchState& state) {
  const Quote quote = data.FrontQuote();
  if (state.byOpenQuote != Quote::None && quote != state.byOpenQuote) return 1;
  if (quote == Quote::None) return -1;
  data.SkipQuote();
  return 0;
}

template <typename Subject>
int MatchElement(Subject& data, BStr::Iterator& element, MatchState& state) {
  if (element->code == LiteralCode::Run || element->code == LiteralCode::Plain)
    return data.MatchRun(element->text());
  if (data.AtEnd()) return element->code == LiteralCode::OptionalSpace ? 0 : -1;
  switch (element->code) {
    case LiteralCode::Space:
      if (data.SkipSpace(SpaceRun::OfLiteral)) return 0;
      return data.OrdersBeforeSpace() ? -1 : 1;
    case LiteralCode::OptionalSpace:
      data.SkipSpace(SpaceRun::OfLiteral);
      return 0;
    case LiteralCode::OpenQuote:
      return OpenQuote(data, state);
    case LiteralCode::CloseQuote:
      return CloseQuote(data, state);
    default:
      return data.MatchThreePart(element);
  }
}

// A byte that the data has too is never a code.
template <typename Subject, typename Text>
std::optional<PatternCode> FrontCode(Subject& data, Text& pattern, CompareMode mode) {
  const uint8_t byte = pattern.Front()[0];
  if (mode == CompareMode::Plain || byte == data.Front()[0]) return std::nullopt;
  return PatternCode{byte};
}

template <typename Subject, typename Text>
bool TakeSpace(Subject& data, Text& pattern, std::optional<PatternCode> code, SpaceRun run) {
  if (code != PatternCode::Space && code != PatternCode::OptionalSpace) return false;
  if (!data.SkipSpace(run) && code == PatternCode::Space) return false;
  pattern.Skip(1);
  return true;
}

// The code is an ordinary byte unless its parts fit in the pattern.
inline std::optional<LiteralElement> ThreePartAt(ByteView pattern, std::optional<PatternCode> code) {
  if (code != PatternCode::ThreePart) return std::nullopt;
  const auto construct = LiteralElement::Read(pattern, LiteralCode::ThreePart);
  return construct.code == LiteralCode::End ? std::nullopt : std::optional(construct);
}

}  // namespace walk_detail

template <typename Subject>
int WalkLiteral(Subject& data, BStr literal, MatchState& state) {
  for (auto element = literal.begin(); element != literal.end(); ++element) {
    if (const int order = walk_detail::MatchElement(data, element, state)) return order;
  }
  return 0;
}

template <typename Subject, typename Text>
int WalkPattern(Subject& data, Text& pattern, CompareMode mode, MatchState& state) {
  using namespace walk_detail;
  int pending = 0;  // the order of a three-part construct that failed, until a later one makes up for it
  while (!pattern.AtEnd()) {
    if (data.AtEnd()) return data.AfterData(pattern) != 0 ? -1 : pending;
    if (data.TakeSame(pattern)) continue;
    const auto code = FrontCode(data, pattern, mode);
    if (TakeSpace(data, pattern, code, SpaceRun::OfPattern)) continue;

    if (code == PatternCode::OpenQuote || code == PatternCode::CloseQuote) {
      const int order = code == PatternCode::OpenQuote ? OpenQuote(data, state) : CloseQuote(data, state);
      if (order != 0) return order;
      pattern.Skip(1);
    } else if (const auto construct = ThreePartAt(pattern.Front(), code)) {
      const auto outcome = data.MatchThreePart(*construct, pattern.Front().subspan(construct->bytes.size()));
      if (outcome.endsWalk) return outcome.order;
      pending = outcome.order;
      pattern.Skip(construct->bytes.size());
    } else if (const int order = data.TakeAlike(pattern)) {
      return order;
    }
  }
  return pending;
}

// Orders two whole texts.
template <typename Subject, typename Text>
int WalkBoth(Subject& first, Text& second, CompareMode mode) {
  using namespace walk_detail;
  while (!second.AtEnd()) {
    if (first.AtEnd()) return first.AfterData(second);
    if (first.TakeSame(second)) continue;
    if (TakeSpace(first, second, FrontCode(first, second, mode), SpaceRun::OfOrdering)) continue;
    if (const int order = first.TakeAlike(second)) return order;
  }
  return first.AtEnd() ? 0 : 1;
}

}  // namespace nexapi
