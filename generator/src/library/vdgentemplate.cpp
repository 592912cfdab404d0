// SPDX-License-Identifier: MIT
// vdgentemplate.cpp - the library's one exported function and the one process-wide scanner.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "io/process_environment.hpp"
#include "io/skeleton.hpp"
#include "library/process_scanner.hpp"
#include "scan/scanner.hpp"
#include "strandel.h"

namespace {

struct Generator {
    strandel::ProcessEnvironment env;
    strandel::Scanner scanner{env};
};

// Created on the first call and never destroyed: its output file stays open after a call
// returns, and the C run-time closes it when the process ends.
Generator& generator() {
    static Generator* const g = new Generator;
    return *g;
}

}  // namespace

strandel::Scanner& strandel::processScanner() {
    return generator().scanner;
}

extern "C" STRANDEL_API int32_t STRANDEL_CALL vdgentemplate(MYTPLOPTS opts) {
    // Nothing may be thrown across the C boundary, not even while the scanner is first created.
    try {
        Generator& g = generator();
        g.scanner.setRecord(opts);
        std::unique_ptr<strandel::ByteSource> skeleton = g.env.openForReading(strandel::kSkeletonPath);
        if (!skeleton) {
            g.env.message(strandel::couldNotOpen(strandel::kSkeletonPath));
            // Only the first call can fall back to standard input; a later one has nothing to
            // read and leaves the state and the current output as they were.
            if (!g.scanner.beforeFirstRun()) return 1;
        }
        g.scanner.setInput(std::move(skeleton));
        const std::int32_t result = g.scanner.run();
        // Let go of the skeleton: its file is closed, and a thread still reading it ahead (the
        // data may end at a Ctrl-Z before the file does) ends with the call.
        g.scanner.setInput(nullptr);
        return result;
    } catch (...) {
        // Running out of memory is the only way here; the environment may not exist yet.
        strandel::ProcessEnvironment::exitWith(strandel::fatalMessage(strandel::Fatal::OutOfMemory));
    }
}
