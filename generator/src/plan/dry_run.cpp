// SPDX-License-Identifier: MIT
// dry_run.cpp - the real run and the dry run of the scanner: the same scan into the caller's
// environment, or into one that counts the bytes of each file.
#include "plan/front_end.hpp"

#include <map>
#include <string_view>
#include <utility>

#include "io/process_environment.hpp"
#include "scan/scanner.hpp"

namespace strandel {

namespace {

class CountingSink final : public ByteSink {
public:
    explicit CountingSink(std::uint64_t& size) : size_(size) {}
    bool write(const char*, std::size_t n) override {
        size_ += n;
        return true;
    }
    bool flush() override { return true; }
    bool close() override { return true; }

private:
    std::uint64_t& size_;
};

class NoInput final : public ByteSource {
public:
    Result read(char*, std::size_t) override { return {0, false}; }
    Result readLine(char*, std::size_t) override { return {0, false}; }
    bool interactive() const override { return false; }
};

class CountingEnvironment final : public Environment {
public:
    explicit CountingEnvironment(Plan& plan) : plan_(plan) {}

    std::unique_ptr<ByteSink> createFile(const std::string& name) override {
        auto [at, added] = index_.try_emplace(name, plan_.files.size());
        if (added) plan_.files.push_back({name, 0});
        PlannedFile& file = plan_.files[at->second];
        file.size = 0;  // opened again, the file starts afresh
        return std::make_unique<CountingSink>(file.size);
    }
    ByteSink& standardOutput() override { return stdout_; }
    std::unique_ptr<ByteSource> standardInput() override { return std::make_unique<NoInput>(); }
    void message(std::string_view line) override { plan_.messages.emplace_back(line); }
    [[noreturn]] void fatal(std::string_view message) override { ProcessEnvironment::exitWith(message); }

private:
    Plan& plan_;
    std::map<std::string, std::size_t> index_;  // a file's place in plan_.files
    std::uint64_t stdoutSize_ = 0;
    CountingSink stdout_{stdoutSize_};
};

}  // namespace

void generate(const MYTPLOPTS& record, std::unique_ptr<ByteSource> skeleton, Environment& env) {
    Scanner scanner(env);
    scanner.setRecord(record);
    scanner.setInput(std::move(skeleton));
    scanner.run();
}  // the last file is closed here, its failure reported like any other

Plan dryRun(const MYTPLOPTS& record, std::unique_ptr<ByteSource> skeleton) {
    Plan result;
    {
        CountingEnvironment env(result);
        generate(record, std::move(skeleton), env);
    }
    return result;
}

bool isSuffixByte(unsigned char c) {
    return isNameChar(c);
}

}  // namespace strandel
