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

// Looks at the standard streams as the program was started with them, before anything opens a
// file: on POSIX a closed 0, 1 or 2 would be taken by the next file opened (the display's
// connection), and the generator would read its skeleton from it, or write into it. Such a stream
// is given the null device and remembered as missing. main calls it first; a later call looks
// again (for tests, which change the streams as if the program started anew).
void classifyStandardStreams();

// The streams as classifyStandardStreams found them (looked at now if it was never called).
StreamKind standardInputKind();
StreamKind standardErrorKind();

struct StreamKinds {
    StreamKind input;
    StreamKind error;
};
// The platform's look at the streams, filling the closed ones (standard_streams_posix.cpp,
// standard_streams_win32.cpp).
StreamKinds takeStandardStreams();

// Whether the generator's fallback to standard input can find a skeleton there.
bool canSupplySkeleton(StreamKind input);
// Whether a person sees what goes to standard error.
bool isSeen(StreamKind error);

// The current directory in UTF-8, as the system spells it, for a window to show.
std::string currentFolder();

// Makes `folder` (UTF-8; relative to the current one) the current directory. On failure returns
// false and the system's reason in `why`, in UTF-8.
bool enterFolder(const std::string& folder, std::string& why);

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
