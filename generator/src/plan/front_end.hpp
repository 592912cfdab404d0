// SPDX-License-Identifier: MIT
// front_end.hpp - all that a front end (the strandel command, the wizard, an editor's tool) needs
// of the skeleton language, so that none of them holds knowledge of it or reaches into the rooms
// below: the real run, the dry run that says what a run would write, the check that says what
// each slip in a skeleton will make the generator do, and the characters a file name is made of.
// It declares only: the rule table and the automaton stay behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/environment.hpp"
#include "strandel.h"

namespace strandel {

// --- runs

// Scans the skeleton with the record into `env`, as vdgentemplate does into the process's files.
void generate(const MYTPLOPTS& record, std::unique_ptr<ByteSource> skeleton, Environment& env);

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

// What a run would write: the skeleton scanned as vdgentemplate would with the same record, into
// an environment that counts the bytes of each file instead of writing it. A fatal error of the
// scanner ends the process with its message and status 2, as the real run would, before anything
// is written.
Plan dryRun(const MYTPLOPTS& record, std::unique_ptr<ByteSource> skeleton);

// Whether a byte may follow the short name in the name of a file a directive opens.
bool isSuffixByte(unsigned char c);

// --- the check

struct Finding {
    // An error: the skeleton is not one the generator can read as meant, and the check stopped.
    enum class Kind { Warning, Note, Error };
    Kind kind;
    std::size_t line;     // 1-based
    std::size_t column;   // 1-based, in bytes of the line
    std::string message;  // UTF-8; skeleton bytes quoted as the generator reads them, or, in a
                          // skeleton that looks like UTF-8, as the author typed them
};

struct CheckOptions {
    // The length of the short name that file names are built from; the longest a short name can
    // have when it is not known.
    std::size_t shortNameLength = sizeof(MYTPLOPTS::NAME_SHORT) - 1;
    // Names between placeholder delimiters that belong to another tool (a CMake or autoconf
    // `.in` file's `prefix`) and are meant to be copied as they stand: not reported, unless they
    // are a near miss of a placeholder, which is always a slip.
    std::vector<std::string> accepted;
};

// `bytes` is the skeleton file as stored (before text mode). When `opened` is given, it receives
// the suffix of every file the directives open, in order, a file opened twice listed twice (names
// too long to open included).
std::vector<Finding> checkSkeleton(std::string_view bytes, const CheckOptions& options,
                                   std::vector<std::string>* opened = nullptr);

// Whether `name` can stand between a placeholder's delimiters, and so be accepted.
bool isPlaceholderWord(std::string_view name);

// Prints each finding as `PATH:LINE:COL: warning: MESSAGE` (or note, or error), one per line, so
// that editors can jump to it. Returns 2 with an error, 1 with a warning, 0 otherwise.
int printFindings(std::FILE* out, std::string_view shownPath, const std::vector<Finding>& findings);

}  // namespace strandel
