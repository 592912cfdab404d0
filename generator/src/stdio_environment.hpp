// SPDX-License-Identifier: MIT
// stdio_environment.hpp - the scanner's environment on the C standard streams: what the library
// uses in a real process.
#pragma once

#include <cstddef>
#include <memory>

#include "environment.hpp"

namespace strandel {

class Courier;

// Reads up to n bytes from a descriptor, as read does, but not cut short by a signal.
ByteSource::Result readSome(int fd, char* into, std::size_t n);
// Writes all of data[0, n) to a descriptor; false when it cannot.
bool writeAll(int fd, const char* data, std::size_t n);

class StdioEnvironment final : public Environment {
public:
    StdioEnvironment();
    ~StdioEnvironment() override;

    // A file's data for reading; nullptr when it cannot be opened or is a directory.
    std::unique_ptr<ByteSource> openForReading(const char* path);

    std::unique_ptr<ByteSink> createFile(const std::string& name) override;
    ByteSink& standardOutput() override;
    std::unique_ptr<ByteSource> standardInput() override;
    void message(std::string_view line) override;
    [[noreturn]] void fatal(std::string_view message) override;
    // What fatal does, for where there is no environment (yet).
    [[noreturn]] static void exitWith(std::string_view message);

    // The thread that large files are read and written on, shared by the skeleton and the output
    // files while any of them uses it; nullptr where there is none (Windows, or no thread to be
    // had), and they then read and write by themselves.
    std::shared_ptr<Courier> courier();

private:
    std::unique_ptr<ByteSink> stdout_;
    std::weak_ptr<Courier> courier_;
};

}  // namespace strandel
