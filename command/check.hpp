// SPDX-License-Identifier: MIT
// check.hpp - strandel --check: what each slip in a skeleton will make the generator do, found by
// walking the skeleton with the scanner's own automaton and reported as compilers report.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace command {

struct Finding {
    enum class Kind { Warning, Note };
    Kind kind;
    std::size_t line;     // 1-based
    std::size_t column;   // 1-based, in bytes of the line
    std::string message;  // UTF-8; skeleton bytes quoted as their Windows-1252 characters
};

// `bytes` is the skeleton file as stored (before text mode). `shortNameLength` is the length of the
// short name that file names are built from; give the longest a short name can have when it is not
// known. When `opened` is given, it receives the suffix of every file the directives open, in
// order, a file opened twice listed twice (names too long to open included).
std::vector<Finding> checkSkeleton(std::string_view bytes, std::size_t shortNameLength,
                                   std::vector<std::string>* opened = nullptr);

// Prints each finding as `PATH:LINE:COL: warning: MESSAGE` or `PATH:LINE:COL: note: MESSAGE`, one
// per line, so that editors can jump to it. Returns 0 without a warning, 1 with any.
int printFindings(std::FILE* out, std::string_view shownPath, const std::vector<Finding>& findings);

}  // namespace command
