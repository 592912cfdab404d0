// SPDX-License-Identifier: MIT
// random_skeleton.hpp - skeletons put together at random from pieces a test chooses (tokens, pieces
// of tokens, bytes that break them), the same ones on every run for the same seed, so that a
// failure can be replayed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace strandel::testing {

// A linear congruential generator: plain and the same everywhere, which is all a test needs.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed) {}
    // A number in [0, n).
    std::size_t below(std::size_t n) {
        state_ = state_ * 1664525U + 1013904223U;
        return static_cast<std::size_t>(state_ >> 8) % n;
    }

private:
    std::uint32_t state_;
};

class RandomSkeletons {
public:
    RandomSkeletons(std::vector<std::string> pieces, std::uint32_t seed)
        : pieces_(std::move(pieces)), random_(seed) {}

    // Appends `count` pieces to skeleton, one in about `ctrlZOneIn` of them a Ctrl-Z instead.
    void addPieces(std::string& skeleton, std::size_t count, std::size_t ctrlZOneIn) {
        for (std::size_t k = 0; k < count; ++k) skeleton += next(ctrlZOneIn);
    }
    // Appends pieces until skeleton holds at least `size` bytes.
    void addBytes(std::string& skeleton, std::size_t size, std::size_t ctrlZOneIn) {
        while (skeleton.size() < size) skeleton += next(ctrlZOneIn);
    }
    Random& random() { return random_; }

private:
    const std::string& next(std::size_t ctrlZOneIn) {
        static const std::string kCtrlZ = "\x1a";
        if (random_.below(ctrlZOneIn) == 0) return kCtrlZ;
        return pieces_[random_.below(pieces_.size())];
    }

    std::vector<std::string> pieces_;
    Random random_;
};

}  // namespace strandel::testing
