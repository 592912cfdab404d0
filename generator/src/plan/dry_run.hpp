// SPDX-License-Identifier: MIT
// dry_run.hpp - what a run of the generator would write, found by running the scanner over the
// skeleton with an environment that counts the bytes of each file instead of writing it. The
// strandel command lists and checks files with it, and the wizard asks before replacing any.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io/environment.hpp"
#include "strandel.h"

namespace strandel {

struct PlannedFile {
    std::string name;  // as the scanner builds it: Windows-1252 bytes (diskName gives the file's)
    std::uint64_t size;
};

struct Plan {
    std::vector<PlannedFile> files;  // in the order they are first opened, each name once
    // The scanner's messages on the way (an output file name too long to open, say); each one
    // means the real run cannot write all it is asked to.
    std::vector<std::string> messages;
};

// Scans the skeleton as vdgentemplate would with the same record. A fatal error of the scanner
// ends the process with its message and status 2, as the real run would, before anything is
// written.
Plan dryRun(const MYTPLOPTS& record, std::unique_ptr<ByteSource> skeleton);

}  // namespace strandel
