// SPDX-License-Identifier: MIT
// check_bench.cpp - the skeleton check against the dry run on the synthetic skeletons: both read
// the skeleton from memory, in alternating rounds; printed as medians and their ratio.
//
//   strandel_check_bench [ROUNDS]   (sizes: STRANDEL_BENCH_SIZES_MB, default "64")
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "io/environment.hpp"
#include "io/memory_source.hpp"
#include "plan/front_end.hpp"
#include "skeletons.hpp"

namespace strandel::bench {
namespace {

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace
}  // namespace strandel::bench

int main(int argc, char** argv) {
    using namespace strandel::bench;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const MYTPLOPTS record = ledgerRecord();
    std::printf("%-12s %6s %12s %12s %7s %10s\n", "skeleton", "MiB", "dry run ms", "check ms", "ratio",
                "findings");
    for (const std::size_t mb : sizesInMegabytes("64"))
        for (const SkeletonKind kind : kAllKinds) {
            const std::string text = makeSkeleton(kind, mb << 20);
            std::vector<double> dry, check;
            std::size_t findings = 0;
            for (int r = 0; r < rounds; ++r) {
                auto t0 = std::chrono::steady_clock::now();
                const strandel::Plan plan =
                    strandel::dryRun(record, std::make_unique<strandel::MemorySource>(text));
                if (plan.files.empty() && kind == SkeletonKind::Files) return 1;
                auto t1 = std::chrono::steady_clock::now();
                strandel::CheckOptions options;
                options.shortNameLength = std::strlen(record.NAME_SHORT);
                const auto found = strandel::checkSkeleton(text, options);
                auto t2 = std::chrono::steady_clock::now();
                dry.push_back(seconds(t1 - t0) * 1e3);
                check.push_back(seconds(t2 - t1) * 1e3);
                findings = found.size();
            }
            const double d = median(dry), c = median(check);
            std::printf("%-12.*s %6zu %12.1f %12.1f %7.2f %10zu\n", static_cast<int>(kindName(kind).size()),
                        kindName(kind).data(), mb, d, c, c / d, findings);
        }
    return 0;
}
