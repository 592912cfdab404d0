// SPDX-License-Identifier: MIT
// process_environment.hpp - the scanner's environment in a real process: the process's standard
// streams, the skeleton file and the output files it creates. What the library and the strandel
// command use.
#pragma once

#include <cstddef>
#include <memory>

#include "io/environment.hpp"

namespace strandel {

class Courier;

class ProcessEnvironment final : public Environment {
public:
    ProcessEnvironment();
    ~ProcessEnvironment() override;

    // A file's data for reading, its path in UTF-8; nullptr when it cannot be opened or is a
    // directory.
    std::unique_ptr<ByteSource> openForReading(const char* path);

    std::unique_ptr<ByteSink> createFile(const std::string& name) override;
    // A file the caller opened for writing, written as createFile's are; the sink closes it.
    std::unique_ptr<ByteSink> fileSink(int fd);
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
