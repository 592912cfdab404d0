// SPDX-License-Identifier: MIT
// descriptors.hpp - reading and writing a file descriptor whole, for the process's own files and
// the courier's thread alike.
#pragma once

#include <cstddef>

#include "io/environment.hpp"

namespace strandel {

// Reads up to n bytes from a descriptor, as read does, but not cut short by a signal.
ByteSource::Result readSome(int fd, char* into, std::size_t n);
// Writes all of data[0, n) to a descriptor; false when it cannot.
bool writeAll(int fd, const char* data, std::size_t n);
// Closes a descriptor; false when that fails (a write that the system had held back failed).
bool closeDescriptor(int fd);

}  // namespace strandel
