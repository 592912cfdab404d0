// SPDX-License-Identifier: MIT
// descriptors.cpp - whole reads and writes of a file descriptor, on POSIX systems and Windows.
#include "io/descriptors.hpp"

#include <cerrno>
#include <climits>

#if defined(_WIN32)
#  include <io.h>
#  define STRANDEL_READ ::_read
#  define STRANDEL_WRITE ::_write
#  define STRANDEL_CLOSE ::_close
#else
#  include <unistd.h>
#  define STRANDEL_READ ::read
#  define STRANDEL_WRITE ::write
#  define STRANDEL_CLOSE ::close
#endif

namespace strandel {

ByteSource::Result readSome(int fd, char* into, std::size_t n) {
    // The count is capped at INT_MAX so that it fits the unsigned count that _read takes and the
    // int it returns; a larger request simply comes back as a short read, which callers already
    // expect. Reads interrupted by a signal (EINTR) are retried, and any other error returns count
    // 0 with failed set.
    const auto piece = static_cast<unsigned>(n < INT_MAX ? n : INT_MAX);
    for (;;) {
        const auto got = STRANDEL_READ(fd, into, piece);
        if (got >= 0) return {static_cast<std::size_t>(got), false};
        if (errno != EINTR) return {0, true};
    }
}

bool writeAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        const auto piece = static_cast<unsigned>(n < INT_MAX ? n : INT_MAX);
        const auto put = STRANDEL_WRITE(fd, data, piece);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write that accepts no bytes would make the loop spin forever, so it counts as a
        // failure.
        if (put == 0) return false;
        // A partial write moves data and n past what was taken, and the loop writes the rest.
        data += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

bool closeDescriptor(int fd) {
    return STRANDEL_CLOSE(fd) == 0;
}

}  // namespace strandel
