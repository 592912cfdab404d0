// SPDX-License-Identifier: MIT
// skeleton.hpp - where every run finds its skeleton, and the line that reports a file that cannot
// be opened: the library and the strandel command say both alike.
#pragma once

#include <string>
#include <string_view>

#include "strandel.h"

namespace strandel {

// Relative to the current directory; the public header names it for callers.
inline constexpr const char* kSkeletonPath = STRANDEL_SKELETON_PATH;

// The whole line, its '\n' included, for the skeleton or an output file whose name is
// name + more (given in two parts so that a long name is copied once only).
inline std::string couldNotOpen(std::string_view name, std::string_view more = {}) {
    std::string line;
    line.reserve(16 + name.size() + more.size());
    line.append("could not open ").append(name).append(more).append("\n");
    return line;
}

}  // namespace strandel
