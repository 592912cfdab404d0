// SPDX-License-Identifier: MIT
// standard_streams_posix.cpp - the streams on Linux: a terminal is what isatty says; a character
// device that is no terminal (/dev/null, as a desktop launcher gives) reads as empty.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "runtime/entry_rules.hpp"
#include "standard_streams.hpp"

namespace plinthor {

namespace {

StreamKind kindOf(int fd) {
    struct stat s {};
    if (fstat(fd, &s) != 0) return StreamKind::Missing;
    if (isatty(fd)) return StreamKind::Terminal;
    if (S_ISCHR(s.st_mode)) return StreamKind::NullDevice;
    return StreamKind::FileOrPipe;
}

// UTF-8, as the file system names are, into the window's code page; what it has not, as "?".
std::string toCodePage(std::string_view utf8) {
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80    ? 1
                                   : lead >= 0xF0 ? 4
                                   : lead >= 0xE0 ? 3
                                   : lead >= 0xC0 ? 2
                                                  : 1;
        char32_t c = length == 1 ? lead : lead & (0x3Fu >> (length - 1));
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        bytes.push_back(static_cast<char>(ui::codepage::fromUnicode(c).value_or('?')));
        i += length;
    }
    return bytes;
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
    return toCodePage(std::filesystem::current_path(error).string());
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
