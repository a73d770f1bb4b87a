// What the tests of the Unicode services share.
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "unicode/encoding.h"

namespace nexapi {

inline constexpr CharSet kUtf7{23};
inline constexpr CharSet kScsu{25};
inline constexpr CharSet kBocu1{26};
inline constexpr CharSet kIso8859_1{28};
inline constexpr CharSet kGb18030{30};
inline constexpr CharSet kIcuShiftJis{43};
inline constexpr CharSet kAbsentSet{119};
inline constexpr CharSet kIso2022Jp{128};
inline constexpr CharSet kIso2022Kr{133};
inline constexpr CharSet kIsciiDevanagari{139};
inline constexpr CharSet kHz{137};
inline constexpr CharSet kCodePage939{182};
inline constexpr CharSet kCodePage1140{192};
inline constexpr CharSet kCodePage1390{213};

class UnicodeFixture : public testing::Test {
 protected:
  // Each encoding made in one test is given the same cache, whatever its character set.
  Encoding In(CharSet set) { return {set, cache_}; }

  // What `write` appends to an empty buffer.
  template <typename Write>
  static std::string Written(Write write) {
    Buffer out;
    write(out);
    // The copy is made before `out` goes out of scope, so the result outlives the buffer.
    return std::string(AsText(out.view()));
  }

  // Gives the code units as raw bytes, two for each unit, so that expected UTF-16 can be compared
  // with what `Written` returns.
  static std::string Utf16(Utf16View text) { return std::string(AsText(AsBytes(text))); }

  // GoogleTest builds a new fixture for each test, so no test sees a cache that another has used.
  ICUCACHE cache_;
};

}  // namespace nexapi
