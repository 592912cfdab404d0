// SPDX-License-Identifier: MIT
// standard_streams_posix.cpp - the streams on Linux: a terminal is what isatty says; a character
// device that is no terminal (/dev/null, as a desktop launcher gives) reads as empty.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "runtime/text.hpp"
#include "standard_streams.hpp"
#include "unicode.hpp"

namespace plinthor {

namespace {

StreamKind kindOf(int fd) {
    struct stat s {};
    if (fstat(fd, &s) != 0) return StreamKind::Missing;
    if (isatty(fd)) return StreamKind::Terminal;
    if (S_ISCHR(s.st_mode)) return StreamKind::NullDevice;
    return StreamKind::FileOrPipe;
}

}  // namespace

StreamKind standardInputKind() {
    return kindOf(STDIN_FILENO);
}

StreamKind standardErrorKind() {
    return kindOf(STDERR_FILENO);
}

std::string currentFolder() {
    std::error_code error;
    // The file system's names are UTF-8, or bytes that only claim to be.
    return ui::text::toCodePage(ui::unicode::fromUtf8Lossy(std::filesystem::current_path(error).string()));
}

int standardErrorFile() {
    return STDERR_FILENO;
}

int openTemporaryFile() {
    std::FILE* file = std::tmpfile();
    if (!file) return -1;
    const int fd = dup(fileno(file));
    std::fclose(file);  // the file lives on through fd, and is gone once that is closed
    return fd;
}

}  // namespace plinthor
