// SPDX-License-Identifier: MIT
// first_difference.hpp - where two large texts part, for test messages that would otherwise print
// megabytes, or make the test framework compute a diff of them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace strandel::testing {

// Empty when the texts are equal; otherwise their sizes and the first byte that differs.
inline std::string firstDifference(std::string_view got, std::string_view expected) {
    if (got == expected) return {};
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    return std::to_string(got.size()) + " bytes where " + std::to_string(expected.size()) +
           " were expected; the first difference at byte " + std::to_string(at);
}

}  // namespace strandel::testing
