// SPDX-License-Identifier: MIT
// standard_streams.hpp - what is behind the process's standard input and standard error: whether
// a person started the wizard from a terminal, fed it a skeleton on standard input, or started it
// from a desktop with nowhere for the generator's messages to go. And a way to catch what the C
// runtime writes to standard error meanwhile, so that the window can show it.
#pragma once

#include <cstdint>
#include <string>

namespace plinthor {

enum class StreamKind : std::uint8_t {
    Missing,     // no file at all: a Windows program started from the desktop
    Terminal,    // a console or a terminal someone is looking at
    NullDevice,  // a device that gives nothing and shows nothing (/dev/null, NUL), as launchers give
    FileOrPipe,
};

// The platform's answer for each stream (standard_streams_posix.cpp, standard_streams_win32.cpp).
StreamKind standardInputKind();
StreamKind standardErrorKind();

// Whether the generator's fallback to standard input can find a skeleton there.
bool canSupplySkeleton(StreamKind input);
// Whether a person sees what goes to standard error.
bool isSeen(StreamKind error);

// The current directory, as code-page bytes for a window to show.
std::string currentFolder();

// The file number that the C runtime's standard error stream writes to.
int standardErrorFile();

// A new temporary file, open for reading and writing in binary mode, gone once closed; -1 if
// none could be made.
int openTemporaryFile();

// While it lives, what the C runtime writes to standard error goes to a temporary file (a pipe
// could fill up and stop the writer). end() puts standard error back, passes the text on to it, and
// returns the text.
class ErrorCapture {
public:
    ErrorCapture();
    ~ErrorCapture();
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    std::string end();

private:
    int file_ = -1;    // the temporary file; -1: nothing is caught
    int target_ = -1;  // the file number of the standard error stream
    int saved_ = -1;   // what that number stood for; -1: nothing
};

}  // namespace plinthor
