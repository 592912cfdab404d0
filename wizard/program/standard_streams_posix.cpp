// SPDX-License-Identifier: MIT
// standard_streams_posix.cpp - the streams on Linux: a terminal is what isatty says; a character
// device that is no terminal (/dev/null, as a desktop launcher gives) reads as empty.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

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

// A closed stream would be the number the next open file gets; the null device keeps it taken.
StreamKind holdOpen(int fd) {
    if (fcntl(fd, F_GETFD) != -1) return kindOf(fd);
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
        dup2(null, fd);
        close(null);
    }
    return StreamKind::Missing;
}

}  // namespace

StreamKinds takeStandardStreams() {
    const StreamKind input = holdOpen(STDIN_FILENO);
    holdOpen(STDOUT_FILENO);
    const StreamKind error = holdOpen(STDERR_FILENO);
    return {input, error};
}

std::string currentFolder() {
    std::error_code error;
    // The file system's names are UTF-8, or bytes that only claim to be: made valid for showing.
    std::string utf8;
    for (const char32_t c : ui::unicode::fromUtf8Lossy(std::filesystem::current_path(error).string()))
        ui::unicode::appendUtf8(utf8, c);
    return utf8;
}

bool enterFolder(const std::string& folder, std::string& why) {
    if (::chdir(folder.c_str()) == 0) return true;
    why = std::strerror(errno);
    return false;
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
