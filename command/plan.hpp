// SPDX-License-Identifier: MIT
// plan.hpp - what a run of the generator would write, found by running the library's own scanner
// over the skeleton with an environment that counts the bytes of each file instead of writing it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io/environment.hpp"
#include "strandel.h"

namespace command {

struct PlannedFile {
    std::string name;  // as the generator opens it: Windows-1252 bytes
    std::uint64_t size;
};

struct Plan {
    std::vector<PlannedFile> files;  // in the order they are first opened, each name once
    // The generator's messages on the way (an output file name too long to open, say); each one
    // means the real run cannot write all it is asked to.
    std::vector<std::string> messages;
};

// Scans the skeleton as vdgentemplate would with the same record. A fatal error of the scanner
// ends the process with its message and status 2, as the real run would, before anything is
// written.
Plan plan(const MYTPLOPTS& record, std::unique_ptr<strandel::ByteSource> skeleton);

}  // namespace command
