// SPDX-License-Identifier: MIT
// folder_files.hpp - the files of the current folder that a run of the generator would replace:
// those its dry run names, or, when the skeleton comes from standard input and cannot be read
// twice, every file whose name the short name could begin.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plinthor {

// Whether a file the generator names (code-page bytes) is there already, under its on-disk name:
// anything but a folder, a symbolic link to nowhere included. A folder cannot be replaced; the
// generator reports it as a file it could not open.
bool isInTheWay(std::string_view codePageName);

// The on-disk names (UTF-8) of the files among `codePageNames` that are in the way, each once.
std::vector<std::string> inTheWay(const std::vector<std::string>& codePageNames);

// The on-disk names (UTF-8) of the folder's files that a skeleton could write with this short
// name: the short name followed by one or more of the characters a file directive takes (on
// Windows, the short name in any case, as its file systems match names).
std::vector<std::string> couldBeWritten(std::string_view shortName);

}  // namespace plinthor
