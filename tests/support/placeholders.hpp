// SPDX-License-Identifier: MIT
// placeholders.hpp - the placeholder list of placeholders.def as C++ data: text, and where in the
// record the field it writes lies. Test-side on purpose: nothing here comes from the library.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "strandel.h"

namespace strandel::testing {

struct Placeholder {
    std::string_view text;
    std::string_view member;  // the MYTPLOPTS field it writes
    std::size_t offset;       // of that field in the record
    std::size_t capacity;     // of that field, its NUL included
};

inline constexpr std::array kPlaceholders{
#define STRANDEL_PLACEHOLDER(text, member) \
  Placeholder{text, #member, offsetof(MYTPLOPTS, member), sizeof(MYTPLOPTS::member)},
#include "placeholders.def"
#undef STRANDEL_PLACEHOLDER
};

// The field's text: its bytes up to the NUL, or all of them when it has none.
inline std::string_view placeholderValue(const Placeholder& p, const MYTPLOPTS& record) {
    const char* bytes = reinterpret_cast<const char*>(&record) + p.offset;
    std::size_t n = 0;
    while (n < p.capacity && bytes[n] != '\0') ++n;
    return {bytes, n};
}

// The entry that writes `member`; a name that is not in the list does not compile.
consteval const Placeholder& placeholderFor(std::string_view member) {
    for (const Placeholder& p : kPlaceholders)
        if (p.member == member) return p;
    throw "no placeholder writes this field";
}

}  // namespace strandel::testing
