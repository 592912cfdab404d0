// SPDX-License-Identifier: MIT
// model_run.cpp - the naive model's side of the fuzz target. Built without sanitizers (see
// CMakeLists.txt): the model is the oracle, not what is under test, and sanitizing its
// byte-at-a-time work cost more than the scanner itself. The sanitized scanner tests run it too.
#include <utility>

#include "fuzz_case.hpp"

namespace strandel::fuzz {

testing::Observed runModel(const Case& c) {
    testing::NaiveModel model(
        c.record, [&c](const std::string& n) { return refusesOpen(c, n); },
        [&c](const std::string& n) { return refusesWrite(c, n); });
    for (std::size_t i = 0; i < c.streams.size(); ++i) {
        const bool last = i + 1 == c.streams.size();
        if (!model.run(c.streams[i], c.interactive, last && c.lastReadFails)) break;
    }
    return std::move(model).observed();
}

}  // namespace strandel::fuzz
