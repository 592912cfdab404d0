// SPDX-License-Identifier: MIT
// scanner_bench.cpp - the scanner core in memory: the synthetic skeletons read from memory, the
// output counted and dropped, so that only scanning and text-mode work is measured.
//
//   strandel_scanner_bench [--benchmark_filter=...]   (sizes: STRANDEL_BENCH_SIZES_MB, default "1,64")
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "io/environment.hpp"
#include "io/memory_source.hpp"
#include "scan/scanner.hpp"
#include "skeletons.hpp"

namespace strandel::bench {
namespace {

class CountingSink final : public ByteSink {
public:
    explicit CountingSink(std::size_t& total) : total_(total) {}
    bool write(const char*, std::size_t n) override {
        total_ += n;
        return true;
    }
    bool flush() override { return true; }
    bool close() override { return true; }

private:
    std::size_t& total_;
};

// Files and standard output only count what reaches them.
class CountingEnvironment final : public Environment {
public:
    std::size_t written = 0;
    std::size_t files = 0;

    std::unique_ptr<ByteSink> createFile(const std::string&) override {
        ++files;
        return std::make_unique<CountingSink>(written);
    }
    ByteSink& standardOutput() override { return stdout_; }
    std::unique_ptr<ByteSource> standardInput() override { return std::make_unique<MemorySource>(""); }
    void message(std::string_view) override {}
    [[noreturn]] void fatal(std::string_view message) override {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
        std::exit(2);
    }

private:
    CountingSink stdout_{written};
};

const std::string& skeleton(SkeletonKind kind, std::size_t size) {
    static std::map<std::pair<SkeletonKind, std::size_t>, std::string> made;
    auto [it, fresh] = made.try_emplace({kind, size});
    if (fresh) it->second = makeSkeleton(kind, size);
    return it->second;
}

void scanSkeleton(benchmark::State& state, SkeletonKind kind, std::size_t size) {
    const std::string& text = skeleton(kind, size);
    const MYTPLOPTS record = ledgerRecord();
    std::size_t written = 0;
    std::size_t files = 0;
    for (auto _ : state) {
        CountingEnvironment env;
        Scanner scanner(env);
        scanner.setRecord(record);
        scanner.setInput(std::make_unique<MemorySource>(text));
        benchmark::DoNotOptimize(scanner.run());
        written = env.written;
        files = env.files;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["out_MB"] = static_cast<double>(written) / 1e6;
    state.counters["files"] = static_cast<double>(files);
}

}  // namespace
}  // namespace strandel::bench

int main(int argc, char** argv) {
    using namespace strandel::bench;
    for (const std::size_t mb : sizesInMegabytes("1,64"))
        for (const SkeletonKind kind : kAllKinds) {
            const std::string name = "scan/" + std::string(kindName(kind)) + "/" + std::to_string(mb) + "MiB";
            benchmark::RegisterBenchmark(name.c_str(), scanSkeleton, kind, mb << 20)
                ->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
