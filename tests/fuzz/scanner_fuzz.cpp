// SPDX-License-Identifier: MIT
// scanner_fuzz.cpp - libFuzzer target: the real scanner, in memory, against the naive model of the
// skeleton language. Any difference in standard output, files, open files, messages or the fatal
// exit aborts.
//
// How an input becomes a case is described in fuzz_case.hpp.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "fuzz_case.hpp"
#include "memory_environment.hpp"
#include "scan/scanner.hpp"

namespace {

using strandel::fuzz::Case;
using strandel::testing::FatalExit;
using strandel::testing::MemoryEnvironment;
using strandel::testing::MemorySource;
using strandel::testing::Observed;

// The library's side: builds the scanner over an environment in memory and runs every stream.
Observed runReal(const Case& c) {
    // The refusal predicates are installed only when their flag is set, so with the flag clear
    // every open and write succeeds, as the model's refusesOpen and refusesWrite also answer
    // false.
    MemoryEnvironment env;
    if (c.someUnopenable)
        env.refusesOpen = [&c](const std::string& n) { return strandel::fuzz::refusesOpen(c, n); };
    if (c.someUnwritable)
        env.refusesWrite = [&c](const std::string& n) { return strandel::fuzz::refusesWrite(c, n); };
    Observed o;
    {
        // The scanner lives in this inner scope so it is destroyed before env's output, messages
        // and files are moved out below, and whatever it writes while closing is included.
        strandel::Scanner scanner(env);
        const auto levels = strandel::text_scan::supportedLevels();
        // levelPick counts back from the last entry, wrapping: with three levels, 0 picks index 2,
        // 1 picks index 1 and 5 picks index 2 - 5 % 3 = 0.
        scanner.setLevel(levels[levels.size() - 1 - c.levelPick % levels.size()]);
        scanner.setRecord(c.record);
        for (std::size_t i = 0; i < c.streams.size(); ++i) {
            const bool last = i + 1 == c.streams.size();
            // Each stream gets a fresh source cut by the same block sizes; only the last stream's
            // final read may fail, just as runModel passes the flag.
            scanner.setInput(std::make_unique<MemorySource>(c.streams[i], c.blocks, c.interactive,
                                                            last && c.lastReadFails));
            try {
                // A non-zero return is a failure on its own; it is not compared with the model.
                if (scanner.run() != 0) {
                    std::fprintf(stderr, "run returned non-zero\n");
                    std::abort();
                }
            } catch (const FatalExit& e) {
                o.fatal = e.message;
                // A fatal exit ends the process, so later streams are not run; the model likewise
                // stops when run returns false.
                break;
            }
        }
        o.openFiles = env.openFiles;  // before the scanner goes and closes its file
    }
    o.out = std::move(env.out);
    o.err = std::move(env.err);
    o.files = std::move(env.files);
    return o;
}

// Printable ASCII other than quote and backslash stays as is; every other byte becomes \xNN, so
// "a\n" shows as "a\x0a".
std::string shown(const std::string& s) {
    std::string r = "\"";
    for (const char c : s) {
        const auto ch = static_cast<unsigned char>(c);
        if (ch >= 0x20 && ch < 0x7f && ch != '"' && ch != '\\') {
            r += static_cast<char>(ch);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", ch);
            r += buf;
        }
    }
    return r + "\"";
}

void report(const char* what, const std::string& real, const std::string& naive) {
    // Only the parts that differ are printed.
    if (real == naive) return;
    std::fprintf(stderr, "%s differs\n  scanner: %s\n  naive:   %s\n", what, shown(real).c_str(),
                 shown(naive).c_str());
}

std::string listed(const std::map<std::string, std::string>& files) {
    std::string s;
    // The map iterates in name order, so both listings come out in the same order.
    for (const auto& [name, text] : files) s += name + "=" + shown(text) + " ";
    return s;
}

std::string listed(const std::set<std::string>& names) {
    std::string s;
    for (const auto& name : names) s += name + " ";
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Case c = strandel::fuzz::decode(data, size);
    const Observed real = runReal(c);
    const Observed naive = strandel::fuzz::runModel(c);
    // The parts are printed one by one only on a mismatch, then the abort makes libFuzzer keep the
    // input as a crash.
    if (real == naive) return 0;
    report("standard output", real.out, naive.out);
    report("standard error", real.err, naive.err);
    report("files", listed(real.files), listed(naive.files));
    report("open files", listed(real.openFiles), listed(naive.openFiles));
    report("fatal exit", real.fatal.value_or("(none)"), naive.fatal.value_or("(none)"));
    std::abort();
}
