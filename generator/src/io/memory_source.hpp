// SPDX-License-Identifier: MIT
// memory_source.hpp - a skeleton held in memory, read as a file would be: the command's skeleton
// from standard input, scanned twice, and the benchmarks' synthetic skeletons.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

#include "io/environment.hpp"

namespace strandel {

// Serves bytes held elsewhere, which must outlive it; no copy of its own.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view data) : data_(data) {}
    Result read(char* into, std::size_t max) override {
        const std::size_t n = std::min(max, data_.size() - at_);
        std::memcpy(into, data_.data() + at_, n);
        at_ += n;
        return {n, false};
    }
    Result readLine(char* into, std::size_t max) override { return read(into, max); }
    bool interactive() const override { return false; }

private:
    std::string_view data_;
    std::size_t at_ = 0;
};

}  // namespace strandel
