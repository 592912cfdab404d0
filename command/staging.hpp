// SPDX-License-Identifier: MIT
// staging.hpp - the command's real run: each file is written under a temporary name in the output
// folder and takes its own name only once every file of the run is whole, so that a run that
// fails or is killed never leaves a file half written, and a failed run replaces nothing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "io/environment.hpp"
#include "io/process_environment.hpp"

namespace command {

class StagedEnvironment final : public strandel::Environment {
public:
    // `folder`: where the files go, a UTF-8 path; empty for the current folder.
    StagedEnvironment(strandel::ProcessEnvironment& process, std::string folder);
    // Removes every temporary file that did not take its name.
    ~StagedEnvironment() override;
    StagedEnvironment(const StagedEnvironment&) = delete;
    StagedEnvironment& operator=(const StagedEnvironment&) = delete;

    std::unique_ptr<strandel::ByteSink> createFile(const std::string& name) override;
    strandel::ByteSink& standardOutput() override;
    // The skeleton is always given; standard input is never read in its place.
    std::unique_ptr<strandel::ByteSource> standardInput() override;
    // Passed on; every message of the scanner's means a file could not be opened or written.
    void message(std::string_view line) override;
    [[noreturn]] void fatal(std::string_view message) override;

    bool failed() const { return failed_; }

    struct Written {
        std::string name;  // as on disk: UTF-8
        std::uint64_t size;
    };
    // Once the scanner is done with every file: gives each file its name, in the order the
    // skeleton first opened them. Returns what was written; a file whose rename failed is
    // named on standard error and left out, and failed() says so.
    std::vector<Written> commit();

private:
    struct Staged {
        std::string name;  // on disk, UTF-8
        std::string temporary;
        std::string path;
    };
    void discard();

    strandel::ProcessEnvironment& process_;
    std::string folder_;
    std::vector<Staged> staged_;
    std::map<std::string, std::size_t> index_;  // a scanner's name's place in staged_
    unsigned mode_ = 0;                         // of a new file; a replaced file keeps its own
    bool failed_ = false;
};

}  // namespace command
